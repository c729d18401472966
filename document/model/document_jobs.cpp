// The document's named job builders: each takes the document as it is now
// and the job settings, and forwards to the builder in jobs/.
#include "document.h"

#include <QCoreApplication>
#include <QGraphicsItem>

#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "document/model/jobscope.h"
#include "jobs/builders/jobrecordbound.h"
#include "jobs/pens/penfiles.h"
#include "document/canvas/mygraphicsscene.h"
#include "objects/cobjimageoutline.h"
#include "objects/selectbuffer.h"

// Gathers by value what a builder needs to know about the document, so that later changes to
// sizes, pens or flags do not reach a build already set up. The scene items are the exception: the
// list is copied but its pointers still lead to the live objects. The scene must exist, since it
// is used unchecked.
JobSnapshot Document::jobSnapshot() const
{
    JobSnapshot s;
    // Descending order puts the topmost item first.
    s.sceneItems = m_pScene->items(Qt::DescendingOrder);
    // Marking only the selection needs the option switched on and a buffer that holds something.
    // With the option on and a count of 0 this is false, so an empty selection does not count as
    // "selected only".
    s.selectedOnly = m_bSelMark && m_pSelectBuffer && m_pSelectBuffer->GetCount() > 0;
    s.realWidth = m_fRealWidth;
    s.realHeight = m_fRealHeight;
    s.devWidth = m_fDevWidth;
    s.devHeight = m_fDevHeight;
    s.virWidth = m_fVirWidth;
    s.virHeight = m_fVirHeight;
    s.useType = m_nUseType;
    for (int i = 0; i < PEN_COUNT; ++i)
        s.pens[i] = m_mapPenParam[i];
    return s;
}

// Needs no document: everything comes from the program-wide configuration and the parameter store.
// Without a parameter store, the top speed and the default pen keep the values JobSettings starts
// with.
JobSettings Document::jobSettings()
{
    const GlobalCfg* cfg = GlobalCfg::getInstance();
    JobSettings s;
    s.minMarkDistance = cfg->m_fMinMarkDistance;
    s.screenVirWidth = cfg->m_nScreenVirWidth;
    s.grayMax = cfg->m_nGrayMax;
    if (const ParamManage* pm = ParamManage::getParamManage()) {
        // A stored value that is no number converts to 0.
        s.maxMarkSpeed = pm->readParam(QLatin1String(SettingKeys::TmpMaxMarkSpeed)).toDouble();
        // The file the pens start from (an absent one reads as the defaults).
        s.defaultPen = PenFiles::readPen(PenFiles::absolutePath(PenFiles::getParamPathByType(true)));
    }
    // The Z positions go out with the settings and come back through takeJobState, so the next
    // build starts from where this one left the axis.
    s.motorCurZAxis = cfg->motorCurZAxis();
    s.motor3DDstZ = cfg->motor3DDstZ();
    return s;
}

// The way back from a finished builder to the document and the configuration, the counterpart of
// jobSnapshot and jobSettings. The builder is not const because its combined image is handed over,
// not copied.
void Document::takeJobState(JobBuilder& builder)
{
    m_mapLastMarkParam = builder.lastMarkParam();
    GlobalCfg* cfg = GlobalCfg::getInstance();
    // An empty reason leaves the earlier text standing, so a successful build does not clear it.
    if (!builder.errorReason().isEmpty())
        cfg->m_strErrReason = builder.errorReason();
    if (builder.zChanged()) {
        // Written only when the build moved the axis; otherwise the stored positions stay
        // untouched.
        cfg->setMotorCurZAxis(builder.motorCurZAxis());
        cfg->setMotor3DDstZ(builder.motor3DDstZ());
    }
    if (CObjImageOutline* img = builder.takeCombineImage()) {
        // The old image has to go before the pointer is overwritten, or nothing would lead to it
        // any more. A builder without an image leaves the old one in place.
        releaseCombineImage();
        m_pCombineImage = img;
    }
}

// Compares the finished record count with the bound and, when it is exceeded, leaves the reason in
// the configuration. A list of exactly maxRecords() passes; one record more is refused. The list
// itself is never shortened.
bool Document::fitsTheLink(const MarkDataList& records)
{
    if (records.size() <= JobRecordBound::maxRecords())
        return true;
    // Every builder estimates what it makes; this is the last guard.
    JobRecordBound::Estimate made;
    // The estimate carries the real count here, so the message can be worded by the same function
    // that takes the estimates.
    made.records = records.size();
    made.basis = QCoreApplication::translate("JobRecordBound", "整个任务");
    GlobalCfg::getInstance()->m_strErrReason = JobRecordBound::tooManyRecords(
        QCoreApplication::translate("JobRecordBound", "文档"), made, 0);
    return false;
}

// Fills in the general out-of-memory text only when the builder gave no reason of its own, so that
// a more exact message is not replaced.
void Document::refuseOutOfMemory(const QString& builderReason)
{
    // A builder that knew the object has told it already.
    if (builderReason.isEmpty())
        GlobalCfg::getInstance()->m_strErrReason = JobRecordBound::outOfMemory();
}

// Runs a build on objects that are first changed in place, and puts them back afterwards. The
// result is made before the scope ends, so the records come from the normalised objects while the
// caller finds the document restored, also when an exception leaves this function.
MarkDataList Document::buildNormalised(const std::function<MarkDataList(JobBuilder&)>& build)
{
    // The normalisation is for the job only: the user's document comes back
    // as it was when the scope ends.
    JobScope scope(this);
    // Must come after the scope is set up: the scope saves what it finds, and would otherwise keep
    // the normalised state as the user's.
    setFlyChanged();
    return runJob(build);
}

// Takes a fresh snapshot at each call and runs no builder, so no job state is taken back.
QList<CObjBase*> Document::getMarkObjList() { return jobSnapshot().markObjects(); }

// ---- main road ---------------------------------------------------------------

MarkDataList Document::getPropertyMarkParam(QMap<QString, QVariant> map)
{
    // The lambda only borrows the argument, so it must be called before runJob returns and not be
    // kept. The same holds for the wrappers below that capture by reference.
    return runJob([&](JobBuilder& b) { return b.getPropertyMarkParam(map); });
}

MarkDataList Document::getObjMarkParam(CObjBase* obj)
{
    return runJob([&](JobBuilder& b) { return b.getObjMarkParam(obj); });
}

MarkDataList Document::buildData(float k, int zMarkSpeed, int zReturnSpeed)
{
    return runJob([&](JobBuilder& b) { return b.buildData(k, zMarkSpeed, zReturnSpeed); });
}

MarkDataList Document::buildObjStartZ(QMap<QString, QVariant> properties, float k, int zMarkSpeed, int zReturnSpeed)
{
    return runJob([&](JobBuilder& b) { return b.buildObjStartZ(properties, k, zMarkSpeed, zReturnSpeed); });
}

MarkDataList Document::buildPreviewSizeData()
{
    return runJob([](JobBuilder& b) { return b.buildPreviewSizeData(); });
}

MarkDataList Document::buildPreviewSelectSizeData2()
{
    return runJob([](JobBuilder& b) { return b.buildPreviewSelectSizeData2(); });
}

MarkDataList Document::buildPreviewData(int maxRecords)
{
    return runJob([&](JobBuilder& b) { return b.buildPreviewData(maxRecords); });
}

MarkDataList Document::getObjParamRecords(CObjBase* obj)
{
    return runJob([&](JobBuilder& b) { return b.getObjParamRecords(obj); });
}

QRectF Document::calcSelectSizeByMarkData(QList<QGraphicsItem*> items)
{
    // The result here is a rectangle, not records: runJob hands back whatever type the lambda
    // returns.
    return runJob([&](JobBuilder& b) { return b.calcSelectSizeByMarkData(items); });
}

MarkDataList Document::buildPreviewSelectSizeData()
{
    // Takes the scene's own selection, read when the lambda runs, and not the selection buffer
    // that jobSnapshot looks at.
    return runJob([this](JobBuilder& b) { return b.buildPreviewSelectSizeData(m_pScene->selectedItems()); });
}

MarkDataList Document::buildPreviewAllSizeData()
{
    return runJob([](JobBuilder& b) { return b.buildPreviewAllSizeData(); });
}

// ---- G-code devices, scan lines, rendered images -------------------------------

MarkDataList Document::buildGrblData()
{
    return runJob([](JobBuilder& b) { return b.buildGrblData(); });
}

MarkDataList Document::buildDJGrblDataByPen(float pitch)
{
    return runJob([&](JobBuilder& b) { return b.buildDJGrblDataByPen(pitch); });
}

MarkDataList Document::buildDJGrblData(float pitch)
{
    return runJob([&](JobBuilder& b) { return b.buildDJGrblData(pitch); });
}

QPainterPath Document::getGrblFillPath(QPainterPath path, float spacing)
{
    return runJob([&](JobBuilder& b) { return b.getGrblFillPath(path, spacing); });
}

MarkDataList Document::getGrblFillData(QPainterPath path, float spacing)
{
    return runJob([&](JobBuilder& b) { return b.getGrblFillData(path, spacing); });
}

MarkDataList Document::getGrblImageData(CObjBase* obj, float pitch)
{
    return runJob([&](JobBuilder& b) { return b.getGrblImageData(obj, pitch); });
}

MarkDataList Document::getGrblPathData(CObjBase* obj)
{
    return runJob([&](JobBuilder& b) { return b.getGrblPathData(obj); });
}

MarkDataList Document::getGrblOutlinePathData(CObjBase* obj)
{
    return runJob([&](JobBuilder& b) { return b.getGrblOutlinePathData(obj); });
}

bool Document::isFill(int fillMode) { return JobBuilder::isFill(fillMode); }

void Document::depthImgToPath(QImage*, int, int, QPainterPath&) {}

// The image scanning helpers go straight to static builder functions: they depend on their
// arguments alone, so no snapshot is taken and no job state changes.
QPainterPath Document::scanWithSlantedLine(const QImage& image, double angle, double offset, bool forward)
{
    return JobBuilder::scanWithSlantedLine(image, angle, offset, forward);
}

QPainterPath Document::scanWithVLine(const QImage& image, double angle, double x, bool fromLeft)
{
    return JobBuilder::scanWithVLine(image, angle, x, fromLeft);
}

// The set of seen points is passed on by reference, so what the builder adds to it is still there
// for the caller's next call.
QVector<QPoint> Document::collectPointsBetweenLines(const QImage& image, QSet<QPoint>& seen, double angle,
                                                    double offsetA, double offsetB, bool flag)
{
    return JobBuilder::collectPointsBetweenLines(image, seen, angle, offsetA, offsetB, flag);
}

QVector<QPoint> Document::collectPointsLineV(const QImage& image, QSet<QPoint>& seen, double angle, double xA,
                                             double xB, bool flag)
{
    return JobBuilder::collectPointsLineV(image, seen, angle, xA, xB, flag);
}

QList<QGraphicsItem*> Document::getSelectOrAllItem() { return jobSnapshot().markItems(); }

QList<QGraphicsItem*> Document::combineOutlinePathToImg(int dpi)
{
    return runJob([&](JobBuilder& b) { return b.combineOutlinePathToImg(dpi); });
}

bool Document::combineAllObjToImg(QImage& image, QRectF& rect)
{
    // Both the image and the rectangle are filled through the references.
    return runJob([&](JobBuilder& b) { return b.combineAllObjToImg(image, rect); });
}

// ---- flying, moving, rotary, extension axis -------------------------------------

void Document::setFlyChanged() { JobBuilder::setFlyChanged(m_pScene->items(Qt::DescendingOrder)); }

MarkDataList Document::buildFlyData()
{
    // This and the two moving builds below go through buildNormalised, so their changes to the
    // objects are undone before the records reach the caller.
    return buildNormalised([](JobBuilder& b) { return b.buildFlyData(); });
}

MarkDataList Document::buildMotorMoveData(float k, int n)
{
    return buildNormalised([&](JobBuilder& b) { return b.buildMotorMoveData(k, n); });
}

MarkDataList Document::buildRotateMoveData(float k, int n)
{
    return buildNormalised([&](JobBuilder& b) { return b.buildRotateMoveData(k, n); });
}

// Goes through runJob alone: nothing is normalised or restored here, so a caller that changes
// objects for this build has to hold a JobScope itself.
MarkDataList Document::buildMotorData1(QList<QGraphicsItem*> items, float pulsesPerMm)
{
    return runJob([&](JobBuilder& b) { return b.buildMotorData1(items, pulsesPerMm); });
}

MarkDataList Document::buildMotorPreviewSizeData(float pulsesPerMm)
{
    return runJob([&](JobBuilder& b) { return b.buildMotorPreviewSizeData(pulsesPerMm); });
}

MarkDataList Document::buildMotorData(float pulsesPerMm)
{
    return runJob([&](JobBuilder& b) { return b.buildMotorData(pulsesPerMm); });
}
