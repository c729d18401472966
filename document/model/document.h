#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QPainterPath>
#include <QPoint>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "jobs/builders/jobbuilder.h"
#include "jobs/builders/jobsettings.h"
#include "jobs/builders/jobsnapshot.h"
#include "jobs/records/markdata.h"
#include "jobs/records/pointhash.h"
#include "document/canvas/canvashost.h"
#include "objects/nm_rect.h"

struct BwfContent;
struct DocumentPrefetch;
struct DocumentRelease;
class QResizeEvent;
class CObjBase;
class CObjText;
class CObjTextSerial;
class CObjTextDateTime;
class CObjImage;
class CObjImageOutline;
class CObjVector;
class CObjBarCode;
class CObj3D;
class CObjGroup;
class MyGraphicsScene;
class MyGraphicsView;
class SelectBuffer;
class QGraphicsItem;

// The open document: the scene of objects on the marking field, the current
// selection, the 8 pens, the three size pairs and the one name counter.
// Sizes: real = scene units the field spans, device = field in millimetres,
// virtual = the machine's 0..65535 range. Object geometry is kept by the
// objects in virtual units.
class Document : public QWidget, public CanvasHost
{
    Q_OBJECT
public:
    static constexpr int PEN_COUNT = 8;
    // Where a 3D job's batches go (see buildDataAsync).
    using BatchSink = std::function<void(int type, MarkDataList& records)>;

    explicit Document(QWidget* parent = nullptr);
    ~Document() override;

    void Init();
    void setShowRect(float, float);

    // Factory: a new object, not yet in the scene (add it with addObjItem).
    // The counted kinds take the next name, the document's sizes, a z value
    // above the topmost item and are selected.
    CObjText* createObjText();
    CObjTextSerial* createObjTextSerial();
    CObjImage* createObjImage();
    CObjVector* createObjVector();
    CObjBarCode* createObjBarCode();
    CObj3D* createObj3D();
    CObjGroup* createObjGroup();
    // Bare constructors: no name, size, z value or selection.
    CObjTextDateTime* createObjTextDate();
    CObjTextDateTime* createObjTextTime();
    CObjVector* createRect();
    CObjVector* createLine();
    CObjVector* createRound();

    // Many objects made, added or selected in one edit (a paste, an array).
    // While a batch is open the document answers the scene's selection
    // changes once, when the last batch closes, and new objects take their z
    // values from one walk of the scene, each object added through
    // addObjItem raising the top. Inside a batch only addObjItem may add
    // objects that a later factory call must lie above.
    class Batch
    {
    public:
        explicit Batch(Document* doc);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Document* m_pDoc;
    };

    // Objects in the scene.
    void addObjItem(CObjBase* obj);
    void deleteObjItem(CObjBase* obj);
    // Takes the selection out of the scene; deletes the objects only with
    // bDelete, otherwise they stay alive for the caller (an undo command).
    void delSelObj(bool bDelete);
    // Deletes every object; objectsDeleted() follows when there were any.
    void clear();
    // Top first. 1: all but group items; 2: group items and objects outside
    // any group item; other: all.
    QList<CObjBase*> getObjList(int kind);
    bool checkFileMarkType();
    QImage saveToImage();

    MyGraphicsScene* getScene() const { return m_pScene; }
    MyGraphicsView* getView() const { return m_pView; }
    SelectBuffer* getSelectBuffer() const override { return m_pSelectBuffer; }
    // The scene's selectedItems() as of its last selectionChanged(): asking
    // the scene again rebuilds its selection set.
    const QList<QGraphicsItem*>& sceneSelection() const override { return m_listSceneSelected; }

    void setSelMark(bool on) { m_bSelMark = on; }
    bool getSelMark() const { return m_bSelMark; }

    // Pens 0..7; the index is the caller's to keep in range.
    QVariantMap getPenParam(int i) const { return m_mapPenParam[i]; }
    void setPenParam(int i, QVariantMap map) { m_mapPenParam[i] = map; }

    // Sizes.
    void setRealSize(float w, float h);
    void setRealSize(float w, float h, float sceneW, float sceneH);
    void setDevSize(float w, float h);
    void setVirSize(float w, float h);
    void updateItemsSize();
    void setUseType(int type) { m_nUseType = type; }

    float GetDev2ScreenRealRatioX() const;
    float GetDev2ScreenRealRatioY() const;
    float GetScreenReal2DevRatioX() const override;
    float GetScreenReal2DevRatioY() const override;
    Document* hostDocument() override { return this; }
    void repaintHost() override { update(); }
    float GetDev2ScreenVirRatioX() const;
    float GetDev2ScreenVirRatioY() const;
    float GetScreenReal2ScreenVirRatioX() const;
    float GetScreenReal2ScreenVirRatioY() const;
    float GetScreenVir2DevRatioX() const;
    float GetScreenVir2DevRatioY() const;
    float GetScreenVir2ScreenRealRatioX() const;
    float GetScreenVir2ScreenRealRatioY() const;

    // Device points: origin at the field centre, Y up; virtual points:
    // origin at the top-left corner, Y down.
    void getDevPosFromVir(float devSize, float virSize, QPointF vir, QPointF& dev);
    void getVirPosFormDev(float devSize, float virSize, QPointF dev, QPointF& vir);
    void GetVirPosFromDevPos(float x, float y, float& vx, float& vy);
    float GetVirPosXFromDevPosX(float x);
    float GetVirPosYFromDevPosY(float y);

    // Union of every scene item's box, device millimetres; an empty document
    // gives the inverted box left 1000, top -1000, right -1000, bottom 1000.
    void getBoundingBox(NM_RECT& rect);
    void releaseCombineImage();

    // The ".bwf" document file (layout in docs/bwf-format.md).
    // save: written atomically; false (file on disk unchanged, reason in
    // GlobalCfg::m_strErrReason) when it cannot be written.
    bool save(QString path, QVariantMap header);
    // open: true when the file was read and holds objects. A file that cannot
    // be read, is truncated or malformed leaves the document untouched and
    // returns false with the reason in *errorText (and m_strErrReason); a
    // well-formed file without objects empties the document, returns false
    // and leaves *errorText empty.
    bool open(QString path, QVariantMap& header, QString* errorText = nullptr);
    // What the last open took otherwise than stored because it was outside
    // what the program allows (a picture's resolution), one line a value.
    const QStringList& openReplacedValues() const { return m_listOpenReplaced; }
    // Starts reading and checking the file on a worker thread, so that a
    // later open of the same, unchanged file only makes its objects (the
    // start-up document is read while the window is still coming up).
    void prefetch(const QString& path);
    // The object count of a file; -1 when its start cannot be read.
    int getFileObjCount(QString path);

    // Counts the scene selections mirrored into the selection buffer (each
    // one announced by selChanged).
    quint64 selectionSerial() const { return m_nSelectionSerial; }
    // A batch holds a selection change back that it announces when it closes.
    bool selectionPending() const { return m_nBatchDepth > 0 && m_bSelectionPending; }
    // After an edit of the selected objects made inside a batch: selChanged,
    // unless the batch, closing, announced a selection mirrored since serial
    // (whose refresh saw the whole edit).
    void announceEdit(quint64 serial);

signals:
    void selChanged();
    // clear() deleted the scene's objects: whatever still points at them
    // (the undo commands) has to go as well.
    void objectsDeleted();
    void changed(QList<QRectF> region);

public slots:
    void selectChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

public:
    MyGraphicsScene* m_pScene = nullptr;
    SelectBuffer* m_pSelectBuffer = nullptr;
    MyGraphicsView* m_pView = nullptr;
    QWidget* m_pParent = nullptr;
    float m_fRealWidth = 0.0f;
    float m_fRealHeight = 0.0f;
    float m_fDevWidth = 0.0f;
    float m_fDevHeight = 0.0f;
    float m_fVirWidth = 0.0f;
    float m_fVirHeight = 0.0f;
    int m_nUseType = 0;
    QVariantMap m_mapPenParam[PEN_COUNT];
    int m_nObjCount = 0;
    QVariantMap m_mapLastMarkParam;
    bool m_bSelMark = true;
    CObjImageOutline* m_pCombineImage = nullptr;

private:
    BatchSink m_batchSink;
    QList<QGraphicsItem*> m_listSceneSelected;
    // Sizes, name, z value and selection of a counted new object.
    void initNewObj(CObjBase* obj, const char* prefix);
    qreal nextZValue() const;
    // The topmost item's z and the z of the top-level item it belongs to,
    // from the scene's stacking order; false for an empty scene.
    bool topOfScene(qreal& topZ, qreal& topLevelZ) const;
    QList<CObjBase*> itemsTopFirst() const;

    // Open batches (see Batch) and what waits for the last one to close.
    int m_nBatchDepth = 0;
    bool m_bSelectionPending = false;
    // The running top of a batch: valid once walked, dropped by anything
    // the batch cannot follow (an added object tied with the top).
    mutable bool m_bBatchTopKnown = false;
    mutable bool m_bBatchEmpty = true;
    mutable qreal m_fBatchTopZ = 0.0;
    mutable qreal m_fBatchTopLevelZ = 0.0;

    quint64 m_nSelectionSerial = 0;

    // While a file is read the reader stacks and selects the objects itself.
    bool m_bReadingFile = false;

    // A file being read ahead (prefetch), used by the next open of it.
    std::shared_ptr<DocumentPrefetch> m_pPrefetch;
    QStringList m_listOpenReplaced;
    // A read-ahead file's values being let go on a helper after the open;
    // waited for when replaced and when the document goes.
    std::shared_ptr<DocumentRelease> m_pRelease;
    // Waits for the read ahead job; false when there is none or it read
    // another file (or this one before it changed).
    static bool takePrefetched(std::shared_ptr<DocumentPrefetch> job, const QString& path, BwfContent& c,
                               QString& reason);

    // ---- jobs: the named builders --------------------------------------------
    // Each one takes a snapshot of the document and the job settings and
    // forwards to a JobBuilder (jobs/builders/jobbuilder.h, where the records are
    // described); a refusal's reason goes to GlobalCfg::m_strErrReason, a 3D
    // build's Z position to GlobalCfg.
public:
    // Topmost first: every scene object, or only the selected ones when the
    // document marks its selection only and something is selected.
    QList<CObjBase*> getMarkObjList();
    // What the builders read of the document and of the settings, now.
    JobSnapshot jobSnapshot() const;
    static JobSettings jobSettings();
    // Takes what a build leaves for the document (the parameters sent last,
    // a refusal's reason, the Z state, a combined image); for builds run
    // elsewhere than through the builders here.
    void takeJobState(JobBuilder& builder);

    MarkDataList getPropertyMarkParam(QMap<QString, QVariant> map);
    MarkDataList getObjMarkParam(CObjBase* obj);
    MarkDataList buildData(float k, int zMarkSpeed, int zReturnSpeed);
    // The same job handed out in batches to the batch sink (the facade's
    // asyncDataSignal, set by the facade); call it off the GUI thread, since
    // every batch waits for the GUI thread to take it. Without a sink nothing
    // is built. Returns an empty list.
    MarkDataList buildDataAsync(float k, int zMarkSpeed, int zReturnSpeed);
    void setBatchSink(BatchSink sink) { m_batchSink = std::move(sink); }
    MarkDataList buildObjStartZ(QMap<QString, QVariant> properties, float k, int zMarkSpeed, int zReturnSpeed);
    MarkDataList buildPreviewSizeData();
    MarkDataList buildPreviewSelectSizeData2();
    MarkDataList buildPreviewData(int maxRecords = -1);
    MarkDataList getObjParamRecords(CObjBase* obj);
    QRectF calcSelectSizeByMarkData(QList<QGraphicsItem*> items);
    MarkDataList buildPreviewSelectSizeData();
    MarkDataList buildPreviewAllSizeData();

    MarkDataList buildGrblData();
    MarkDataList buildDJGrblDataByPen(float pitch);
    MarkDataList buildDJGrblData(float pitch);
    QPainterPath getGrblFillPath(QPainterPath path, float spacing);
    MarkDataList getGrblFillData(QPainterPath path, float spacing);
    MarkDataList getGrblImageData(CObjBase* obj, float pitch);
    MarkDataList getGrblPathData(CObjBase* obj);
    MarkDataList getGrblOutlinePathData(CObjBase* obj);
    bool isFill(int fillMode);
    void depthImgToPath(QImage* image, int, int, QPainterPath& path);

    QPainterPath scanWithSlantedLine(const QImage& image, double angle, double offset, bool forward);
    QPainterPath scanWithVLine(const QImage& image, double, double x, bool fromLeft);
    QVector<QPoint> collectPointsBetweenLines(const QImage& image, QSet<QPoint>& seen, double angle,
                                              double offsetA, double offsetB, bool);
    QVector<QPoint> collectPointsLineV(const QImage& image, QSet<QPoint>& seen, double, double xA, double xB,
                                       bool);

    // Items a job takes, topmost first (JobSnapshot::markItems()).
    QList<QGraphicsItem*> getSelectOrAllItem();
    // The combined image object it adds is the document's m_pCombineImage,
    // freed by releaseCombineImage.
    QList<QGraphicsItem*> combineOutlinePathToImg(int dpi);
    bool combineAllObjToImg(QImage& image, QRectF& rect);

    // Normalises the document for moving work; callers keep the user's
    // document as it was with a JobScope (document/model/jobscope.h). The flying,
    // moving and rotary builders do both themselves.
    void setFlyChanged();
    MarkDataList buildFlyData();
    MarkDataList buildMotorMoveData(float k, int n);
    MarkDataList buildRotateMoveData(float k, int n);
    MarkDataList buildMotorData1(QList<QGraphicsItem*> items, float pulsesPerMm);
    MarkDataList buildMotorPreviewSizeData(float pulsesPerMm);
    MarkDataList buildMotorData(float pulsesPerMm);

private:
    // One builder over the document as it is now and the parameter map sent
    // last; what the build leaves (that map, a refusal's reason, the Z
    // position, the combined image) comes back to the document.
    // A build that runs out of memory, or a record list longer than the
    // link can number, gives nothing, with the reason told.
    template <typename Build>
    auto runJob(Build build) -> decltype(build(std::declval<JobBuilder&>()))
    {
        using Result = decltype(build(std::declval<JobBuilder&>()));
        JobBuilder builder(jobSnapshot(), jobSettings(), m_mapLastMarkParam);
        Result result{};
        bool failed = false;
        try {
            result = build(builder);
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        takeJobState(builder);
        if constexpr (std::is_same<Result, MarkDataList>::value) {
            if (!failed && !fitsTheLink(result))
                result = Result();
        }
        if (failed)
            refuseOutOfMemory(builder.errorReason());
        return result;
    }
    // False, with the reason told, for a list past what the link can number.
    static bool fitsTheLink(const MarkDataList& records);
    static void refuseOutOfMemory(const QString& builderReason);
    // The moving jobs build on the normalised document and bring it back.
    MarkDataList buildNormalised(const std::function<MarkDataList(JobBuilder&)>& build);
};
