// The editing commands of the tool bars and their pop-up menus. A command
// asks the user (text, file), calls one operation of the editing facade on
// the selection, or changes the canvas view; the facade makes the change and
// sends its undo map back, which the selection handling pushes.

#include "qwmainwindow.h"
#include "ui_qwmainwindow.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGraphicsItem>
#include <QMenu>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

#include "app/services/globalcfg.h"
#include "app/services/utils.h"
#include "app/widgets/messagebox.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/canvas/mygraphicsview.h"
#include "document/facade/undokeys.h"
#include "objects/cobjbase.h"
#include "objects/selectbuffer.h"
#include "ui/main/circlearraywnd.h"
#include "ui/main/objeditwnd.h"
#include "ui/main/offsetwnd.h"
#include "ui/main/rectarraywnd.h"
#include "ui/main/mattestarraywnd.h"
#include "ui/main/sucaiwnd.h"
#include "ui/mark/markpagewnd.h"
#include "ui/pages/edittextfillwnd.h"
#include "ui/pages/objlistviewform.h"
#include "ui/main/positionwnd.h"

namespace {

constexpr int kPopupGap = 10;          // pixels between a tool button and its menu
constexpr double kZoomStep = 1.1;      // both axes
constexpr int kSucaiMinWidth = 306;    // pixels
constexpr int kSymbologyQRCode = 58;   // Zint's symbology numbers
constexpr int kSymbologyCode128 = 20;
constexpr int kMirrorHorizontal = 0;
constexpr int kMirrorVertical = 1;
constexpr int kLayoutPasses = 6;

// Modes of EditObjectView::objectsAlign.
enum AlignMode {
    AlignLeft = 0,
    AlignRight = 1,
    AlignTop = 2,
    AlignBottom = 3,
    AlignCenter = 4,
    AlignHCenter = 5,
    AlignVCenter = 6,
    DistributeH = 7,
    DistributeV = 8,
};

QWMainWindow::ImportFileAsker& importFileAsker()
{
    static QWMainWindow::ImportFileAsker asker;
    return asker;
}

} // namespace

void QWMainWindow::setImportFileAsker(ImportFileAsker asker)
{
    importFileAsker() = std::move(asker);
}

QString QWMainWindow::askImportFile(const QString& caption, const QString& filter)
{
    // No start folder: the dialog opens where it was left.
    if (const ImportFileAsker& asker = importFileAsker())
        return asker(this, caption, filter);
    return QFileDialog::getOpenFileName(this, caption, QString(), filter);
}

bool QWMainWindow::selectionAtLeast(int least)
{
    if (m_pDocument->getSelectBuffer()->GetCount() >= least)
        return true;
    const QString text = least >= 2 ? tr("请选择至少两个对象") : tr("请选择至少一个对象");
    showInformation(nullptr, tr("提示"), text, QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

// ---- pop-up menus of the tool buttons -----------------------------------------

QPoint QWMainWindow::popupPointFor(QToolBar* bar, QAction* act) const
{
    QWidget* button = bar->widgetForAction(act);
    if (!button)
        return QPoint();
    const QPoint local = bar == ui->leftToolBar ? QPoint(button->width() + kPopupGap, 0)
                                                : QPoint(0, button->height() + kPopupGap);
    return button->mapToGlobal(local);
}

void QWMainWindow::execMenuAt(QToolBar* bar, QAction* act, QMenu* menu)
{
    menu->exec(popupPointFor(bar, act));
}

void QWMainWindow::on_actShape_triggered()
{
    execMenuAt(ui->leftToolBar, ui->actShape, m_pMenuShape);
}

void QWMainWindow::on_actCode_triggered()
{
    execMenuAt(ui->leftToolBar, ui->actCode, m_pMenuBarcode);
}

void QWMainWindow::on_actRotate_triggered()
{
    execMenuAt(ui->mainToolBar, ui->actRotate, m_pMenuRotate);
}

void QWMainWindow::on_actAlign_triggered()
{
    execMenuAt(ui->mainToolBar, ui->actAlign, m_pMenuAlign);
}

void QWMainWindow::on_actMirror_triggered()
{
    execMenuAt(ui->mainToolBar, ui->actMirror, m_pMenuMirror);
}

void QWMainWindow::on_actArray_triggered()
{
    execMenuAt(ui->mainToolBar, ui->actArray, m_pMenuArray);
}

void QWMainWindow::on_actZValue_triggered()
{
    execMenuAt(ui->mainToolBar, ui->actZValue, m_pMenuZValue);
}

// ---- menu entries -------------------------------------------------------------

void QWMainWindow::menuAddObjShapeSlot(QAction* act)
{
    addInSight([this, act] {
        if (act == m_pActLine)
            m_pEditObject->createLine();
        else if (act == m_pActRect)
            m_pEditObject->createRect();
        else if (act == m_pActCircle)
            m_pEditObject->createRound();
        else if (act == m_pActPentagon)
            m_pEditObject->createPolygon(QStringLiteral("graph4"));
        else if (act == m_pActHexagon)
            m_pEditObject->createPolygon(QStringLiteral("graph5"));
    });
}

void QWMainWindow::menuAlignSlot(QAction* act)
{
    const struct {
        QAction* entry;
        AlignMode mode;
    } modes[] = {
        {m_pActAlignLeft, AlignLeft},       {m_pActAlignRight, AlignRight},     {m_pActAlignTop, AlignTop},
        {m_pActAlignBottom, AlignBottom},   {m_pActAlignCenter, AlignCenter},   {m_pActAlignHCenter, AlignHCenter},
        {m_pActAlignVCenter, AlignVCenter}, {m_pActDistributeH, DistributeH}, {m_pActDistributeV, DistributeV},
    };
    for (const auto& m : modes) {
        if (act == m.entry) {
            m_pEditObject->objectsAlign(m.mode);
            return;
        }
    }
}

void QWMainWindow::menuRotateSlot(QAction* act)
{
    // Degrees; the panel's value at the time of each command.
    const float step = float(m_pPositionWnd->dspinSysStep()->value());
    if (act == m_pActRotateLeft)
        m_pEditObject->rotate(-step);
    else if (act == m_pActRotateRight)
        m_pEditObject->rotate(step);
}

void QWMainWindow::menuMirrorSlot(QAction* act)
{
    if (act == m_pActMirrorH)
        m_pEditObject->mirror(kMirrorHorizontal);
    else if (act == m_pActMirrorV)
        m_pEditObject->mirror(kMirrorVertical);
}

void QWMainWindow::menuBarcodeSlot(QAction* act)
{
    QString title;
    int kind = 0;
    if (act == m_pActQRCode) {
        title = tr("添加二维码");
        kind = kSymbologyQRCode;
    } else if (act == m_pActBarcode) {
        title = tr("添加条码");
        kind = kSymbologyCode128;
    } else {
        return;
    }
    bool ok = false;
    const QString text = Utils::inputDlgGetMultiLineText(this, title, tr("请输入内容"), QString(), &ok);
    if (ok)
        addInSight([&] { m_pEditObject->createBarcode(text, kind); });
}

void QWMainWindow::menuFileSlot(QAction* act)
{
    if (act == m_pActFileNew)
        on_toolBtnNew_clicked();
    else if (act == m_pActFileOpen)
        on_toolBtnOpen_clicked();
    else if (act == m_pActFileSave)
        saveFile();
    else if (act == m_pActFileSaveAs)
        saveFileAs();
}

void QWMainWindow::menuZValueSlot(QAction* act)
{
    if (act == m_pActZTop)
        m_pEditObject->objMoveTop();
    else if (act == m_pActZLower)
        m_pEditObject->objMoveDown();
    else if (act == m_pActZUpper)
        m_pEditObject->objMoveUp();
    else if (act == m_pActZBottom)
        m_pEditObject->objMoveBottom();
    else
        return;
    // Stacking changes are not undo steps; the list shows the new order.
    m_pObjListViewForm->updateProperty();
}

void QWMainWindow::menuArraySlot(QAction* act)
{
    if (act != m_pActCircleArray && act != m_pActRectArray && act != m_pActMATTestArray)
        return;
    if (!selectionAtLeast(1))
        return;
    QWidget* dialog = m_pMATTestArrayWnd;
    if (act == m_pActCircleArray) {
        // Always the centre of the current selection, whatever was typed
        // before; the other dialogs keep their last values.
        float x = 0;
        float y = 0;
        m_pDocument->getSelectBuffer()->GetCenterPos(x, y);
        m_pCircleArrayWnd->setCenterXY(x, y);
        dialog = m_pCircleArrayWnd;
    } else if (act == m_pActRectArray) {
        dialog = m_pRectArrayWnd;
    }
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    dialog->activateWindow();
    dialog->raise();
}

// ---- adding objects -----------------------------------------------------------

void QWMainWindow::addInSight(const std::function<void()>& add)
{
    const QScopedValueRollback<bool> placing(m_bPlaceInSight, true);
    add();
}

QRectF QWMainWindow::fieldInSight()
{
    // A page shown for the new object opens the properties dock beside the
    // canvas; the dock takes its room in layout passes that run now. Each
    // pass may ask for another (the window's layout, the page inside the
    // dock, the window's again); a few more passes find nothing to do.
    for (int pass = 0; pass < kLayoutPasses; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    MyGraphicsView* view = m_pDocument->getView();
    const QRectF seen = view->mapToScene(view->viewport()->rect()).boundingRect(); // scene units, Y down
    // Scene units: the field spans 0..real size, Y down; device mm: origin at
    // the field centre, Y up.
    const GlobalCfg* cfg = GlobalCfg::getInstance();
    const double devW = cfg->m_nDevWidth;
    const double devH = cfg->m_nDevHeight;
    const double rx = cfg->m_fDev2ScreenRealRatioX;
    const double ry = cfg->m_fDev2ScreenRealRatioY;
    const QRectF seenMm(QPointF(seen.left() / rx - devW / 2, devH / 2 - seen.bottom() / ry),
                        QPointF(seen.right() / rx - devW / 2, devH / 2 - seen.top() / ry));
    const QRectF field(-devW / 2, -devH / 2, devW, devH);
    return seenMm.intersected(field);
}

void QWMainWindow::placeInSight(QVariantMap& map)
{
    float x = 0, y = 0, w = 0, h = 0;
    m_pEditObject->getObjectsPosSize(x, y, w, h);
    const QRectF box(x - w / 2.0, y - h / 2.0, w, h);
    const QRectF inSight = fieldInSight();
    // By the edges: a line's box has no height, and QRectF holds no such box.
    const bool seen = box.left() >= inSight.left() && box.right() <= inSight.right() && box.top() >= inSight.top()
                      && box.bottom() <= inSight.bottom();
    // Nothing of the field in sight: the field centre is the one place a
    // new object can be marked from.
    if (inSight.isEmpty() || seen)
        return;
    m_pEditObject->offset(float(inSight.center().x() - x), float(inSight.center().y() - y));
    // The objects' undo step re-adds them where they now lie.
    QVariantList positions;
    for (const QVariant& address : map.value(UndoKey::CommonObjList).toList())
        positions.append(reinterpret_cast<CObjBase*>(quintptr(address.toULongLong()))->pos());
    map[UndoKey::CommonObjOldPosList] = positions;
    updateTimeout();
}

void QWMainWindow::on_actText_triggered()
{
    bool ok = false;
    const QString text = Utils::inputDlgGetMultiLineText(this, tr("添加文字"), tr("请输入文本"), QString(), &ok);
    if (ok)
        addInSight([&] { m_pEditObject->createText(text); });
}

void QWMainWindow::on_actImage_triggered()
{
    const QString path = askImportFile(tr("打开图片"), QStringLiteral("*.bmp *.png *.jpg *.jpeg"));
    if (!path.isEmpty())
        addInSight([&] { m_pEditObject->createImage(path); });
}

void QWMainWindow::on_actVector_triggered()
{
    // A drawing that cannot be read is reported through devErrorChanged.
    const QString path = askImportFile(tr("打开文件"), QStringLiteral("*.plt *.dxf *.svg"));
    if (!path.isEmpty())
        addInSight([&] { m_pEditObject->importVectorFile(path, false); });
}

void QWMainWindow::on_act3D_triggered()
{
    const QString path = askImportFile(tr("打开文件"), QStringLiteral("*.stl *.obj *.glb"));
    if (!path.isEmpty())
        addInSight([&] { m_pEditObject->import3DFile(path, false); });
}

void QWMainWindow::on_actInsert_triggered()
{
    if (m_pSucaiWnd->isVisible()) {
        m_pSucaiWnd->hide();
        return;
    }
    // Exactly as tall as the left bar, right beside it.
    const QRect bar = ui->leftToolBar->geometry();
    m_pSucaiWnd->setMinimumWidth(kSucaiMinWidth);
    m_pSucaiWnd->setMinimumHeight(bar.height());
    m_pSucaiWnd->setMaximumHeight(bar.height());
    m_pSucaiWnd->move(bar.right(), bar.top());
    m_pSucaiWnd->show();
    m_pSucaiWnd->activateWindow();
    m_pSucaiWnd->raise();
    // The panel hides itself when it loses the focus.
    m_pSucaiWnd->setFocusPolicy(Qt::StrongFocus);
    m_pSucaiWnd->setFocus(Qt::ActiveWindowFocusReason);
}

// ---- changing the selection ---------------------------------------------------

void QWMainWindow::on_actDelete_triggered()
{
    // Group dissolutions and the deletion form one undo step; no question.
    const QList<QVariantMap> maps = m_pEditObject->delObjects();
    if (!maps.isEmpty())
        emit m_pEditObject->cmdObjListSignal(maps);
}

void QWMainWindow::on_actCopy_triggered()
{
    // Each copy 5 mm right of and above its source.
    m_pEditObject->copy(m_pDocument->getSelectBuffer()->GetObjList());
}

void QWMainWindow::on_actOffset_triggered()
{
    // While the dialog is open each press adds one more offset copy; the
    // dialog is not modal, so editing goes on beside it.
    offsetWnd* offset = m_pOffsetWnd;
    if (!offset->isHidden()) {
        m_pEditObject->cloneVectorObjByOffset(offset->getOffset());
        return;
    }
    offset->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    offset->move(popupPointFor(ui->mainToolBar, ui->actOffset));
    offset->show();
    offset->activateWindow();
    offset->raise();
}

void QWMainWindow::on_actCombine_triggered()
{
    if (selectionAtLeast(2))
        m_pEditObject->objCombine();
}

void QWMainWindow::on_actGroup_triggered()
{
    if (selectionAtLeast(2))
        m_pEditObject->objGroup();
}

void QWMainWindow::on_actUnGroup_triggered()
{
    if (selectionAtLeast(1))
        m_pEditObject->objUnGroup();
}

void QWMainWindow::on_actCenter_triggered()
{
    // The selection's centre to the field centre (0, 0), recorded.
    m_pEditObject->center(true);
    updateTimeout();
}

void QWMainWindow::on_actFill_triggered()
{
    if (m_pObjEditDock->isHidden()) {
        // The device dock keeps its width when the property dock appears.
        m_pDevDock->setMaximumWidth(m_pDevDock->width());
        m_pObjEditDock->show();
    }
    m_pObjEditWnd->tabWidget()->setCurrentWidget(m_pEditTextFillWnd);
    m_pEditTextFillWnd->updateProperty();
}

void QWMainWindow::on_actLocation_triggered()
{
    // The machine position the marking page read last (device mm, Y up);
    // 0 until the marking page reports one.
    float x = 0, y = 0, z = 0;
    m_pMarkPageWnd->getLastXYZ(x, y, z);
    float cx = 0, cy = 0, w = 0, h = 0;
    m_pEditObject->getObjectsPosSize(cx, cy, w, h);
    // The selection's top-left corner comes to that position.
    m_pEditObject->setObjectsPos(x + w / 2, y - h / 2);
}

// ---- the canvas view ----------------------------------------------------------

void QWMainWindow::on_actViewSelect_triggered()
{
    const QList<QGraphicsItem*> items = m_pDocument->getScene()->selectedItems();
    if (items.isEmpty())
        return;
    QRectF rect;
    for (QGraphicsItem* item : items)
        rect |= item->sceneBoundingRect();
    m_pDocument->getView()->fitInView(rect, Qt::KeepAspectRatio);
}

void QWMainWindow::on_actViewAll_triggered()
{
    MyGraphicsView* view = m_pDocument->getView();
    view->fitInView(view->scene()->itemsBoundingRect(), Qt::KeepAspectRatio);
}

void QWMainWindow::on_actZoomIn_triggered()
{
    MyGraphicsView* view = m_pDocument->getView();
    view->scale(kZoomStep, kZoomStep);
    view->updateRuler();
}

void QWMainWindow::on_actZoomOut_triggered()
{
    MyGraphicsView* view = m_pDocument->getView();
    view->scale(1 / kZoomStep, 1 / kZoomStep);
    view->updateRuler();
}

void QWMainWindow::on_actSelect_triggered()
{
    m_pDocument->getView()->setDragMode(QGraphicsView::RubberBandDrag);
    ui->actSelect->setChecked(true);
    ui->actDrag->setChecked(false);
}

void QWMainWindow::on_actDrag_triggered()
{
    m_pDocument->getView()->setDragMode(QGraphicsView::ScrollHandDrag);
    ui->actSelect->setChecked(false);
    ui->actDrag->setChecked(true);
}
