#include "jobrecordbound.h"

#include <QCoreApplication>
#include <QPainterPath>
#include <QPolygonF>

#include <atomic>

#include "jobs/builders/jobinput.h"
#include "objects/cobj3d.h"
#include "objects/cobjbase.h"
#include "objects/cobjimage.h"
#include "objects/objkeys.h"

namespace {

std::atomic<qint64> g_maxForTest{-1};

// Records around an object's data: its parameter records (at most one a
// laser parameter), its frame, a Z start, and the job's end record.
constexpr qint64 kObjectOverhead = 40;

QString tr(const char* text)
{
    return QCoreApplication::translate("JobRecordBound", text);
}

QString figure(qint64 n)
{
    return QString::number(n);
}

// Records of a path list: up to two a point (a jump or a mark, a corner
// record before a mark), one a path list (its closing jump). A curve is
// flattened into more points than it has: a drawing whose estimate leaves
// too little room for those is stopped as soon as its records pass the
// bound.
qint64 pathRecords(const QList<QPainterPath>& paths, qint64& points)
{
    qint64 records = 0;
    for (const QPainterPath& p : paths) {
        const int n = p.elementCount();
        points += n;
        records += 2 * qint64(n) + 1;
    }
    return records;
}

qint64 polygonRecords(const QList<QPolygonF>& polygons, qint64& points)
{
    qint64 records = 0;
    for (const QPolygonF& p : polygons) {
        points += p.size();
        records += 2 * qint64(p.size()) + 1;
    }
    return records;
}

JobRecordBound::Estimate pixels(qint64 w, qint64 h)
{
    JobRecordBound::Estimate e;
    // One dot a pixel at most, one jump, the frame records.
    e.records = w * h + 1 + kObjectOverhead;
    e.basis = tr("%1 × %2 像素").arg(figure(w), figure(h));
    return e;
}

} // namespace

JobRecordBound::Estimate JobRecordBound::pictureEstimate(CObjBase* obj)
{
    CObjImage* image = obj && obj->getType() == CObjBase::TYPE_IMAGE ? dynamic_cast<CObjImage*>(obj) : nullptr;
    if (!image)
        return Estimate();
    const QSize grid = image->markPixelGrid();
    if (grid.width() <= 0 || grid.height() <= 0)
        return Estimate();
    return pixels(grid.width(), grid.height());
}

JobRecordBound::Estimate JobRecordBound::estimate(const JobInput& in)
{
    const JobInput::Data& d = in.mark;
    if (d.is(DataKey::TypeImage)) {
        if (!d.image.isNull())
            return pixels(d.image.width(), d.image.height());
        Estimate e;
        e.records = kObjectOverhead;
        return e;
    }
    if (d.is(DataKey::Type3DPointCloud)) {
        Estimate e;
        const qint64 n = d.cloud ? qint64(d.cloud->size()) : 0;
        // A Z move and a dot a point, one jump.
        e.records = 2 * n + 1 + kObjectOverhead;
        e.basis = tr("%1 个点").arg(figure(n));
        return e;
    }
    qint64 points = d.pendingElements;
    Estimate e;
    e.records = 2 * d.pendingElements + pathRecords(d.paths, points) + polygonRecords(d.polygons, points)
                + kObjectOverhead;
    e.basis = tr("%1 个路径点").arg(figure(points));
    return e;
}

qint64 JobRecordBound::maxRecords()
{
    const qint64 n = g_maxForTest.load(std::memory_order_relaxed);
    return n >= 0 ? n : kMaxRecords;
}

void JobRecordBound::setMaxRecordsForTest(qint64 n)
{
    g_maxForTest.store(n);
}

QString JobRecordBound::objectName(const CObjBase* obj)
{
    if (!obj)
        return QString();
    const QString own = obj->getObjectName();
    if (!own.isEmpty())
        return own;
    switch (obj->getType()) {
    case CObjBase::TYPE_IMAGE:
        return tr("图片");
    case CObjBase::TYPE_TEXT:
    case CObjBase::TYPE_DATE:
    case CObjBase::TYPE_TIME:
    case CObjBase::TYPE_SERIAL:
        return tr("文本");
    case CObjBase::TYPE_BARCODE:
        return tr("条码");
    case CObjBase::TYPE_3D:
        return tr("3D");
    case CObjBase::TYPE_RECT:
        return tr("矩形");
    case CObjBase::TYPE_LINE:
        return tr("直线");
    case CObjBase::TYPE_ROUND:
        return tr("圆");
    default:
        return tr("矢量");
    }
}

QString JobRecordBound::tooManyRecords(const QString& object, const Estimate& e, qint64 before)
{
    return tr("对象“%1”约需 %2 条加工记录（%3），加上之前的 %4 条，超过连接可编号的 %5 条（%6 块，每块 %7 条），任务未发送")
        .arg(object, figure(e.records), e.basis, figure(before), figure(maxRecords()), figure(kMaxBlocks),
             figure(kRecordsPerBlock));
}

QString JobRecordBound::outOfMemory(const QString& object)
{
    return tr("内存不足，无法生成对象“%1”的加工数据，任务未发送").arg(object);
}

QString JobRecordBound::outOfMemory()
{
    return tr("内存不足，无法生成加工数据，任务未发送");
}
