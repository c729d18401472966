#include "app/widgets/mainwindowservices.h"
#include "ui/mark/markpagewnd.h"
#include "ui_markpagewnd.h"

#include <QDebug>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "app/services/appproperties.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/widgets/messagebox.h"
#include "document/facade/editobjectview.h"
#include "jobs/records/markmode.h"

// The page's direct machine controls (G-code jog, homing, laser on and off),
// the focus test job and the page's size handling. Jog distances are device
// millimetres: left and front negative, right and back positive.

namespace {

constexpr float kJogFeed = 1000; // mm/min
constexpr int kWidthDelayMs = 500;

// The focus test: 30 kHz, 100 %, 1000 mm/s, 10 ns.
constexpr float kFocusFreq = 30;
constexpr float kFocusPower = 100;
constexpr float kFocusSpeed = 1000;
constexpr float kFocusPulse = 10;

} // namespace

void MarkPageWnd::jog(float dx, float dy)
{
    m_pEditObjectView->devMoveControl(dx, dy, kJogFeed, m_pEditObjectView->getPreviewPower());
    positionGate();
}

void MarkPageWnd::on_toolBtnMoveLeft_clicked()
{
    jog(-float(ui->spinMoveStep->value()), 0);
}

void MarkPageWnd::on_toolBtnMoveRight_clicked()
{
    jog(float(ui->spinMoveStep->value()), 0);
}

void MarkPageWnd::on_toolBtnMoveFront_clicked()
{
    jog(0, -float(ui->spinMoveStep->value()));
}

void MarkPageWnd::on_toolBtnMoveBack_clicked()
{
    jog(0, float(ui->spinMoveStep->value()));
}

void MarkPageWnd::on_toolBtnMoveReset_clicked()
{
    m_pEditObjectView->devMoveControlReset();
    positionGate();
}

void MarkPageWnd::on_btnLaserOn_clicked()
{
    m_pEditObjectView->GRBLDevLaserOn(m_pEditObjectView->getPreviewPower());
}

void MarkPageWnd::on_btnLaserOff_clicked()
{
    m_pEditObjectView->GRBLDevLaserOff();
}

void MarkPageWnd::on_spinMoveStep_editingFinished()
{
    if (ParamManage* pm = store())
        pm->setParam(QLatin1String(SettingKeys::GrblMoveStep), ui->spinMoveStep->value());
}

void MarkPageWnd::on_btnAdjustFocus_clicked()
{
    ParamManage* pm = store();
    if (!pm)
        return;
    if (ui->btnAdjustFocus->text() == tr("停止调焦")) {
        stopMarking();
        ui->btnAdjustFocus->setText(tr("调焦"));
        return;
    }
    // The test replaces the document: never over a running job, and never
    // without the save question when the document holds the user's work.
    if (ui->btnMark->text() != tr("开始标刻") || ui->btnPreview->text() != m_strPreviewCaption) {
        refuse(tr("请先停止当前任务!"));
        return;
    }
    // A circle that could not be marked (no link) does not take the user's
    // document's place, nor ask to save it.
    const QString refusal = m_pEditObjectView->testJobRefusal(EditObjectView::adjustFocusTestBox());
    if (!refusal.isEmpty()) {
        refuse(refusal);
        return;
    }
    if (!m_pEditObjectView->canReplaceWithTestJob()) {
        MainWindowServices* window = MainWindowServices::published();
        if (!window || !window->ensureSaveFile())
            return;
    }
    // Afterwards the document has no file name: the start's save cannot
    // land on the drawing the user had open.
    if (!m_pEditObjectView->createAdjustFocusTest(kFocusFreq, kFocusPower, kFocusSpeed, kFocusPulse, true))
        return;
    pm->setParam(QLatin1String(SettingKeys::MarkMode), MarkMode::Repeat);
    updateShow();
    on_btnMark_clicked();
    if (ui->btnMark->text() == tr("停止标刻"))
        ui->btnAdjustFocus->setText(tr("停止调焦"));
}

void MarkPageWnd::setBtnMoveSize(int size)
{
    for (QToolButton* b : {ui->toolBtnMoveBack, ui->toolBtnMoveFront, ui->toolBtnMoveLeft, ui->toolBtnMoveRight,
                           ui->toolBtnMoveReset}) {
        b->setMinimumSize(size, size);
        b->setIconSize(QSize(size / 2, size / 2));
    }
}

void MarkPageWnd::tryAvoidMarkPageScrollBar(QWidget* widget)
{
    if (!widget)
        return;
    QPointer<MarkPageWnd> page(this);
    QPointer<QWidget> target(widget);
    QTimer::singleShot(kWidthDelayMs, this, [page, target] {
        if (page && target)
            applyMarkPageMinimumWidth(page, target);
    });
}

void MarkPageWnd::applyMarkPageMinimumWidth(MarkPageWnd* page, QWidget* widget)
{
    // What the content needs, not what it was last given: the content of a
    // resizable scroll area is as wide as the page, so its width would grow
    // the page by the margin at every call. A vertical scroll bar, when
    // shown, takes its width from the same room.
    const QScrollArea* area = page->ui->scrollArea;
    const QScrollBar* bar = area->verticalScrollBar();
    const QWidget* content = page->ui->scrollAreaWidgetContents;
    const int c = content->sizeHint().expandedTo(content->minimumSize()).width() + 2 * area->frameWidth()
                  + (bar->isVisible() ? bar->width() : 0);
    const int m = qMin(c + 4, widget->maximumWidth());
    qDebug() << "tryAvoidMarkPageScrollBar" << widget->width() << widget->maximumWidth() << page->width() << c << m;
    if (page->width() < m) {
        qDebug() << "tryAvoidMarkPageScrollBar true" << m;
        page->setMinimumWidth(m);
    }
    // The dock holding the panel may have its width pinned (the main window
    // pins the device dock when the properties dock opens beside it). A
    // pinned dock narrower than the widened panel would leave the panel's
    // right side past the window's edge: the pin gives way to the panel.
    for (QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
        auto* dock = qobject_cast<QDockWidget*>(p);
        if (!dock)
            continue;
        const int need = qMax(m, widget->minimumWidth()) + (dock->width() - widget->width());
        if (dock->maximumWidth() < need)
            dock->setMaximumWidth(need);
        break;
    }
}
