#pragma once

#include <QList>
#include <QMainWindow>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

#include "app/widgets/mainwindowservices.h"

class EngineContext;
class CameraMain;
class CircleArrayWnd;
class CommonScanDev;
class CommonZAxisSet;
class CustomDeepMarkSet;
class Document;
class Edit3DWnd;
class EditBarWnd;
class EditCameraWnd;
class EditImageWnd;
class EditObjectView;
class EditParamTableDialog;
class EditTextFillWnd;
class EditTextWnd;
class EditVecRectWnd;
class EditVectorWnd;
class MATTestArrayWnd;
class MarkPageWnd;
class ObjEditWnd;
class ObjListViewForm;
class RectArrayWnd;
class SettingMain;
class TextDocActions;
class ParamManage;
class PositionWnd;
class QAbstractButton;
class QButtonGroup;
class QDockWidget;
class QMenu;
class QResizeEvent;
class QToolBar;
class QSemaphore;
class QUndoStack;
class QVBoxLayout;
class WaitDialog2;
class devWnd;
class mainframeless;
class offsetWnd;
class sucaiWnd;

namespace Ui {
class QWMainWindow;
}

// The working window inside the top window: tool bars, the canvas of the
// document, the device, property and object-list docks, the pen buttons and
// the pop-up dialogs. It is handed the running engine (document, settings
// store, facade, undo stack) and wires it to its widgets; it creates no
// engine object of its own. Work-area sizes are scene units (real size),
// device millimetres (lens) and the virtual 0..65535 range.
class QWMainWindow : public QMainWindow, public MainWindowServices
{
    Q_OBJECT
public:
    QWMainWindow(EngineContext& context, mainframeless* topWnd);
    ~QWMainWindow() override;

    EngineContext& context() const { return m_context; }
    QWidget* widget() override { return this; }
    Document* document() const { return m_pDocument; }
    EditObjectView* editObject() const { return m_pEditObject; }
    QUndoStack* undoStack() const { return m_pUndoStack; }
    PositionWnd* positionWnd() const { return m_pPositionWnd; }
    ObjEditWnd* objEditWnd() const { return m_pObjEditWnd; }
    bool isDocChanged() const { return m_bDocChanged; }
    // For inspection: how often updateTimeout has brought the window in
    // step with the selection.
    int refreshCount() const { return m_nRefreshCount; }
    QString curFile() const override { return m_strCurFile; }
    float realWidth() const { return m_fRealWidth; }
    float realHeight() const { return m_fRealHeight; }

    // ---- called by the top window -------------------------------------------
    void on_toolBtnNew_clicked();
    void on_toolBtnSetting_clicked();
    void on_toolBtnCustom_clicked();
    void on_toolBtnOpen_clicked();
    QMenu* getMenuFile() const { return m_pMenuFile; }

    // ---- start-up and work area ---------------------------------------------
    // Once, 500 ms after the top window was first shown: lens size, sizes of
    // the document, fit, start-up document.
    void initShow();
    // A new lens (field) size in mm; 0 or less stands for 100 mm.
    void updateUIWithLensize(int lensSize) override;
    // The lens size the settings give for the current device type, in mm;
    // 100 when they hold none that can be divided by.
    int lensSizeFromSettings() const;
    // The file initShow opens: the command line's, else the last one when
    // the settings ask for it and something is there by its name (a file
    // that is gone is passed over in silence); empty for a new document.
    QString startupDocument() const;
    // The canvas rectangle the work-area fit shows: the real area plus 2.5 %
    // on every side, scene units.
    QRect workAreaFitRect() const;

    // ---- document files -----------------------------------------------------
    // False when the user chose to stop (the caller then keeps the document).
    bool ensureSaveFile() override;
    void newFile() override;
    // newFile's document; "FILE/strName" is left as it is unless rememberIt
    // (a last document that did not open stays the one named until the user
    // saves or opens another).
    void startUntitled(bool rememberIt);
    bool saveFile() override;
    bool saveFileAs();
    void clearUndoStack() override;

    // ---- document files: the name dialogs and the untitled path -------------
    enum class FileDialogKind { Open, Save };
    // Answers the open and save dialogs of the document commands in place of
    // the system's file dialog: the chosen path, or "" for a cancel. An empty
    // hook brings the system's dialog back (tests set one).
    using FileDialogHook = std::function<QString(FileDialogKind kind, const QString& caption)>;
    static void setFileDialogHook(FileDialogHook hook);
    // "jobs/&.bwf" in the settings folder: the document that has no name yet.
    QString untitledPath() const;
    bool isUntitled() const override { return m_strCurFile == untitledPath(); }

    // ---- the first device read (after the machine answers) -------------------
    // One attempt of the read, 500 ms after its requests were queued.
    void initReadDevAfterDelay();
    int initReadDevCount() const { return m_nInitReadDevCount; }
    // The machine's calibration and motor blocks, and its laser block, into
    // the settings (keys of the current lens type and motor type).
    void refreshLENSDevParam(QMap<QString, QVariant> cali, QMap<QString, QVariant> motor);
    void refreshLaserParam(QMap<QString, QVariant> laser);

    // ---- pop-up services for other windows -----------------------------------
    void setCameraEnable(bool enable);
    void popupCommonZAxisSet(bool showOrigin) override;
    void popupCommonScanDev();
    void popupWaitDialog2();
    void hideWaitDialog2();
    void popupCameraMain();

    // ---- position panel (called by PositionWnd) -----------------------------
    void on_dspinPosX_editingFinished();
    void on_dspinPosY_editingFinished();
    void on_dspinWidth_editingFinished();
    void on_dspinHeight_editingFinished();
    void on_btnLock_clicked(bool checked);
    void on_chkSelMark_clicked();

    // The pen button with id i (0..7).
    QList<QAbstractButton*> penButtons() const;

    // ---- edit commands: questions to the user ---------------------------------
    // The open-file question of the import commands (image, drawing, 3D model):
    // caption and filter in, the chosen path or empty (cancelled) out. Null
    // asks through the platform's open-file dialog; a test answers in its place.
    using ImportFileAsker = std::function<QString(QWidget* parent, const QString& caption, const QString& filter)>;
    static void setImportFileAsker(ImportFileAsker asker);

    // Runs a command that adds objects. New objects come centred on the
    // field; when they would not lie wholly in the part of the canvas in
    // sight (zoomed or panned away, or under the properties dock that opens
    // with their page), they are moved to the middle of the part of the
    // field in sight, in the same undo step.
    void addInSight(const std::function<void()>& add);

signals:
    void initReadDevWhenConnSignal(QSemaphore* connInitSemaphore);
    void connectStatusChangedUI(char state);

public slots:
    // Selection, page choice and undo push.
    void updateTimeout();
    void objSelChanged();
    // The scene's selectionChanged: updateTimeout unless objSelChanged has
    // just refreshed this same change.
    void sceneSelectionChanged();
    void cmdObjSlot(QVariantMap variantMap);
    void cmdObjListSlot(QList<QVariantMap> variantMapList);
    void editObj(qulonglong lObj);
    void toolBtnPenClicked(int id);
    void updatePenToolBtnSelect();
    void paramChanged(QString key);
    void editShowUpdate();

    void openFileSlot(QString fileName) override;
    void markEndSlot();
    // A test job replaced the document: it becomes the untitled document.
    void testJobReplacedDocument(bool clearUndo);
    void highParamClose();
    void showMarkHighParam();

    // Machine link; filled in by the connection handling.
    void onConnectStatusChanged(char state);
    void onInitReadDevWhenConn(QSemaphore* connInitSemaphore);
    void devErrorChangedSlot(int type, int error);
    // Pen or template values outside their ranges were not used.
    void paramFileRefusedSlot(const QString& reason);
    // After an open: the pen values the facade replaced, told once, and the
    // document marked as changed.
    void tellReplacedPenValues();
    void onReceiveParamFile(QByteArray data);

private slots:
    void on_actViewWorkspace_triggered();
    void on_actCloseALL_triggered();
    void on_actCamera_triggered();

    // ---- menus and edit commands (auto-connected by the form) ----------------
    void on_actShape_triggered();
    void on_actCode_triggered();
    void on_actRotate_triggered();
    void on_actAlign_triggered();
    void on_actMirror_triggered();
    void on_actArray_triggered();
    void on_actZValue_triggered();
    void on_actText_triggered();
    void on_actImage_triggered();
    void on_actVector_triggered();
    void on_act3D_triggered();
    void on_actDelete_triggered();
    void on_actCopy_triggered();
    void on_actOffset_triggered();
    void on_actCombine_triggered();
    void on_actGroup_triggered();
    void on_actUnGroup_triggered();
    void on_actCenter_triggered();
    void on_actFill_triggered();
    void on_actLocation_triggered();
    void on_actViewSelect_triggered();
    void on_actViewAll_triggered();
    void on_actZoomIn_triggered();
    void on_actZoomOut_triggered();
    void on_actSelect_triggered();
    void on_actDrag_triggered();
    void on_actInsert_triggered();

    void menuAlignSlot(QAction* act);
    void menuAddObjShapeSlot(QAction* act);
    void menuRotateSlot(QAction* act);
    void menuMirrorSlot(QAction* act);
    void menuBarcodeSlot(QAction* act);
    void menuFileSlot(QAction* act);
    void menuZValueSlot(QAction* act);
    void menuArraySlot(QAction* act);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyInitialActionStates();
    void createPenToolBtn();
    void createRightDockWindows();
    void createMenu();
    void createLeftDockWindows();
    void createPages();
    void createShortcuts();
    void cfgCompletion();
    void fitWorkArea();
    // The part of the field in sight on the canvas, device mm (left, bottom,
    // width, height; Y up), after the docks have taken their room; empty
    // when no part of the field is in sight.
    QRectF fieldInSight();
    // Moves the selection, the objects an OBJ_NEW map lists, into sight
    // and records their positions after the move in the map.
    void placeInSight(QVariantMap& map);
    void popup(QWidget* dialog);
    // One fault or status report by the message table.
    void handleDevError(int type, int error);
    void setTitleText(const QString& text);

    // ---- document files ------------------------------------------------------
    QString askFileName(FileDialogKind kind, const QString& caption);
    // The save dialog; "" for a cancel, else the name ending in ".bwf".
    QString askSaveName(const QString& caption);
    // Stores the document under name and makes it the current file; on a
    // failure shows the reason and changes nothing.
    bool storeAs(const QString& name);
    void setCurrentFile(const QString& path);
    void showFileError(const QString& text);
    // Settings before the last device read overwrote them: whether the pens
    // follow the current laser and device type.
    bool prevParamMatchesSettings() const;
    // Starts the camera's correction from its calibration file; a file it
    // refuses is told.
    void initCamera();
    void rememberPenParam();

    // ---- menus and edit commands ---------------------------------------------
    QMenu* newPopupMenu(const char* objectName, const QString& title = QString());
    QAction* addMenuEntry(QMenu* menu, const char* objectName, const QString& text, const QString& icon = QString());
    // Global point next to the action's button: right of it in the left bar,
    // below it in the main bar, 10 pixels away.
    QPoint popupPointFor(QToolBar* bar, QAction* act) const;
    void execMenuAt(QToolBar* bar, QAction* act, QMenu* menu);
    QString askImportFile(const QString& caption, const QString& filter);
    // False (after saying so) when fewer than `least` objects are selected.
    bool selectionAtLeast(int least);

public:
    Ui::QWMainWindow* ui;

private:
    EngineContext& m_context;

public:
    mainframeless* m_pTopWnd = nullptr;
    PositionWnd* m_pPositionWnd = nullptr;
    offsetWnd* m_pOffsetWnd = nullptr;
    CircleArrayWnd* m_pCircleArrayWnd = nullptr;
    RectArrayWnd* m_pRectArrayWnd = nullptr;
    MATTestArrayWnd* m_pMATTestArrayWnd = nullptr;
    QButtonGroup* m_pPenBtnGroup = nullptr;
    float m_fRealWidth = 1000.0f;
    float m_fRealHeight = 1000.0f;
    QDockWidget* m_pDevDock = nullptr;
    devWnd* m_pDevWnd = nullptr;
    QVBoxLayout* m_pDevLayout = nullptr; // the device panel's vertical layout
    QDockWidget* m_pObjEditDock = nullptr;
    int m_nObjEditDockWidth = 0;
    ObjEditWnd* m_pObjEditWnd = nullptr;
    QDockWidget* m_pObjListDock = nullptr;
    sucaiWnd* m_pSucaiWnd = nullptr;      // the material library
    TextDocActions* m_pTextDocs = nullptr; // plain-text document windows
    Document* m_pDocument = nullptr;
    EditObjectView* m_pEditObject = nullptr;

    QMenu* m_pMenuAlign = nullptr;
    QAction* m_pActAlignLeft = nullptr;
    QAction* m_pActAlignRight = nullptr;
    QAction* m_pActAlignTop = nullptr;
    QAction* m_pActAlignBottom = nullptr;
    QAction* m_pActAlignVCenter = nullptr;
    QAction* m_pActAlignHCenter = nullptr;
    QAction* m_pActAlignCenter = nullptr;
    QAction* m_pActDistributeH = nullptr;
    QAction* m_pActDistributeV = nullptr;
    QMenu* m_pMenuShape = nullptr;
    QAction* m_pActLine = nullptr;
    QAction* m_pActRect = nullptr;
    QAction* m_pActCircle = nullptr;
    QAction* m_pActPentagon = nullptr;
    QAction* m_pActHexagon = nullptr;
    QMenu* m_pMenuRotate = nullptr;
    QAction* m_pActRotateLeft = nullptr;
    QAction* m_pActRotateRight = nullptr;
    QMenu* m_pMenuMirror = nullptr;
    QAction* m_pActMirrorH = nullptr;
    QAction* m_pActMirrorV = nullptr;
    QMenu* m_pMenuBarcode = nullptr;
    QAction* m_pActQRCode = nullptr;
    QAction* m_pActBarcode = nullptr;
    QMenu* m_pMenuFile = nullptr;
    QAction* m_pActFileNew = nullptr;
    QAction* m_pActFileOpen = nullptr;
    QAction* m_pActFileSave = nullptr;
    QAction* m_pActFileSaveAs = nullptr;
    QMenu* m_pMenuZValue = nullptr;
    QAction* m_pActZTop = nullptr;
    QAction* m_pActZLower = nullptr;
    QAction* m_pActZUpper = nullptr;
    QAction* m_pActZBottom = nullptr;
    QMenu* m_pMenuArray = nullptr;
    QAction* m_pActCircleArray = nullptr;
    QAction* m_pActRectArray = nullptr;
    QAction* m_pActMATTestArray = nullptr;
    QAction* m_pActUndo = nullptr; // the undo stack's own actions
    QAction* m_pActRedo = nullptr;

    QString m_strCurFile;
    ParamManage* m_pParamManage = nullptr;
    bool m_bDocChanged = false;
    bool m_bPlaceInSight = false; // while addInSight runs its command
    EditTextWnd* m_pEditTextWnd = nullptr;
    EditBarWnd* m_pEditBarWnd = nullptr;
    EditImageWnd* m_pEditImageWnd = nullptr;
    Edit3DWnd* m_pEdit3DWnd = nullptr;
    EditTextFillWnd* m_pEditTextFillWnd = nullptr;
    SettingMain* m_pSettingMain = nullptr;
    CameraMain* m_pCameraMain = nullptr;
    ObjListViewForm* m_pObjListViewForm = nullptr;
    MarkPageWnd* m_pMarkPageWnd = nullptr;
    EditVectorWnd* m_pEditVectorWnd = nullptr;
    EditVecRectWnd* m_pEditVecRectWnd = nullptr;
    EditCameraWnd* m_pEditCameraWnd = nullptr;
    EditParamTableDialog* m_pEditParamTableDialog = nullptr;
    CustomDeepMarkSet* m_pCustomDeepMarkSet = nullptr;
    CommonZAxisSet* m_pCommonZAxisSet = nullptr;
    CommonScanDev* m_pCommonScanDev = nullptr;
    WaitDialog2* m_pWaitDialog2 = nullptr;
    QUndoStack* m_pUndoStack = nullptr;
    bool m_bDevErrorShowing = false;
    int m_nPendingFaultBits = 0; // safety faults that came while a box was open
    QList<int> m_pendingProgramFaults; // program faults that came meanwhile, each once
    // Pen-file refusals: the one a box shows, and those that came meanwhile
    // (each reason once).
    bool m_bParamRefusalShowing = false;
    QString m_strParamRefusalShowing;
    QStringList m_pendingParamRefusals;
    // The camera calibration file's refusal last told (told once until it
    // changes).
    QString m_strCalibrationTold;
    // The start-up (construction and the first initShow) is over; a setting
    // that did not reach the disk before that was the program's own write.
    bool m_bStarted = false;
    bool m_bSettingsNotStoredAtStart = false;
    int m_nInitReadDevCount = 0;
    QVariantMap m_mapPrevParam;

    // Values the last refresh put into the size boxes: leaving a box without
    // typing must not resize (a height of 0 shows as the box minimum 1).
    double m_dShownWidth = 0.0;
    // Document selection serials: the last one objSelChanged refreshed and
    // the last one the scene's selectionChanged saw.
    quint64 m_nRefreshedSelection = 0;
    quint64 m_nSceneSelection = 0;
    int m_nRefreshCount = 0;
    double m_dShownHeight = 0.0;
};
