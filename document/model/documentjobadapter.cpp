/*
 * Passes the job runner's calls on to one Document, so that the runner depends on the JobDocument
 * interface alone. Builds, previews and state transfers run in the document, and the adapter keeps
 * nothing but the pointer to it. The one thing made here is the scope from keepAsIs, which wraps a
 * JobScope so that the runner can hold it without knowing that type. A job that changes objects in
 * place takes this scope first and drops it when done.
 */
#include "document/model/documentjobadapter.h"

#include "document/model/document.h"
#include "document/model/jobscope.h"
#include "document/canvas/mygraphicsscene.h"

namespace {

// Constructing it saves the objects and destroying it restores them, both through the JobScope
// member.
class KeptScope : public JobDocument::Scope
{
public:
    explicit KeptScope(Document* doc) : m_scope(doc) {}

private:
    JobScope m_scope;
};

} // namespace

// The caller must keep the returned pointer for as long as the changes are needed: dropping it at
// once restores the document at once.
std::unique_ptr<JobDocument::Scope> DocumentJobAdapter::keepAsIs()
{
    return std::make_unique<KeptScope>(m_pDocument);
}

QList<CObjBase*> DocumentJobAdapter::getObjList(int kind)
{
    return m_pDocument->getObjList(kind);
}

QList<CObjBase*> DocumentJobAdapter::getMarkObjList()
{
    return m_pDocument->getMarkObjList();
}

QList<QGraphicsItem*> DocumentJobAdapter::sceneItems() const
{
    return m_pDocument->m_pScene->items(Qt::DescendingOrder);
}

QList<QGraphicsItem*> DocumentJobAdapter::getSelectOrAllItem()
{
    return m_pDocument->getSelectOrAllItem();
}

void DocumentJobAdapter::getBoundingBox(NM_RECT& rect)
{
    m_pDocument->getBoundingBox(rect);
}

bool DocumentJobAdapter::checkFileMarkType()
{
    return m_pDocument->checkFileMarkType();
}

QVariantMap DocumentJobAdapter::getPenParam(int pen) const
{
    return m_pDocument->getPenParam(pen);
}

QVariantMap DocumentJobAdapter::lastMarkParam() const
{
    // A copy of what takeJobState stored from the last builder; buildDataAsync empties it before
    // it starts.
    return m_pDocument->m_mapLastMarkParam;
}

JobSnapshot DocumentJobAdapter::jobSnapshot() const
{
    return m_pDocument->jobSnapshot();
}

JobSettings DocumentJobAdapter::jobSettings() const
{
    // A static call, as the settings do not belong to any one document.
    return Document::jobSettings();
}

void DocumentJobAdapter::takeJobState(JobBuilder& builder)
{
    m_pDocument->takeJobState(builder);
}

MarkDataList DocumentJobAdapter::buildData(float k, int zMarkSpeed, int zReturnSpeed)
{
    return m_pDocument->buildData(k, zMarkSpeed, zReturnSpeed);
}

MarkDataList DocumentJobAdapter::buildDataAsync(float k, int zMarkSpeed, int zReturnSpeed)
{
    // The returned list is always empty, as the records go to the document's batch sink, so
    // emptiness says nothing about success. Without a sink nothing is built.
    return m_pDocument->buildDataAsync(k, zMarkSpeed, zReturnSpeed);
}

MarkDataList DocumentJobAdapter::buildGrblData()
{
    return m_pDocument->buildGrblData();
}

MarkDataList DocumentJobAdapter::buildDJGrblDataByPen(float pitch)
{
    return m_pDocument->buildDJGrblDataByPen(pitch);
}

MarkDataList DocumentJobAdapter::buildFlyData()
{
    return m_pDocument->buildFlyData();
}

MarkDataList DocumentJobAdapter::buildMotorMoveData(float k, int n)
{
    return m_pDocument->buildMotorMoveData(k, n);
}

MarkDataList DocumentJobAdapter::buildRotateMoveData(float k, int n)
{
    return m_pDocument->buildRotateMoveData(k, n);
}

MarkDataList DocumentJobAdapter::buildMotorData1(QList<QGraphicsItem*> items, float pulsesPerMm)
{
    return m_pDocument->buildMotorData1(std::move(items), pulsesPerMm);
}

QList<QGraphicsItem*> DocumentJobAdapter::combineOutlinePathToImg(int dpi)
{
    return m_pDocument->combineOutlinePathToImg(dpi);
}

void DocumentJobAdapter::releaseCombineImage()
{
    m_pDocument->releaseCombineImage();
}

void DocumentJobAdapter::setFlyChanged()
{
    // Changes made by this call stay, unless the caller holds a scope from keepAsIs; the fly and
    // move builds bring their own.
    m_pDocument->setFlyChanged();
}

MarkDataList DocumentJobAdapter::buildPreviewData(int maxRecords)
{
    return m_pDocument->buildPreviewData(maxRecords);
}

MarkDataList DocumentJobAdapter::buildPreviewSizeData()
{
    return m_pDocument->buildPreviewSizeData();
}

MarkDataList DocumentJobAdapter::buildPreviewSelectSizeData2()
{
    return m_pDocument->buildPreviewSelectSizeData2();
}

MarkDataList DocumentJobAdapter::buildMotorPreviewSizeData(float pulsesPerMm)
{
    return m_pDocument->buildMotorPreviewSizeData(pulsesPerMm);
}
