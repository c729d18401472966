#include "document/facade/editobjectview.h"

#include <climits>

#include "jobs/runner/jobrunner.h"

// Job streaming: the runner builds and queues the blocks.

MarkDataList EditObjectView::buildMarkList()
{
    return m_pJobRunner->buildMarkList();
}

bool EditObjectView::streamMarkList(const MarkDataList& list)
{
    return m_pJobRunner->streamMarkList(list);
}

bool EditObjectView::fitsBlockIndex(qint64 records)
{
    return JobRunner::fitsBlockIndex(records);
}

QByteArray EditObjectView::markStartPayload() const
{
    return m_pJobRunner->markStartPayload();
}

QByteArray EditObjectView::moveTrackBlock(int mode)
{
    return m_pJobRunner->moveTrackBlock(mode);
}

void EditObjectView::appendRecord(QByteArray& out, const MarkData& record, bool clampHigh)
{
    JobRunner::appendRecord(out, record, clampHigh);
}

void EditObjectView::sendMarkData()
{
    m_pJobRunner->sendMarkData();
    // The estimate of the job just sent, for the marking page's remaining time.
    m_nCalculateMarkTime = int(qMin<qint64>(m_pJobRunner->m_iEstimatedUs / 1000, INT_MAX));
}

void EditObjectView::asyncDataReceiver(int asyncDataType, MarkDataList& data)
{
    m_pJobRunner->asyncDataReceiver(asyncDataType, data);
}
