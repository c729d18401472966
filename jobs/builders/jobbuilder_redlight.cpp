// The red-light trace of the objects' outlines (an image's frame).
#include "jobbuilder.h"

#include <QImage>
#include <QPainterPath>

#include <new>

#include "jobs/builders/jobbuilder_walk.h"
#include "jobs/builders/jobrecordbound.h"
#include "jobs/records/markopcodes.h"
#include "jobs/records/markrecordlist.h"
#include "jobs/builders/pathmarkwalker.h"
#include "objects/cobjbase.h"
#include "objects/objkeys.h"

MarkDataList JobBuilder::buildPreviewData(int maxRecords)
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

MarkDataList JobBuilder::buildPreviewData(const QVector<JobInput>& inputs, int maxRecords)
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
        if (!traceable(w, in, [&] { appendOutline(w.out, w.walker, in); }))
            return false;
    }
    return !w.stopped;
}

bool JobBuilder::traceable(Walk& w, const JobInput& in, const std::function<void()>& append)
{
    QString why = in.failure;
    if (why.isEmpty()) {
        try {
            append();
            return true;
        } catch (const std::bad_alloc&) {
            why = JobRecordBound::outOfMemory(in.name);
        }
    }
    m_errReason = why;
    w.stopped = true;
    w.failed = true;
    w.out.take();
    return false;
}

MarkDataList JobBuilder::endTrace()
{
    const WalkPtr w = std::move(m_previewWalk);
    if (w->failed)
        return {};
    // A trace cut short is handed as far as it got, without an end.
    if (!w->stopped)
        w->out.marker(MarkOp::EndOfData);
    return w->out.take();
}

void JobBuilder::appendOutline(MarkRecordList& out, PathMarkWalker& walker, const JobInput& in)
{
    out.append(paramRecords(in.markProperty, in.pen));
    appendPreviewShape(out, walker, in, in.outline, true);
}
