#pragma once

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QVector>
#include <QVector3D>

#include <dl_entities.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "import/geometry/screenoutline.h"

class DxfBlock;
class DxfLinePath;
class DxfReader;

// One placed block (or the hatches of one placed block) before the Y flip:
// drawing orientation (y up), virtual units, placement applied.
struct DxfBlockGeometry
{
    std::string name;
    QVector<QVector<QPointF> > polylines;
    QList<QPainterPath> paths;
};

// What the vector object receives: one record per placed block, y down.
struct DxfBlockPath
{
    std::string name;
    QList<QPainterPath> paths;
};

// Turns one DXF file into outline paths in virtual units. One helper serves
// one import: construct, generateDxf, generateDXFBlockPathList, read.
class DxfHelper
{
public:
    DxfHelper();

    // sx, sy, sz: virtual units per millimetre; a drawing whose header gives
    // no unit ($INSUNITS) is taken as millimetres.
    // False when the file cannot be read or holds nothing drawable; the reason
    // is then in errorString() and set through GlobalCfg::setErrReason.
    bool generateDxf(const QString& path, double sx, double sy, double sz);
    bool generateOneBlock(DxfReader& reader, DL_InsertData& insert, double sx, double sy, double sz);
    void appendPathAndBlockPath(std::string name, QVector<QVector<QPointF> > polylines,
                                QList<QPainterPath> paths);
    QString errorString() const { return m_strError; }

    void matchDXFSize();
    // One path per record, y down: the record's outlines added one after
    // the other with QPainterPath::addPath, polylines first, as the vector
    // object joins them. The helper keeps no copy; asked again, the paths
    // are made anew from the drawing.
    QList<QPainterPath> takeJoinedPathList();

    // A deferred import (switched on before generateDxf) joins no path:
    // the drawing stays in the reader's entities, from which
    // takeJoinedPathList makes the paths when they are asked for. What it
    // keeps instead is a float copy of the outline for the canvas and, per
    // record, what the box of its joined path is made of. Deferred are the
    // drawings that may reach this many points and path elements: the file
    // read, what its blocks and inserts can make at most is counted before
    // anything is made, and a drawing below it is joined at once (no float
    // copy, no record of pieces made and let go). 0 always, -1 never.
    void setDeferredFrom(qint64 elements) { m_nDeferFrom = elements; }
    // Whether the last generateDxf kept the drawing as read.
    bool deferred() const { return m_bDeferred; }
    // Whether a drawing kept as read takes its ARCs and polylines as their
    // points rather than as paths made and measured, and has the pieces of
    // its model space's INSERTs made ahead on helpers (the same canvas copy,
    // boxes and counts either way; on unless switched off to compare).
    static void setPiecesAhead(bool on);
    // The points and path elements inserted blocks may expand into before
    // a drawing is refused as too complex; 0: the program's own.
    static void setExpansionBudget(qint64 elements);
    // generateDxf runs that kept their drawing as read, by any helper.
    static qint64 deferredReads();
    // After a deferred generateDxf: the float copy, y down as the joined
    // paths will be (the helper keeps none).
    std::shared_ptr<ScreenOutline> takeScreenOutline();
    // One small path per record whose box, taken as CObjBase::outlineBounds
    // takes the boxes of the joined paths, is the same to the last bit: the
    // extremes of its points, its curves and a trailing move. Once: the
    // curves are let go. Each comes with its box measured (the path holds
    // it), on helpers; finite, where given, is set to whether every point
    // of them all is finite.
    QList<QPainterPath> boundsProxies(bool* finite = nullptr);
    // Points and path elements of this import.
    qint64 importedElements() const { return m_nElements; }
    QList<DxfBlockPath> generateDXFBlockPathList();
    QList<DxfBlockPath> getDxfBlockPathList() const { return m_listBlockPath; }
    QList<QPainterPath> generateDXFPathList();
    QList<QPainterPath> getDxfPathList() const { return m_listDxfPath; }
    QImage generateDXFImage();

    QList<double> getDxfBorderList() const { return m_listBorder; }
    QSize getImageSize() const { return m_imageSize; }
    // The polylines of this import, y up, placed.
    QVector<QVector<QPointF> > getDxfPaths() const;

    QList<QVector3D> expandPolygon(QList<QVector3D> polygon, float offset);
    void setExpandOffset(double offset) { m_dExpandOffset = offset; }

    QList<DL_LineData> getDxfLineList() const { return m_listLine; }
    QList<QRectF> getDxfRectList() const { return m_listRect; }
    QList<DL_ArcData> getDxfArcList() const { return m_listArc; }
    QList<DL_CircleData> getDxfCircleList() const { return m_listCircle; }
    QList<DL_EllipseData> getDxfEllipseList() const { return m_listEllipse; }
    QList<QPolygonF> getDxfPolylineList() const { return m_listPolyline; }
    QList<QPolygonF> getDxfSplineList() const { return m_listSpline; }

private:
    struct BlockCache;
    struct DeferredPiece;
    // Where a record's paths come from, so that they can be made again once
    // the flip has let go of them: the reader (kept for the helper's life),
    // the block, which of its two outputs, and the placement.
    struct RecordSource
    {
        std::shared_ptr<DxfReader> reader;
        std::string block;
        bool hatch = false;
        QTransform placement;
        float tolerance = 0.0f;   // DxfCfg's arc tolerance when first made
    };
    // Bounds of one record's paths, taken as matchDXFSize takes them.
    struct PathBounds
    {
        double minX, minY, maxX, maxY;
    };

    bool expandInsert(DxfReader& reader, const DL_InsertData& insert, const QTransform& parent,
                      std::vector<std::string>& chain, std::map<std::string, BlockCache>& cache);
    enum class InsertCheck { Expand, Skip, NullBlock, Stop };
    // The expansion stopped: the import is refused, not made in part.
    bool stopped() const { return m_bOverBudget || m_bTooDeep || !m_listCycle.isEmpty(); }
    InsertCheck checkInsert(DxfReader& reader, const DL_InsertData& insert, const std::vector<std::string>& chain,
                            DxfBlock*& block);
    // An INSERT's linear part (l: rotation in the block's scaled units, a:
    // with the insert's own scale) and the block's base point, virtual units.
    struct InsertFrame
    {
        double l00 = 1, l01 = 0, l10 = 0, l11 = 1;
        double a00 = 1, a01 = 0, a10 = 0, a11 = 1;
        double bx = 0, by = 0;
    };
    static InsertFrame insertFrame(const DxfReader& reader, const DL_InsertData& insert, const DxfBlock& block);
    const BlockCache& blockGeometry(DxfBlock& block, const std::string& name, bool stream,
                                    std::map<std::string, BlockCache>& cache, BlockCache& streamed);
    bool countElements(qint64 n);
    bool streamRecord(DxfBlock& block, const std::string& name, const RecordSource& source, float tolerance);
    bool placeAndAppend(const std::string& name, const QVector<QVector<QPointF> >& polylines,
                        const QList<QPainterPath>& paths, const QTransform& placement,
                        const RecordSource* source);
    static QList<QPainterPath> placePaths(const QList<QPainterPath>& paths, const QTransform& placement);
    // A record's paths joined while they are made, y up. Its polylines are
    // drawn y up too and flipped later; that gives the elements a drawing
    // made y down would have unless lineTo's fuzzy test of two nearly equal
    // points could come out the other way, which the record notes.
    struct Join
    {
        QPainterPath path;
        bool seeded = false;           // path holds something
        bool taken = false;            // path handed over or never made
        bool drawn = false;
        bool nearDuplicates = false;   // some point dropped that was not equal
        double minStep = HUGE_VAL;     // smallest step between kept points
        double maxAbs = 0.0;           // largest coordinate of a polyline
        qint64 reserve = 0;
    };

    static PathBounds boundsOf(const QList<QPainterPath>& paths);
    static void take(PathBounds& b, double x, double y);
    static QVector<QVector<QPointF> > placeLines(const QVector<QVector<QPointF> >& lines,
                                                 const QTransform& placement);
    void recordGeometry(int record, QVector<QVector<QPointF> >& lines, QList<QPainterPath>& paths) const;
    QPainterPath joinFlipped(int record, const QTransform& flip) const;
    // The same join made as the block hands its pieces over, into one
    // allocation: no list of the record's pieces is held beside it.
    QPainterPath joinStreamed(int record, const QTransform& flip) const;
    void beginRecord(qint64 estimate);
    void addRecordPolyline(const QVector<QPointF>& line);
    void addRecordPath(const QPainterPath& path, const DeferredPiece* noted = nullptr);
    void joinPath(const QPainterPath& path);
    void endRecord(const std::string& name, const RecordSource& source);
    static void flipInPlace(QPainterPath& path, const QTransform& flip);
    QTransform mapToYDown() const;
    bool fail(const QString& reason);

    // What a deferred record keeps of its pieces (y up, as made): the
    // extremes of the points that are not curves, the pieces with curves,
    // and the point of a move the record's join ends on.
    // The extremes of the points taken.
    struct Extremes
    {
        bool any = false;
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
        // Taken for every point: defined here to be made inline.
        void take(double x, double y)
        {
            if (!any) {
                any = true;
                minX = maxX = x;
                minY = maxY = y;
                return;
            }
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    };
    struct DeferredRecord
    {
        Extremes box;
        QList<QPainterPath> curves;
        bool trailingMove = false;
        bool trailingMoveInCurve = false;
        QPointF move;
        qint64 elements = 0;       // at most, for sizing the join once
        bool regenerate = false;   // not made through a join: its box is taken from the path made again
    };
    void deferPieceStart();
    static QPainterPath proxyOf(DeferredRecord& r, const QTransform& flip);
    // What deferPath makes of one path on its own: its element count, its
    // kind, the extremes of its points (but curves and a trailing move) and
    // its piece of the canvas copy. Any thread.
    struct DeferredPiece
    {
        int elements = 0;
        bool curves = false;
        bool endsOnMove = false;
        QPointF move;
        Extremes box;
        ScreenOutline screen{false};
    };
    static void notePiece(const QPainterPath& path, DeferredPiece& piece);
    // The same for an outline of lines held as its points (no curves).
    static void noteLines(const DxfLinePath& lines, DeferredPiece& piece);
    // addRecordPath for such an outline, its box taken already.
    void addRecordLines(const DxfLinePath& lines, const QRectF& bounds, const DeferredPiece* noted);
    // What deferPath adds of a piece noted; withCurves: the piece's path
    // where it has curves.
    void deferNoted(const DeferredPiece& noted, const QPainterPath* withCurves);
    // What addRecordPolyline makes of one polyline on its own (any thread):
    // whether all its points are finite, its bounds and largest coordinate,
    // the steps between the points the join keeps and, deferred, their
    // extremes and piece of the canvas copy, else the polyline as a path.
    struct PolylinePiece
    {
        bool finite = true;
        PathBounds bounds{DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
        double maxAbs = 0.0;
        bool nearDuplicates = false;
        double minStep = HUGE_VAL;
        bool started = false;   // a point other than the first is kept
        Extremes box;
        ScreenOutline screen{false};
        QPainterPath path;
    };
    // The canvas copy's points go to screen where it is given, else to the
    // piece's own, which addNotedPolyline then appends.
    static void notePolyline(const QVector<QPointF>& line, bool deferred, PolylinePiece& piece,
                             ScreenOutline* screen = nullptr);
    void addNotedPolyline(const QVector<QPointF>& line, const PolylinePiece& piece, bool appendScreen = true);
    // Keeps a piece with curves for the box unless it lies within reach;
    // now and then lets go of those held that reach has since overtaken.
    void holdCurvePiece(const QPainterPath& path, bool endsOnMove);
    void sweepCurvePieces();
    // While a record is made: parallel to its curves, the extremes of each
    // piece's elements, control points included. A piece lying well within
    // reach (the box points and what the pieces with curves are sure to
    // reach) cannot give the join's box an extreme and is let go.
    struct CurveHold
    {
        std::vector<Extremes> hulls;
        Extremes reach;
        qint64 elements = 0;   // held in the record's curves
        qint64 sweepAt = 0;    // held after the last sweep
    };
    // What placeAndAppend makes of a block's geometry placed, made ahead on
    // a helper thread for an INSERT of the model space of a drawing kept as
    // read: each polyline placed and noted, each path placed, measured and
    // noted. The record itself is made in order, here.
    struct PlacedPieces
    {
        const QVector<QVector<QPointF> >* polylines = nullptr;   // the block geometry it was made from
        QTransform placement;
        struct Line
        {
            bool finite = false;
            QVector<QPointF> line;
            PolylinePiece piece;
        };
        struct Path
        {
            bool finite = false;
            bool noted = false;
            QPainterPath path;
            DeferredPiece piece;
        };
        std::vector<Line> lines;
        std::vector<Path> paths;
    };
    static void placePieces(const QVector<QVector<QPointF> >& polylines, const QList<QPainterPath>& paths,
                            const QTransform& placement, PlacedPieces& out);
    // A block's INSERTs expanded in order, placed over placement; those of
    // the model space with their pieces made ahead on helpers.
    bool expandInserts(DxfReader& reader, DxfBlock& block, const QTransform& placement,
                       std::vector<std::string>& chain, std::map<std::string, BlockCache>& cache);
    // The placement of the array cell (r, k) of an INSERT over parent; false
    // where it is not finite.
    static bool cellPlacement(const DL_InsertData& insert, const InsertFrame& f, qint64 r, qint64 k,
                              const QTransform& parent, QTransform& placement);
    const PlacedPieces* m_pPlaced = nullptr;   // for the next placeAndAppend it was made for
    static double reachMargin(const Extremes& hull);
    bool withinReach(const Extremes& hull, double margin) const;
    CurveHold m_curveHold;
    // noted: the path's piece made already, or null.
    void deferPath(const QPainterPath& path, const DeferredPiece* noted = nullptr);
    // At least the points and path elements expanding the insert makes, at
    // most limit (counting stops there); limit for a drawing that may make
    // more than is counted beforehand (hatches made into paths).
    qint64 elementsAtMost(DxfReader& reader, const std::string& name, qint64 limit, std::vector<std::string>& chain);
    // The block's estimateElements, made once per import: the check for
    // deferring and the record's sizing both ask for it.
    qint64 estimateOf(const DxfBlock& block);
    std::map<const DxfBlock*, qint64> m_estimates;
    qint64 m_nDeferFrom = -1;
    bool m_bDeferred = false;
    DeferredRecord m_deferredRecord;
    std::vector<DeferredRecord> m_vecDeferred;   // parallel to m_vecJoin
    std::shared_ptr<ScreenOutline> m_pScreen;

    // The records from this one on (those of the current import) make up
    // the drawing the bounds are taken over.
    int m_nFirstPathRecord = 0;
    QList<QPainterPath> m_listDxfPath;
    QList<DxfBlockGeometry> m_listBlockGeometry;
    // Parallel to m_listBlockGeometry. A released record keeps no geometry
    // of its own (only its joined path until that is taken): its polylines
    // and paths are made again from its source when they are asked for.
    std::vector<RecordSource> m_vecSource;
    QVector<PathBounds> m_vecPathBounds;   // polyline points and path bounds
    QVector<bool> m_vecReleased;
    QVector<Join> m_vecJoin;
    Join m_join;                           // the record being made
    std::shared_ptr<DxfReader> m_pExpanding;   // the reader of the running generateDxf
    QList<DxfBlockPath> m_listBlockPath;
    double m_dExpandOffset = 0.0;

    QList<DL_LineData> m_listLine;
    QList<QRectF> m_listRect;
    QList<DL_ArcData> m_listArc;
    QList<DL_CircleData> m_listCircle;
    QList<DL_EllipseData> m_listEllipse;
    QList<QPolygonF> m_listPolyline;
    QList<QPolygonF> m_listSpline;

    QList<double> m_listBorder;
    QSize m_imageSize{-1, -1};

    QString m_strError;
    qint64 m_nPlaced = 0;     // placed block instances of this import
    qint64 m_nElements = 0;   // points and path elements of this import
    qint64 m_nExpanded = 0;   // of those, what inserted blocks expanded into
    bool m_bOwnGeometry = false;  // the record being made is the model space's own
    bool m_bOverBudget = false;
    bool m_bTooDeep = false;   // a block lies deeper than the nesting bound
    QStringList m_listCycle;   // a block that inserts itself: the loop of names, A, B, A
};
