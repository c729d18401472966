#include "jobbuilder.h"

#include <QGraphicsItem>
#include <QImage>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "jobs/builders/jobrecordbound.h"
#include "jobs/builders/jobrefusal.h"
#include "jobs/records/markopcodes.h"
#include "jobs/builders/pathmarkwalker.h"
#include "objects/cobjbase.h"
#include "objects/objkeys.h"

namespace {

const void* dataPointer(const QVariantMap& data, const char* key)
{
    return data.value(QLatin1String(key)).value<void*>();
}

// The extension axis turns in whole pulses so that the part being marked
// stays at the field centre; X is absolute virtual units along the
// workpiece, origin the X that now lies at the centre.
class AxisFollower
{
public:
    AxisFollower(float devW, float virW, float pulsesPerMm, int screenVirWidth)
        : m_devPerVir(devW / float(screenVirWidth))
        , m_virPerDev(virW / devW)
        , m_pulsesPerMm(pulsesPerMm)
        , m_half(double(screenVirWidth) * 0.5)
    {
    }

    bool started() const { return m_started; }
    void start(qint64 x)
    {
        m_started = true;
        m_origin = float(x);
    }
    // Pulses to bring X to the centre; 0 below one pulse. Moves the origin
    // by what the axis really turns.
    qint32 follow(qint64 x)
    {
        const float d = float(x) - m_origin;
        const float p = std::trunc(d) * m_devPerVir * m_pulsesPerMm;
        if (std::fabs(p) < 1.0f)
            return 0;
        const qint32 r = qint32(std::trunc(p));
        m_origin = float(double(m_origin) + double(m_virPerDev) * (double(r) / double(m_pulsesPerMm)));
        m_total += r;
        return r;
    }
    // The galvo x of X with the axis where it is now.
    qint32 fieldX(qint64 x) const { return qint32(std::trunc(m_half + double(float(x) - m_origin))); }
    qint32 centre() const { return qint32(std::trunc(m_half)); }
    qint32 total() const { return m_total; }
    void takeBack(qint32 r) { m_total -= r; }

private:
    float m_devPerVir;
    float m_virPerDev;
    float m_pulsesPerMm;
    double m_half;
    bool m_started = false;
    float m_origin = 0.0f;
    qint32 m_total = 0;
};

} // namespace

MarkDataList JobBuilder::buildMotorMoveData(float k, int n)
{
    return buildWindowedJob(WindowedJob::Moving, k, n);
}

MarkDataList JobBuilder::buildMotorData1(QList<QGraphicsItem*> items, float pulsesPerMm)
{
    // Without pulses the axis never turns and the galvo x runs on past the
    // field, where the wire cuts it to 16 bits.
    if (!(pulsesPerMm > 0) || !std::isfinite(pulsesPerMm)) {
        m_errReason = tr("扩展轴每毫米脉冲数必须大于0，任务未发送");
        return {};
    }
    m_lastMarkParam.clear();
    // Left to right by position; equal positions keep their order.
    std::stable_sort(items.begin(), items.end(),
                     [](const QGraphicsItem* a, const QGraphicsItem* b) { return b->scenePos().x() > a->scenePos().x(); });

    const float real2virX = m_snap.virWidth / m_snap.realWidth;
    const float real2virY = m_snap.virHeight / m_snap.realHeight;
    const float dev2virX = m_snap.virWidth / m_snap.devWidth;
    AxisFollower axis(m_snap.devWidth, m_snap.virWidth, pulsesPerMm, m_settings.screenVirWidth);

    MarkDataList out;
    // Halves of the last point record: the records without operand repeat them.
    MarkData last;
    auto pointRec = [&](int op, qint32 x, qint32 y) {
        last = MarkData(op, x, y);
        out.append(last);
    };
    auto repeat = [&](int op) { out.append(MarkData(op, last.nHigh, last.nLow)); };
    // A coordinate that is not a finite number cannot be placed: the job is
    // refused after the object that handed it over.
    JobRefusal::Placement place;

    for (QGraphicsItem* item : qAsConst(items)) {
        CObjBase* obj = dynamic_cast<CObjBase*>(item);
        if (!obj)
            continue;
        // A picture's raster is counted before it is made.
        const JobRecordBound::Estimate grid = JobRecordBound::pictureEstimate(obj);
        if (!JobRecordBound::fits(out.size(), grid)) {
            m_errReason = JobRecordBound::tooManyRecords(JobRecordBound::objectName(obj), grid, out.size());
            return {};
        }
        out.append(objParamRecords(obj));
        repeat(MarkOp::ObjectBegin);

        const QVariantMap data = obj->getAllData();
        const QString label = data.value(QLatin1String(DataKey::DataFillType)).toString();
        if (label == QLatin1String(DataKey::TypeImage)) {
            const auto* src = static_cast<const QImage*>(dataPointer(data, DataKey::DataFill));
            if (src && !src->isNull()) {
                const QImage img = src->depth() == 8 ? *src : src->convertToFormat(QImage::Format_Grayscale8);
                // Virtual units per pixel.
                const float s = data.value(QLatin1String(DataKey::ImageByteScal)).toFloat() * dev2virX;
                const QPointF o = obj->sceneBoundingRect().topLeft();
                bool jumped = false;
                for (int c = 0; c < img.width(); ++c) {
                    const bool down = (c % 2) == 0;
                    const qint64 colX = place(double(real2virX) * o.x() + double(float(c) * s));
                    if (!axis.started())
                        axis.start(colX);
                    else if (const qint32 r = axis.follow(colX))
                        out.append(MarkData::value(MarkOp::AxisMove, r));
                    const qint32 x = axis.fieldX(colX);
                    for (int i = 0; i < img.height(); ++i) {
                        const int row = down ? i : img.height() - 1 - i;
                        if (img.constScanLine(row)[c] != 0)
                            continue;
                        const qint32 y = qint32(place(double(real2virY) * o.y() + double(float(row) * s)));
                        if (down && !jumped) {
                            pointRec(MarkOp::JumpTo, x, y);
                            jumped = true;
                        }
                        pointRec(MarkOp::Dot, x, y);
                    }
                }
            }
        } else if (label == QLatin1String(DataKey::TypePainterPathList)) {
            const auto* paths = static_cast<const QList<QPainterPath>*>(dataPointer(data, DataKey::DataAll));
            const QPointF pos = obj->scenePos();
            for (int pi = 0; paths && pi < paths->size(); ++pi) {
                const QList<QPolygonF> polys = paths->at(pi).toSubpathPolygons(QTransform());
                for (const QPolygonF& poly : polys) {
                    // A sub-path that stays on one point (a drawing's point) is one dot.
                    const bool dot = marksDot(poly);
                    const int n = dot ? 1 : poly.size();
                    for (int i = 0; i < n; ++i) {
                        const qint64 x = place(pos.x() * double(real2virX) + poly.at(i).x());
                        const qint32 y = qint32(place(pos.y() * double(real2virY) + poly.at(i).y()));
                        if (i > 0) {
                            pointRec(MarkOp::MarkTo, axis.fieldX(x), y);
                            continue;
                        }
                        // The jump goes first, then the axis turns under it.
                        qint32 r = 0;
                        qint32 fx;
                        if (!axis.started()) {
                            axis.start(x);
                            fx = axis.centre();
                        } else {
                            r = axis.follow(x);
                            fx = axis.fieldX(x);
                        }
                        pointRec(MarkOp::JumpTo, fx, y);
                        if (r != 0)
                            out.append(MarkData::value(MarkOp::AxisMove, r));
                        if (dot)
                            pointRec(MarkOp::Dot, fx, y);
                    }
                }
            }
            repeat(MarkOp::JumpTo);
        }
        repeat(MarkOp::ObjectEnd);
        if (place.failed()) {
            m_errReason = JobRefusal::unplaceable();
            return {};
        }
    }

    // The axis returns to where the job started.
    last = MarkData::value(MarkOp::AxisMove, -axis.total());
    out.append(last);
    repeat(MarkOp::EndOfData);
    return out;
}

MarkDataList JobBuilder::buildMotorPreviewSizeData(float pulsesPerMm)
{
    m_lastMarkParam.clear();
    MarkDataList out;
    const QList<QGraphicsItem*> items = m_snap.sceneItems;
    for (QGraphicsItem* item : items) {
        if (CObjBase* obj = dynamic_cast<CObjBase*>(item)) {
            out.append(objParamRecords(obj));
            break;
        }
    }

    const float real2virX = m_snap.virWidth / m_snap.realWidth;
    const float real2virY = m_snap.virHeight / m_snap.realHeight;
    const float devPerVir = m_snap.devWidth / float(m_settings.screenVirWidth);
    const QRectF box = m_snap.itemsBoundingRect();
    // The box width in pulses of the axis.
    const float widthVir = std::trunc(float(double(real2virX) * box.width()));
    const qint32 p = qint32(std::trunc(pulsesPerMm * widthVir * devPerVir));
    // Galvo x stays on the centre line; the axis sweeps the width.
    constexpr qint32 kCentre = 0x8000;
    const qint32 top = qint32(std::trunc(double(real2virY) * box.y()));
    const qint32 bottom = qint32(std::trunc(double(real2virY) * (box.y() + box.height())));
    out.append(MarkData::point(MarkOp::JumpTo, kCentre, top));
    out.append(MarkData::value(MarkOp::AxisMove, p));
    out.append(MarkData::point(MarkOp::MarkTo, kCentre, bottom));
    out.append(MarkData::value(MarkOp::AxisMove, -p));
    out.append(MarkData::point(MarkOp::MarkTo, kCentre, top));
    out.append(MarkData::point(MarkOp::JumpTo, kCentre, top));
    out.append(MarkData::point(MarkOp::EndOfData, kCentre, top));
    return out;
}

MarkDataList JobBuilder::buildMotorData(float pulsesPerMm)
{
    QImage rendered;
    QRectF rect;
    if (!combineAllObjToImg(rendered, rect))
        return {};
    const QImage img = rendered.depth() == 8 ? rendered : rendered.convertToFormat(QImage::Format_Grayscale8);

    m_lastMarkParam.clear();
    MarkDataList out;
    const QList<CObjBase*> objs = m_snap.markObjects();
    if (!objs.isEmpty()) {
        const int pen = objs.last()->m_nPenNumber;
        if (pen >= 0 && pen < JobSnapshot::PEN_COUNT)
            out.append(getPropertyMarkParam(m_snap.pens[pen]));
    }
    MarkData last;
    out.append(MarkData(MarkOp::ObjectBegin, 0, 0));

    // The rendering is 0.1 mm a pixel; columns run along the workpiece.
    const float pitch = 0.1f * (m_snap.virWidth / m_snap.devWidth);
    AxisFollower axis(m_snap.devWidth, m_snap.virWidth, pulsesPerMm, m_settings.screenVirWidth);
    bool jumped = false;
    for (int c = 0; c < img.width(); ++c) {
        const bool down = (c % 2) == 0;
        const qint64 colX = qint64(std::trunc(double(float(c) * pitch)));
        if (!axis.started())
            axis.start(colX);
        else if (const qint32 r = axis.follow(colX))
            out.append(MarkData::value(MarkOp::AxisMove, r));
        const qint32 x = axis.fieldX(colX);
        for (int i = 0; i < img.height(); ++i) {
            const int row = down ? i : img.height() - 1 - i;
            if (img.constScanLine(row)[c] != 0)
                continue;
            const qint32 y = qint32(std::trunc(rect.y() + double(float(row) * pitch)));
            if (!jumped) {
                out.append(MarkData::point(MarkOp::JumpTo, x, y));
                jumped = true;
            }
            last = MarkData::point(MarkOp::Dot, x, y);
            out.append(last);
        }
    }
    // Axis turns after the last dot mark nothing: take them back.
    while (!out.isEmpty() && out.last().nCmd == MarkOp::AxisMove) {
        axis.takeBack(out.last().valueOf());
        out.removeLast();
    }
    out.append(MarkData(MarkOp::ObjectEnd, last.nHigh, last.nLow));
    last = MarkData::value(MarkOp::AxisMove, -axis.total());
    out.append(last);
    out.append(MarkData(MarkOp::EndOfData, last.nHigh, last.nLow));
    return out;
}
