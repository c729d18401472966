#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

#include "app/services/opresult.h"
#include "document/canvas/canvaseditor.h"
#include "document/model/openresult.h"
#include "jobs/runner/jobrunner.h"
#include "jobs/records/markdata.h"
#include "jobs/pens/penvalues.h"
#include "link/devfault.h"
#include "objects/cobjbase.h"

class CObjImage;
class CObjVector;
struct CTFDATA;
class DevScanner;
class Document;
class FirmwareUpload;
class GrblControls;
class LinkSetup;
class MachineControls;
class ParamManage;
class SelectBuffer;
class SerialControl;

// The one facade between the user interface and the engine: it edits the
// document's objects and selection, owns the machine link, the machine
// discovery, the direct machine controls and the job runner, and hands every
// edit it makes out as an undo map (cmdObjSignal) or a list of maps that form
// one undo step (cmdObjListSignal) for whoever keeps the undo stack.
//
// Lengths and positions are device millimetres (origin at the field centre,
// Y up) unless a name says otherwise; item positions in undo maps are scene
// units.
class EditObjectView : public QObject, public JobCodes, public CanvasEditor
{
    Q_OBJECT
public:
    EditObjectView(Document* doc, ParamManage* manage);
    ~EditObjectView() override;

    // ---- frame -----------------------------------------------------------
    // "MAIN/connectType": 3 network, anything else USB serial (2); the rule
    // is LinkSetup's.
    void initParam();
    void resetParam();
    int getConnectType() const;
    // Registers the font files of "fonts/ttf/" and lists their families
    // followed by every family of the font database.
    QStringList getFontNames();
    void setCurDev(QString name, QString address);
    void checkCopyDir(QString src, QString dst);
    SerialControl* getSerialControl() const { return m_pSerialControl; }
    Document* getDocument() const { return m_pDocument; }
    // Replaces the discovery (tests hand in one bound to loopback); the
    // facade takes ownership.
    void setDevScanner(DevScanner* scanner);
    DevScanner* getDevScanner() const { return m_pDevScanner; }

    // ---- direct machine controls ------------------------------------------
    // Each forwards to the one implementation: galvo controls to
    // MachineControls, G-code controls to GrblControls, connection type and
    // Wi-Fi access point to LinkSetup, firmware upload to FirmwareUpload.
    // A refused laserOn leaves its reason in GlobalCfg::m_strErrReason.
    OpResult laserOn(float frequency, float power, long time);
    void laserOff();
    void motorTestStart(int speed);
    void motorTestStop();
    void motorTestRun(int speed, int pulses);
    int getMotorCurPulse();
    void motorZ(int speed, int pulses);
    void motorZZero();
    void goToMotor3DDstZAxis();
    void motor1ReturnZero();
    void moveToXY(int x, int y, int third, int fourth);
    void devReboot();
    void sendGrblCmd(QString text);
    void GRBLDevLaserOn(float power);
    void GRBLDevLaserOff();
    void devMoveControl(float x, float y, float feed, float power);
    void devMoveControlZ(float z, float feed, float power);
    void devMoveControlReset();
    // Also keeps the discovery's type equal.
    void setConnectType(int connectType);
    void setWifiAp(QString ssid, QString password);
    QStringList getWifiList() const;
    int getOtaProgress();
    FirmwareUpload* firmwareUpload() const { return m_pFirmwareUpload; }

    // ---- machine discovery (relayed to DevScanner) ------------------------
    void startScanDev();
    void stopScanDev();
    void startScanUdpDev();
    void startScanSerialDev();
    QStringList getDevInfo() const;
    QList<QVariantMap> getSerialDevInfo() const;
    QString getCurConnectDev() const;
    bool curDevConnected() const;
    // Empties a long queue, turns automatic reconnection off and drops the link.
    void disConnectCurDev();
    // A TCP connection attempt of the link is running.
    bool isConnecting() const;
    // Forgets the last Z position read, so that getParamZMM reports true
    // again only once the machine has answered a new request.
    void forgetParamZMM();

    // ---- property editing --------------------------------------------------
    int getObjType();
    void emitUpdateUI();

    // ---- creation ----------------------------------------------------------
    void center(bool record);
    QVariantMap getPenParam(int index);
    // Pen index as it goes to the laser: keys it lacks from the laser kind's
    // default pen, read as the job builders read it; false (why says which
    // key) when a value cannot be read.
    bool getPenValues(int index, PenValues& values, QString* why = nullptr);

    // ---- vector import -----------------------------------------------------
    // Loads the file on a wait dialog's worker thread; a failure's reason is
    // stored (GUI thread) before devErrorChanged(2, 5).
    void importVectorFile(QString path, bool clearFirst);
    // The body of the import's worker-thread task: loads the file into the
    // prepared object and returns the readers' reason, or a thrown standard
    // exception's text, instead of writing the last error reason itself.
    static OpResult importVectorTask(QString path, CObjVector* obj);

    // ---- selection size and position ---------------------------------------
    void setObjectsWidth(float width, bool keepRatio, int ref);
    void setObjectsHeight(float height, bool keepRatio, int ref);
    void setObjectsWH(float width, float height, int ref) override;
    void deleteSelectionAsStep() override;
    void reportCameraLost() override;
    void offset(float dx, float dy);
    void setObjectsPos(float x, float y);
    void setObjectsPosOffset(float dx, float dy);
    int getSelCount();
    // Deselects every scene item and empties the selection buffer; groups
    // are not reselected on the way.
    void clearSelects();

    // ---- pens, z order, alignment ------------------------------------------
    void setObjectsPen(int pen);
    int getObjectsPen();
    void objMoveTop();
    void objMoveBottom();
    void objMoveUp();
    void objMoveDown();
    void objectsAlign(int type);

    // ---- combine, group, ungroup -------------------------------------------
    void objCombine();
    void objGroup();
    void objUnGroup();

    // ---- freehand path (points in scene units) and selected text ----------
    void clearPath();
    void pathMoveTo(float x, float y);
    void pathLineTo(float x, float y);
    QVariantMap getPathBoxRect();
    void createPath();
    QString getSelObjText();
    void setSelObjText(QString text);

    // Why the first selected object, a bar code, has no outline: the encoder
    // refused the settings it holds. Empty when it is drawn, or not a bar code.
    QString getBarcodeRefusal();
    // Whether some selected object is of a kind in types (exclude: of a kind
    // not in types), that is, whether the setter of those kinds has anything
    // to change.
    bool selectionHolds(const QList<int>& types, bool exclude = false);

    // ---- document files -----------------------------------------------------
    // Both report the real result. An open that is not Opened says why in
    // GlobalCfg::m_strErrReason; Kept leaves the document, its path and the
    // settings as they were.
    bool saveFile(QString path, QString markTime);
    // A file's pen and own parameter values outside their ranges for the
    // current laser kind are replaced by the default pen's when it opens;
    // openReplacedValues() then lists them (empty when none was), and the
    // document differs from the file until it is saved.
    OpenResult openFile(QString path);
    QString openReplacedValues() const { return m_strOpenReplaced; }
    bool newJobFile(QString path);
    QString getCurFile() const { return m_strCurFile; }
    void getCustomDeepSetInfo(QVariantMap& info);
    void setCustomDeepSetInfo(QVariantMap info);
    QStringList getSourceFileNames(QString dir);
    QStringList getFileNames(QString dir, QString filter);
    void addVectorFileToDir(QString path);
    bool delFile(QString path);
    bool delFont(QString family);
    void clear();
    QList<CObjBase*> getObjList(int kind);
    void selectAll();

signals:
    void connectStatusChanged(char state);
    void sendMarkDataSig();
    void sendPreviewSig();
    void devErrorChanged(int type, int error); // DevFault kind and code
    void showUpdate();
    void triSignal(int type);
    void cmdObjSignal(QVariantMap variantMap);
    void cmdObjListSignal(QList<QVariantMap> variantMapList);
    void asyncDataSignal(int asyncDataType, MarkDataList& data);
    void receiveParamFile(QByteArray data);
    void scanDevFinishSignal(int connectType);
    void connectingChanged(bool connecting);
    // A test job has just replaced the document. It is nobody's file: the
    // window that names the current file shows it untitled. clearUndo: its
    // undo history goes as well (every test but the lens test).
    void testJobReplacedDocument(bool clearUndo);
    // A pen file, template or the machine's copy of the mark parameters held
    // values outside their ranges; reason names the source and the keys.
    void paramFileRefused(QString reason);

public slots:
    void serialDataRev();
    void scanUdpDevTimeout();
    void processPendingDatagrams();
    void createText(QString strText);
    void createVectorFile(QString strPath);
    void createPolygon5();
    void createPolygon6();
    void cloneVectorObjByOffset(double offset);
    void cloneObjByRectArray(int rowNum, float rowSpace, int columnNum, float columnSpace);
    void cloneObjByCircleArray(float centerX, float centerY, float startAngle, float endAngle, int objNum);
    void cloneObjByMATTestArray(int rowNum, float rowSpace, int columnNum, float columnSpace, int speedMax,
                                int speedMin, int powerMax, int powerMin);
    void changed(QList<QRectF> region);
    QVariantMap getVectorPropery();
    void setVectorPropery(QVariantMap value, CObjBase::TYPE type);
    QVariantMap getTextPropery();
    void setTextPropery(QVariantMap value);
    QVariantMap getBarcodePropery();
    void setBarcodePropery(QVariantMap value);
    QVariantMap getImagePropery();
    void setImagePropery(QVariantMap value);
    QVariantMap getFillPropery();
    void setFillPropery(QVariantMap value, bool bUpdateUI);
    void setFillPropery(QVariantMap value);
    QVariantMap get3DPropery();
    void set3DPropery(QVariantMap value);
    QList<QVariantMap> delObjects();
    void devScanfinished();
    void copy(QList<CObjBase*> objList);
    // Firmware upload; see FirmwareUpload for the result codes.
    int ota(QString strFilePath);
    QVariantMap otaGetFirmwareInfo(QString strFilePath);
    int otaExecute(QString strFilePath);

private:
    // Shared end of the property setters.
    void setPropertyOf(QVariantMap value, const QList<int>& types, bool exclude, int undoType, bool barcode);
    // Undo map of new objects: "CmdType" 0 with the objects and item positions.
    static QVariantMap newObjMap(const QList<CObjBase*>& objs);
    // Adds the new objects of an array to the scene and the selection, forms
    // the groups (each a list of objects) and emits the whole edit as one list.
    void finishArray(QList<QVariantMap> maps, const QList<CObjBase*>& made, const QList<QList<CObjBase*>>& groups);
    CObjBase* duplicate(CObjBase* src);
    CObjBase* addLabel(const QString& text, float height, bool turned, QPointF centre);
    void repaint();

public:
    SerialControl* m_pSerialControl = nullptr;
    Document* m_pDocument = nullptr;
    QPointF m_ptLastPos;
    QPointF m_ptItemPos;
    bool m_bMousePressed = false;
    CObjBase* m_pCurObj = nullptr;
    float m_fCurObjWidth = 0;
    QString m_strCurDev;
    int m_nCalculateMarkTime = 0;
    QPainterPath m_path; // freehand path, device millimetres
    QMap<QString, QString> m_mapFontFile;
    ParamManage* m_pParamManage = nullptr;
    QString m_strCurFile;
    // Discovery: its UDP socket, scan timer, validation port and lists.
    DevScanner* m_pDevScanner = nullptr;
    // The machine actions, children of the facade; the connection type and
    // the GRBL laser power live in them.
    MachineControls* m_pMachineControls = nullptr;
    GrblControls* m_pGrblControls = nullptr;
    LinkSetup* m_pLinkSetup = nullptr;
    FirmwareUpload* m_pFirmwareUpload = nullptr;
    // ---- machine parameter blocks, pens and job parameters -------------------
public:
    int getLensizeByType(bool grbl);
    void setCalibration();
    void calibration(double scaleX, double scaleY, double distorX, double distorY, double orthoX, double orthoY,
                     double trapezoidX, double trapezoidY, double redScaleX, double redScaleY, double redOffsetX,
                     double redOffsetY);
    void setLensParam();
    void setLensParam(int size, bool swapXY, bool mirrorX, bool mirrorY);
    void setMotorLensParam();
    QVariantMap getCaliParam();
    QVariantMap getLensParam();
    void setLaserParam();
    void setLaserParam(uchar type, uchar moAlwaysOpen, uchar moDelay, uchar pwmReverse, uchar gateReverse,
                       uchar inRedLaser);
    QVariantMap getLaserParam();
    void setMotorParam();
    void setMotorMoveParam();
    void setMotorParam(QVariantMap map);
    QVariantMap getMotorParam();
    // The decoded map of one block from the link's cache; sends nothing.
    QVariantMap readParamMap(uchar param);
    QVariantMap getParamDataMap(uchar param);
    quint32 getData(int param);
    QVariantMap getHwInfoParam();
    QVariantMap getWifiApInfoParam();
    QVariantMap getErrorStopInfoParam();
    int getErrorParam(bool request);
    // Requests the fault block and waits up to timeoutMs for the machine's
    // answer: its fault bits (1 tilted, 2 door open, 4 flame, 8 fan), or
    // ErrorParamNoAnswer / ErrorParamNoLink. Unlike getErrorParam it never
    // answers with the bits of an earlier report.
    enum { ErrorParamNoAnswer = -1, ErrorParamNoLink = -2 };
    int readErrorParamFresh(int timeoutMs);
    void setErrorFlag(int flag);
    void setHwInfo(QString text);
    QString getHwInfo();
    // False, and nothing sent, when the name does not fit the 20-byte field.
    bool setDevInfo(QString name);
    void setDevID(QString id);
    void setParamData(uchar param, QByteArray data);
    void setExtDataParam(uchar type, QByteArray data);
    QMap<uchar, QByteArray> analyseExtDataParam(QVariantMap map);
    void setDevMarkParam(bool select, QVariantMap param);
    QVariantMap getDevMarkParam(bool select);

    MarkDataList buildMarkParam();
    // False when the laser type's pen file could not be written; the pens
    // are updated either way. Values outside their ranges go nowhere: the
    // result is false, paramFileRefused tells why and so does *refusal.
    bool setMarkParam(QMap<QString, QVariant> markParam, QString* refusal = nullptr);
    void setPenParam(int index, QMap<QString, QVariant> param);
    QMap<QString, QVariant> getMarkParam();
    QString getParamPathByType(bool grbl);
    QString getLensStrByType();
    void initPenParam();
    void importPenParam(QString path, int pen);
    void exportPenParam(int pen, QString path);
    qint64 calculateMarkTime(MarkDataList data, int mode);
    int getCalculateMarkTime();

    // ---- canvas side: pointer editing, view commands, creation of bar codes,
    // images and shapes, test jobs, 3D import -------------------------------
public:
    void mirror(int flag);
    void rotate(float angle);
    void rotate(float angle, float cx, float cy);
    // Bounded move: refused whole when less than 5 mm would stay inside.
    void setOffset(float dx, float dy);
    float getObjectsWidth();
    float getObjectsHeight();
    void getObjectsPosSize(float& x, float& y, float& w, float& h);
    void updateShow();
    QString appVersion();
    void createPolygon(QString name);
    void createHandImage(QString path);

    // Test jobs replace the whole document. While it holds objects that are
    // not the last test job they refuse (false, nothing changed) unless
    // bDiscard says the caller has offered to save them. Afterwards the
    // document has no file name, so a save never lands on the user's file
    // (testJobReplacedDocument tells the main window).
    bool createLensTest(int size, float freq, float power, float markSpeed, bool bDiscard = false);
    bool createRectTest(int size, float freq, float power, float markSpeed, bool bDiscard = false);
    bool createFocusDepthTest(float power, float markSpeed, bool bDiscard = false);
    bool createMotorLineTest(float power, float markPoint, float length, bool bDiscard = false);
    bool createAdjustFocusTest(float freq, float power, float markSpeed, float pulseWidth,
                               bool bDiscard = false);
    bool createCameraRectTest(int size, float freq, float power, float markSpeed, bool bDiscard = false);
    // True when a test job may replace the document without losing work.
    bool canReplaceWithTestJob() const;
    // Whether a test job covering `box` (device mm) could be started now,
    // checked before it replaces the document: empty when it can, otherwise
    // the reason to tell the user (link not connected, or the test does not
    // fit the field). A start result other than 0 (startMark, startPreview)
    // with the test's box gives the same reasons.
    QString testJobRefusal(const NM_RECT& box);
    QString testJobRefusal(int startResult, const NM_RECT& box) const;
    // Boxes (device mm, Y up) of the test jobs as they will be built: a
    // square of `size` mm centred on the field, the camera's test square
    // with its corner numbers, the focus circle, and the focus-depth drawing
    // scaled to the field width.
    static NM_RECT centredBox(float width, float height);
    NM_RECT cameraRectTestBox(int size);
    static NM_RECT adjustFocusTestBox();
    NM_RECT focusDepthTestBox();

    // A model file that cannot be read adds nothing and leaves the document
    // as it was (not cleared either); its reason is stored before
    // devErrorChanged(2, 5), as for a drawing.
    void import3DFile(QString path, bool clearFirst);
    // Trial generation of the selected 3D objects' data: copies taken here,
    // on the GUI thread (the caller owns and deletes them), and a run over the
    // copies that any thread may do, since they are in no scene or selection.
    // The data is dropped; no object, selection or undo step changes.
    QList<CObjBase*> take3DTrialCopies();
    static void run3DTrial(const QList<CObjBase*>& copies);

public slots:
    void viewToAllObject();
    void viewToFile();
    void viewToSelObject();
    void mousePress(int x, int y);
    void mouseMove(int x, int y);
    void mouseRelease();
    void createBarcode(QString strText, int barcodeType);
    void createBarcode(QString strText);
    void createOneBarcode(QString strText);
    bool createImage(QString strPath);
    void createSourceImage(QString strPath);
    void createLine();
    void createRect();
    void createRound();

private:
    // Shared end of the creations: add, optionally centre, record one OBJ_NEW.
    void addCreated(CObjBase* obj, bool centre, bool record);
    bool beginTestJob(bool bDiscard, bool clearUndo);
    void endTestJob();
    CObjVector* newTestVector(float fillMode, float fillSpace, float fillAngle);
    CObjBase* addTestLabel(const QString& text, int height, const QVariantMap& markParam);
    static QVariantMap testLabelProperties(const QString& text, int height);
    QList<CObjBase*> m_listTestJobObjs; // what the last test job left in the document
    QString m_strOpenReplaced; // the values the last open replaced, listed
    QString replaceRefusedPenValues(const QString& path);

    // ---- file view support
    // The editing steps FileView shares with this facade. Each works on the
    // document handed in and emits nothing: no undo map, no link, no settings.
public:
    // Type of the first selected object, -1 with nothing selected.
    static int objTypeOf(Document* doc);
    // The first selected object's property map when its type is one of types
    // (with exclude: is none of them); empty otherwise.
    static QVariantMap selPropertyOf(Document* doc, const QList<int>& types, bool exclude);
    static QString selObjTextOf(Document* doc);
    static void setSelObjTextOf(Document* doc, const QString& text);
    // Shrinks the selection uniformly into the field (width first, then
    // height) and pulls its right edge back to the integer half width.
    static void fitSelectionToField(SelectBuffer* sb);
    // False, with the reason set, when a size, position or angle handed in
    // is not a finite number: nothing is changed then.
    static bool acceptsNumbers(std::initializer_list<double> values);
    // A freehand point in scene units to device mm.
    static QPointF pathPointToDevice(float x, float y);
    static QVariantMap pathBoxRectOf(const QPainterPath& path);
    // A vector object of the path's lines, each drawn from the last move-to
    // point, added and selected; null when the document made none.
    static CObjVector* addPathObject(Document* doc, const QPainterPath& path, const QVariant& rectSize);
    // A new image object holding the file's bitmap, not yet in the scene;
    // null, with nothing left behind and the reason set, when the file
    // cannot be loaded. Read behind the wait dialog.
    static CObjImage* newImageObject(Document* doc, const QString& path, bool minRect, int dpi);
    // An object's long step (reading a picture, turning a model, drawing a
    // large canvas picture) on the wait dialog's worker; the dialog shows
    // once the step takes a moment. The objects' runner (objects/longstep.h).
    static void runLongStep(const std::function<void()>& step);
    // A bar-code page edit (value) applied to one bar code whose map is
    // before: a 2D code stays square; a linear code keeps its width, except
    // that a map with "OneBarcodeType" (choosing its symbology) makes it
    // twice as wide as high; a symbology of the other family is not taken,
    // and one the encoder refuses leaves the width as it was. False, with
    // nothing changed, when nothing of the edit is left for this code.
    static bool applyBarcodeEdit(CObjBase* obj, const QVariantMap& before, const QVariantMap& value);
    // Copy of pen index's map; empty for an index outside 0..7.
    static QVariantMap penParamOf(Document* doc, int index);
    // Zooms the canvas onto the union of the selected items.
    static void fitViewToSelection(Document* doc);
    // ---- jobs: streaming, control and red-light preview
    // The job runner does the work and documents it (jobs/runner/jobrunner.h);
    // these forward to it. Batch kinds, error codes and block sizes come
    // from JobCodes.
public:
    JobRunner* getJobRunner() const { return m_pJobRunner; }

    // Job control and progress.
    int startMark(int mode);
    // The program's own test patterns (lens test, calibration and camera
    // squares) start here: while the document holds only what the test made,
    // its frequency may lie outside the laser kind's range.
    int startTestPatternMark(int mode);
    void bootMark();
    void stopMark();
    void markPause(bool pause);
    int getMarkProgress();
    int getSendProgress();
    int getMarkSendPos();
    int getDataSendTime();
    bool isJobRunning() const;
    bool isJobFailed() const;
    bool isMark3DObjects();
    int preBuildData();
    unsigned getDevType();

    // Queries beside the jobs, not the runner's. getParamZMM (a machine
    // action, see MachineControls) also serves the runner before a 3D job.
    int getObjCount(int kind);
    bool getParamZMM();
    int getDevWidth();
    int getDevHeight();
    float getAllObjectWidth();
    float getAllObjectHeight();
    void setLensSize(int n);
    bool checkBluePower();
    void checkWifiPower();
    QString getLog();
    void clearLog();
    bool isMarking();
    bool isPreviewing();

    // Streaming.
    MarkDataList buildMarkList();
    bool streamMarkList(const MarkDataList& list);
    static bool fitsBlockIndex(qint64 records);
    QByteArray markStartPayload() const;
    QByteArray moveTrackBlock(int mode);
    static void appendRecord(QByteArray& out, const MarkData& record, bool clampHigh);

    // Red-light preview.
    int startPreview();
    void reStartPreview();
    void stopPreview();
    void bootPreview();
    MarkDataList buildPreviewParam();
    MarkDataList buildGrblPreviewParam();
    MarkDataList buildPreviewList(bool* emptyDocument = nullptr);
    bool streamPreviewList(const MarkDataList& list, bool bFlag);
    QByteArray previewStartPayload();
    float getPreviewPower();
    void makePointValue(CTFDATA& data);
    void pointFormula(float& x, float& y, CTFDATA& data);
    bool isPreview() const;
    void updatePreview();

public slots:
    void sendMarkData();
    // Documents with 3D work are built on the wait dialog's worker thread
    // (Document::buildDataAsync), which emits asyncDataSignal and blocks
    // until each batch is queued here.
    void asyncDataReceiver(int asyncDataType, MarkDataList& data);
    void sendPreviewData(bool bFlag);
    void sendPreviewData();

private:
    // Makes the runner over the link and relays its signals through the
    // facade's (called once by the constructor, after the link exists).
    void initJobRunner();
    // The 3D objects' and pictures' long steps run on the wait dialog's worker.
    void initLongSteps();
    JobRunner* m_pJobRunner = nullptr;
};
