#pragma once

#include <QList>
#include <QVariantMap>

#include <memory>

#include "jobs/builders/jobsettings.h"
#include "jobs/builders/jobsnapshot.h"
#include "jobs/records/markdata.h"
#include "objects/nm_rect.h"

class CObjBase;
class JobBuilder;
class QGraphicsItem;

// The document as the job runner sees it: the objects to mark, the
// document's builders for each mark mode, and a scope that keeps the user's
// objects as they were while a build normalises them in place. The document
// side implements it (document/model/documentjobadapter.h) over the Document's own
// functions of the same names, which say what each one does.
class JobDocument
{
public:
    virtual ~JobDocument() = default;

    // While one lives, every change made to the objects is undone when it
    // ends (document/model/jobscope.h).
    class Scope
    {
    public:
        virtual ~Scope() = default;
    };
    virtual std::unique_ptr<Scope> keepAsIs() = 0;

    // ---- objects
    virtual QList<CObjBase*> getObjList(int kind) = 0;
    virtual QList<CObjBase*> getMarkObjList() = 0;
    // Every scene item, topmost first.
    virtual QList<QGraphicsItem*> sceneItems() const = 0;
    virtual QList<QGraphicsItem*> getSelectOrAllItem() = 0;
    virtual void getBoundingBox(NM_RECT& rect) = 0;
    virtual bool checkFileMarkType() = 0;
    virtual QVariantMap getPenParam(int pen) const = 0;
    virtual QVariantMap lastMarkParam() const = 0;

    // ---- what a build reads and leaves
    virtual JobSnapshot jobSnapshot() const = 0;
    virtual JobSettings jobSettings() const = 0;
    virtual void takeJobState(JobBuilder& builder) = 0;

    // ---- the builders
    virtual MarkDataList buildData(float k, int zMarkSpeed, int zReturnSpeed) = 0;
    virtual MarkDataList buildDataAsync(float k, int zMarkSpeed, int zReturnSpeed) = 0;
    virtual MarkDataList buildGrblData() = 0;
    virtual MarkDataList buildDJGrblDataByPen(float pitch) = 0;
    virtual MarkDataList buildFlyData() = 0;
    virtual MarkDataList buildMotorMoveData(float k, int n) = 0;
    virtual MarkDataList buildRotateMoveData(float k, int n) = 0;
    virtual MarkDataList buildMotorData1(QList<QGraphicsItem*> items, float pulsesPerMm) = 0;
    virtual QList<QGraphicsItem*> combineOutlinePathToImg(int dpi) = 0;
    virtual void releaseCombineImage() = 0;
    virtual void setFlyChanged() = 0;

    // ---- the previews' outlines
    virtual MarkDataList buildPreviewData(int maxRecords) = 0;
    virtual MarkDataList buildPreviewSizeData() = 0;
    virtual MarkDataList buildPreviewSelectSizeData2() = 0;
    virtual MarkDataList buildMotorPreviewSizeData(float pulsesPerMm) = 0;
};
