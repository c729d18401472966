// The red-light trace of the objects' outlines (an image's frame).
#include "jobbuilder.h"

#include <QImage>
#include <QPainterPath>

#include "jobs/markopcodes.h"
#include "jobs/markrecordlist.h"
#include "jobs/pathmarkwalker.h"
#include "objects/cobjbase.h"
#include "objects/objkeys.h"

QList<MarkData> JobBuilder::buildPreviewData(int maxRecords)
{
    m_lastMarkParam.clear();
    MarkRecordList out;
    PathMarkWalker::Options walkOpt;
    walkOpt.minDistance = m_settings.minMarkDistance;
    // The trailing jump of a path goes to its last point even when that
    // point was too close to be marked.
    walkOpt.dropMovesHalves = true;
    PathMarkWalker walker(out, walkOpt);
    const float realToVirX = m_snap.virWidth / m_snap.realWidth;
    const float realToVirY = m_snap.virHeight / m_snap.realHeight;

    for (CObjBase* obj : m_snap.markObjects()) {
        if (maxRecords >= 0 && out.size() > maxRecords)
            return out.take();
        out.append(getObjParamRecords(obj));
        const QVariantMap data = obj->getAllOutLineData();
        if (!data.contains(DataKey::DataFillType))
            continue;
        const QString kind = data.value(DataKey::DataFillType).toString();
        if (kind == QLatin1String(DataKey::TypePainterPathList)) {
            const auto* paths = static_cast<const QList<QPainterPath>*>(data.value(DataKey::DataAll).value<void*>());
            if (!paths)
                continue;
            const QPointF o = outlineOrigin(obj);
            for (const QPainterPath& path : *paths) {
                walker.walkPath(path, o.x(), o.y());
                out.marker(MarkOp::JumpTo);
            }
        } else if (kind == QLatin1String(DataKey::TypePolygonList)) {
            const auto* polygons = static_cast<const QList<QPolygonF>*>(data.value(DataKey::DataFill).value<void*>());
            if (!polygons)
                continue;
            const QPointF pos = obj->pos();
            const double ox = pos.x() * double(realToVirX), oy = pos.y() * double(realToVirY);
            for (const QPolygonF& polygon : *polygons)
                for (int i = 0; i < polygon.size(); ++i)
                    out.point(i == 0 ? MarkOp::JumpTo : MarkOp::MarkTo, truncToInt(ox + polygon.at(i).x()),
                              truncToInt(oy + polygon.at(i).y()));
        } else if (kind == QLatin1String(DataKey::TypeImage)) {
            const auto* img = static_cast<const QImage*>(data.value(DataKey::DataFill).value<void*>());
            if (!img || img->isNull())
                continue;
            const QRectF box = obj->sceneBoundingRect();
            appendPreviewDots(out, *img, data.value(DataKey::ImageByteScal).toFloat(), box.left() * double(realToVirX),
                              box.top() * double(realToVirY), true);
        }
    }
    out.marker(MarkOp::EndOfData);
    return out.take();
}
