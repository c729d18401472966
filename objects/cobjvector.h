#pragma once

#include <functional>

#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <memory>
#include <mutex>

#include "objects/cobjbase.h"
#include "objects/itempaintcache.h"

class DxfHelper;
class ScreenOutline;

// Plain vector geometry: imported PLT/DXF/SVG drawings, lines, circles,
// polygons, paths (type 0) and rectangles with a radius per corner (type 1;
// a negative radius cuts a concave notch). Only the rectangle keeps
// parameters (virtual units, item-relative) from which it is regenerated.
class CObjVector : public CObjBase
{
    Q_OBJECT
public:
    explicit CObjVector(int type = TYPE_VECTOR, CObjBase* parent = nullptr);
    ~CObjVector() override;

    QVariantMap getAllData() override;
    // The paths getAllData joins into its one path, shared with the object:
    // a job walks them as that joined path without making the copy.
    QList<QPainterPath> markPathList();
    // While the outline is still held as read: a call that makes its paths
    // (as ensureOutline does, under the same lock, on any thread) and gives
    // them, for a job to make them off the window's thread. Only where the
    // marking paths are the outline alone (no hatch); null otherwise.
    std::function<QList<QPainterPath>()> deferredOutlinePaths(bool markingData) const;
    QVariantMap getAllOutLineData() override;
    QVariantMap getAllSizeData() override;
    void setProperty(QVariantMap& map, bool rebuild) override;
    QVariantMap getProperty() override;
    CObjBase* cloneObj(CObjBase* target) override;
    bool Scale(float sx, float sy, float cx, float cy, bool flag) override;
    bool Offset(float dx, float dy, bool flag) override;
    bool Rotate(float degrees, float cx, float cy, bool flag) override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    QRectF boundingRect() const override;
    bool drawsOutlineScaled() const override { return true; }
    void ensureOutline() const override;
    void dropDeferredOutline() override;
    QRectF outlineBox() const override;
    qint64 outlineElementCount() const override;
    bool outlineMade() const override { return !m_deferred; }

    // Shape building, device millimetres (origin at the field centre, Y up).
    bool AppendLine(float x1, float y1, float x2, float y2);
    bool AppendCircle(float cx, float cy, float r);
    bool AppendPolygon(QPolygonF polygon);
    bool AppendPath(QPainterPath path);
    bool AppendRectangle(float width, float height, float cx, float cy);

    // Reads a ".plt", ".dxf" or ".svg" drawing (chosen by the file's suffix,
    // in any letter case) into the outline. False, with the reason set through
    // GlobalCfg::setErrReason, when the file cannot be read or holds no
    // drawing; the object is then unchanged.
    bool LoadFile(QString path, int);
    // Every point of the outline is a finite number; asked without making
    // the paths of a drawing still held as read.
    bool hasFiniteOutline() const;
    // Whether the outline is still held as read (see m_deferred).
    bool outlineDeferred() const { return bool(m_deferred); }
    // DXF drawings of at least this many points and path elements keep
    // their outline as read until it is asked for; the tests compare both.
    static void setDeferredMinElements(qint64 elements);
    // Drawings kept as read made into paths so far, by any object: copies
    // that share one make it once.
    static qint64 deferredOutlinesMade();

    void createVectorPath();
    static QPainterPath addRoundedRect(const QRectF& rect, double tlX, double tlY, double trX, double trY,
                                       double brX, double brY, double blX, double blY, Qt::SizeMode mode);
    static QPainterPath closeSubpaths(QPainterPath path, double distance);
    void OpenAppend() { m_bAppendOpen = true; }
    void CloseAppend(bool) { m_bAppendOpen = false; }

private:
    bool loadPlt(const QString& path);
    bool loadDxf(const QString& path);
    bool loadSvg(const QString& path);
    bool fail(const QString& reason);
    // createFill for the marking data, skipped while nothing it reads changed.
    void refreshFill();

    // What the last line hatch was made from and what it made. The lists are
    // held, not compared: while they share their data with the object's own,
    // neither was touched since (any change detaches them).
    struct FillMemo
    {
        bool valid = false;
        QList<QPainterPath> outline;
        QList<QPainterPath> hatch;
        int fillMode = 0;
        NM_FILL_INFO fill;
        float virWidth = 0;
        float devWidth = 0;
    };
    FillMemo m_fillMemo;
    // The canvas drawing of a large outline.
    OutlineScreenCache m_screenOutline;
    struct SizeMemo
    {
        bool valid = false;
        QList<QPainterPath> outline;
        QPainterPath box;
    };
    SizeMemo m_sizeMemo;
    // A large DXF drawing as read: its entities (in the reader the helper
    // keeps), from which the paths are made when anything but the canvas
    // asks for them, the same paths an import makes at once; the float copy
    // the canvas draws; and the box of the paths, to the last bit. Copies
    // of the object share it, and the paths once made: the first to ask
    // makes them under the lock (the reader's blocks are not to be used by
    // two at once) and lets the reader go; the others take shared copies,
    // which an edit of one detaches.
    struct DeferredOutline
    {
        std::mutex lock;
        std::shared_ptr<DxfHelper> helper;   // null once the paths are made
        QList<QPainterPath> paths;
        std::shared_ptr<const ScreenOutline> screen;
        QRectF bounds;
        bool finite = true;
        qint64 elements = 0;
    };
    std::shared_ptr<DeferredOutline> m_deferred;
    void paintDeferred(QPainter* painter, const QColor& colour);

    // The map every marking-data call returns: it points at m_listMarkPath.
    QVariantMap markPathMap();

    bool m_bAppendOpen = false;
    float m_fRectX = 0;
    float m_fRectY = 0;
    float m_fRectWidth = 0;
    float m_fRectHeight = 0;
    float m_fRectRadius = 0;
    float m_fRectTLRadius = 0;
    float m_fRectTRRadius = 0;
    float m_fRectBRRadius = 0;
    float m_fRectBLRadius = 0;
};
