#include "import/dxf/dxfblock.h"

#include <QDebug>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/services/cpucores.h"
#include "import/dxf/dxfcfg.h"
#include "import/geometry/inrunorder.h"
#include "import/geometry/polygoncorners.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kBulgeTiny = 1e-6;
// Upper bound of points on one arc polygon, whatever radius and tolerance.
constexpr double kMaxArcPoints = 65536.0;

bool isFiniteValue(double v) { return std::isfinite(v); }

QPointF at(const DL_VertexData& v) { return QPointF(v.x, v.y); }

double angleOf(const QPointF& p, const QPointF& centre) { return std::atan2(p.y() - centre.y(), p.x() - centre.x()); }

// The walk of an arc polygon: from a0 by step while less than span from a0,
// then a1. False when the arc draws nothing.
bool arcWalk(double radius, double tolerance, bool reversed, double& a0, double& a1, double& span, double& step)
{
    if (!(radius >= 1e-6) || !isFiniteValue(radius) || !isFiniteValue(a0) || !isFiniteValue(a1))
        return false;
    step = std::min(0.5, std::fabs(2.0 / radius));
    const double chordStep = 2.0 * std::asin(tolerance / (2.0 * radius));
    if (chordStep > step)   // NaN (tolerance above the diameter) keeps the floor
        step = chordStep;
    if (!reversed) {
        if (a1 <= a0 + 1e-10)
            a1 += 2.0 * kPi;
    } else {
        if (a0 <= a1 + 1e-10)
            a0 += 2.0 * kPi;
    }
    span = std::fabs(a1 - a0);
    step = std::max(step, span / kMaxArcPoints);
    if (reversed)
        step = -step;
    return true;
}

// The cosines and sines along arc walks, per thread. Arcs of one radius
// from one start angle (the copies of one shape in a drawing) walk the same
// angles, and a point's sine and cosine cost more than all the rest of it:
// a walk's values are kept under its exact start and step and given again
// as std::cos and std::sin gave them.
class ArcAngles
{
public:
    // put(cos, sin) for each angle from a0 by step while less than span from a0.
    template<typename Put>
    static void walk(double a0, double step, double span, const Put& put)
    {
        Walk& w = slotOf(a0, step);
        if (!(bitsOf(w.a0) == bitsOf(a0) && bitsOf(w.step) == bitsOf(step))) {
            w.a0 = a0;
            w.step = step;
            w.values.clear();
        }
        size_t i = 0;
        for (double a = a0; std::fabs(a - a0) < span; a += step, ++i) {
            if (i < w.values.size()) {
                put(w.values[i].first, w.values[i].second);
                continue;
            }
            const double c = std::cos(a), s = std::sin(a);
            if (i < kMaxKept)
                w.values.emplace_back(c, s);
            put(c, s);
        }
    }

private:
    // Angles kept per walk at most, and walks kept: at most 2 MB a thread.
    static constexpr size_t kMaxKept = 256;
    static constexpr int kSlotBits = 9;
    struct Walk
    {
        double a0 = std::numeric_limits<double>::quiet_NaN();
        double step = 0.0;
        std::vector<std::pair<double, double>> values;
    };
    static quint64 bitsOf(double v)
    {
        quint64 b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    }
    static Walk& slotOf(double a0, double step)
    {
        thread_local std::vector<Walk> walks(size_t(1) << kSlotBits);
        const quint64 h = (bitsOf(a0) * 0x9E3779B97F4A7C15ull) ^ (bitsOf(step) * 0xC2B2AE3D27D4EB4Full);
        return walks[size_t(h >> (64 - kSlotBits))];
    }
};

// At least the number of points createArcPolygen makes for the arc.
qint64 arcPointBound(double radius, double tolerance, double a0, double a1, bool reversed)
{
    double span = 0.0, step = 0.0;
    if (!arcWalk(radius, tolerance, reversed, a0, a1, span, step))
        return 0;
    const double n = span / std::fabs(step);
    return qint64(std::isfinite(n) ? std::min(kMaxArcPoints, n) : kMaxArcPoints) + 3;
}

// The arc a bulge draws from one vertex to the next (bulge not tiny).
struct BulgeArc
{
    QPointF centre;
    double radius;
    double start;
    double end;
};

BulgeArc bulgeArc(const QPointF& from, const QPointF& v, double b)
{
    const double chord = std::hypot(from.x() - v.x(), from.y() - v.y());
    const double r = chord * (b * b + 1.0) * 0.25 / b;
    const double theta = std::atan2(v.y() - from.y(), v.x() - from.x()) + kPi / 2.0 - 2.0 * std::atan(b);
    const QPointF centre = from + QPointF(r * std::cos(theta), r * std::sin(theta));
    const double start = b > 0 ? angleOf(from, centre) : angleOf(v, centre);
    const double end = b > 0 ? angleOf(v, centre) : angleOf(from, centre);
    return BulgeArc{centre, std::fabs(r), start, end};
}

// Guesses for what Qt makes: a full ellipse is at most five cubic pieces
// after a move and a joining line; a text at most this many elements a
// character.
constexpr qint64 kEllipseElements = 20;
constexpr qint64 kTextElementsPerChar = 96;

// Entities of one kind made into paths by one helper at a time. A run in
// flight holds its paths until it is handed over (an arc of a few mm is
// hundreds of points): small runs, and few of them ahead whatever the
// cores (see inRunOrder), keep what the helpers' heaps grow to small; runs
// much smaller cost more in handing over than they save.
constexpr int kEntitiesPerRun = 64;
using DxfRuns::inRunOrder;
constexpr int kTextsPerRun = 8;

}

// The runs' types are named outside this file's own namespace: the steps
// of DxfBlock hold them.
namespace DxfBlockRuns {
// A run of polylines or paths made on a helper thread, with what the sink
// made of each on its own there.
struct PolylineRun
{
    QVector<QVector<QPointF> > lines;
    std::vector<std::shared_ptr<const void>> notes;
};
struct PathRun
{
    QList<QPainterPath> paths;
    std::vector<std::shared_ptr<const void>> notes;
};

// A run of ARCs or polylines for a sink that takes them as points: each as
// its points, or (where those would not be the path's) as its path.
struct LineItem
{
    DxfLinePath lines;
    QPainterPath path;
    bool isPath = false;
    QRectF bounds;
    std::shared_ptr<const void> note;
};
struct LineRun
{
    std::vector<LineItem> items;
};

// A run of any step of streamDxfBlock: the step's own list of what it made,
// and which run of which step it is.
struct StreamRun
{
    PolylineRun polylines;
    PathRun paths;
    LineRun items;
    size_t step = 0;
    int run = 0;
};

}

namespace {
using DxfBlockRuns::LineItem;
using DxfBlockRuns::LineRun;
using DxfBlockRuns::PathRun;
using DxfBlockRuns::PolylineRun;
using DxfBlockRuns::StreamRun;

int runsOf(int n) { return (n + kEntitiesPerRun - 1) / kEntitiesPerRun; }
// A text's outline costs the font engine far more than an arc.
int textRunsOf(int n) { return (n + kTextsPerRun - 1) / kTextsPerRun; }

void notePolylines(const DxfBlock::Sink& sink, PolylineRun& out)
{
    if (sink.notedPolyline) {
        for (const QVector<QPointF>& line : qAsConst(out.lines))
            out.notes.push_back(sink.notePolyline(line));
    }
}

void handPolylines(const DxfBlock::Sink& sink, const PolylineRun& out)
{
    for (int i = 0; i < out.lines.size(); ++i) {
        if (sink.notedPolyline)
            sink.notedPolyline(out.lines.at(i), out.notes[size_t(i)]);
        else
            sink.polyline(out.lines.at(i));
    }
}

// Each path's boxes are measured on the helper thread too (the path keeps
// them for the sink).
void measurePaths(const DxfBlock::Sink& sink, PathRun& out)
{
    for (const QPainterPath& p : qAsConst(out.paths)) {
        p.boundingRect();
        p.controlPointRect();
        if (sink.notedPath)
            out.notes.push_back(sink.note(p));
    }
}

void handPaths(const DxfBlock::Sink& sink, const PathRun& out)
{
    for (int i = 0; i < out.paths.size(); ++i) {
        if (sink.notedPath)
            sink.notedPath(out.paths.at(i), out.notes[size_t(i)]);
        else
            sink.path(out.paths.at(i));
    }
}

// The item of one entity: its points where they are the path's, else its
// path; false where it draws nothing. make(path) makes either.
template<typename Make>
bool lineItem(LineItem& item, const Make& make)
{
    if (!make(item.lines))
        return false;
    if (!item.lines.exact()) {
        item.lines = DxfLinePath();
        item.isPath = true;
        make(item.path);
    }
    return true;
}

void noteLineItems(const DxfBlock::Sink& sink, LineRun& out)
{
    for (LineItem& item : out.items) {
        if (item.isPath) {
            item.path.boundingRect();
            item.path.controlPointRect();
            item.note = sink.note(item.path);
        } else {
            item.bounds = item.lines.boundingRect();
            item.note = sink.noteLines(item.lines);
        }
    }
}

void handLineItems(const DxfBlock::Sink& sink, const LineRun& out)
{
    for (const LineItem& item : out.items) {
        if (item.isPath)
            sink.notedPath(item.path, item.note);
        else
            sink.notedLines(item.lines, item.bounds, item.note);
    }
}
}

struct DxfBlock::StreamStep
{
    int runs = 0;
    std::function<void(int, StreamRun&)> make;
    std::function<void(const StreamRun&)> take;
};

// The runs of all the steps as one sequence in their order, so the helpers
// go on to the next step's runs while this thread hands over the last ones
// of the step before instead of waiting for them at every step.
void DxfBlock::streamSteps(const std::vector<StreamStep>& steps)
{
    std::vector<size_t> index;
    std::vector<int> first;
    int total = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].runs <= 0)
            continue;
        index.push_back(i);
        first.push_back(total);
        total += steps[i].runs;
    }
    inRunOrder<StreamRun>(
        total,
        [&](int k, StreamRun& out) {
            const size_t at = size_t(std::upper_bound(first.begin(), first.end(), k) - first.begin()) - 1;
            out.step = index[at];
            out.run = k - first[at];
            steps[out.step].make(out.run, out);
        },
        [&](const StreamRun& out) { steps[out.step].take(out); });
}

void DxfBlock::streamDxfBlock(const Sink& sink)
{
    QVector<QVector<QPointF> > polylines;
    QList<QPainterPath> paths;
    m_pSink = &sink;
    m_pSinkPolylines = &polylines;
    m_pSinkPaths = &paths;
    // Polylines and paths go to separate lists, so making the polylines
    // first keeps both orders; only the lines carry state (m_lastPoint):
    // they are joined here, and what the sink makes of each on its own is
    // made on helper threads, a run at a time.
    std::vector<StreamStep> steps;
    streamLinesAndPoints(sink, steps);
    streamSplines(sink, steps);
    // Texts, arcs, circles, ellipses and polylines are made on helper
    // threads, a run of entities each, and handed over in their order:
    // making them reads the block and writes only the run's own list.
    streamTextsAndCurves(sink, steps);
    streamPolylinePaths(sink, steps);
    streamSteps(steps);
    steps.clear();
    generateDxfSolids(m_listSolid, paths);
    m_pSink = nullptr;
    m_pSinkPolylines = nullptr;
    m_pSinkPaths = nullptr;
}

void DxfBlock::streamLinesAndPoints(const Sink& sink, std::vector<StreamStep>& steps)
{
    auto joined = std::make_shared<QVector<QVector<QPointF> > >();
    m_lastPoint = QPointF(9999.99, 9999.99);
    generateDxfLines(m_listLine, *joined);
    generateDxfPoints(m_listPoint, *joined);
    const int runs = runsOf(joined->size());
    steps.push_back(StreamStep{
        runs,
        [joined, &sink](int k, StreamRun& out) {
            out.polylines.lines = joined->mid(k * kEntitiesPerRun, kEntitiesPerRun);
            notePolylines(sink, out.polylines);
        },
        [joined, runs, &sink](const StreamRun& out) {
            handPolylines(sink, out.polylines);
            // Every run of these is made once the last is handed over.
            if (out.run == runs - 1)
                *joined = QVector<QVector<QPointF> >();
        }});
}

// Each run with the control points and knots its splines take, as
// generateDxfSplines counts them.
void DxfBlock::streamSplines(const Sink& sink, std::vector<StreamStep>& steps)
{
    auto firstControl = std::make_shared<std::vector<int>>(), firstKnot = std::make_shared<std::vector<int>>();
    int controls = 0, knotsTaken = 0;
    for (int i = 0; i < m_listSpline.size(); ++i) {
        if (i % kEntitiesPerRun == 0) {
            firstControl->push_back(controls);
            firstKnot->push_back(knotsTaken);
        }
        const DL_SplineData& sp = m_listSpline.at(i);
        knotsTaken += int(std::min<qint64>(sp.nKnots, m_listKnot.size() - knotsTaken));
        controls += int(std::max<qint64>(0, std::min<qint64>(sp.nControl, m_listControlPoint.size() - controls)));
    }
    firstControl->push_back(controls);
    firstKnot->push_back(knotsTaken);
    steps.push_back(StreamStep{
        runsOf(m_listSpline.size()),
        [this, firstControl, firstKnot, &sink](int k, StreamRun& out) {
            QList<DL_SplineData> run = m_listSpline.mid(k * kEntitiesPerRun, kEntitiesPerRun);
            const size_t r = size_t(k);
            const std::vector<int>& fc = *firstControl;
            const std::vector<int>& fk = *firstKnot;
            QList<DL_ControlPointData> ctrl = m_listControlPoint.mid(fc[r], fc[r + 1] - fc[r]);
            QList<DL_KnotData> knots = m_listKnot.mid(fk[r], fk[r + 1] - fk[r]);
            generateDxfSplines(run, ctrl, knots, out.polylines.lines);
            notePolylines(sink, out.polylines);
        },
        [&sink](const StreamRun& out) { handPolylines(sink, out.polylines); }});
}

void DxfBlock::streamTextsAndCurves(const Sink& sink, std::vector<StreamStep>& steps)
{
    const auto hand = [&sink](const StreamRun& out) { handPaths(sink, out.paths); };
    steps.push_back(StreamStep{textRunsOf(m_listText.size()), [this, &sink](int k, StreamRun& out) {
        generateDxfText(m_listText.mid(k * kTextsPerRun, kTextsPerRun), out.paths.paths);
        measurePaths(sink, out.paths);
    }, hand});
    steps.push_back(StreamStep{textRunsOf(m_listMText.size()), [this, &sink](int k, StreamRun& out) {
        generateDxfMText(m_listMText.mid(k * kTextsPerRun, kTextsPerRun), out.paths.paths);
        measurePaths(sink, out.paths);
    }, hand});
    if (sink.notedLines && sink.notedPath) {
        steps.push_back(StreamStep{runsOf(m_listArc.size()), [this, &sink](int k, StreamRun& run) {
            LineRun& out = run.items;
            const int from = k * kEntitiesPerRun, to = std::min(m_listArc.size(), from + kEntitiesPerRun);
            QPolygonF polygon;
            out.items.reserve(size_t(to - from));
            for (int i = from; i < to; ++i) {
                LineItem item;
                const DL_ArcData& arc = m_listArc.at(i);
                if (lineItem(item, [&](auto& path) { return makeArcPath(arc, polygon, path); }))
                    out.items.push_back(std::move(item));
            }
            noteLineItems(sink, out);
        }, [&sink](const StreamRun& out) { handLineItems(sink, out.items); }});
    } else {
        steps.push_back(StreamStep{runsOf(m_listArc.size()), [this, &sink](int k, StreamRun& out) {
            QList<DL_ArcData> run = m_listArc.mid(k * kEntitiesPerRun, kEntitiesPerRun);
            generateDxfArcs(run, out.paths.paths);
            measurePaths(sink, out.paths);
        }, hand});
    }
    steps.push_back(StreamStep{runsOf(m_listCircle.size()), [this, &sink](int k, StreamRun& out) {
        QList<DL_CircleData> run = m_listCircle.mid(k * kEntitiesPerRun, kEntitiesPerRun);
        generateDxfCircles(run, out.paths.paths);
        measurePaths(sink, out.paths);
    }, hand});
    steps.push_back(StreamStep{runsOf(m_listEllipse.size()), [this, &sink](int k, StreamRun& out) {
        QList<DL_EllipseData> run = m_listEllipse.mid(k * kEntitiesPerRun, kEntitiesPerRun);
        generateDxfEllipses(run, out.paths.paths);
        measurePaths(sink, out.paths);
    }, hand});
}

// A polyline's vertices follow those of the one before: each run gets the
// vertices its polylines take, as generateDxfPolylines counts them.
void DxfBlock::streamPolylinePaths(const Sink& sink, std::vector<StreamStep>& steps)
{
    auto firstVertex = std::make_shared<std::vector<int>>();
    int cursor = 0;
    for (int i = 0; i < m_listPolyline.size(); ++i) {
        if (i % kEntitiesPerRun == 0)
            firstVertex->push_back(cursor);
        cursor += int(std::min<qint64>(m_listPolyline.at(i).number, m_listVertex.size() - cursor));
    }
    firstVertex->push_back(cursor);
    if (sink.notedLines && sink.notedPath) {
        steps.push_back(StreamStep{
            runsOf(m_listPolyline.size()),
            [this, &sink, firstVertex](int k, StreamRun& run) {
                LineRun& out = run.items;
                const int from = k * kEntitiesPerRun;
                const int to = std::min(m_listPolyline.size(), from + kEntitiesPerRun);
                int at = (*firstVertex)[size_t(k)];
                out.items.reserve(size_t(to - from));
                for (int i = from; i < to; ++i) {
                    const DL_PolylineData& pl = m_listPolyline.at(i);
                    const int count = int(std::min<qint64>(pl.number, m_listVertex.size() - at));
                    LineItem item;
                    const bool drawn = count > 0 && lineItem(item, [&](auto& path) {
                        appendPolylineTo(m_listVertex, at, count, (pl.flags & 1) != 0, path, nullptr);
                        return true;
                    });
                    if (drawn)
                        out.items.push_back(std::move(item));
                    at += count;
                }
                noteLineItems(sink, out);
            },
            [&sink](const StreamRun& out) { handLineItems(sink, out.items); }});
        return;
    }
    steps.push_back(StreamStep{
        runsOf(m_listPolyline.size()),
        [this, &sink, firstVertex](int k, StreamRun& out) {
            QList<DL_PolylineData> run = m_listPolyline.mid(k * kEntitiesPerRun, kEntitiesPerRun);
            const int from = (*firstVertex)[size_t(k)];
            QList<DL_VertexData> vertices = m_listVertex.mid(from, (*firstVertex)[size_t(k) + 1] - from);
            generateDxfPolylines(run, vertices, out.paths.paths);
            measurePaths(sink, out.paths);
        },
        [&sink](const StreamRun& out) { handPaths(sink, out.paths); }});
}

void DxfBlock::emitPolyline(QVector<QVector<QPointF> >& polylines, const QVector<QPointF>& line)
{
    if (m_pSink && &polylines == m_pSinkPolylines)
        m_pSink->polyline(line);
    else
        polylines.append(line);
}

void DxfBlock::emitPath(QList<QPainterPath>& paths, const QPainterPath& path)
{
    if (m_pSink && &paths == m_pSinkPaths)
        m_pSink->path(path);
    else
        paths.append(path);
}

qint64 DxfBlock::estimateElements() const
{
    const double tolerance = arcTolerance();
    qint64 n = 2 * qint64(m_listLine.size()) + 2 * qint64(m_listPoint.size()) + 6 * qint64(m_listSolid.size())
               + kEllipseElements * (qint64(m_listCircle.size()) + m_listEllipse.size());
    for (const DL_TextData& t : m_listText)
        n += kTextElementsPerChar * qint64(t.text.size() + 1);
    for (const DL_MTextData& t : m_listMText)
        n += kTextElementsPerChar * qint64(t.text.size() + 1);
    for (const DL_SplineData& s : m_listSpline)
        n += s.nControl > 0 ? kSplineSamples : 0;
    for (const DL_ArcData& arc : m_listArc) {
        const double start = arc.angle1 * kPi / 180.0;
        double end = arc.angle2 * kPi / 180.0;
        if (arc.angle2 < arc.angle1)
            end += 2.0 * kPi;
        n += arcPointBound(arc.radius, tolerance, start, end, false) + 1;
    }
    int cursor = 0;
    for (const DL_PolylineData& pl : m_listPolyline) {
        const int count = int(std::min<qint64>(pl.number, m_listVertex.size() - cursor));
        if (count <= 0)
            continue;
        n += 3;   // move, close and a reserve
        const bool closed = (pl.flags & 1) != 0;
        for (int k = 0; k < count; ++k) {
            const bool last = k + 1 == count;
            if (last && !closed)
                break;
            const DL_VertexData& p = m_listVertex.at(cursor + k);
            const DL_VertexData& v = m_listVertex.at(last ? cursor : cursor + k + 1);
            const double b = p.bulge;
            ++n;
            if (std::fabs(b) >= kBulgeTiny && isFiniteValue(b)) {
                const BulgeArc arc = bulgeArc(at(p), at(v), b);
                n += arcPointBound(arc.radius, tolerance, arc.start, arc.end, false);
            }
        }
        cursor += count;
    }
    return n;
}

bool DxfBlock::generateDxfBlock(QVector<QVector<QPointF> >& polylines, QList<QPainterPath>& paths)
{
    m_lastPoint = QPointF(9999.99, 9999.99);
    generateDxfText(m_listText, paths);
    generateDxfMText(m_listMText, paths);
    generateDxfLines(m_listLine, polylines);
    generateDxfArcs(m_listArc, paths);
    generateDxfCircles(m_listCircle, paths);
    generateDxfEllipses(m_listEllipse, paths);
    generateDxfPolylines(m_listPolyline, m_listVertex, paths);
    generateDxfPoints(m_listPoint, polylines);
    generateDxfSplines(m_listSpline, m_listControlPoint, m_listKnot, polylines);
    generateDxfSolids(m_listSolid, paths);
    return true;
}

void DxfBlock::generateDxfLines(QList<DL_LineData>& lines, QVector<QVector<QPointF> >& polylines)
{
    QVector<QPointF> working;
    auto flush = [&]() {
        if (working.isEmpty())
            return;
        QList<QVector3D> points;
        points.reserve(working.size());
        for (const QPointF& p : qAsConst(working))
            points.append(QVector3D(float(p.x()), float(p.y()), 0.0f));
        points = expandPolygon(points, float(m_dOffset));
        QVector<QPointF> out;
        out.reserve(points.size());
        for (const QVector3D& p : qAsConst(points))
            out.append(QPointF(double(p.x()), double(p.y())));
        emitPolyline(polylines, out);
        working.clear();
    };
    for (const DL_LineData& l : qAsConst(lines)) {
        const QPointF start(l.x1, l.y1);
        const QPointF end(l.x2, l.y2);
        if (start == m_lastPoint) {
            working.append(end);
        } else {
            flush();
            working.append(start);
            working.append(end);
        }
        m_lastPoint = end;
    }
    flush();
}

template<typename Begin, typename Put>
bool DxfBlock::walkArc(const DL_PointData& centre, double radius, double startAngle, double endAngle, bool reversed,
                       const Begin& begin, const Put& put) const
{
    if (!isFiniteValue(centre.x) || !isFiniteValue(centre.y))
        return false;
    double a0 = startAngle, a1 = endAngle, span = 0.0, step = 0.0;
    if (!arcWalk(radius, arcTolerance(), reversed, a0, a1, span, step))
        return false;

    begin(int(std::min(kMaxArcPoints, span / std::fabs(step))) + 2);
    const QPointF c(centre.x, centre.y);
    bool any = false;
    QPointF put0;
    ArcAngles::walk(a0, step, span, [&](double cosA, double sinA) {
        put0 = c + QPointF(radius * cosA, radius * sinA);
        put(put0);
        any = true;
    });
    if (any) {
        const QPointF last = c + QPointF(radius * std::cos(a1), radius * std::sin(a1));
        if (!(put0 == last))
            put(last);
    }
    return true;
}

void DxfBlock::createArcPolygen(QPolygonF& polygon, DL_PointData centre, double radius, double startAngle,
                                double endAngle, bool reversed)
{
    walkArc(
        centre, radius, startAngle, endAngle, reversed,
        [&polygon](int points) {
            polygon.clear();
            polygon.reserve(points);
        },
        [&polygon](const QPointF& p) { polygon.append(p); });
}

double DxfBlock::arcTolerance() const
{
    return double(m_fArcTolerance >= 0.0f ? m_fArcTolerance : DxfCfg::getInstance()->m_fArcTolerance);
}

template<typename Path>
bool DxfBlock::makeArcPath(const DL_ArcData& arc, QPolygonF& polygon, Path& path)
{
    const double start = arc.angle1 * kPi / 180.0;
    double end = arc.angle2 * kPi / 180.0;
    if (arc.angle2 < arc.angle1)
        end += 2.0 * kPi;
    polygon.clear();
    createArcPolygen(polygon, DL_PointData(arc.cx, arc.cy, 0.0), arc.radius, start, end, false);
    if (polygon.isEmpty()) {
        if (!isFiniteValue(arc.cx) || !isFiniteValue(arc.cy) || !isFiniteValue(arc.radius) || !isFiniteValue(arc.angle1))
            return false;
        const double phi = std::fabs(arc.angle1) * kPi / 180.0;
        path.moveTo(QPointF(arc.cx + arc.radius * std::cos(phi), arc.cy + arc.radius * std::sin(phi)));
    } else {
        path.reserve(polygon.size() + 1);
        path.moveTo(polygon.first());
        for (const QPointF& p : qAsConst(polygon))
            path.lineTo(p);
    }
    return true;
}

bool DxfBlock::makeArcPath(const DL_ArcData& arc, QPolygonF& polygon, DxfLinePath& path)
{
    Q_UNUSED(polygon);
    const double start = arc.angle1 * kPi / 180.0;
    double end = arc.angle2 * kPi / 180.0;
    if (arc.angle2 < arc.angle1)
        end += 2.0 * kPi;
    // A move to the first point, then a line to every point, the first
    // included, as the path of the polygon is drawn.
    bool first = true;
    const bool walked = walkArc(
        DL_PointData(arc.cx, arc.cy, 0.0), arc.radius, start, end, false,
        [&path](int points) { path.reserve(points + 1); },
        [&path, &first](const QPointF& p) {
            if (first)
                path.moveTo(p);
            first = false;
            path.lineTo(p);
        });
    // No point walked (an arc too small, or angles too large to step
    // through): the path only moves, as the polygon's empty path does.
    if (walked && !first)
        return true;
    if (!isFiniteValue(arc.cx) || !isFiniteValue(arc.cy) || !isFiniteValue(arc.radius) || !isFiniteValue(arc.angle1))
        return false;
    const double phi = std::fabs(arc.angle1) * kPi / 180.0;
    path.moveTo(QPointF(arc.cx + arc.radius * std::cos(phi), arc.cy + arc.radius * std::sin(phi)));
    return true;
}

void DxfBlock::generateDxfArcs(QList<DL_ArcData>& arcs, QList<QPainterPath>& paths)
{
    QPolygonF polygon;
    for (const DL_ArcData& arc : qAsConst(arcs)) {
        QPainterPath path;
        if (makeArcPath(arc, polygon, path))
            emitPath(paths, path);
    }
}

void DxfBlock::generateDxfCircles(QList<DL_CircleData>& circles, QList<QPainterPath>& paths)
{
    for (const DL_CircleData& c : qAsConst(circles)) {
        const double r = c.radius + m_dOffset;
        if (!isFiniteValue(c.cx) || !isFiniteValue(c.cy) || !isFiniteValue(r))
            continue;
        QPainterPath path;
        path.moveTo(c.cx + r, c.cy);
        path.arcTo(QRectF(c.cx - r, c.cy - r, 2 * r, 2 * r), 0.0, 360.0);
        emitPath(paths, path);
    }
}

// The elliptic arc from parameter angle1 to angle2 (radians), counter-clockwise
// in the drawing's y-up frame, or clockwise when reversed; the major axis keeps
// its direction. Scaled by the block's factors because ellipses are stored as
// read.
QPainterPath DxfBlock::ellipsePath(const DL_EllipseData& e, bool reversed) const
{
    QPainterPath path;
    const double major = std::hypot(e.mx, e.my);
    const double minor = e.ratio * major;
    if (!isFiniteValue(e.cx) || !isFiniteValue(e.cy) || !isFiniteValue(major) || !isFiniteValue(minor) || !isFiniteValue(e.angle1)
        || !isFiniteValue(e.angle2))
        return path;
    const double d0 = e.angle1 * 180.0 / kPi;
    const double d1 = e.angle2 * 180.0 / kPi;
    double sweep = std::fmod(reversed ? d0 - d1 : d1 - d0, 360.0);
    if (sweep < 0)
        sweep += 360.0;
    if (sweep < 1e-9 || sweep > 360.0 - 1e-9)
        sweep = 360.0;
    // Qt's arcTo angles run counter-clockwise on a y-down screen; in the
    // drawing's y-up frame the same numbers run clockwise, hence the signs.
    const QRectF rect(-major, -minor, 2 * major, 2 * minor);
    path.arcMoveTo(rect, -d0);   // exactly where arcTo begins: no joining segment
    path.arcTo(rect, -d0, reversed ? sweep : -sweep);
    const double rotation = std::atan2(e.my, e.mx) * 180.0 / kPi;
    const QTransform place = QTransform().rotate(rotation) * QTransform::fromTranslate(e.cx, e.cy)
                             * QTransform::fromScale(m_dScaleX, m_dScaleY);
    return place.map(path);
}

void DxfBlock::generateDxfEllipses(QList<DL_EllipseData>& ellipses, QList<QPainterPath>& paths)
{
    for (const DL_EllipseData& e : qAsConst(ellipses)) {
        const QPainterPath path = ellipsePath(e, false);
        if (!path.isEmpty())
            emitPath(paths, path);
    }
}

// Vertices [first, first + count) of `vertices` as one outline: straight
// segments, and bulge arcs tessellated within the arc tolerance. A closed
// outline returns to the first vertex along the last vertex's bulge.
template<typename Path>
void DxfBlock::appendPolylineTo(const QList<DL_VertexData>& vertices, int first, int count, bool closed, Path& path,
                                QVector<QVector3D>* points)
{
    // The outline is gathered first and then drawn into a path reserved to
    // its size: a path grown point by point ends with up to twice the memory
    // it needs.
    enum Op : char { Move, Line, Close };
    std::vector<std::pair<Op, QPointF> > ops;
    ops.reserve(size_t(std::max(count, 0)) + 1);
    auto segment = [this, &ops](const DL_VertexData& p, const QPointF& v) {
        const double b = p.bulge;
        if (!(std::fabs(b) >= kBulgeTiny) || !isFiniteValue(b)) {
            ops.emplace_back(Line, v);
            return;
        }
        const BulgeArc arc = bulgeArc(at(p), v, b);
        QPolygonF polygon;
        createArcPolygen(polygon, DL_PointData(arc.centre.x(), arc.centre.y(), 0.0), arc.radius, arc.start, arc.end,
                         false);
        if (b < 0)
            std::reverse(polygon.begin(), polygon.end());
        for (const QPointF& q : qAsConst(polygon))
            ops.emplace_back(Line, q);
        ops.emplace_back(Line, v);
    };
    for (int k = 0; k < count; ++k) {
        const DL_VertexData& v = vertices.at(first + k);
        if (points)
            points->append(QVector3D(float(v.x), float(v.y), float(v.z)));
        if (k == 0)
            ops.emplace_back(Move, at(v));
        else
            segment(vertices.at(first + k - 1), at(v));
    }
    if (closed && count > 1) {
        segment(vertices.at(first + count - 1), at(vertices.at(first)));
        ops.emplace_back(Close, QPointF());
    }
    if (ops.empty())
        return;
    path.reserve(path.elementCount() + int(ops.size()) + 1);
    for (const auto& op : ops) {
        if (op.first == Move)
            path.moveTo(op.second);
        else if (op.first == Line)
            path.lineTo(op.second);
        else
            path.closeSubpath();
    }
}

// The hatch boundaries draw polylines into their loops' paths.
template void DxfBlock::appendPolylineTo<QPainterPath>(const QList<DL_VertexData>&, int, int, bool, QPainterPath&,
                                                       QVector<QVector3D>*);

void DxfBlock::generateDxfPolylines(QList<DL_PolylineData>& polylines, QList<DL_VertexData>& vertices,
                                    QList<QPainterPath>& paths)
{
    int cursor = 0;
    for (const DL_PolylineData& pl : qAsConst(polylines)) {
        const int count = int(std::min<qint64>(pl.number, vertices.size() - cursor));
        QPainterPath path;
        appendPolylineTo(vertices, cursor, count, (pl.flags & 1) != 0, path, nullptr);
        cursor += count;
        if (count > 0)
            emitPath(paths, path);
    }
}

void DxfBlock::generateDxfPolylines(QList<DL_PolylineData>& polylines, QList<DL_VertexData>& vertices,
                                    QVector<QVector<QPointF> >& out)
{
    int cursor = 0;
    for (const DL_PolylineData& pl : qAsConst(polylines)) {
        const int count = int(std::min<qint64>(pl.number, vertices.size() - cursor));
        QList<QVector3D> points;
        for (int k = 0; k < count; ++k) {
            const DL_VertexData& v = vertices.at(cursor + k);
            points.append(QVector3D(float(v.x), float(v.y), float(v.z)));
        }
        cursor += count;
        points = expandPolygon(points, float(m_dOffset));
        QVector<QPointF> polygon;
        for (const QVector3D& p : qAsConst(points))
            polygon.append(QPointF(double(p.x()), double(p.y())));
        if ((pl.flags & 1) && !polygon.isEmpty())
            polygon.append(polygon.first());
        if (!polygon.isEmpty())
            out.append(polygon);
    }
}

void DxfBlock::generateDxfPoints(QList<DL_PointData>& points, QVector<QVector<QPointF> >& polylines)
{
    for (const DL_PointData& p : qAsConst(points))
        emitPolyline(polylines, QVector<QPointF>{QPointF(p.x, p.y)});
}

// A SOLID's outline runs through its corners in the order 1, 2, 4, 3.
void DxfBlock::generateDxfSolids(QList<DL_TraceData>& solids, QList<QPainterPath>& paths)
{
    for (const DL_TraceData& s : qAsConst(solids)) {
        const QPointF corners[4] = {QPointF(s.x[0], s.y[0]), QPointF(s.x[1], s.y[1]), QPointF(s.x[3], s.y[3]),
                                    QPointF(s.x[2], s.y[2])};
        QPainterPath path;
        path.moveTo(corners[0]);
        QPointF last = corners[0];
        for (int k = 1; k < 4; ++k) {
            if (!(corners[k] == last))
                path.lineTo(corners[k]);
            last = corners[k];
        }
        path.closeSubpath();
        emitPath(paths, path);
    }
}

QList<QVector3D> DxfBlock::expandPolygon(QList<QVector3D> polygon, float distance)
{
    // The block reader counts the distance the other way round from the driver.
    return offsetPolygonCorners(std::move(polygon), -distance);
}

bool DxfBlock::bulge_to_arc(DL_PointData p1, DL_PointData p2, double bulge, DL_PointData& centre,
                            double& startAngle, double& endAngle, double& radius)
{
    const double chord = std::hypot(p1.x - p2.x, p1.y - p2.y);
    const double r = chord * (bulge * bulge + 1.0) * 0.25 / bulge;
    const double theta = std::atan2(p2.y - p1.y, p2.x - p1.x) + kPi / 2.0 - 2.0 * std::atan(bulge);
    centre = DL_PointData(p1.x + r * std::cos(theta), p1.y + r * std::sin(theta), p1.z);
    const double a1 = std::atan2(p1.y - centre.y, p1.x - centre.x);
    const double a2 = std::atan2(p2.y - centre.y, p2.x - centre.x);
    startAngle = bulge > 0 ? a1 : a2;
    endAngle = bulge > 0 ? a2 : a1;
    radius = std::fabs(r);
    return true;
}

bool DxfBlock::bulge_to_arc2(DL_PointData p1, DL_PointData p2, double bulge, DL_PointData& centre,
                             double& startAngle, double& endAngle, double& radius)
{
    const double chord = std::hypot(p1.x - p2.x, p1.y - p2.y);
    const double r = chord * (bulge * bulge + 1.0) * 0.25 / bulge;
    const double included = 4.0 * std::atan(std::fabs(bulge));
    const double r2 = chord / 2.0 / std::sin(included / 2.0);
    double offset = std::sqrt(std::fabs(r * r - chord * chord / 4.0));
    if (included > kPi)
        offset = -offset;
    const double mx = (p1.x + p2.x) / 2.0, my = (p1.y + p2.y) / 2.0;
    const double nx = chord > 0 ? -(p2.y - p1.y) / chord : 0.0;
    const double ny = chord > 0 ? (p2.x - p1.x) / chord : 0.0;
    const double sign = bulge > 0 ? 1.0 : -1.0;
    centre = DL_PointData(mx + sign * nx * offset, my + sign * ny * offset, p1.z);
    DL_PointData c2;
    double s2 = 0, e2 = 0, rr2 = 0;
    bulge_to_arc(p1, p2, bulge, c2, s2, e2, rr2);
    qDebug() << "r r2:" << std::fabs(r) << r2;
    qDebug() << "c c2:" << centre.x << centre.y << c2.x << c2.y;
    const double a1 = std::atan2(p1.y - centre.y, p1.x - centre.x);
    const double a2 = std::atan2(p2.y - centre.y, p2.x - centre.x);
    startAngle = bulge > 0 ? a1 : a2;
    endAngle = bulge > 0 ? a2 : a1;
    radius = std::fabs(r);
    return true;
}

DL_PointData DxfBlock::from_angle(double angle, double radius)
{
    return DL_PointData(radius * std::cos(angle), radius * std::sin(angle), 0.0);
}
