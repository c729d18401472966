// Record producers of the pen-ordered G-code builders: raster hatch of an
// outline, image raster, and plain outline paths. Absolute virtual units.
#include "jobbuilder.h"

#include <QTransform>

#include <cmath>
#include <memory>
#include <vector>

#include "jobs/builders/grblpoints.h"
#include "jobs/builders/grblraster.h"
#include "jobs/records/markopcodes.h"
#include "objects/cobjbase.h"
#include "objects/hatchraster.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"

namespace {

// Black columns left and right of the outline, so every scanned row starts
// and ends outside.
constexpr int kHatchMargin = 110;
// The hatch raster's longer side is kept at about this many pixels.
constexpr float kHatchRasterSide = 5000.0f;

// Writes each subpath as a jump to its first vertex and marks to the others. Vertices are neither
// thinned nor tested for dots and corners, as they are in buildGrblData.
void appendPolygonsAsPath(MarkDataList& out, const QPainterPath& path, const GrblField& f, const QPointF& pos)
{
    const QList<QPolygonF> polys = path.toSubpathPolygons(QTransform());
    for (const QPolygonF& poly : polys) {
        for (int i = 0; i < poly.size(); ++i) {
            const QPointF& p = poly.at(i);
            out.append(MarkData::point(i == 0 ? MarkOp::JumpTo : MarkOp::MarkTo, f.pathX(pos, p.x()),
                                       f.pathY(pos, p.y())));
        }
    }
}

} // namespace

// Mode 4 is compared as a whole value, in addition to the test of the hatch bit.
bool JobBuilder::isFill(int fillMode)
{
    return fillMode == 4 || (fillMode & FillModeBit::Hatch);
}

// Scales the outline onto a pixel raster, scans one row per hatch line and maps the runs found
// back to the path's own coordinates. Rows alternate in direction, and each run becomes a separate
// two-point subpath. An unusable spacing or an outline without area gives an empty path.
QPainterPath JobBuilder::getGrblFillPath(QPainterPath path, float spacing)
{
    if (!CObjBase::isUsableFillSpace(spacing))
        return QPainterPath();

    // The pixel grows with the outline so the raster stays bounded. A longer side of 20000 gives a
    // divisor of 4; with a line step of 10, n is ceil(2.5) = 3 and a pixel is 3.33 units. Up to
    // 5000 the divisor is 1, so the same step takes 10 rows of one unit.
    const QRectF b = path.boundingRect();
    const float m = float(qMax(b.width(), b.height()));
    const float divisor = m > kHatchRasterSide ? m / kHatchRasterSide : 1.0f;
    const float lineStep = (m_snap.virWidth / m_snap.devWidth) * spacing;
    const int n = int(std::ceil(lineStep / divisor));
    // Also protects the division and the modulo by n below.
    if (n <= 0)
        return QPainterPath();
    // A hatch step spans exactly n raster rows.
    const float pixel = lineStep / float(n);
    // Half of a remainder of 0 or 1 would be row 0, on the top edge, so the scan then starts a
    // full step down; a remainder of 7 starts at row 3.
    const int rem = int(m * pixel) % n;
    const int firstRow = (rem == 0 || rem == 1) ? n : rem / 2;

    QTransform toRaster;
    toRaster.scale(1.0 / pixel, 1.0 / pixel);
    // All subpaths are joined into one polygon, so the even-odd rule can leave inner contours
    // unhatched.
    QPolygonF poly = toRaster.map(path).toFillPolygon();
    const QRectF pb = poly.boundingRect();
    // The truncated origin is kept because the way back must undo exactly this shift. A left edge
    // at 250.6 gives bx = 250 and lands at column 110.6.
    const int bx = int(pb.left());
    const int by = int(pb.top());
    poly.translate(kHatchMargin - bx, -by);
    const int w = int(pb.width() + 2 * kHatchMargin);
    const int h = int(pb.height());
    if (poly.isEmpty() || w <= 0 || h <= 0)
        return QPainterPath();

    // Aliased even-odd coverage row by row; only the scanned rows are made.
    HatchRaster raster(poly, w, h);
    // One buffer serves all rows: fillRow overwrites it, and inside() reads whichever row was
    // filled last.
    std::vector<uchar> row(size_t(w), 0);
    auto inside = [&row](int c) { return row[size_t(c)] != 0; };

    QPainterPath segs;
    bool leftToRight = true;
    // Stepping n rows moves by exactly one hatch spacing.
    for (int r = firstRow; r < h; r += n) {
        int lo = 0, hi = -1;
        if (!raster.fillRow(r, row.data(), lo, hi))
            continue;
        bool made = false;
        bool inRun = false;
        int start = 0;
        if (leftToRight) {
            // Tests every second column and looks at the skipped neighbour to recover the true
            // ends. A run over columns 111 to 120 is noticed at 112 and starts at 111; column 122
            // is outside and so is 121, so it ends at 120.
            for (int c = 2; c < w; c += 2) {
                const bool in = inside(c);
                if (in && !inRun) {
                    start = inside(c - 1) ? c - 1 : c;
                    inRun = true;
                } else if (!in && inRun) {
                    const int end = inside(c - 1) ? c - 1 : c - 2;
                    segs.moveTo(start, r);
                    segs.lineTo(end, r);
                    inRun = false;
                    made = true;
                }
            }
        } else {
            // Mirror of the scan above, so start lies to the right of end. The test for the last
            // column keeps inside(c + 1) within the buffer.
            for (int c = w - 1; c >= 0; c -= 2) {
                const bool in = inside(c);
                if (in && !inRun) {
                    start = (c == w - 1 || !inside(c + 1)) ? c : c + 1;
                    inRun = true;
                } else if (!in && inRun) {
                    const int end = inside(c + 1) ? c + 1 : c + 2;
                    segs.moveTo(start, r);
                    segs.lineTo(end, r);
                    inRun = false;
                    made = true;
                }
            }
        }
        // The direction flips only after a row that produced a segment. getGrblFillData flips its
        // overscan side at each row change and relies on this alternation.
        if (made)
            leftToRight = !leftToRight;
    }

    // The translation acts on the points first, then the scale. With a pixel of 2 and bx = 250,
    // column 120 becomes 260 and then 520.
    QTransform back;
    back.scale(pixel, pixel);
    back.translate(bx - kHatchMargin, by);
    return back.map(segs);
}

// Turns the hatch segments into records: an unmarked travel to each start, then a mark to its end.
// Coordinates are used as they come from the path, without adding an object position.
MarkDataList JobBuilder::getGrblFillData(QPainterPath path, float spacing)
{
    MarkDataList out;
    const QList<QPolygonF> segs = getGrblFillPath(path, spacing).toSubpathPolygons(QTransform());
    // Starts out true because the first hatched row runs left to right and is therefore left on
    // its right side.
    bool overscanRight = true;
    for (const QPolygonF& seg : segs) {
        if (seg.size() < 2)
            continue;
        const qint32 sx = qint32(seg.first().x());
        const qint32 sy = qint32(seg.first().y());
        const qint32 ex = qint32(seg.last().x());
        // The first segment is approached from the left, with the overscan as run-up. Later
        // segments on the same row need just the travel across the gap between them.
        if (out.isEmpty()) {
            out.append(MarkData::point(MarkOp::JumpTo, qint32(seg.first().x() - kGrblOverscan), sy));
        } else if (sy != out.last().nLow) {
            // Turn outside the outline: run on past the row's last end, then
            // down to the next row.
            const MarkData last = out.last();
            const qint32 x = last.nHigh + (overscanRight ? kGrblOverscanUnits : -kGrblOverscanUnits);
            out.append(MarkData::point(MarkOp::RasterTravel, x, last.nLow));
            out.append(MarkData::point(MarkOp::RasterTravel, x, sy));
            overscanRight = !overscanRight;
        }
        out.append(MarkData::point(MarkOp::RasterTravel, sx, sy));
        out.append(MarkData::point(MarkOp::MarkTo, ex, sy));
    }
    return out;
}

// Produces the approach jump and raster rows of an image object, or nothing when the object holds
// no usable image. Pixels may come from a re-rendered copy, but the position is always read from
// the original object.
MarkDataList JobBuilder::getGrblImageData(CObjBase* obj, float pitch)
{
    MarkDataList out;
    if (!obj)
        return out;

    // A pitch of its own renders a copy: the user's image keeps the
    // resolution it is saved with.
    CObjBase* source = obj;
    // Declared outside the block so the copy outlives its use through source further down.
    std::unique_ptr<CObjBase> copy;
    if (pitch > 0) {
        copy.reset(obj->cloneObj(nullptr));
        if (copy) {
            // Pitch is millimetres per pixel, so 0.1 mm asks for 254 dpi.
            const double dpi = 25.4 / double(pitch);
            QVariantMap map{{KindKey::ImageUserDpiX, dpi}, {KindKey::ImageUserDpiY, dpi}};
            copy->setProperty(map, true);
            source = copy.get();
        }
    }

    const QVariantMap data = source->getAllData();
    const QImage* img = static_cast<const QImage*>(data.value(DataKey::DataFill).value<void*>());
    if (data.value(DataKey::DataFillType).toString() != QLatin1String(DataKey::TypeImage) || !img || img->isNull())
        return out;
    const float s = data.value(DataKey::ImageByteScal).toFloat();

    const GrblField f(m_snap.realWidth, m_snap.realHeight, m_snap.devWidth, m_snap.devHeight, m_snap.virWidth, m_snap.virHeight);
    const QRectF sb = obj->sceneBoundingRect();
    const QPointF pos = obj->pos();
    out.append(MarkData::point(MarkOp::JumpTo, qint32(double(f.virPerRealX) * sb.left() - kGrblOverscan),
                               qint32(double(f.virPerRealY) * sb.top())));
    GrblRasterStyle style;
    style.flipEveryRow = false;
    style.fixedTurn = true;
    // Both turning columns are fixed for the whole image, one overscan beyond each side. The width
    // counts pixel steps, not pixels: 101 pixels of 0.1 mm span 10 mm.
    style.turnLeftX = qint32(double(f.virPerRealX) * pos.x() - kGrblOverscan);
    const float widthMm = float(img->width() - 1) * s;
    style.turnRightX = qint32(double(f.virPerRealX) * pos.x() + double(f.virPerDevX * widthMm) + kGrblOverscan);
    appendGrblImageRaster(out, *img, f, sb.left(), sb.top(), s, style);
    return out;
}

// Writes the object's paths and a closing jump that repeats the last point. It reads getAllData,
// which moves a serial number on, so call it once per object and job.
MarkDataList JobBuilder::getGrblPathData(CObjBase* obj)
{
    MarkDataList out;
    if (!obj)
        return out;
    const QVariantMap data = obj->getAllData();
    const auto* paths = static_cast<const QList<QPainterPath>*>(data.value(DataKey::DataAll).value<void*>());
    if (!paths)
        return out;
    const GrblField f(m_snap.realWidth, m_snap.realHeight, m_snap.devWidth, m_snap.devHeight, m_snap.virWidth, m_snap.virHeight);
    const QPointF pos = obj->pos();
    for (const QPainterPath& path : *paths)
        appendPolygonsAsPath(out, path, f, pos);
    const MarkData last = grblLastPoint(out);
    out.append(MarkData::point(MarkOp::JumpTo, last.nHigh, last.nLow));
    return out;
}

// Counterpart of getGrblPathData for dates and times: it reads the single path under DataOutline
// instead of the list under DataAll, and gives no records when the outline is of another type.
MarkDataList JobBuilder::getGrblOutlinePathData(CObjBase* obj)
{
    MarkDataList out;
    if (!obj)
        return out;
    const QVariantMap data = obj->getAllData();
    if (data.value(DataKey::DataOutlineType).toString() != QLatin1String(DataKey::TypePainterPath))
        return out;
    const auto* path = static_cast<const QPainterPath*>(data.value(DataKey::DataOutline).value<void*>());
    if (!path)
        return out;
    const GrblField f(m_snap.realWidth, m_snap.realHeight, m_snap.devWidth, m_snap.devHeight, m_snap.virWidth, m_snap.virHeight);
    appendPolygonsAsPath(out, *path, f, obj->pos());
    const MarkData last = grblLastPoint(out);
    out.append(MarkData::point(MarkOp::JumpTo, last.nHigh, last.nLow));
    return out;
}
