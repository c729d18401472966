/*
 * Forwards preview calls to m_pJobRunner and hands its results back unchanged, so no preview state
 * is kept here. The runner has to be set before any of the forwarding calls is made, since each
 * uses the pointer directly. The two methods that take a CTFDATA do not reach the runner: they
 * ignore their arguments and change nothing.
 */
#include "document/facade/editobjectview.h"

#include "jobs/runner/jobrunner.h"

// Red-light preview: the runner builds, queues, starts and stops it.

int EditObjectView::startPreview()
{
    return m_pJobRunner->startPreview();
}

void EditObjectView::reStartPreview()
{
    m_pJobRunner->reStartPreview();
}

void EditObjectView::stopPreview()
{
    m_pJobRunner->stopPreview();
}

void EditObjectView::bootPreview()
{
    m_pJobRunner->bootPreview();
}

MarkDataList EditObjectView::buildPreviewParam()
{
    return m_pJobRunner->buildPreviewParam();
}

MarkDataList EditObjectView::buildGrblPreviewParam()
{
    return m_pJobRunner->buildGrblPreviewParam();
}

MarkDataList EditObjectView::buildPreviewList(bool* emptyDocument)
{
    return m_pJobRunner->buildPreviewList(emptyDocument);
}

bool EditObjectView::streamPreviewList(const MarkDataList& list, bool bFlag)
{
    return m_pJobRunner->streamPreviewList(list, bFlag);
}

QByteArray EditObjectView::previewStartPayload()
{
    return m_pJobRunner->previewStartPayload();
}

float EditObjectView::getPreviewPower()
{
    return m_pJobRunner->getPreviewPower();
}

bool EditObjectView::isPreview() const
{
    return m_pJobRunner->isPreview();
}

void EditObjectView::updatePreview()
{
    m_pJobRunner->updatePreview();
}

void EditObjectView::sendPreviewData(bool bFlag)
{
    m_pJobRunner->sendPreviewData(bFlag);
}

void EditObjectView::sendPreviewData()
{
    // A call without a flag counts as true.
    sendPreviewData(true);
}

void EditObjectView::makePointValue(CTFDATA& data)
{
    Q_UNUSED(data)
}

void EditObjectView::pointFormula(float& x, float& y, CTFDATA& data)
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    Q_UNUSED(data)
}
