#pragma once

#include <memory>

#include <QGraphicsItem>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QVariant>
#include <QVariantMap>

#include "objects/clipperpaths.h"
#include "objects/nm_fill_info.h"
#include "objects/nm_rect.h"

class QPainter;

// Base of every document object. Geometry is held in virtual units
// (0..65535 over the field), relative to the item: a path point p stands at
// scene point pos() + p * (real width / virtual width). Sizes, positions and
// boxes exchanged with callers are device millimetres (origin at the field
// centre, Y up).
class CObjBase : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    // Qt's own data of this item (its private part), which the scene
    // reads before each paint: the paint cache fetches it ahead.
    const void* itemPrivateData() const { return QGraphicsItem::d_ptr.data(); }
    // Counts every change that can change the order in which a scene stacks
    // and paints its objects, or how it paints them (objects made or gone,
    // into or out of a scene, z value, parent, children, flags, opacity):
    // a canvas that keeps the order checks it is unchanged. Any thread.
    static quint64 stackingGeneration();
    enum TYPE {
        TYPE_VECTOR = 0,
        TYPE_RECT = 1,
        TYPE_LINE = 2,
        TYPE_ROUND = 3,
        TYPE_TEXT = 4,
        TYPE_DATE = 5,
        TYPE_TIME = 6,
        TYPE_SERIAL = 7,
        TYPE_IMAGE = 8,
        TYPE_BARCODE = 9,
        TYPE_GROUP = 11,
        TYPE_3D = 13,
    };

    explicit CObjBase(QGraphicsItem* parent = nullptr);
    ~CObjBase() override;

    // The virtual operations, in this order.
    virtual bool preGenData();
    virtual QVariantMap getAllData();
    virtual QVariantMap getAsyncData();
    virtual QVariantMap getAllOutLineData();
    virtual QVariantMap getAllSizeData();
    virtual void setProperty(QVariantMap& map, bool rebuild);
    virtual QVariantMap getProperty();
    virtual CObjBase* cloneObj(CObjBase* target);
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    virtual bool Scale(float sx, float sy, float cx, float cy, bool bFlag);
    virtual bool Offset(float dx, float dy, bool bFlag);
    virtual bool Rotate(float degrees, float cx, float cy, bool bFlag);
    virtual bool GetBoundingBox(NM_RECT& rect);
    // True where paint() draws m_listPath through sceneScale() whenever the
    // scene copies are not made, so that a large outline needs none.
    virtual bool drawsOutlineScaled() const { return false; }
    // An object may hold its outline in another form until it is read
    // (an imported drawing of millions of points): ensureOutline makes
    // m_listPath hold it, dropDeferredOutline forgets that form before
    // m_listPath is replaced. Everything that reads or edits m_listPath
    // from outside the object calls ensureOutline first.
    virtual void ensureOutline() const {}
    virtual void dropDeferredOutline() {}
    // The outline's box (outlineBounds of m_listPath) and its element count,
    // answered without making m_listPath where the object can.
    virtual QRectF outlineBox() const { return outlineBounds(m_listPath); }
    virtual qint64 outlineElementCount() const;
    // False while the outline is held in that other form (then drawn from
    // it, so no scene copies are made of it).
    virtual bool outlineMade() const { return true; }

    // Field sizes.
    void setRealSize(float w, float h);
    void setDevSize(float w, float h);
    void setVirSize(float w, float h);

    // Ratios between the stored sizes.
    float GetDev2ScreenVirRatioX() const;
    float GetDev2ScreenVirRatioY() const;
    float GetDev2ScreenRealRatioX() const;
    float GetDev2ScreenRealRatioY() const;
    float GetScreenVir2DevRatioX() const;
    float GetScreenVir2DevRatioY() const;
    float GetScreenVir2ScreenRealRatioX() const;
    float GetScreenVir2ScreenRealRatioY() const;
    float GetScreenReal2ScreenVirRatioX() const;
    float GetScreenReal2ScreenVirRatioY() const;
    float GetScreenReal2DevRatioX() const;
    float GetScreenReal2DevRatioY() const;

    // Device millimetres to virtual, real (scene) and item-relative units.
    void GetVirPosFromDevPos(float x, float y, float& vx, float& vy) const;
    float GetVirPosXFromDevPosX(float x) const;
    float GetVirPosYFromDevPosY(float y) const;
    float GetRealPosXFromDevPosX(float x) const;
    float GetRealPosYFromDevPosY(float y) const;
    float GetItemVirPosXFromDevPosX(float x) const;
    float GetItemVirPosYFromDevPosY(float y) const;
    float GetItemRealPosXFromDevPosX(float x) const;
    float GetItemRealPosYFromDevPosY(float y) const;

    // Centre of the bounding box, device millimetres.
    void GetCenterPos(float& x, float& y);
    QPointF GetCenterPos();
    void SetCenterPos(float x, float y);
    void SetCenterPos(QPointF pt);

    // Outline geometry.
    void setPathList(QList<QPainterPath> list);
    QList<QPainterPath> getPathList() const;
    void setPath(QPainterPath path);
    QPainterPath getPath() const;
    void createPathForScene();
    QList<QPainterPath> getPathByOffset(double mm);
    void del();

    // Attributes.
    void setType(int type);
    int getType() const;
    void setUseType(int type);
    void setObjectName(QString name);
    QString getObjectName() const;
    void setMarkProperty(QVariantMap map);
    QVariantMap getMarkProperty() const;
    static uint getColorFormPen(int pen);

    bool SetFillParam(float space, float padding, float angle, int type, bool bFlag);
    bool SetFillParam(NM_FILL_INFO info, bool bFlag);
    void GetFillParam(float& space, float& padding, float& angle, int& type) const;
    void GetFillParam(NM_FILL_INFO& info) const;
    bool SetFillMode(int mode, bool bFlag);
    int GetFillMode() const;
    bool SetFrequency(float f);
    bool SetPower(float p);
    float GetFrequency() const;
    float GetPower() const;

    // Hatch fill of outline paths (virtual units, item-relative).
    void createFill(const QList<QPainterPath>& paths, QPainter* painter);
    void createFill(const QPainterPath& path, QPainter* painter);
    QList<QPainterPath> makeFillPadding(const QList<QPainterPath>& paths, QPainter* painter);
    QPainterPath makeFillPadding(const QPainterPath& path, QPainter* painter);
    void createFillRingLike(const QList<QPainterPath>& paths, QPainter* painter);
    void createFillRingLike(const QPainterPath& path, QPainter* painter);
    QPainterPath createFillLine(const QPainterPath& path, QPainter* painter);
    void createFillLine(const QList<QPainterPath>& paths, QPainter* painter);
    QPainterPath createRotateFillLine(const QPainterPath& path, QPainter* painter);

    // Conversions between painter paths and the offsetting paths.
    static void QPainterPath2ClipperPaths(const QPainterPath& path, PathsD& out);
    static void ClipperPaths2QPolygonList(const PathsD& paths, QList<QPolygonF>& list);
    static void ClipperPaths2QPainterPath(const PathsD& paths, QPainterPath& path);

    // The paths as one fill where that paints the same as filling each
    // (see m_pathSceneFillAll), else an empty path.
    static QPainterPath combinedFill(const QList<QPainterPath>& paths, const QPainterPath& all);

    // path = t.map(path), the same points, without a second copy of them.
    static void mapInPlace(QPainterPath& path, const QTransform& t);

    // The bounding box of the paths taken together (as one path made by
    // adding each); a null box when there is nothing to bound.
    static QRectF outlineBounds(const QList<QPainterPath>& paths);
    // The paths added into one, in order.
    static QPainterPath sumOf(const QList<QPainterPath>& paths);
    // Most paths combinedFill looks at; more are filled one by one.
    static constexpr int kMaxFillAllPaths = 64;

    // A spacing the hatch can work with: finite and above zero.
    static bool isUsableFillSpace(double space);

public:
    // Every point of the path is a finite number (no NaN, no infinity).
    static bool isFinitePath(const QPainterPath& path);

    QList<QPainterPath> m_listPath;       // outline, virtual, item-relative
    QList<QPainterPath> m_listFillPath;   // hatch, entry i belongs to outline i
    QList<QPainterPath> m_listMarkPath;   // combined marking list ("DEF_DATA_ALL")
    QPainterPath m_pathCombine;
    QPainterPath m_pathFill;
    QList<QPolygonF> m_listFillPolygon;   // ring-fill polygons
    // Scene-unit copies of m_listPath (read them through scenePaths()). An
    // object that paints its outline through the scene scale (see
    // drawsOutlineScaled) makes none for a large outline until they are
    // asked for: an imported drawing would otherwise be held twice.
    mutable QList<QPainterPath> m_listScenePath;
    mutable bool m_bScenePathsPending = false;
    const QList<QPainterPath>& scenePaths() const;
    // Virtual (item-relative) units to scene units.
    QTransform sceneScale() const;
    // Outlines with more elements than this get their scene copies late.
    static constexpr int kMaxSceneCopyElements = 100000;
    QList<QPainterPath> m_listSceneFillPath;
    // The scene copies added into one (read it through pathScene()). With
    // many paths nothing draws it, so it is made when first asked for: an
    // imported drawing would otherwise hold its outline a third time.
    mutable QPainterPath m_pathScene;
    mutable bool m_bPathScenePending = false;
    const QPainterPath& pathScene() const;
    // All outline paths as one fill: set only where filling it paints what
    // filling each path in turn paints (one fill rule, no two paths whose
    // boxes meet), else empty and the paths are filled one by one.
    QPainterPath m_pathSceneFillAll;
    QPainterPath m_pathSceneFill;
    QList<QPolygonF> m_listScenePolygon;
    QRectF m_rectScene;
    int m_nFillMode = 3;
    NM_FILL_INFO m_fillInfo;
    bool m_bKeepAspectRatio = true;
    float m_fRealWidth = 0.0f;
    float m_fRealHeight = 0.0f;
    float m_fDevWidth = 0.0f;
    float m_fDevHeight = 0.0f;
    float m_fVirWidth = 0.0f;
    float m_fVirHeight = 0.0f;
    int m_nUseType = 0;
    float m_fObjectWidth = 0.0f;  // mm
    float m_fObjectHeight = 0.0f; // mm
    int m_nPenNumber = 0;
    QString m_strObjectName;
    bool m_bMirrorX = false;
    bool m_bMirrorY = false;
    float m_fRotate = 0.0f;       // degrees
    QTransform m_transform;       // accumulated edits, virtual item-relative units
    bool m_bTransform = false;
    int m_n3DType = 0;
    int m_n3DLayerNum = 255;
    double m_d3DModelXLen = 20.0;
    double m_d3DModelYLen = 20.0;
    double m_d3DModelZLen = 50.0;
    bool m_b3DObjLockXYZ = true;
    double m_d3DObjXLen = 20.0;
    double m_d3DObjYLen = 20.0;
    double m_d3DObjZLen = 2.0;
    double m_d3DObjZOffset = 0.0;
    double m_d3DAngleStep = 1.0;
    double m_d3DDotPitch = 0.04;
    float m_fFrequency = 5000.0f;
    float m_fPower = 99.0f;
    int m_nType = 0;
    QVariantMap m_mapMarkProperty;
    bool m_bSelectMoving = false;

protected:
    // The combined marking list of outline and hatch in "FillMode" order:
    // per outline path i, outline then hatch with bit 16, else hatch then
    // outline; a hatch entry is taken only where the hatch list has one.
    QList<QPainterPath> makeMarkPathList() const;

    // The four entries every marking-data map starts with.
    static QVariantMap baseDataMap();
    // A marking-data pointer: a QVariant of type void*.
    static QVariant dataPtr(const void* p);

    // Edits in virtual item-relative units about a point given in device
    // millimetres, for the kinds that keep their outline in m_listPath.
    QTransform scaleAboutDev(float sx, float sy, float cx, float cy) const;
    QTransform rotateAboutDev(float degrees, float cx, float cy) const;
    // Applies an edit to the outline paths and the accumulated edit
    // transform, then refreshes the scene path.
    void applyEditTransform(const QTransform& t);
    // Moves the item by a device-millimetre offset (device y points up).
    bool offsetByDev(float dx, float dy);

private:
    // What this object's last copy got from cloneObj's scene copies: they
    // follow from the copy's kind, outline and field sizes alone, so the
    // next copy of the unchanged object shares them instead of making them
    // again (an array of many copies then holds them once).
    struct CloneScene;
    std::unique_ptr<CloneScene> m_pCloneScene;
    // Gives target the scene copies of an earlier copy when they apply;
    // false when it has to make its own.
    bool takeCloneScene(CObjBase* target) const;
    void keepCloneScene(const CObjBase* target);

    void ringFill(const QList<QPainterPath>& paths, QPainter* painter, QList<PathsD>* innerRings);
    static QPainterPath ringsToHatch(const PathsD& rings);
    float fillSpaceVirtual() const;
    // The line hatch of one path from the fill settings alone: touches no
    // member, so paths are hatched side by side. Up to workers threads
    // sweep its rows.
    QPainterPath lineHatch(const QPainterPath& path, int workers) const;
};
