#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>

#include <vector>

#include "jobs/records/markrecordlist.h"

// Whether a sub-path marks a dot: it stays on its first point (a lone
// point, or a point of a drawing kept as a line of no length so that adding
// paths together keeps it).
bool marksDot(const QPolygonF& polygon);

// Whether the path turns enough between two directions (degrees, as atan2
// gives them) to get a corner record: more than 20 degrees either way.
bool sharpTurn(float dir, float lastDir);

// Turns paths in item-local virtual units into jumps, marks, dots and corner
// records. Kept for a whole build: the last emitted point and the last
// direction carry over from polygon to polygon and object to object.
class PathMarkWalker
{
public:
    struct Options
    {
        float minDistance = 0;       // virtual units; closer points are dropped
        bool clampX = false;         // x limited to 65535 (size preview)
        bool dropMovesHalves = false; // a dropped point still sets the working halves
    };

    PathMarkWalker(MarkRecordList& out, const Options& options)
        : m_out(out), m_opt(options) {}

    // Origin in virtual units: the item's scene position times the
    // virtual/real ratio, per axis. Every subpath of the path is walked.
    void walkPath(const QPainterPath& path, double originX, double originY);
    // The paths as the one path QPainterPath::addPath joins them into: an
    // empty path (no element, or a lone move-to) left out, and a move-to
    // that ends a path dropped when a path follows it.
    void walkJoined(const QList<QPainterPath>& paths, double originX, double originY);
    // One polygon of item-local points.
    void walkPolygon(const QPolygonF& polygon, double originX, double originY);

private:
    // Sub-paths from..to-1 of paths[path], elements [from, to); from a move.
    struct Piece
    {
        int path = 0;
        int from = 0;
        int to = 0;
    };
    // Where a walker begun without the direction before it first has a
    // direction of its own: the end of that sub-path, and the records then.
    struct Settled
    {
        bool done = false;
        int piece = 0;
        int at = 0;
        int records = 0;
    };
    struct Run;
    // Elements [from, to) of path, from a move.
    void walkElements(const QPainterPath& path, int from, int to, double originX, double originY);
    // walkJoined of a large drawing: runs of sub-paths walked on helpers,
    // each by a walker of its own, and joined here in their order.
    void walkInRuns(const QList<QPainterPath>& paths, const std::vector<Piece>& pieces, double originX,
                    double originY);
    // out: the elements from to to of path (one sub-path) as a path of their own.
    static void flattened(const QPainterPath& path, int from, int to, QPainterPath& out);

    MarkRecordList& m_out;
    Options m_opt;
    qint32 m_lastX = 0;
    qint32 m_lastY = 0;
    float m_lastDir = 0;
    // False until this walker sets the direction itself (a run's walker:
    // the direction before it is another's).
    bool m_bDirOwn = true;
    Settled* m_pSettled = nullptr;
    int m_nPiece = 0;
};
