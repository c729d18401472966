/*
 * Declares the adapter through which the job runner reads a document, starts its builds and hands
 * builder results back. It holds a plain pointer and no state of its own, so each answer reflects
 * the document at the time of the call.
 */
#pragma once

#include "jobs/builders/jobdocument.h"

class Document;

// The job runner's view of a Document (jobs/builders/jobdocument.h): each call goes to
// the document's function of the same name. The editing facade owns one
// beside its job runner.
class DocumentJobAdapter : public JobDocument
{
public:
    explicit DocumentJobAdapter(Document* doc) : m_pDocument(doc) {}

    // Take this before setFlyChanged when the objects are to come back as they were.
    std::unique_ptr<Scope> keepAsIs() override;

    QList<CObjBase*> getObjList(int kind) override;
    QList<CObjBase*> getMarkObjList() override;
    // The whole scene, topmost first, whatever is selected.
    QList<QGraphicsItem*> sceneItems() const override;
    QList<QGraphicsItem*> getSelectOrAllItem() override;
    void getBoundingBox(NM_RECT& rect) override;
    bool checkFileMarkType() override;
    QVariantMap getPenParam(int pen) const override;
    QVariantMap lastMarkParam() const override;

    JobSnapshot jobSnapshot() const override;
    JobSettings jobSettings() const override;
    void takeJobState(JobBuilder& builder) override;

    MarkDataList buildData(float k, int zMarkSpeed, int zReturnSpeed) override;
    // Delivers through the document's batch sink and returns an empty list.
    MarkDataList buildDataAsync(float k, int zMarkSpeed, int zReturnSpeed) override;
    MarkDataList buildGrblData() override;
    MarkDataList buildDJGrblDataByPen(float pitch) override;
    MarkDataList buildFlyData() override;
    MarkDataList buildMotorMoveData(float k, int n) override;
    MarkDataList buildRotateMoveData(float k, int n) override;
    MarkDataList buildMotorData1(QList<QGraphicsItem*> items, float pulsesPerMm) override;
    QList<QGraphicsItem*> combineOutlinePathToImg(int dpi) override;
    void releaseCombineImage() override;
    void setFlyChanged() override;

    MarkDataList buildPreviewData(int maxRecords) override;
    MarkDataList buildPreviewSizeData() override;
    MarkDataList buildPreviewSelectSizeData2() override;
    MarkDataList buildMotorPreviewSizeData(float pulsesPerMm) override;

private:
    // Not owned and used without a check, so the document has to outlive every call made through
    // the adapter.
    Document* m_pDocument;
};
