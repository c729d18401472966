/*
 * Builds the working window around an engine that already runs and joins the two, connecting
 * docks, property pages, dialogs, pen buttons and shortcuts to it. The constructor's order carries
 * the dependencies: the form comes first, the right docks supply the layout and tab widget that
 * later steps fill, and the document and facade are fetched before the pages that take them. Edits
 * reported by scene, view and facade meet in the same slots, while the arrow keys go straight to
 * the facade. Pop-up dialogs are made once, kept hidden and shown through popup. The destructor
 * cuts the engine's connections before the widgets go.
 */
#include "qwmainwindow.h"
#include "ui_qwmainwindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDebug>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QResizeEvent>
#include <QSemaphore>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include "app/services/appproperties.h"
#include "app/services/configdefaults.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/widgets/messagebox.h"
#include "camera/cameramanager.h"
#include "camera/windows/cameramain.h"
#include "camera/windows/editcamerawnd.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "document/model/enginecontext.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/canvas/mygraphicsview.h"
#include "objects/groupmanage.h"
#include "ui/main/commonscandev.h"
#include "ui/main/commonzaxisset.h"
#include "ui/main/devwnd.h"
#include "ui/main/mainframeless.h"
#include "ui/main/mainwindowkeys.h"
#include "ui/main/objeditwnd.h"
#include "ui/main/positionwnd.h"
#include "ui/main/sucaiwnd.h"
#include "ui/main/textdocactions.h"
#include "ui/main/waitdialog2.h"
#include "ui/mark/editparamtabledialog.h"
#include "ui/mark/markpagewnd.h"
#include "ui/pages/edit3dwnd.h"
#include "ui/pages/editbarwnd.h"
#include "ui/pages/editimagewnd.h"
#include "ui/pages/edittextfillwnd.h"
#include "ui/pages/edittextwnd.h"
#include "ui/pages/editvecrectwnd.h"
#include "ui/pages/editvectorwnd.h"
#include "ui/pages/objlistviewform.h"
#include "ui/settings/customdeepmarkset.h"
#include "ui/settings/settingmain.h"

namespace {

// Also the range of the pen ids, 0..7. The icon names allow one digit after "pen0", so a tenth pen
// would ask for pen010.png.
constexpr int kPenCount = 8;
constexpr int kPenIconSide = 25;

// The arrow-key moves of the selection: device millimetres, Y up.
struct KeyMove {
    // Key and modifiers combined in one number, the form QKeySequence takes.
    int key;
    // Names the setting that holds the length of the step; dx and dy give only its direction.
    const char* stepKey;
    int dx;
    int dy;
};

// With a stored Ctrl step of 0.5, Ctrl+Left has dx -1 and dy 0 and so moves the selection by
// (-0.5, 0).
const KeyMove kKeyMoves[] = {
    {Qt::Key_Up, SettingKeys::SysKeyMoveObjStep, 0, 1},
    {Qt::Key_Down, SettingKeys::SysKeyMoveObjStep, 0, -1},
    {Qt::Key_Left, SettingKeys::SysKeyMoveObjStep, -1, 0},
    {Qt::Key_Right, SettingKeys::SysKeyMoveObjStep, 1, 0},
    {Qt::CTRL | Qt::Key_Up, SettingKeys::SysCtrlKeyMoveObjStep, 0, 1},
    {Qt::CTRL | Qt::Key_Down, SettingKeys::SysCtrlKeyMoveObjStep, 0, -1},
    {Qt::CTRL | Qt::Key_Left, SettingKeys::SysCtrlKeyMoveObjStep, -1, 0},
    {Qt::CTRL | Qt::Key_Right, SettingKeys::SysCtrlKeyMoveObjStep, 1, 0},
    {Qt::SHIFT | Qt::Key_Up, SettingKeys::SysShiftKeyMoveObjStep, 0, 1},
    {Qt::SHIFT | Qt::Key_Down, SettingKeys::SysShiftKeyMoveObjStep, 0, -1},
    {Qt::SHIFT | Qt::Key_Left, SettingKeys::SysShiftKeyMoveObjStep, -1, 0},
    {Qt::SHIFT | Qt::Key_Right, SettingKeys::SysShiftKeyMoveObjStep, 1, 0},
};

} // namespace

QWMainWindow::QWMainWindow(EngineContext& context, mainframeless* topWnd)
    : QMainWindow(topWnd)
    , ui(new Ui::QWMainWindow)
    , m_context(context)
{
    // The start-up document is read on a worker while the window is built
    // (the settings store holds the completed settings already); initShow
    // opens it.
    m_pParamManage = context.paramManage();
    context.document()->prefetch(startupDocument());

    // The form connects actQuit to close() and the on_<action>_triggered slots.
    ui->setupUi(this);
    // QMainWindow's own context menu would offer to hide the docks and tool bars.
    setContextMenuPolicy(Qt::NoContextMenu);
    m_pTopWnd = topWnd;

    // The context owns the stack (limit 50).
    m_pUndoStack = context.undoStack();

    applyInitialActionStates();
    createPenToolBtn();
    createRightDockWindows();

    context.publish(AppProperty::MainWindowPtr, this);
    // Queued, so the slot runs from this window's event loop and not inside the emitter's call.
    connect(this, &QWMainWindow::initReadDevWhenConnSignal, this, &QWMainWindow::onInitReadDevWhenConn,
            Qt::QueuedConnection);

    initCamera();
    createMenu();
    // Without a tab bar the user cannot switch property pages; the choice is left to the code.
    m_pObjEditWnd->tabWidget()->tabBar()->hide();

    // The document goes into this window's tree; initShow shows it once the
    // work area is sized.
    m_pDocument = context.document();
    auto* centralLayout = new QVBoxLayout(ui->centralWidget);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->addWidget(m_pDocument);
    connect(m_pDocument, &Document::selChanged, this, &QWMainWindow::objSelChanged);
    m_pDocument->hide();

    cfgCompletion();
    m_pParamManage = context.paramManage();
    // Queued: a setting written in the middle of another slot is handled only after control is
    // back in the event loop.
    connect(m_pParamManage, &ParamManage::paramChanged, this, &QWMainWindow::paramChanged, Qt::QueuedConnection);
    // Told through the queued fault channel: when the write failed is known only here.
    connect(m_pParamManage, &ParamManage::paramNotStored, this,
            [this] { m_bSettingsNotStoredAtStart = !m_bStarted; });

    if (m_pTopWnd)
        m_pTopWnd->setWindowTitle(m_pParamManage->readParam(QLatin1String(SettingKeys::SysName)).toString());

    m_pEditObject = context.editObject();
    MyGraphicsScene* scene = m_pDocument->getScene();
    // The scene gathers its changes and emits this once control returns to the event loop, so
    // several edits made in one go cause a single refresh.
    connect(scene, &QGraphicsScene::changed, this, [this](const QList<QRectF>&) { updateTimeout(); });
    connect(scene, &QGraphicsScene::selectionChanged, this, &QWMainWindow::sceneSelectionChanged);
    connect(scene, &MyGraphicsScene::cmdObjSignal, this, &QWMainWindow::cmdObjSlot);
    connect(m_pDocument->getView(), &MyGraphicsView::cmdObjSignal, this, &QWMainWindow::cmdObjSlot);
    connect(m_pEditObject, &EditObjectView::cmdObjSignal, this, &QWMainWindow::cmdObjSlot);
    connect(m_pEditObject, &EditObjectView::cmdObjListSignal, this, &QWMainWindow::cmdObjListSlot);
    connect(m_pEditObject, &EditObjectView::testJobReplacedDocument, this, &QWMainWindow::testJobReplacedDocument);
    // The queued connections from here on run their slots in this window's thread, whichever
    // thread the facade emits from.
    connect(m_pEditObject, &EditObjectView::connectStatusChanged, this, &QWMainWindow::onConnectStatusChanged,
            Qt::QueuedConnection);
    connect(m_pEditObject, &EditObjectView::receiveParamFile, this, &QWMainWindow::onReceiveParamFile,
            Qt::QueuedConnection);
    connect(m_pEditObject, &EditObjectView::devErrorChanged, this, &QWMainWindow::devErrorChangedSlot,
            Qt::QueuedConnection);
    // Queued: the pens are read below, before this window is shown.
    connect(m_pEditObject, &EditObjectView::paramFileRefused, this, &QWMainWindow::paramFileRefusedSlot,
            Qt::QueuedConnection);

    // Has to follow the paramFileRefused connection above, or a refusal raised while the pens are
    // read would reach nobody.
    m_pEditObject->initPenParam();
    // Hands over the panel pointer as it stands now; a panel created later would not reach the
    // view through this call.
    m_pDocument->getView()->setInfo(m_pEditObject, m_pPositionWnd);

    createPages();

    m_pSettingMain = new SettingMain(this);
    m_pSettingMain->hide();
    // The callback passes the save question on to this window; false means that the user chose to
    // stop.
    m_pCameraMain = new CameraMain([this] { return ensureSaveFile(); }, this);
    m_pCameraMain->hide();

    m_pObjListViewForm = new ObjListViewForm(m_pEditObject, this);
    // Queued, so the list has finished its own event handling before editObj acts on the object.
    connect(m_pObjListViewForm, &ObjListViewForm::editObj, this, &QWMainWindow::editObj, Qt::QueuedConnection);
    // A document emptied under the list (a test job taken away, a new or
    // opened file) leaves no row naming a deleted object.
    connect(m_pDocument, &Document::objectsDeleted, m_pObjListViewForm, [this] {
        if (m_pObjListViewForm->isVisible())
            m_pObjListViewForm->updateProperty();
    });
    // Puts the list form into its dock, so the form has to exist by now.
    createLeftDockWindows();

    // The plain-text document windows behind the hidden actions.
    m_pTextDocs = new TextDocActions(this, ui->mdiArea, m_pDocument);
    m_pTextDocs->bind(ui->actDoc_New, ui->actDoc_Open, ui->actViewMode, ui->actCascade, ui->actTile, ui->actSave);
    // The dock pointer is null until createLeftDockWindows has run, which is why this comes after
    // it.
    m_pTextDocs->setObjectListDock(m_pObjListDock);

    m_pEditParamTableDialog = new EditParamTableDialog(m_pEditObject, this);
    m_pEditParamTableDialog->hide();
    connect(m_pEditParamTableDialog, &EditParamTableDialog::widgetClose, this, &QWMainWindow::highParamClose);
    // The layout makes the table a child of the device panel, where it shares the column with the
    // mark page added below. showMarkHighParam and highParamClose swap the two, so that one shows
    // while the other is hidden.
    m_pDevLayout->addWidget(m_pEditParamTableDialog);
    m_pEditParamTableDialog->hide();

    m_pMarkPageWnd = new MarkPageWnd(m_pEditObject, m_pDevWnd);
    connect(m_pMarkPageWnd, &MarkPageWnd::markEnd, this, &QWMainWindow::markEndSlot);
    connect(m_pMarkPageWnd, &MarkPageWnd::showHighParam, this, &QWMainWindow::showMarkHighParam);
    m_pDevLayout->addWidget(m_pMarkPageWnd);
    context.publish(AppProperty::MarkPageWndPtr, m_pMarkPageWnd);

    // These dialogs are built once and live as long as the window. Hiding one keeps its state for
    // the next popup.
    m_pCustomDeepMarkSet = new CustomDeepMarkSet(this);
    m_pCustomDeepMarkSet->hide();
    m_pCommonZAxisSet = new CommonZAxisSet(this);
    m_pCommonZAxisSet->hide();
    m_pCommonScanDev = new CommonScanDev(this);
    m_pCommonScanDev->hide();
    m_pWaitDialog2 = new WaitDialog2(this);
    m_pWaitDialog2->hide();

    // Where the platform has no such style the bars keep the application's.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("macintosh"))) {
        // setStyle takes no ownership, and both bars share this one object; as a child of the
        // window it lives long enough for both and is freed once.
        style->setParent(this);
        ui->leftToolBar->setStyle(style);
        ui->mainToolBar->setStyle(style);
    }

    createShortcuts();
}

QWMainWindow::~QWMainWindow()
{
    // The document goes with this window's widgets, and its scene announces
    // changes while its items are deleted: nothing of it may reach this
    // half-destroyed window.
    m_pDocument->getScene()->disconnect(this);
    m_pDocument->getView()->disconnect(this);
    m_pDocument->disconnect(this);
    m_pEditObject->disconnect(this);
    m_pParamManage->disconnect(this);
    // A program that quits without closing this window (a restart for a new
    // language) still joins the capture thread before the exit handlers run.
    CameraManager::getInstance()->destroy();
    // Frees only the form's table of pointers. The widgets are children of this window and are
    // deleted by the base class destructors, after the disconnects above, so ui must not be used
    // from here on.
    delete ui;
}

// Runs straight after setupUi and overrides what the form set for visibility, enabled state and
// window type.
void QWMainWindow::applyInitialActionStates()
{
    // These commands work on existing objects, and at the start nothing is selected.
    for (QAction* act : {ui->actFill, ui->actDelete, ui->actCopy, ui->actOffset, ui->actArray, ui->actAlign,
                         ui->actZValue, ui->actCombine, ui->actGroup, ui->actUnGroup, ui->actCenter, ui->actMirror,
                         ui->actRotate, ui->actLocation})
        act->setEnabled(false);
    ui->actLocation->setVisible(false);
    ui->act3D->setVisible(false);
    ui->titleToolBar->hide();
    ui->actZoom->setVisible(false);
    ui->actTranslate->setVisible(false);
    // Stays off until setCameraEnable(true) is called.
    ui->actCamera->setEnabled(false);
    for (QAction* act : {ui->actSave, ui->actDraw, ui->actQuit, ui->actViewMode, ui->actCascade, ui->actTile,
                         ui->actCloseALL})
        act->setVisible(false);
    ui->mdiArea->hide();
    setCentralWidget(ui->centralWidget);
    // A QMainWindow is a separate window even when it has a parent. Setting flags without
    // Qt::Window turns it into a plain child that can be embedded in the top window. The change
    // also hides the widget, so it has to be shown again later.
    setWindowFlags(Qt::FramelessWindowHint);

    ui->mainToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (QAction* act : {ui->actZoom, ui->actTranslate, ui->actZoomIn, ui->actZoomOut, ui->actViewAll,
                         ui->actViewSelect, ui->actViewWorkspace}) {
        // An action that is not in the left bar has no widget there and is skipped.
        if (auto* button = qobject_cast<QToolButton*>(ui->leftToolBar->widgetForAction(act))) {
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            button->setStyleSheet(QStringLiteral("QToolButton{margin: 5px 0px;}"));
        }
    }
}

void QWMainWindow::createPenToolBtn()
{
    QStatusBar* bar = ui->statusBar;
    bar->setMinimumHeight(40);
    // An empty label keeps the first pen button 20 pixels away from the edge of the bar.
    auto* gap = new QLabel(bar);
    gap->setFixedWidth(20);
    bar->addWidget(gap);

    m_pPenBtnGroup = new QButtonGroup(bar);
    // Checking one pen unchecks the one before, so no slot has to do it.
    m_pPenBtnGroup->setExclusive(true);
    for (int i = 0; i < kPenCount; ++i) {
        auto* button = new QToolButton(bar);
        button->setObjectName(QStringLiteral("penBtn%1").arg(i));
        button->setCheckable(true);
        // File numbers start at 1 and ids at 0: button 0 shows pen01.png, button 7 shows
        // pen08.png.
        button->setIcon(QIcon(QStringLiteral(":/images/images/pen0%1.png").arg(i + 1)));
        button->setIconSize(QSize(kPenIconSide, kPenIconSide));
        button->setProperty("type", QStringLiteral("penBtn"));
        // The id given here is what toolBtnPenClicked receives and what penButtons looks up.
        m_pPenBtnGroup->addButton(button, i);
        bar->addWidget(button);
    }
    // Sent for a click but not for setChecked, so code that only brings the checked pen up to date
    // does not trigger the slot.
    connect(m_pPenBtnGroup, &QButtonGroup::idClicked, this,
            &QWMainWindow::toolBtnPenClicked);
}

QList<QAbstractButton*> QWMainWindow::penButtons() const
{
    QList<QAbstractButton*> buttons;
    // Looked up by id, so that index i of the list is the button of pen i.
    for (int i = 0; i < kPenCount; ++i)
        buttons.append(m_pPenBtnGroup->button(i));
    return buttons;
}

// Has to run before createPages and before the mark page is made, since both are placed in widgets
// created here.
void QWMainWindow::createRightDockWindows()
{
    m_pDevDock = new QDockWidget(tr("设备"), this);
    m_pDevDock->setObjectName(QStringLiteral("devDock"));
    m_pDevDock->setAllowedAreas(Qt::RightDockWidgetArea);
    // The user can neither close, move nor float this dock.
    m_pDevDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_pDevWnd = new devWnd(m_pDevDock);
    // Room the device panel's controls will take.
    m_pDevWnd->setMinimumWidth(280);
    // Kept because the constructor later adds the parameter table and the mark page to this
    // layout.
    m_pDevLayout = m_pDevWnd->verticalLayout();
    m_pDevDock->setWidget(m_pDevWnd);
    addDockWidget(Qt::RightDockWidgetArea, m_pDevDock);

    m_pObjEditDock = new QDockWidget(tr("对象属性"), this);
    m_pObjEditDock->setObjectName(QStringLiteral("objEditDock"));
    m_pObjEditDock->setAllowedAreas(Qt::RightDockWidgetArea);
    m_pObjEditDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_pObjEditWnd = new ObjEditWnd(m_pObjEditDock);
    m_pObjEditDock->setWidget(m_pObjEditWnd);
    addDockWidget(Qt::RightDockWidgetArea, m_pObjEditDock);
    m_pObjEditDock->hide();
    // Places the second dock to the right of the first: the properties stand between the canvas
    // and the device panel. The first dock must already be in its area, hence the addDockWidget
    // calls before.
    splitDockWidget(m_pObjEditDock, m_pDevDock, Qt::Horizontal);

    // The material library finds the facade through the published property.
    m_pSucaiWnd = new sucaiWnd(this);
    m_pSucaiWnd->hide();
}

// Needs m_pEditObject and the property dock's tab widget, so the constructor calls it after both
// are set.
void QWMainWindow::createPages()
{
    QTabWidget* tabs = m_pObjEditWnd->tabWidget();
    tabs->clear();
    // The property pages are built in the tab widget's page stack, where
    // addTab leaves them: moved there once built, every widget on a page
    // would be styled again under the application's style sheet.
    QWidget* stack = tabs->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // The pages then start as children of the window, and addTab moves them to the stack: slower,
    // with the same result.
    if (!stack)
        stack = this;
    m_pEditTextWnd = new EditTextWnd(m_pEditObject, stack);
    m_pEditBarWnd = new EditBarWnd(m_pEditObject, stack);
    m_pEditImageWnd = new EditImageWnd(m_pEditObject, stack);
    m_pEdit3DWnd = new Edit3DWnd(m_pEditObject, stack);
    m_pEditVectorWnd = new EditVectorWnd(m_pEditObject, stack);
    m_pEditVecRectWnd = new EditVecRectWnd(m_pEditObject, stack);
    // A dialog of its own: addTab makes it a child of the stack.
    m_pEditCameraWnd = new EditCameraWnd(m_pEditObject, this);
    // The wait dialog shown by the first signal goes away with the second. It has no time limit
    // here, so each start needs its finish.
    connect(m_pEditCameraWnd, &EditCameraWnd::cameraOpenStarted, this, &QWMainWindow::popupWaitDialog2);
    connect(m_pEditCameraWnd, &EditCameraWnd::cameraOpenFinished, this, &QWMainWindow::hideWaitDialog2);
    connect(m_pEditCameraWnd, &EditCameraWnd::calibrationRequested, this, &QWMainWindow::popupCameraMain);
    connect(this, &QWMainWindow::connectStatusChangedUI, m_pEditCameraWnd, &EditCameraWnd::onConnectStatusChanged);
    m_pEditTextFillWnd = new EditTextFillWnd(m_pEditObject, stack);
    // The order of these calls fixes the page indexes: text is 0, the rectangle 5, the camera 6
    // and the fill 7. A page inserted in between shifts those after it.
    tabs->addTab(m_pEditTextWnd, tr("文本"));
    tabs->addTab(m_pEditBarWnd, tr("条码"));
    tabs->addTab(m_pEditImageWnd, tr("图像"));
    tabs->addTab(m_pEdit3DWnd, tr("3D"));
    tabs->addTab(m_pEditVectorWnd, tr("矢量"));
    tabs->addTab(m_pEditVecRectWnd, tr("矩形"));
    tabs->addTab(m_pEditCameraWnd, tr("摄像头"));
    tabs->addTab(m_pEditTextFillWnd, tr("填充"));
}

void QWMainWindow::createLeftDockWindows()
{
    m_pObjListDock = new QDockWidget(tr("对象列表"), this);
    m_pObjListDock->setObjectName(QStringLiteral("objListDock"));
    m_pObjListDock->setAllowedAreas(Qt::LeftDockWidgetArea);
    // The list can be closed but not moved or floated; the toggle action added below brings it
    // back.
    m_pObjListDock->setFeatures(QDockWidget::DockWidgetClosable);
    m_pObjListDock->setWidget(m_pObjListViewForm);
    addDockWidget(Qt::LeftDockWidgetArea, m_pObjListDock);
    m_pObjListDock->show();

    // The dock's toggle action sits at the bottom of the left bar.
    auto* spacer = new QWidget(ui->leftToolBar);
    // The vertical Expanding policy takes up the spare height and so pushes the toggle down.
    spacer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    ui->leftToolBar->addWidget(spacer);
    // The dock owns this action and keeps its check mark in step with its own visibility, also
    // when the user closes the dock by its button.
    QAction* toggle = m_pObjListDock->toggleViewAction();
    toggle->setObjectName(QStringLiteral("actObjList"));
    toggle->setIcon(QIcon(QStringLiteral(":/images/edit/objList.png")));
    ui->leftToolBar->addAction(toggle);
}

void QWMainWindow::createShortcuts()
{
    for (const KeyMove& move : kKeyMoves) {
        // Works wherever the focus is in the active window, unless the focused widget claims the
        // key for itself, as a text field does with the arrows. The two null members leave the
        // connecting to the code below.
        auto* shortcut = new QShortcut(QKeySequence(move.key), this, nullptr, nullptr, Qt::WindowShortcut);
        // Copied for the lambda, which runs long after the loop has ended.
        const QString stepKey = QLatin1String(move.stepKey);
        const int dx = move.dx;
        const int dy = move.dy;
        // Read at every press, so a changed step takes effect at once.
        connect(shortcut, &QShortcut::activated, this, [this, stepKey, dx, dy]() {
            // A setting that is missing or is no number converts to 0, and the selection then
            // stays where it is.
            const float step = m_pParamManage->readParam(stepKey).toFloat();
            m_pEditObject->setObjectsPosOffset(dx * step, dy * step);
        }, Qt::DirectConnection);
    }
}

void QWMainWindow::cfgCompletion()
{
    // The context completed the file before its store loaded it; a second
    // run over the completed file writes nothing.
    const ConfigDefaults::Result result =
        ConfigDefaults::complete(m_context.paramPath() + QStringLiteral("config.ini"));
    // A failure is only logged, and the start goes on with the settings already loaded.
    if (!result.ok)
        qWarning().noquote() << result.reason;
}

void QWMainWindow::setTitleText(const QString& text)
{
    if (m_pTopWnd)
        m_pTopWnd->setTitleText(text);
}

void QWMainWindow::popup(QWidget* dialog)
{
    // Turns the child widget into a window of its own. A change of flags hides the widget, and the
    // modality is applied when it is shown, so both come before show().
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setWindowModality(Qt::WindowModal);
    // Returns at once, without waiting for the dialog to close: callers get no result, and the
    // wait dialog can stand while work goes on.
    dialog->show();
    dialog->activateWindow();
    dialog->raise();
}

void QWMainWindow::setCameraEnable(bool enable)
{
    ui->actCamera->setEnabled(enable);
}

void QWMainWindow::popupCommonZAxisSet(bool showOrigin)
{
    m_pCommonZAxisSet->showOriginBtn(showOrigin);
    popup(m_pCommonZAxisSet);
}

void QWMainWindow::popupCommonScanDev()
{
    popup(m_pCommonScanDev);
}

void QWMainWindow::popupWaitDialog2()
{
    popup(m_pWaitDialog2);
}

void QWMainWindow::hideWaitDialog2()
{
    m_pWaitDialog2->hide();
}

void QWMainWindow::popupCameraMain()
{
    popup(m_pCameraMain);
}

void QWMainWindow::on_toolBtnSetting_clicked()
{
    // Checked only when the dialog is opened. The message box has no parent, so this window is
    // activated again after it.
    if (m_pEditObject->isMarking()) {
        showInformation(nullptr, tr("提示"), tr("标刻中,禁止设置!"), QMessageBox::Ok, QMessageBox::Ok);
        activateWindow();
        return;
    }
    popup(m_pSettingMain);
}

void QWMainWindow::on_toolBtnCustom_clicked()
{
    popup(m_pCustomDeepMarkSet);
}

void QWMainWindow::on_toolBtnNew_clicked()
{
    // Asked before anything is dropped: if the user stops, document, undo steps and groups stay as
    // they are.
    if (!ensureSaveFile())
        return;
    newFile();
    // Set after newFile has returned, so a changed mark made during that call does not survive.
    m_bDocChanged = false;
    // Undo steps and groups recorded for the old document have no meaning in the new one.
    m_pUndoStack->clear();
    GroupManage::getInstance()->clear();
}

void QWMainWindow::highParamClose()
{
    m_pEditParamTableDialog->hide();
    m_pMarkPageWnd->show();
}

void QWMainWindow::showMarkHighParam()
{
    m_pMarkPageWnd->hide();
    m_pEditParamTableDialog->show();
}

void QWMainWindow::resizeEvent(QResizeEvent* e)
{
    const QSize size = e->size();
    int jogSize = 36;
    // The limits themselves still count as small: a height of 800 gives 16-pixel icons and jog
    // buttons of 36, 801 gives 24 and 56. Likewise a width of 1280 keeps the main bar at 16, and
    // 1281 brings 24.
    if (size.height() > 800) {
        ui->leftToolBar->setIconSize(QSize(24, 24));
        jogSize = 56;
    } else {
        ui->leftToolBar->setIconSize(QSize(16, 16));
    }
    ui->mainToolBar->setIconSize(size.width() > 1280 ? QSize(24, 24) : QSize(16, 16));
    // A hidden window gets its first resize event when shown, after the
    // page exists.
    if (m_pMarkPageWnd)
        m_pMarkPageWnd->setBtnMoveSize(jogSize);
    QWidget::resizeEvent(e);
}

void QWMainWindow::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter never reach a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting ends the key's way here; an ignored key would travel on to the parent window.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Joins the capture thread here and again in the destructor, so CameraManager::destroy has to bear
// a second call.
void QWMainWindow::closeEvent(QCloseEvent* event)
{
    // The text windows delete themselves on closing, so they are gone or about to go before the
    // main window closes.
    ui->mdiArea->closeAllSubWindows();
    // The capture thread must not outlive the windows it feeds.
    CameraManager::getInstance()->destroy();
    // The close goes through whatever the text windows answered.
    event->accept();
}
