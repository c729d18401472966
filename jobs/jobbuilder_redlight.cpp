// The red-light trace of the objects' outlines (an image's frame).
#include "jobbuilder.h"

#include <QImage>
#include <QPainterPath>

#include "jobs/markopcodes.h"
#include "jobs/markrecordlist.h"
#include "jobs/pathmarkwalker.h"
#include "objects/cobjbase.h"
#include "objects/objkeys.h"

namespace {
PathMarkWalker::Options traceOptions(float minDistance)
{
    PathMarkWalker::Options walkOpt;
    walkOpt.minDistance = minDistance;
    // The trailing jump of a path goes to its last point even when that
    // point was too close to be marked.
    walkOpt.dropMovesHalves = true;
    return walkOpt;
}
} // namespace

QList<MarkData> JobBuilder::buildPreviewData(int maxRecords)
{
    // Each object's outline is taken when the trace reaches it: a trace cut
    // short reads no more objects than it walked.
    m_lastMarkParam.clear();
    MarkRecordList out;
    PathMarkWalker walker(out, traceOptions(m_settings.minMarkDistance));
    for (CObjBase* obj : m_snap.markObjects()) {
        if (maxRecords >= 0 && out.size() > maxRecords)
            return out.take();
        appendOutline(out, walker, JobInput::take(obj, JobInput::Outline));
    }
    out.marker(MarkOp::EndOfData);
    return out.take();
}

QList<MarkData> JobBuilder::buildPreviewData(const QVector<JobInput>& inputs, int maxRecords)
{
    m_lastMarkParam.clear();
    MarkRecordList out;
    PathMarkWalker walker(out, traceOptions(m_settings.minMarkDistance));
    for (const JobInput& in : inputs) {
        if (maxRecords >= 0 && out.size() > maxRecords)
            return out.take();
        appendOutline(out, walker, in);
    }
    out.marker(MarkOp::EndOfData);
    return out.take();
}

void JobBuilder::appendOutline(MarkRecordList& out, PathMarkWalker& walker, const JobInput& in)
{
    const float realToVirX = m_snap.virWidth / m_snap.realWidth;
    const float realToVirY = m_snap.virHeight / m_snap.realHeight;
    out.append(paramRecords(in.markProperty, in.pen));
    const JobInput::Data& data = in.outline;
    if (data.is(DataKey::TypePainterPathList)) {
        const QPointF o = outlineOrigin(in);
        for (const QPainterPath& path : data.paths) {
            walker.walkPath(path, o.x(), o.y());
            out.marker(MarkOp::JumpTo);
        }
    } else if (data.is(DataKey::TypePolygonList)) {
        const double ox = in.pos.x() * double(realToVirX), oy = in.pos.y() * double(realToVirY);
        for (const QPolygonF& polygon : data.polygons)
            for (int i = 0; i < polygon.size(); ++i)
                out.point(i == 0 ? MarkOp::JumpTo : MarkOp::MarkTo, truncToInt(ox + polygon.at(i).x()),
                          truncToInt(oy + polygon.at(i).y()));
    } else if (data.is(DataKey::TypeImage) && !data.image.isNull()) {
        const QRectF& box = in.sceneBox;
        appendPreviewDots(out, data.image, data.imageByteScal, box.left() * double(realToVirX),
                          box.top() * double(realToVirY), true);
    }
}
