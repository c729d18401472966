// The red-light trace of the objects' outlines (an image's frame).
#include "jobbuilder.h"

#include <QImage>
#include <QPainterPath>

#include "jobs/jobbuilder_walk.h"
#include "jobs/markopcodes.h"
#include "jobs/markrecordlist.h"
#include "jobs/pathmarkwalker.h"
#include "objects/cobjbase.h"
#include "objects/objkeys.h"

QList<MarkData> JobBuilder::buildPreviewData(int maxRecords)
{
    // Each object's outline is taken when the trace reaches it: a trace cut
    // short reads no more objects than it walked.
    beginTrace();
    for (CObjBase* obj : m_snap.markObjects()) {
        if (!appendTrace({JobInput::take(obj, JobInput::Outline)}, maxRecords))
            break;
    }
    return endTrace();
}

QList<MarkData> JobBuilder::buildPreviewData(const QVector<JobInput>& inputs, int maxRecords)
{
    beginTrace();
    appendTrace(inputs, maxRecords);
    return endTrace();
}

void JobBuilder::beginTrace()
{
    m_lastMarkParam.clear();
    PathMarkWalker::Options walkOpt;
    walkOpt.minDistance = m_settings.minMarkDistance;
    // The trailing jump of a path goes to its last point even when that
    // point was too close to be marked.
    walkOpt.dropMovesHalves = true;
    m_previewWalk.reset(new Walk(walkOpt));
}

bool JobBuilder::appendTrace(const QVector<JobInput>& inputs, int maxRecords)
{
    Walk& w = *m_previewWalk;
    for (const JobInput& in : inputs) {
        if (w.stopped || (maxRecords >= 0 && w.out.size() > maxRecords)) {
            w.stopped = true;
            return false;
        }
        appendOutline(w.out, w.walker, in);
    }
    return !w.stopped;
}

QList<MarkData> JobBuilder::endTrace()
{
    const WalkPtr w = std::move(m_previewWalk);
    // A trace cut short is handed as far as it got, without an end.
    if (!w->stopped)
        w->out.marker(MarkOp::EndOfData);
    return w->out.take();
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
