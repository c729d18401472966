#include "jobbuilder.h"

#include <QGraphicsItem>
#include <QImage>
#include <QPainterPath>

#include <cmath>

#include "jobs/builders/jobrecordbound.h"
#include "jobs/builders/jobrefusal.h"
#include "jobs/records/markopcodes.h"
#include "jobs/builders/pathmarkwalker.h"
#include "jobs/builders/polygonsort.h"
#include "jobs/builders/windowwriter.h"
#include "objects/cobjbase.h"
#include "objects/objkeys.h"

namespace {

// Segment-break constant the moving axis expects twice in every break.
constexpr qint32 kBreakConstant = 100000;
// Extra length of a moving segment past its right edge, millimetres.
constexpr int kSegmentTailMm = 1;
constexpr int kLastSegmentTailMm = 20;
// Delay record of a moving break: overlap pulses less this.
constexpr int kMovingBreakDelayLess = 100;

const void* dataPointer(const QVariantMap& data, const char* key)
{
    return data.value(QLatin1String(key)).value<void*>();
}

// What the walk carries from object to object: the records written, the
// last direction marked, and the moving axis' current segment (whole
// millimetres of device X). A coordinate that is not a finite number cannot
// be placed: the job is refused after the object that handed it over.
struct WindowedWalk
{
    WindowedWalk(MarkDataList& out, float real2virX, float real2virY, double minDistance, int segStart)
        : w(out), real2virX(real2virX), real2virY(real2virY), minDistance(minDistance), segStart(segStart)
    {
    }

    void toVirtual(const QPointF& pos, const QPointF& p, qint64& x, qint64& y)
    {
        x = place(pos.x() * double(real2virX) + p.x());
        y = place(pos.y() * double(real2virY) + p.y());
    }

    // The axis records of the segment that ends here, put before its marks:
    // its length in pulses and the delay record n. Nothing for a length of 0.
    void closeSegment(qint32 pulses, int n)
    {
        if (pulses > 0) {
            w.insertValue(insertPos, MarkOp::AxisSegmentLength, pulses, true);
            w.insertValue(insertPos + 1, MarkOp::AxisDelay, n, true);
        }
    }

    // A break of the moving axis: the overlap in pulses, the delay record.
    void breakRecords(qint32 overlap, qint32 delay)
    {
        w.value(MarkOp::BreakConstant, kBreakConstant, true);
        w.value(MarkOp::BreakOverlapNegative, -overlap, true);
        w.value(MarkOp::AxisDelay, delay, true);
        w.value(MarkOp::BreakConstant, kBreakConstant, true);
        w.value(MarkOp::BreakOverlapTwice, 2 * overlap, true);
    }

    void paths(const QList<QPainterPath>& list, const QPointF& pos, bool text, bool moving);
    void polygon(const QPolygonF& poly, const QPointF& pos);
    void polygons(const QList<QPolygonF>& list, const QPointF& pos);
    // Column by column, down and up in turn; s is mm per pixel, 0 marks.
    void image(const QImage& src, float s, const QPointF& topLeft, float dev2virX, float dev2virY);

    WindowWriter w;
    JobRefusal::Placement place;
    const float real2virX;
    const float real2virY;
    const double minDistance;
    // Carried over from subpath to subpath: the corner test of a subpath
    // whose second point is dropped compares with the last one marked.
    float lastAngle = 0.0f;
    int prevRight = -1000;
    int segStart;
    int insertPos = 0;
};

void WindowedWalk::paths(const QList<QPainterPath>& list, const QPointF& pos, bool text, bool moving)
{
    for (const QPainterPath& path : list) {
        if (text) {
            // Absolute X of the path's right edge, not reduced to a window.
            const QRectF r = path.boundingRect();
            const double right = moving ? r.x() + r.width() : double(float(r.x() + r.width()));
            const qint64 v = place(pos.x() * double(real2virX) + right);
            w.value(MarkOp::TextRightEdge, qint32(v), true);
        }
        QList<QPolygonF> polys = path.toSubpathPolygons(QTransform());
        if (moving)
            polys = sortPolygonsByAverageX(polys);
        for (const QPolygonF& poly : qAsConst(polys)) {
            if (!poly.isEmpty())
                polygon(poly, pos);
        }
        w.repeat(MarkOp::JumpTo);
    }
}

// A subpath: jump to its start, then mark to every point at least the
// minimum distance from the last, with a corner record at a sharp turn.
void WindowedWalk::polygon(const QPolygonF& poly, const QPointF& pos)
{
    qint64 x;
    qint64 y;
    toVirtual(pos, poly.first(), x, y);
    w.point(MarkOp::JumpTo, x, y);
    qint64 lastX = x;
    qint64 lastY = y;
    const bool dot = marksDot(poly);
    if (dot)
        w.point(MarkOp::Dot, x, y);
    for (int i = 1; !dot && i < poly.size(); ++i) {
        toVirtual(pos, poly.at(i), x, y);
        const double dx = double(x - lastX);
        const double dy = double(y - lastY);
        if (std::sqrt(dx * dx + dy * dy) < minDistance)
            continue;
        const float a = float(std::atan2(dy, dx) * 180.0 / M_PI);
        if (i >= 2 && sharpTurn(a, lastAngle))
            w.repeat(MarkOp::Corner);
        w.point(MarkOp::MarkTo, x, y);
        lastAngle = a;
        lastX = x;
        lastY = y;
    }
}

void WindowedWalk::polygons(const QList<QPolygonF>& list, const QPointF& pos)
{
    for (const QPolygonF& poly : list) {
        for (int i = 0; i < poly.size(); ++i) {
            qint64 x;
            qint64 y;
            toVirtual(pos, poly.at(i), x, y);
            w.point(i == 0 ? MarkOp::JumpTo : MarkOp::MarkTo, x, y);
        }
    }
}

void WindowedWalk::image(const QImage& src, float s, const QPointF& topLeft, float dev2virX, float dev2virY)
{
    // One byte per pixel, 0 marks.
    const QImage img = src.depth() == 8 ? src : src.convertToFormat(QImage::Format_Grayscale8);
    const double ox = double(real2virX) * topLeft.x();
    const double oy = double(real2virY) * topLeft.y();
    bool jumped = false;
    for (int c = 0; c < img.width(); ++c) {
        const bool down = (c % 2) == 0;
        const qint64 x = place(ox + double(dev2virX * (float(c) * s)));
        for (int i = 0; i < img.height(); ++i) {
            const int r = down ? i : img.height() - 1 - i;
            if (img.constScanLine(r)[c] != 0)
                continue;
            const qint64 y = place(oy + double(dev2virY * (float(r) * s)));
            // One window test serves the jump and the dot.
            if (down && !jumped) {
                w.point(MarkOp::JumpTo, x, y);
                w.point(MarkOp::Dot, x, y, false);
                jumped = true;
            } else {
                w.point(MarkOp::Dot, x, y);
            }
        }
    }
}

} // namespace

MarkDataList JobBuilder::buildWindowedJob(WindowedJob kind, float k, int n)
{
    // The objects are normalised for moving work (setFlyChanged) by the
    // caller, who also brings the user's document back afterwards.
    m_lastMarkParam.clear();

    const bool moving = kind != WindowedJob::Flying;
    const bool textEdges = kind != WindowedJob::Rotary;
    // Ratios in single precision, applied in double.
    const float real2virX = m_snap.virWidth / m_snap.realWidth;
    const float real2virY = m_snap.virHeight / m_snap.realHeight;
    const float dev2virX = m_snap.virWidth / m_snap.devWidth;
    const float dev2virY = m_snap.virHeight / m_snap.devHeight;

    MarkDataList out;
    WindowedWalk walk(out, real2virX, real2virY, double(m_settings.minMarkDistance),
                      int(std::trunc(m_snap.devWidth * 0.5f)));
    auto refuse = [this] {
        m_errReason = JobRefusal::unplaceable();
        return MarkDataList();
    };

    const QList<CObjBase*> objs = m_snap.markObjects();
    for (CObjBase* obj : objs) {
        if (moving) {
            NM_RECT box;
            obj->GetBoundingBox(box);
            if (!std::isfinite(box.fLeft) || !std::isfinite(box.fRight))
                return refuse();
            if (float(walk.prevRight) > box.fLeft) {
                const qint32 overlap = qint32(std::trunc((float(walk.prevRight) - box.fLeft) * k));
                if (kind == WindowedJob::Moving) {
                    walk.closeSegment(
                        qint32(std::trunc(float(walk.prevRight - walk.segStart + kSegmentTailMm) * k)), n);
                    walk.breakRecords(overlap, overlap - kMovingBreakDelayLess);
                    walk.segStart = int(std::trunc(box.fLeft));
                } else {
                    // An overlap below one pulse measures no segment, but the
                    // break is still one: its records go out as for a moving job.
                    walk.closeSegment(overlap, n);
                    walk.breakRecords(overlap, overlap - 1);
                }
                walk.insertPos = walk.w.size();
            }
            walk.prevRight = int(std::trunc(box.fRight));
        }

        walk.w.append(objParamRecords(obj));

        // A picture's raster is counted before it is made.
        const JobRecordBound::Estimate grid = JobRecordBound::pictureEstimate(obj);
        if (!JobRecordBound::fits(out.size(), grid)) {
            m_errReason = JobRecordBound::tooManyRecords(JobRecordBound::objectName(obj), grid, out.size());
            return MarkDataList();
        }
        const QVariantMap data = obj->getAllData();
        const QString label = data.value(QLatin1String(DataKey::DataFillType)).toString();
        const QPointF pos = obj->scenePos();
        if (label == QLatin1String(DataKey::TypePainterPathList)) {
            if (const auto* paths = static_cast<const QList<QPainterPath>*>(dataPointer(data, DataKey::DataAll)))
                walk.paths(*paths, pos, textEdges && obj->getType() == CObjBase::TYPE_TEXT, moving);
        } else if (label == QLatin1String(DataKey::TypePolygonList)) {
            if (const auto* polys = static_cast<const QList<QPolygonF>*>(dataPointer(data, DataKey::DataFill)))
                walk.polygons(*polys, pos);
        } else if (label == QLatin1String(DataKey::TypeImage)) {
            const auto* src = static_cast<const QImage*>(dataPointer(data, DataKey::DataFill));
            if (src && !src->isNull())
                walk.image(*src, data.value(QLatin1String(DataKey::ImageByteScal)).toFloat(),
                           obj->sceneBoundingRect().topLeft(), dev2virX, dev2virY);
        }

        if (moving)
            walk.w.repeat(MarkOp::JumpTo);
        if (walk.place.failed())
            return refuse();
    }

    if (kind == WindowedJob::Moving) {
        walk.closeSegment(qint32(std::trunc(float(walk.prevRight - walk.segStart + kLastSegmentTailMm) * k)), n);
    } else if (kind == WindowedJob::Rotary) {
        const qint32 p = qint32(std::trunc(float(walk.prevRight) * k));
        if (p > 0) {
            walk.closeSegment(p, n);
            walk.w.value(MarkOp::BreakOverlapNegative, -p, true);
        }
    }
    walk.w.repeat(MarkOp::EndOfData);
    return out;
}

MarkDataList JobBuilder::buildRotateMoveData(float k, int n)
{
    return buildWindowedJob(WindowedJob::Rotary, k, n);
}
