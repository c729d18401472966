// Object-ordered job of G-code devices: every object framed by 29/30, vector
// data as jumps, marks, dots and corners, images as rows of runs.
#include "jobbuilder.h"

#include <QTransform>

#include <cmath>

#include "jobs/builders/grblpoints.h"
#include "jobs/builders/grblraster.h"
#include "jobs/records/markopcodes.h"
#include "jobs/builders/pathmarkwalker.h"
#include "objects/cobjbase.h"
#include "objects/objkeys.h"

// Takes the mark objects in snapshot order and writes for each its parameter records, an opening
// marker, its geometry and a closing marker. Dates and times are picked out by type, the rest by
// their DataFillType entry; a kind matched by no branch leaves just the parameters and the two
// markers.
MarkDataList JobBuilder::buildGrblData()
{
    m_lastMarkParam.clear();
    const GrblField f(m_snap.realWidth, m_snap.realHeight, m_snap.devWidth, m_snap.devHeight, m_snap.virWidth, m_snap.virHeight);
    const float minDist = m_settings.minMarkDistance;

    MarkDataList out;
    // Halves of the last point record: the frame, closing-jump and end
    // records repeat them.
    MarkData buf;
    // Records that reach out by another route than this lambda need buf refreshed afterwards, or
    // the next marker would repeat a stale position.
    auto point = [&out, &buf](int op, qint32 x, qint32 y) {
        out.append(MarkData::point(op, x, y));
        buf = MarkData(0, x, y);
    };
    auto marker = [&out, &buf](int op) { out.append(MarkData(op, buf.nHigh, buf.nLow)); };
    float lastAngle = 0.0f;

    for (CObjBase* obj : m_snap.markObjects()) {
        out += grblParamRecords(obj);
        marker(MarkOp::ObjectBegin);

        const int type = obj->getType();
        // The pitch of -1 passed below makes grblSpacing fall back to the object's own hatch
        // spacing. This branch writes its own closing marker because continue skips the one at the
        // foot of the loop.
        if (type == CObjBase::TYPE_DATE || type == CObjBase::TYPE_TIME) {
            // Their marking data holds the outline as one path and ring
            // polygons only; the G-code hatch is rastered from the glyphs.
            const MarkDataList recs = grblDateTimeRecords(obj, -1.0f, true, true);
            out += recs;
            buf = grblLastPoint(recs, buf);
            marker(MarkOp::ObjectEnd);
            continue;
        }

        const QVariantMap data = obj->getAllData();
        const QString kind = data.value(DataKey::DataFillType).toString();
        const QPointF pos = obj->pos();
        if (kind == QLatin1String(DataKey::TypeImage)) {
            const QImage* img = static_cast<const QImage*>(data.value(DataKey::DataFill).value<void*>());
            if (img && !img->isNull()) {
                // Starts left of the image by the overscan, so the first row has a run-up before
                // its first pixel.
                point(MarkOp::JumpTo, qint32(double(f.virPerRealX) * pos.x() - kGrblOverscan),
                      qint32(double(f.virPerRealY) * pos.y()));
                const QRectF sb = obj->sceneBoundingRect();
                appendGrblImageRaster(out, *img, f, sb.left(), sb.top(),
                                      data.value(DataKey::ImageByteScal).toFloat(), GrblRasterStyle());
                // The raster was appended directly to out, so the position for the closing marker
                // is read back from the records.
                buf = grblLastPoint(out, buf);
            }
        } else if (kind == QLatin1String(DataKey::TypePolygonList)) {
            // A missing entry reads as a null pointer, and the object then gets an empty frame.
            const auto* polys = static_cast<const QList<QPolygonF>*>(data.value(DataKey::DataFill).value<void*>());
            if (polys) {
                for (const QPolygonF& poly : *polys) {
                    for (int i = 0; i < poly.size(); ++i)
                        point(i == 0 ? MarkOp::JumpTo : MarkOp::MarkTo, f.pathX(pos, poly.at(i).x()),
                              f.pathY(pos, poly.at(i).y()));
                    marker(MarkOp::JumpTo);
                }
            }
        } else if (kind == QLatin1String(DataKey::TypePainterPathList)) {
            const auto* paths = static_cast<const QList<QPainterPath>*>(data.value(DataKey::DataAll).value<void*>());
            if (paths) {
                for (const QPainterPath& path : *paths) {
                    // Curves are flattened to polygons here, so the distance and angle tests below
                    // see straight segments only.
                    const QList<QPolygonF> polys = path.toSubpathPolygons(QTransform());
                    for (const QPolygonF& poly : polys) {
                        if (poly.isEmpty())
                            continue;
                        qint32 lastX = f.pathX(pos, poly.first().x());
                        qint32 lastY = f.pathY(pos, poly.first().y());
                        point(MarkOp::JumpTo, lastX, lastY);
                        // A dot is a jump and a Dot record at the same place; the flag also keeps
                        // the vertex loop from running.
                        const bool dot = marksDot(poly);
                        if (dot)
                            point(MarkOp::Dot, lastX, lastY);
                        for (int i = 1; !dot && i < poly.size(); ++i) {
                            const qint32 x = f.pathX(pos, poly.at(i).x());
                            const qint32 y = f.pathY(pos, poly.at(i).y());
                            // Distance is measured from the last vertex kept, not the last one
                            // read, so short steps add up. With a minimum of 5, vertices at 0, 3
                            // and 6 drop the 3 and mark straight to 6.
                            const double dx = double(x) - lastX;
                            const double dy = double(y) - lastY;
                            if (std::sqrt(dx * dx + dy * dy) < minDist)
                                continue;
                            // Direction in degrees from -180 to 180; a step of 10 in both axes
                            // gives 45.
                            const float a = float(std::atan2(float(dy), float(dx)) * 180.0f / float(M_PI));
                            // At i = 1 the subpath has no earlier segment to turn from, and
                            // lastAngle still belongs to whatever was marked before it.
                            if (i >= 2 && sharpTurn(a, lastAngle))
                                point(MarkOp::Corner, x, y);
                            point(MarkOp::MarkTo, x, y);
                            lastAngle = a;
                            lastX = x;
                            lastY = y;
                        }
                    }
                }
            }
            // One closing jump serves the whole path list, whereas the polygon branch writes one
            // after each polygon.
            marker(MarkOp::JumpTo);
        }
        marker(MarkOp::ObjectEnd);
    }
    marker(MarkOp::EndOfData);
    return out;
}
