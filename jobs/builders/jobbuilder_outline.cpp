// Light previews for the red-light pointer: each object's size outline, or
// one box around the job.
#include "jobbuilder.h"

#include <QDebug>
#include <QGraphicsItem>
#include <QImage>
#include <QPainterPath>

#include <algorithm>

#include "jobs/builders/jobbuilder_walk.h"
#include "jobs/records/markopcodes.h"
#include "jobs/records/markrecordlist.h"
#include "jobs/builders/pathmarkwalker.h"
#include "objects/cobjbase.h"
#include "objects/objkeys.h"

namespace {
// Image pixels of this byte or darker show in a preview.
constexpr int kPreviewDarkMax = 199;
} // namespace

// An image is anchored at the top-left corner of its scene box, anything else at its own position.
// The result is in virtual units, the same as the path coordinates that callers add to it.
QPointF JobBuilder::outlineOrigin(const JobInput& in) const
{
    const float realToVirX = m_snap.virWidth / m_snap.realWidth;
    const float realToVirY = m_snap.virHeight / m_snap.realHeight;
    const QPointF o = in.objType == CObjBase::TYPE_IMAGE ? in.sceneBox.topLeft() : in.pos;
    return QPointF(o.x() * double(realToVirX), o.y() * double(realToVirY));
}

// Walks the picture row by row and puts out one dot for each pixel dark enough to show. The corner
// comes in already in virtual units, while pitch is still in device units per pixel and is scaled
// here by virtual over device size. With corner 100, pitch 0.5 and a ratio of 10, column 3 lands
// at 100 + 3 * 0.5 * 10 = 115.
void JobBuilder::appendPreviewDots(MarkRecordList& out, const QImage& image, float pitch, double cornerX, double cornerY,
                                 bool boustrophedon)
{
    const QImage img = asByteImage(image);
    const float mmToVirX = m_snap.virWidth / m_snap.devWidth;
    const float mmToVirY = m_snap.virHeight / m_snap.devHeight;
    const int w = img.width();
    for (int r = 0; r < img.height(); ++r) {
        const uchar* line = img.constScanLine(r);
        // Odd rows run right to left, so the pointer starts a row on the side where the last one
        // ended: with w = 4, row 1 visits columns 3, 2, 1, 0.
        const bool reverse = boustrophedon && (r % 2) == 1;
        const qint32 y = truncToInt(cornerY + double(float(r) * pitch * mmToVirY));
        for (int i = 0; i < w; ++i) {
            const int c = reverse ? w - 1 - i : i;
            if (line[c] > kPreviewDarkMax)
                continue;
            out.point(MarkOp::Dot, truncToInt(cornerX + double(float(c) * pitch * mmToVirX)), y);
        }
    }
}

// Expects virtual units; scene boxes must be scaled first. It also closes the job with the end
// marker, so nothing may be appended after it.
void JobBuilder::appendBox(MarkRecordList& out, const QRectF& r)
{
    const double x0 = r.x(), y0 = r.y();
    // The far corner is summed before it is cut to whole units. With x 0.6 and width 0.6 it is 1.2
    // and becomes 1; cutting both parts first would give 0.
    const double x1 = r.x() + r.width(), y1 = r.y() + r.height();
    out.point(MarkOp::JumpTo, truncToInt(x0), truncToInt(y0));
    out.point(MarkOp::MarkTo, truncToInt(x1), truncToInt(y0));
    out.point(MarkOp::MarkTo, truncToInt(x1), truncToInt(y1));
    out.point(MarkOp::MarkTo, truncToInt(x0), truncToInt(y1));
    out.point(MarkOp::MarkTo, truncToInt(x0), truncToInt(y0));
    out.marker(MarkOp::EndOfData);
}

MarkDataList JobBuilder::buildPreviewSizeData()
{
    return buildPreviewSizeData(JobInput::take(m_snap.markObjects(), JobInput::Size));
}

MarkDataList JobBuilder::buildPreviewSizeData(const QVector<JobInput>& inputs)
{
    beginSizeData();
    appendSizeData(inputs);
    return endSizeData();
}

// Must run before appendSizeData, which uses the walk made here. The red-light trace keeps its
// walk in the same member, so starting one drops the other.
void JobBuilder::beginSizeData()
{
    // Forgetting the last sent map makes the first object's parameters go out even if they equal
    // those of the previous job.
    m_lastMarkParam.clear();
    PathMarkWalker::Options walkOpt;
    walkOpt.minDistance = m_settings.minMarkDistance;
    walkOpt.clampX = true;
    m_previewWalk.reset(new Walk(walkOpt));
}

// Can be called several times between begin and end, with records piling up in the same walk. A
// failure in one object empties the list and sets the failed flag, after which the remaining
// objects and later calls add nothing.
void JobBuilder::appendSizeData(const QVector<JobInput>& inputs)
{
    Walk& w = *m_previewWalk;
    for (const JobInput& in : inputs) {
        if (w.failed)
            return;
        traceable(w, in, [&] {
            w.out.append(paramRecords(in.markProperty, in.pen));
            appendPreviewShape(w.out, w.walker, in, in.size, false);
        });
    }
}

// Shared by the size preview and the red-light trace, which differ in the data they pass and in
// the row order of image dots. Data of another type, or a null image, adds no records.
void JobBuilder::appendPreviewShape(MarkRecordList& out, PathMarkWalker& walker, const JobInput& in,
                                    const JobInput::Data& data, bool boustrophedon)
{
    const float realToVirX = m_snap.virWidth / m_snap.realWidth;
    const float realToVirY = m_snap.virHeight / m_snap.realHeight;
    if (data.is(DataKey::TypePainterPathList)) {
        const QPointF o = outlineOrigin(in);
        // Paths are made on demand when a maker is set, and the local list keeps them alive
        // through the loop.
        const QList<QPainterPath> paths = data.makePaths ? data.makePaths() : data.paths;
        for (const QPainterPath& path : paths) {
            walker.walkPath(path, o.x(), o.y());
            out.marker(MarkOp::JumpTo);
        }
    } else if (data.is(DataKey::TypePolygonList)) {
        // Only the position is scaled, as the polygon points are already in virtual units. They go
        // straight to the list and bypass the walker, so its minimum distance does not thin them.
        const double ox = in.pos.x() * double(realToVirX), oy = in.pos.y() * double(realToVirY);
        for (const QPolygonF& polygon : data.polygons)
            for (int i = 0; i < polygon.size(); ++i)
                out.point(i == 0 ? MarkOp::JumpTo : MarkOp::MarkTo, truncToInt(ox + polygon.at(i).x()),
                          truncToInt(oy + polygon.at(i).y()));
    } else if (data.is(DataKey::TypeImage) && !data.image.isNull()) {
        const QRectF& box = in.sceneBox;
        appendPreviewDots(out, data.image, data.imageByteScal, box.left() * double(realToVirX),
                          box.top() * double(realToVirY), boustrophedon);
    }
}

// Takes the walk out of the member, so a new begin is needed before more data. After a failure the
// result is empty and the reason is in m_errReason.
MarkDataList JobBuilder::endSizeData()
{
    const WalkPtr w = std::move(m_previewWalk);
    if (w->failed)
        return {};
    w->out.marker(MarkOp::EndOfData);
    return w->out.take();
}

// Joins the bounds of the path lists in virtual units. When there is no path it returns false and
// leaves box untouched, so callers set a default beforehand.
bool JobBuilder::sizeBox(const QVector<JobInput>& inputs, QRectF& box) const
{
    bool any = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (const JobInput& in : inputs) {
        const JobInput::Data& data = in.size;
        if (data.is(DataKey::TypePainterPathList)) {
            const QPointF o = outlineOrigin(in);
            for (const QPainterPath& path : data.paths) {
                const QRectF r = path.boundingRect().translated(o);
                // The first path sets the edges outright. Merging it with the initial zeros would
                // stretch a box from 50 to 80 into one from 0 to 80.
                if (!any) {
                    left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
                    any = true;
                } else {
                    left = std::min(left, r.left());
                    top = std::min(top, r.top());
                    right = std::max(right, r.right());
                    bottom = std::max(bottom, r.bottom());
                }
            }
        } else if (data.is(DataKey::TypeImage) || data.is(DataKey::TypePolygonList)) {
            // Image and polygon data is only logged and does not widen the box.
            qDebug() << "QRectF JobBuilder::calcSelectSizeByMarkData(QList<QGraphicsItem *>)"
                     << "error,the program should not execute here:";
        }
    }
    if (any)
        box = QRectF(QPointF(left, top), QPointF(right, bottom));
    return any;
}

// The selection filter applies only if the snapshot asks for it. The answer is in virtual units,
// and is a zero box when nothing could be measured.
QRectF JobBuilder::calcSelectSizeByMarkData(QList<QGraphicsItem*> items)
{
    const bool selectedOnly = m_snap.selectedOnly;
    QList<CObjBase*> taken;
    for (QGraphicsItem* item : items) {
        CObjBase* obj = dynamic_cast<CObjBase*>(item);
        if (obj && (!selectedOnly || item->isSelected()))
            taken.append(obj);
    }
    QRectF box(0, 0, 0, 0);
    sizeBox(JobInput::take(taken, JobInput::Size), box);
    return box;
}

MarkDataList JobBuilder::buildPreviewSelectSizeData2()
{
    return buildPreviewSelectSizeData2(JobInput::take(m_snap.markObjects(), JobInput::Size));
}

// One box needs one set of laser parameters, so the first input supplies them. The box from
// sizeBox is already in virtual units and goes out unscaled.
MarkDataList JobBuilder::buildPreviewSelectSizeData2(const QVector<JobInput>& inputs)
{
    m_lastMarkParam.clear();
    MarkRecordList out;
    if (!inputs.isEmpty())
        out.append(paramRecords(inputs.first().markProperty, inputs.first().pen));
    QRectF box(0, 0, 0, 0);
    sizeBox(inputs, box);
    appendBox(out, box);
    return out.take();
}

// Uses the items' scene rectangles instead of their mark data. Parameters come from the first item
// alone, and none are sent if it is not a CObjBase.
MarkDataList JobBuilder::buildPreviewSelectSizeData(const QList<QGraphicsItem*>& selected)
{
    m_lastMarkParam.clear();
    MarkRecordList out;
    QRectF box(0, 0, 0, 0);
    bool first = true;
    for (QGraphicsItem* item : selected) {
        if (first) {
            if (CObjBase* obj = dynamic_cast<CObjBase*>(item))
                out.append(getObjParamRecords(obj));
            box = item->sceneBoundingRect();
            first = false;
        } else {
            box = box.united(item->sceneBoundingRect());
        }
    }
    // Scene units become virtual units after the union. With a ratio of 10, a box at x 5 and width
    // 20 is traced from 50 to 250.
    const double rx = double(m_snap.virWidth / m_snap.realWidth), ry = double(m_snap.virHeight / m_snap.realHeight);
    appendBox(out, QRectF(box.x() * rx, box.y() * ry, box.width() * rx, box.height() * ry));
    return out.take();
}

MarkDataList JobBuilder::buildPreviewAllSizeData()
{
    m_lastMarkParam.clear();
    MarkRecordList out;
    const QList<QGraphicsItem*> items = m_snap.sceneItems;
    // Plain graphics items are skipped until the first CObjBase, whose parameters serve the whole
    // box.
    for (QGraphicsItem* item : items) {
        if (CObjBase* obj = dynamic_cast<CObjBase*>(item)) {
            out.append(getObjParamRecords(obj));
            break;
        }
    }
    const QRectF box = m_snap.itemsBoundingRect();
    const double rx = double(m_snap.virWidth / m_snap.realWidth), ry = double(m_snap.virHeight / m_snap.realHeight);
    appendBox(out, QRectF(box.x() * rx, box.y() * ry, box.width() * rx, box.height() * ry));
    return out.take();
}
