#pragma once

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QPoint>
#include <QPolygonF>
#include <QRgb>
#include <QTransform>
#include <QVector>

#include <atomic>
#include <climits>
#include <memory>
#include <thread>
#include <vector>

class QGraphicsItem;
class QGraphicsScene;
class QPainter;
class QRectF;
class QStyleOptionGraphicsItem;
class ScreenOutline;

// One item's last drawing in device pixels, reused while the painter's
// transform (up to whole-pixel moves) and what the drawing comes from are
// unchanged; checked on every paint, so a change needs no update() call.
//
// Inside a Frame (the canvas sets one around its paint), a drawing made at
// another zoom is shown scaled at once and drawn again crisp from the event
// loop in short slices; the scene is repainted when the last one is done.
// Elsewhere (export, thumbnails, scene renders) a stale drawing is always
// redrawn before it is shown.
class ItemPaintCache
{
public:
    // Everything a drawing depends on besides the transform, as the item
    // holds it now: pointers to its own members (null for none), so checking
    // it against the cached drawing on every paint copies nothing.
    struct SourceRef
    {
        const QPainterPath* path = nullptr;
        const QPainterPath* fillAll = nullptr;
        const QList<QPainterPath>* paths = nullptr;
        const QList<QPolygonF>* polygons = nullptr;
        QRgb colour = 0;
        int useType = 0;
        int fillMode = 0;
        bool selected = false;
    };

    // The same, held by the drawing. The paths are shared copies of the
    // item's own: comparing them is a pointer compare while its geometry is
    // unchanged.
    struct Source
    {
        Source() = default;
        explicit Source(const SourceRef& ref);

        QPainterPath path;
        QPainterPath fillAll;
        QList<QPainterPath> paths;
        QList<QPolygonF> polygons;
        QRgb colour = 0;
        int useType = 0;
        int fillMode = 0;
        bool selected = false;

        bool operator==(const SourceRef& o) const;
    };

    // The item side: what it would draw now, and the drawing itself, made
    // of paths, polygons, pens and brushes (the cache draws it on a 32-bit
    // image in RGBA byte order, where only these come out as on the canvas's
    // ARGB pixel for pixel; Qt's glyphs and scaled images differ a step).
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual SourceRef paintSource(bool selected) const = 0;
        virtual void paintSourceTo(QPainter* painter, const Source& source) const = 0;
    };

    // Marks the canvas paint of one frame on this thread.
    class Frame
    {
    public:
        Frame();
        ~Frame();
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;

    private:
        bool m_counted;
    };

    // itemData: Qt's own data of the item (QGraphicsItem's private part),
    // which the scene reads before each paint; null where unknown.
    ItemPaintCache(Owner* owner, QGraphicsItem* item, const void* itemData = nullptr);
    ~ItemPaintCache();
    ItemPaintCache(const ItemPaintCache&) = delete;
    ItemPaintCache& operator=(const ItemPaintCache&) = delete;

    // Draws source through the cache. False where the caller has to draw it
    // directly: caching off or an item too large on screen (the cache is
    // dropped then); a print or picture, a mapped or rotated painter, or
    // outside the canvas frame other render hints than those of the drawing
    // held (which is kept for the canvas).
    bool paint(QPainter* painter, const SourceRef& source);
    void clear();

    // Inside a Frame, before the items are painted (painter as the scene
    // paints them, exposed in scene units): draws the caches of the items
    // of scene made or emptied since the last frame, on this thread and one
    // more. After a load the first frame would otherwise draw them one by one.
    static void prepareFresh(QPainter* painter, const QGraphicsScene* scene, const QRectF& exposed);

    // The source's paths in its pen colour, as the outline kinds draw
    // them: stroked with "FillMode" bit 1 (2 pixels wide for use type 1,
    // else cosmetic), filled with bit 2, and with bit 4 where withPenFill.
    // Where the source has a combined fill, its path and that fill stand
    // for the paths. Any thread: reads only its arguments.
    // The painter's pen and brush are left as they were.
    static void drawPaths(QPainter* painter, const Source& source, bool withPenFill);

    // Each item kind calls this first in its paint(). Inside a Frame, a
    // selected item's scene bounding rectangle goes into the frame's union
    // of the selected items painted, which the canvas frames the selection
    // with when they are all of it (else it asks every selected item).
    static void notePainted(const QGraphicsItem* item, const QStyleOptionGraphicsItem* option);
    // That union and how many items went into it; false outside a Frame.
    static bool paintedSelection(QRectF& bounds, int& count);

    // painter->drawImage(target, image), the same pixels, where content
    // holds every pixel of image that is not transparent: on a raster
    // image painted through a plain translation, with nothing clipped, the
    // pixels content lands on are picked out as the raster engine picks
    // them and blended unscaled, which is about half the work of its own
    // scaled blend over the whole image. binary: every pixel of image is
    // either transparent or opaque, which lets them be stored unblended;
    // then image may be a 1-bit one (MonoLSB, two colours), drawn as Qt
    // draws it in premultiplied ARGB.
    static void drawImageScaled(QPainter* painter, const QRectF& target, const QImage& image, const QRect& content,
                                bool binary = false);
    // The smallest rectangle holding every pixel of a premultiplied image
    // that is not transparent (empty for none).
    static QRect opaqueBounds(const QImage& image);

    static void setEnabled(bool on);
    static bool enabled();
    // Drawings waiting to be drawn again crisp.
    static int pendingRefreshes();

private:
    friend class ItemPaintRefresher;
    static void drawPathsWith(QPainter* painter, const Source& source, bool withPenFill);
    bool render(const QTransform& wt, int hints, const Source& source);
    void adopt(const QTransform& wt, int hints, const Source& source, const QImage& image, const QPoint& origin,
               const QVector<QRect>& runs);
    // The drawing held at a device position, pixel for pixel or scaled to
    // scaledTo device pixels (the painter's world transform reset by the caller).
    void drawHeld(QPainter* painter, const QPointF& at, const QSizeF& scaledTo = QSizeF()) const;
    void queueRefresh(const QTransform& wt, int hints);
    void unqueue();
    void markFresh();
    // Draws the pending refresh now; false where the drawing was dropped.
    void refresh();
    // Canvas frames paint the items in the same order frame after frame:
    // each cache keeps where the data of the item painted after it lies and
    // asks for it at the start of its own paint, so that those memory reads
    // overlap this item's drawing instead of stalling the next one.
    void fetchNext() const;
    void noteAsNext(const SourceRef& source);

    Owner* m_owner;
    QGraphicsItem* m_item;
    QImage m_image;  // premultiplied ARGB, or 1-bit where m_runs holds it too
    QRect m_content; // its pixels that are not transparent
    bool m_binary = false; // each of its pixels transparent or opaque
    // The colour of a one-colour drawing held as m_runs.
    QRgb m_runColour = 0;
    // The same drawing as a few rectangles where that is cheaper to fill
    // (image pixels; empty otherwise).
    QVector<QRect> m_runs;
    Source m_source;
    QTransform m_wt;  // device transform the image was drawn at
    QPoint m_origin;  // device position of the image at m_wt
    int m_hints = 0;
    bool m_valid = false;
    bool m_queued = false;
    int m_queueIndex = -1; // in the refresher's queue while m_queued
    int m_freshIndex = -1; // in the list of caches made or emptied since the last frame
    QTransform m_pendingWt;
    int m_pendingHints = 0;
    const void* m_itemData;
    // What the next item's paint reads: its cache, its item with Qt's data,
    // its members the source points into, its image's header and the rows
    // of its image that are not transparent.
    const void* m_next[5] = {};
    const void* m_nextPixels = nullptr;
    int m_nextStride = 0;
    int m_nextRowBytes = 0;
    int m_nextRows = 0;
};

// The screen drawing of one large outline drawn with a cosmetic pen, no
// fill and no antialiasing (an imported drawing of millions of points): the
// lines are drawn straight into a pixel mask, on this thread and helpers,
// and the picture is kept and drawn again while neither the zoom, the
// outline nor the pen changed and the device area it covers holds what is
// shown (repaints and whole-pixel scrolls). Where many points fall on each
// pixel, the mask is drawn from a screen copy of the outline with the
// points left out that stay within a fraction of a pixel of the lines kept
// (one copy per band of zooms, each band twice as wide as the next finer
// one; where a band's copy would keep too many points, the next coarser
// one is drawn). The drawing of the outline itself lies within a pixel of the
// painter's own, that of a screen copy within two pixels of it; the outline
// is not touched: it is recognised by its paths' data and sizes.
class OutlineScreenCache
{
public:
    // Paths of at least this many elements in all are drawn through it.
    static constexpr qint64 kMinElements = 100000;

    OutlineScreenCache() = default;
    ~OutlineScreenCache();
    OutlineScreenCache(const OutlineScreenCache&) = delete;
    OutlineScreenCache& operator=(const OutlineScreenCache&) = delete;

    // Draws paths (in the painter's coordinates) with pen; false where the
    // caller has to draw them itself: a pen with a width or a fill (the
    // copies are dropped then); antialiasing, a rotated or mapped painter,
    // a device that is no screen or image (what is held is kept).
    bool paint(QPainter* painter, const QList<QPainterPath>& paths, const QPen& pen);
    // The same for an outline held as a float copy (see ScreenOutline),
    // which stands in for the paths: the screen copies are made from it and
    // where none is coarse enough to be worth it, it is drawn itself.
    bool paint(QPainter* painter, const std::shared_ptr<const ScreenOutline>& outline, const QPen& pen);
    void clear();

    // Screen copies held now, and whether they are made at all (on unless
    // switched off, as the tests do to compare with the outline's own).
    int levelCount() const { return int(m_levels.size()); }
    static void setLevelsEnabled(bool on);

private:
    // The outline with the points left out that lie within 2^step painter
    // units of the lines kept, as float x, y pairs, one part per run of
    // elements (see Take); a pair with a NaN x lifts the pen before the
    // next one.
    struct Level
    {
        int step = 0;
        std::vector<std::vector<float>> parts;
    };
    // A run of one path's elements that one helper takes at a time.
    struct Take
    {
        int path;
        int from;
        int to;
    };

    // The next finer screen copy, made on a thread of its own after a
    // frame so that a zoom step in finds it made (or part made).
    struct Ahead
    {
        int step = 0;
        std::atomic<bool> stop{false};
        bool useful = false;
        std::vector<std::vector<float>> parts;
        std::thread thread;
    };

    // The screen copy at tolerance of paths in parts, one per take; false
    // where a sample shows it keeps more than one point in kLevelShare of
    // the outline's elements, or where stop was set. Any thread.
    static bool makeLevel(const QList<QPainterPath>& paths, const std::vector<Take>& takes, qreal tolerance,
                          const std::atomic<bool>& stop, std::vector<std::vector<float>>& parts);
    // The same from a float copy's parts.
    static bool makeLevel(const ScreenOutline& base, qreal tolerance, const std::atomic<bool>& stop,
                          std::vector<std::vector<float>>& parts);
    bool paintSource(QPainter* painter, const QList<QPainterPath>& paths, const QPen& pen);
    void makeAhead(const QList<QPainterPath>& paths, int step);
    // Whether float coordinates hold the outline finely enough for a
    // screen copy of this step.
    bool floatsHold(int step) const;
    void stopAhead();
    bool sameOutline(const QList<QPainterPath>& paths) const;
    void takeOutline(const QList<QPainterPath>& paths);
    // The screen copy to draw with at the scale of t, made now where it is
    // missing; null where the outline itself is drawn.
    const Level* levelFor(const QList<QPainterPath>& paths, const QTransform& t);
    // The screen copy of band step, made now where it is missing; null where
    // it is not worth holding.
    const Level* levelAt(const QList<QPainterPath>& paths, int step);
    const Level* keepLevel(int step, std::vector<std::vector<float>>&& parts);
    std::vector<Take> takesOf(const QList<QPainterPath>& paths, const QTransform& t, const QRectF& area) const;
    // paths (or level) through t into a picture of size in colour.
    QImage rasterise(const QList<QPainterPath>& paths, const Level* level, const QTransform& t, const QSize& size,
                     QRgb colour) const;

    // What the outline is recognised by: each path's data and size.
    QVector<const void*> m_pathData;
    QList<QPainterPath> m_pathsHeld; // keeps the addresses above meaningful
    QVector<int> m_pathSizes;
    QVector<QRectF> m_pathBounds; // control-point bounds, painter units
    QRectF m_bounds;
    // The float copy drawn instead of paths, when it is one.
    std::shared_ptr<const ScreenOutline> m_base;
    // The screen copies, the last used last; steps up to this one keep too
    // many points to be worth holding.
    std::vector<Level> m_levels;
    int m_finestUseless = INT_MIN;
    std::unique_ptr<Ahead> m_ahead;
    // The picture: its device area at the translation it was drawn at, the
    // scale and the pen's colour.
    QImage m_image;
    QRect m_imageRect;
    QPointF m_imageShift;
    QTransform m_linear;
    QRgb m_colour = 0;
};
