// Menus and tool-bar pieces the form does not hold: the pop-up menus of the
// tool buttons and of the top window's open button, the undo stack's own undo
// and redo actions, the position panel in the main tool bar, and the offset
// and array dialogs.

#include "qwmainwindow.h"
#include "ui_qwmainwindow.h"

#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QToolBar>
#include <QUndoStack>

#include "app/widgets/customstyle.h"
#include "document/facade/editobjectview.h"
#include "ui/main/circlearraywnd.h"
#include "ui/main/mattestarraywnd.h"
#include "ui/main/offsetwnd.h"
#include "ui/main/positionwnd.h"
#include "ui/main/rectarraywnd.h"

namespace {

QString imageIcon(const char* file)
{
    return QStringLiteral(":/images/images/") + QLatin1String(file);
}

// The main bar carries the position panel after its commands. Where the bar
// is too narrow for the captions under the icons (1280 pixels in English:
// the panel alone takes over half of that) the panel would end up behind the
// bar's overflow button; its buttons then show the icons only, the captions
// staying as tool tips. Once the bar is wide enough again the captions return.
class MainBarCaptionFit : public QObject
{
public:
    explicit MainBarCaptionFit(QToolBar* bar)
        : QObject(bar)
        , m_pBar(bar)
    {
        bar->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_pBar && event->type() == QEvent::Resize)
            fit();
        return false;
    }

private:
    void fit()
    {
        const int room = m_pBar->width();
        if (m_pBar->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
            // Measured with the captions shown: what they need.
            m_nCaptionWidth = m_pBar->sizeHint().width();
            if (m_nCaptionWidth > room)
                m_pBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        } else if (m_nCaptionWidth > 0 && m_nCaptionWidth <= room) {
            m_pBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        }
    }

    QToolBar* m_pBar;
    int m_nCaptionWidth = 0; // pixels, 0 until first measured
};

} // namespace

QMenu* QWMainWindow::newPopupMenu(const char* objectName, const QString& title)
{
    auto* menu = new QMenu(title, this);
    menu->setObjectName(QLatin1String(objectName));
    return menu;
}

QAction* QWMainWindow::addMenuEntry(QMenu* menu, const char* objectName, const QString& text, const QString& icon)
{
    auto* act = new QAction(text, this);
    act->setObjectName(QLatin1String(objectName));
    if (!icon.isEmpty())
        act->setIcon(QIcon(icon));
    menu->addAction(act);
    return act;
}

void QWMainWindow::createMenu()
{
    // Each menu's slot tells its entries apart by the members kept here.
    m_pMenuAlign = newPopupMenu("menuAlign", tr("对齐"));
    // The style lives as long as its menu; it draws the icons at 24 pixels.
    auto* alignStyle = new CustomStyle;
    alignStyle->setParent(m_pMenuAlign);
    m_pMenuAlign->setStyle(alignStyle);
    m_pActAlignLeft = addMenuEntry(m_pMenuAlign, "actAlignLeft", tr("左对齐"), imageIcon("align_left.png"));
    m_pActAlignRight = addMenuEntry(m_pMenuAlign, "actAlignRight", tr("右对齐"), imageIcon("align_right.png"));
    m_pActAlignTop = addMenuEntry(m_pMenuAlign, "actAlignTop", tr("顶部对齐"), imageIcon("align_top.png"));
    m_pActAlignBottom = addMenuEntry(m_pMenuAlign, "actAlignBottom", tr("底部对齐"), imageIcon("align_bottom.png"));
    m_pActAlignVCenter = addMenuEntry(m_pMenuAlign, "actAlignVCenter", tr("垂直居中"), imageIcon("align_v.png"));
    m_pActAlignHCenter = addMenuEntry(m_pMenuAlign, "actAlignHCenter", tr("水平居中"), imageIcon("align_h.png"));
    m_pActAlignCenter = addMenuEntry(m_pMenuAlign, "actAlignCenter", tr("中心对齐"), imageIcon("align_center.png"));
    m_pMenuAlign->addSeparator();
    m_pActDistributeH = addMenuEntry(m_pMenuAlign, "actDistributeH", tr("水平分布"), imageIcon("align_h_avg.png"));
    m_pActDistributeV = addMenuEntry(m_pMenuAlign, "actDistributeV", tr("垂直分布"), imageIcon("align_v_avg.png"));
    connect(m_pMenuAlign, &QMenu::triggered, this, &QWMainWindow::menuAlignSlot);

    m_pMenuShape = newPopupMenu("menuShape");
    auto* shapeStyle = new CustomStyle;
    shapeStyle->setParent(m_pMenuShape);
    m_pMenuShape->setStyle(shapeStyle);
    m_pActLine = addMenuEntry(m_pMenuShape, "actLine", tr("直线"), imageIcon("graph1.png"));
    m_pActRect = addMenuEntry(m_pMenuShape, "actRect", tr("矩形"), imageIcon("graph3.png"));
    m_pActCircle = addMenuEntry(m_pMenuShape, "actCircle", tr("圆"), imageIcon("graph2.png"));
    m_pActPentagon = addMenuEntry(m_pMenuShape, "actPentagon", tr("五边形"), imageIcon("graph4.png"));
    m_pActHexagon = addMenuEntry(m_pMenuShape, "actHexagon", tr("六边形"), imageIcon("graph5.png"));
    connect(m_pMenuShape, &QMenu::triggered, this, &QWMainWindow::menuAddObjShapeSlot);

    m_pMenuRotate = newPopupMenu("menuRotate");
    m_pActRotateLeft = addMenuEntry(m_pMenuRotate, "actRotateLeft", tr("左旋"),
                                    QStringLiteral(":/images/edit/rotaion_nclockwise.png"));
    m_pActRotateRight = addMenuEntry(m_pMenuRotate, "actRotateRight", tr("右旋"),
                                     QStringLiteral(":/images/edit/rotaion_clockwise.png"));
    connect(m_pMenuRotate, &QMenu::triggered, this, &QWMainWindow::menuRotateSlot);

    m_pMenuMirror = newPopupMenu("menuMirror");
    m_pActMirrorH = addMenuEntry(m_pMenuMirror, "actMirrorH", tr("水平反转"), QStringLiteral(":/images/edit/mirror_h.png"));
    m_pActMirrorV = addMenuEntry(m_pMenuMirror, "actMirrorV", tr("垂直反转"), QStringLiteral(":/images/edit/mirror_v.png"));
    connect(m_pMenuMirror, &QMenu::triggered, this, &QWMainWindow::menuMirrorSlot);

    m_pMenuBarcode = newPopupMenu("menuBarcode");
    m_pActQRCode = addMenuEntry(m_pMenuBarcode, "actQRCode", tr("二维码"), imageIcon("barcode.png"));
    m_pActBarcode = addMenuEntry(m_pMenuBarcode, "actBarcode", tr("条形码"), imageIcon("onebarcode.png"));
    connect(m_pMenuBarcode, &QMenu::triggered, this, &QWMainWindow::menuBarcodeSlot);

    // The top window's open button; no icons.
    m_pMenuFile = newPopupMenu("menuFile");
    m_pActFileNew = addMenuEntry(m_pMenuFile, "actFileNew", tr("新建"));
    m_pActFileNew->setShortcut(QKeySequence::New);
    m_pActFileOpen = addMenuEntry(m_pMenuFile, "actFileOpen", tr("打开"));
    m_pActFileOpen->setShortcut(QKeySequence::Open);
    m_pMenuFile->addSeparator();
    m_pActFileSave = addMenuEntry(m_pMenuFile, "actFileSave", tr("保存"));
    m_pActFileSave->setShortcut(QKeySequence::Save);
    m_pActFileSaveAs = addMenuEntry(m_pMenuFile, "actFileSaveAs", tr("另存"));
    m_pActFileSaveAs->setShortcut(QKeySequence::SaveAs);
    connect(m_pMenuFile, &QMenu::triggered, this, &QWMainWindow::menuFileSlot);

    m_pMenuZValue = newPopupMenu("menuZValue");
    m_pActZTop = addMenuEntry(m_pMenuZValue, "actZTop", tr("置为顶层"), imageIcon("zvalue_top.png"));
    m_pActZLower = addMenuEntry(m_pMenuZValue, "actZLower", tr("下一层"), imageIcon("zvalue_lower.png"));
    m_pActZUpper = addMenuEntry(m_pMenuZValue, "actZUpper", tr("上一层"), imageIcon("zvalue_upper.png"));
    m_pActZBottom = addMenuEntry(m_pMenuZValue, "actZBottom", tr("置为底层"), imageIcon("zvalue_bottom.png"));
    connect(m_pMenuZValue, &QMenu::triggered, this, &QWMainWindow::menuZValueSlot);

    m_pMenuArray = newPopupMenu("menuArray");
    m_pActCircleArray = addMenuEntry(m_pMenuArray, "actCircleArray", tr("环形阵列"), imageIcon("circle_array.png"));
    m_pActRectArray = addMenuEntry(m_pMenuArray, "actRectArray", tr("方形阵列"), imageIcon("rect_array.png"));
    m_pActMATTestArray = addMenuEntry(m_pMenuArray, "actMATTestArray", tr("材料测试阵列"), imageIcon("array.png"));
    connect(m_pMenuArray, &QMenu::triggered, this, &QWMainWindow::menuArraySlot);

    // The stack's actions follow its state and name the command they undo.
    m_pActUndo = m_pUndoStack->createUndoAction(this, tr("撤销"));
    m_pActUndo->setObjectName(QStringLiteral("actStackUndo"));
    m_pActUndo->setIcon(QIcon(QStringLiteral(":/images/images/undo.png")));
    m_pActUndo->setShortcuts(QKeySequence::Undo);
    m_pActRedo = m_pUndoStack->createRedoAction(this, tr("重做"));
    m_pActRedo->setObjectName(QStringLiteral("actStackRedo"));
    m_pActRedo->setIcon(QIcon(QStringLiteral(":/images/images/redo.png")));
    m_pActRedo->setShortcuts(QKeySequence::Redo);
    ui->mainToolBar->insertAction(ui->actUndo, m_pActUndo);
    ui->mainToolBar->insertAction(ui->actUndo, m_pActRedo);
    ui->mainToolBar->removeAction(ui->actUndo);
    ui->mainToolBar->removeAction(ui->actRedo);

    m_pPositionWnd = new PositionWnd(this);
    ui->mainToolBar->insertWidget(ui->actCamera, m_pPositionWnd);
    ui->mainToolBar->insertSeparator(ui->actCamera);
    m_pPositionWnd->setEnabled(false);
    new MainBarCaptionFit(ui->mainToolBar);

    // The offset and array dialogs collect the values; their OK makes the
    // copies through the facade (reals go over as single-precision floats).
    auto* offset = new offsetWnd(this);
    connect(offset, &offsetWnd::btnOKSingnal, this,
            [this, offset] { m_pEditObject->cloneVectorObjByOffset(offset->getOffset()); });
    m_pOffsetWnd = offset;
    m_pOffsetWnd->hide();
    auto* circle = new CircleArrayWnd(this);
    connect(circle, &CircleArrayWnd::btnOKSingnal, this, [this, circle] {
        m_pEditObject->cloneObjByCircleArray(float(circle->getCenterX()), float(circle->getCenterY()),
                                             float(circle->getStartAngle()), float(circle->getEndAngle()),
                                             circle->getObjNum());
    });
    m_pCircleArrayWnd = circle;
    m_pCircleArrayWnd->hide();
    auto* rect = new RectArrayWnd(this);
    connect(rect, &RectArrayWnd::btnOKSingnal, this, [this, rect] {
        m_pEditObject->cloneObjByRectArray(rect->getRowNum(), float(rect->getRowSpace()), rect->getColumnNum(),
                                           float(rect->getColumnSpace()));
    });
    m_pRectArrayWnd = rect;
    m_pRectArrayWnd->hide();
    auto* mat = new MATTestArrayWnd(this);
    connect(mat, &MATTestArrayWnd::btnOKSingnal, this, [this, mat] {
        m_pEditObject->cloneObjByMATTestArray(mat->getRowNum(), float(mat->getRowSpace()), mat->getColumnNum(),
                                              float(mat->getColumnSpace()), mat->getSpeedMax(), mat->getSpeedMin(),
                                              mat->getPowerMax(), mat->getPowerMin());
    });
    m_pMATTestArrayWnd = mat;
    m_pMATTestArrayWnd->hide();
}
