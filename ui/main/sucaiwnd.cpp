/*
 * Builds a panel of small group views, each paired with a large view that covers the panel while
 * it is open. Init creates the pairs after a delay and records them in the map that bntInSlot
 * reads to find the view to open. Focus reports from the views and the panel's own focus events
 * write one shared flag, and a delayed check hides the panel if that flag is still false.
 */
#include "sucaiwnd.h"
#include "ui_sucaiwnd.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>

#include "ui/main/onesucaiwnd.h"

namespace {

constexpr int kInitDelayMs = 1000;
// Focus moves between the panel and its views in several steps; the panel
// hides only when none of them holds the focus this long after.
constexpr int kHideDelayMs = 200;

} // namespace

sucaiWnd::sucaiWnd(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::sucaiWnd)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground, true);
    ui->scrollArea->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    ui->scrollArea->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &sucaiWnd::tryHideSignal, this, &sucaiWnd::tryHideSlot);
    QTimer::singleShot(kInitDelayMs, this, &sucaiWnd::Init);
}

sucaiWnd::~sucaiWnd()
{
    delete ui;
}

void sucaiWnd::connectView(onesucaiWnd* view)
{
    connect(view, &onesucaiWnd::bntInSignal, this, &sucaiWnd::bntInSlot);
    connect(view, &onesucaiWnd::bntOutSignal, this, &sucaiWnd::bntOutSlot);
    connect(view, &onesucaiWnd::focusSignal, this, &sucaiWnd::oneSucaiWndFocusSlot);
}

// Appends to the layout and the map without clearing them, so a second run would add a second set
// of groups.
void sucaiWnd::Init()
{
    QElapsedTimer clock;
    clock.start();
    const struct {
        const char* folder;
        QString caption;
    } groups[] = {
        {"jichu", tr("基础")}, {"zhiwu", tr("植物")}, {"dongwu", tr("动物")},
        {"renwu", tr("人物")}, {"tuxin", tr("图案")}, {"wenzi", tr("文字")},
    };
    for (const auto& group : groups) {
        const QString folder = QString::fromLatin1(group.folder);
        onesucaiWnd::convSucai(folder);

        auto* small = new onesucaiWnd(this);
        small->init(folder, group.caption, true, false);
        connectView(small);
        small->setFocusPolicy(Qt::StrongFocus);
        ui->verticalLayout->addWidget(small);

        // The large view is not in the layout; bntInSlot sizes it by hand to cover the whole
        // panel.
        auto* big = new onesucaiWnd(this);
        big->init(folder, group.caption, false, true);
        connectView(big);
        big->hide();
        m_mapBigWnd.insert(small, big);
    }
    ui->verticalLayout->addStretch();
    repaint();
    qDebug() << "sucaiWnd::Init use time:" << clock.elapsed();
}

void sucaiWnd::bntInSlot()
{
    // The sender is the small view. value() gives null for a view that has no entry, or when the
    // slot was not called through a signal.
    onesucaiWnd* big = m_mapBigWnd.value(qobject_cast<onesucaiWnd*>(sender()));
    if (!big)
        return;
    big->lazyInit();
    // Taken at each opening, because no layout resizes the large view along with the panel.
    big->setGeometry(0, 0, width(), height());
    big->show();
    big->activateWindow();
    big->raise();
    big->setFocus();
}

void sucaiWnd::bntOutSlot()
{
    if (QWidget* view = qobject_cast<QWidget*>(sender()))
        view->hide();
    // Brings the focus back to the panel, so that focusInEvent can set the flag before a pending
    // hide check runs.
    activateWindow();
    raise();
    setFocus();
}

void sucaiWnd::oneSucaiWndFocusSlot(int focus)
{
    if (focus == 0) {
        m_bHasFocus = true;
        return;
    }
    m_bHasFocus = false;
    emit tryHideSignal();
}

void sucaiWnd::tryHideSlot()
{
    // The flag is read when the timer fires, not when it starts: a loss at 0 ms followed by a gain
    // at 50 ms leaves the flag true at 200 ms, and the panel stays.
    QTimer::singleShot(kHideDelayMs, this, [this] {
        if (!m_bHasFocus)
            hide();
    });
}

void sucaiWnd::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    m_bHasFocus = true;
}

void sucaiWnd::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    m_bHasFocus = false;
    emit tryHideSignal();
}
