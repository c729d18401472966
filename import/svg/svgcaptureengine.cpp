/*
 * Turns paint calls into compact outline records and, later, into painter paths. A draw call that
 * passes the pen or text fill test goes through keep() to keepMapped(), which gathers one mapped
 * sub-path at a time in m_points; finishSubpath() then notes its length in m_records and moves its
 * floats to the blocks with store(). takePaths() reads records and floats back in the order they
 * were written, so a change of layout has to be made on both sides. begin() drops what was not
 * taken, so paths must be taken before the next painting starts.
 */
#include "svgcaptureengine.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

SvgCaptureEngine::SvgCaptureEngine() : QPaintEngine(QPaintEngine::AllFeatures)
{
    // Room for a sub-path of ten segments (62 floats) before the vector has to grow.
    m_points.reserve(64);
}

namespace {

// 32 KiB: below glibc's threshold for mapping blocks of their own.
constexpr size_t kBlockFloats = 8192;

} // namespace

bool SvgCaptureEngine::begin(QPaintDevice*)
{
    m_records.clear();
    m_kinds.clear();
    m_marked = false;
    m_blocks.clear();
    m_blockUsed = 0;
    m_bounds = QRectF();
    return true;
}

bool SvgCaptureEngine::end()
{
    return true;
}

void SvgCaptureEngine::updateState(const QPaintEngineState&) {}

void SvgCaptureEngine::store(const float* p, size_t n)
{
    // A sub-path may straddle blocks: with 8190 floats used, one of 8 floats puts 2 here and 6 in
    // a new block. All blocks but the last are thus full, which takePaths() relies on when it
    // steps from block to block.
    while (n > 0) {
        if (m_blocks.empty() || m_blockUsed == kBlockFloats) {
            m_blocks.emplace_back(new float[kBlockFloats]);
            m_blockUsed = 0;
        }
        const size_t part = std::min(n, kBlockFloats - m_blockUsed);
        std::copy(p, p + part, m_blocks.back().get() + m_blockUsed);
        m_blockUsed += part;
        p += part;
        n -= part;
    }
}

QList<QPainterPath> SvgCaptureEngine::takePaths(std::vector<Kind>* kinds)
{
    if (kinds) {
        if (m_marked)
            kinds->swap(m_kinds);
        else
            kinds->assign(m_kinds.size(), Outline);
    }
    // After a swap this holds the caller's former entries.
    m_kinds.clear();
    QList<QPainterPath> out;
    size_t block = 0;
    size_t at = 0;
    // Moves to the next block only when another float is wanted, so a last block that is exactly
    // full is not run past.
    auto next = [&]() {
        if (at == kBlockFloats) {
            ++block;
            at = 0;
        }
        return double(m_blocks[block][at++]);
    };
    size_t r = 0;
    while (r < m_records.size()) {
        const quint32 subpaths = m_records[r++];
        QPainterPath path;
        for (quint32 s = 0; s < subpaths; ++s) {
            const quint32 record = m_records[r++];
            const size_t n = record >> 1;
            const double x = next();
            const double y = next();
            path.moveTo(x, y);
            // n counts the start point too: for 14 floats the segments begin at i = 2 and i = 8.
            for (size_t i = 2; i + 5 < n; i += 6) {
                const double c1x = next(), c1y = next(), c2x = next(), c2y = next();
                const double ex = next(), ey = next();
                path.cubicTo(c1x, c1y, c2x, c2y, ex, ey);
            }
            if (record & 1)
                path.closeSubpath();
        }
        out.append(path);
    }
    m_records.clear();
    m_blocks.clear();
    m_blockUsed = 0;
    return out;
}

bool SvgCaptureEngine::fillingText() const
{
    // Qt Svg fills glyph outlines as paths, with a pen that draws nothing.
    return painter() && !stroking() && painter()->brush().style() == Qt::SolidPattern
           && painter()->brush().color() == QColor(kTextFill);
}

// Reads the painter without a null test, so stroking() must have returned true first, as
// keepMapped() sees to.
SvgCaptureEngine::Kind SvgCaptureEngine::kind() const
{
    // Every shape is stroked in black (text filled in kTextFill): any other
    // colour is a marker.
    const QRgb rgb = painter()->pen().color().rgb() & 0xffffff;
    // The red byte alone sends the usual black pen away before any colour name is parsed. A pen of
    // #c10002 gets past this test but matches no marker below and is an Outline as well.
    if ((rgb & 0xff0000) != 0xc10000 && (rgb & 0xff0000) != 0xc20000 && (rgb & 0xff0000) != 0xc30000)
        return Outline;
    if (rgb == (QColor(kClipBegin).rgb() & 0xffffff))
        return ClipBegin;
    if (rgb == (QColor(kClipBeginBox).rgb() & 0xffffff))
        return ClipBeginBox;
    if (rgb == (QColor(kClipShape).rgb() & 0xffffff))
        return ClipShape;
    if (rgb == (QColor(kClipEnd).rgb() & 0xffffff))
        return ClipEnd;
    return Outline;
}

bool SvgCaptureEngine::stroking() const
{
    // Text is drawn with a pen without brush: no outline either.
    return painter() && painter()->pen().style() != Qt::NoPen
           && painter()->pen().brush().style() != Qt::NoBrush;
}

void SvgCaptureEngine::appendPoint(double x, double y)
{
    m_points.push_back(static_cast<float>(x));
    m_points.push_back(static_cast<float>(y));
}

bool SvgCaptureEngine::finishSubpath()
{
    // A start point alone is no outline. A sub-path is 2 + 6k floats.
    const size_t n = m_points.size();
    const bool kept = n >= 8;
    if (kept) {
        const float* p = m_points.data();
        // Closed means that the rounded end meets the rounded start, whether or not the path was
        // closed explicitly; an open polyline that returns to its start counts as closed too.
        const bool closed = p[0] == p[n - 2] && p[1] == p[n - 1];
        // A closed triangle has a start and three segments, 20 floats, and is recorded as 41.
        m_records.push_back(quint32(n << 1) | (closed ? 1u : 0u));
        store(p, n);
    }
    m_points.clear();
    return kept;
}

void SvgCaptureEngine::keep(const QPainterPath& path)
{
    const QTransform& transform = painter()->transform();
    // Projective maps turn lines into curves: let Qt map those whole.
    if (transform.type() >= QTransform::TxProject)
        keepMapped(transform.map(path), QTransform());
    else
        keepMapped(path, transform);
}

void SvgCaptureEngine::keepMapped(const QPainterPath& path, const QTransform& transform)
{
    const int count = path.elementCount();
    if (count == 0)
        return;
    // Lines and curves are mapped point by point with QTransform's own
    // arithmetic, which is what mapping the whole path does for affine maps.
    auto mapped = [&](int i, double& x, double& y) {
        const QPainterPath::Element e = path.elementAt(i);
        transform.map(e.x, e.y, &x, &y);
    };
    // The outline's sub-path count goes before its sub-paths.
    const size_t countAt = m_records.size();
    // A placeholder, filled in at the end. finishSubpath() appends to this same vector and may
    // move its storage, hence an index and not a reference.
    m_records.push_back(0);
    quint32 subpaths = 0;
    double cx = 0; // the current point, mapped
    double cy = 0;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // As QPainterPath::controlPointRect() compares.
    auto grow = [&](double x, double y) {
        // The else is enough because both limits start at the first point: a value above the
        // maximum cannot also be below the minimum.
        if (x > maxX)
            maxX = x;
        else if (x < minX)
            minX = x;
        if (y > maxY)
            maxY = y;
        else if (y < minY)
            minY = y;
    };
    m_points.clear();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::ElementType type = path.elementAt(i).type;
        double x = 0;
        double y = 0;
        mapped(i, x, y);
        if (i == 0) {
            minX = maxX = x;
            minY = maxY = y;
        } else {
            grow(x, y);
        }
        if (type == QPainterPath::MoveToElement) {
            // Ends the sub-path before this move; at the first element m_points is empty and
            // nothing is counted.
            subpaths += finishSubpath();
            appendPoint(x, y);
        } else if (type == QPainterPath::LineToElement) {
            if (m_points.empty())
                appendPoint(cx, cy);
            // As QPointF arithmetic does it: current + (p - current) / 3.
            appendPoint(cx + (x - cx) / 3.0, cy + (y - cy) / 3.0);
            // From (0, 0) to (3, 6) the control points are (1, 2) and (2, 4).
            appendPoint(cx + (x - cx) * (2.0 / 3.0), cy + (y - cy) * (2.0 / 3.0));
            appendPoint(x, y);
        } else if (type == QPainterPath::CurveToElement && i + 2 < count) {
            if (m_points.empty())
                appendPoint(cx, cy);
            double x2 = 0, y2 = 0, x3 = 0, y3 = 0;
            mapped(i + 1, x2, y2);
            mapped(i + 2, x3, y3);
            // Control points count towards the bounds, which can therefore be larger than the
            // curve itself.
            grow(x2, y2);
            grow(x3, y3);
            appendPoint(x, y);
            appendPoint(x2, y2);
            appendPoint(x3, y3);
            // The curve's end becomes the current point. The continue below skips the assignments
            // after the branches, which would set it to the first control point instead.
            cx = x3;
            cy = y3;
            i += 2;
            continue;
        }
        cx = x;
        cy = y;
    }
    subpaths += finishSubpath();
    if (subpaths > 0) {
        m_records[countAt] = subpaths;
        // The pen is read now, while the painter still has the state this outline was drawn with.
        // Text is kept without a stroke and so is an Outline.
        const Kind k = stroking() ? kind() : Outline;
        m_kinds.push_back(k);
        if (k == Outline)
            m_bounds |= QRectF(minX, minY, maxX - minX, maxY - minY);
        else
            m_marked = true;
    } else {
        // No sub-path was kept, so the placeholder is still the last entry. Taking it back, with
        // no kind added, keeps m_kinds at one entry for each recorded outline.
        m_records.pop_back();
    }
}

void SvgCaptureEngine::drawPath(const QPainterPath& path)
{
    // The fill pass of a shape fails both tests; glyph outlines fail the first and are let in by
    // the second.
    if (stroking() || fillingText())
        keep(path);
}

// Rectangles and ellipses as QPaintEngine's own fallbacks draw them, into one
// reused path; fill passes are skipped before any path is built.
void SvgCaptureEngine::drawRects(const QRectF* rects, int rectCount)
{
    if (!stroking())
        return;
    // A pen or brush that depends on the box of the drawn object is left to the base class, which
    // resolves it and draws through this engine's other functions.
    if (state->penNeedsResolving() || state->brushNeedsResolving()) {
        QPaintEngine::drawRects(rects, rectCount);
        return;
    }
    for (int i = 0; i < rectCount; ++i) {
        // keep() copies the points out before it returns, so the same path can serve the next
        // rectangle.
        m_scratch.clear();
        m_scratch.addRect(rects[i]);
        if (!m_scratch.isEmpty())
            keep(m_scratch);
    }
}

void SvgCaptureEngine::drawRects(const QRect* rects, int rectCount)
{
    for (int i = 0; i < rectCount; ++i) {
        const QRectF r(rects[i]);
        drawRects(&r, 1);
    }
}

void SvgCaptureEngine::drawEllipse(const QRectF& r)
{
    if (!stroking())
        return;
    m_scratch.clear();
    m_scratch.addEllipse(r);
    keep(m_scratch);
}

void SvgCaptureEngine::drawEllipse(const QRect& r)
{
    drawEllipse(QRectF(r));
}

void SvgCaptureEngine::drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode)
{
    // The first point is read below, so an empty polygon has to leave here.
    if (!stroking() || pointCount <= 0)
        return;
    // A path built with a start point keeps it even when it is not finite,
    // which moveTo() would refuse.
    QPainterPath own;
    const bool finite = std::isfinite(points[0].x()) && std::isfinite(points[0].y());
    QPainterPath& path = finite ? m_scratch : own;
    if (finite) {
        m_scratch.clear();
        m_scratch.moveTo(points[0]);
    } else {
        own = QPainterPath(points[0]);
    }
    for (int i = 1; i < pointCount; ++i)
        path.lineTo(points[i]);
    // Adds the line back to the start if the last point is elsewhere, which makes the ends meet
    // for finishSubpath(): three corners become a start and three segments.
    if (mode != PolylineMode)
        path.closeSubpath();
    keep(path);
}

void SvgCaptureEngine::drawPolygon(const QPoint* points, int pointCount, PolygonDrawMode mode)
{
    QVector<QPointF> real;
    real.reserve(pointCount);
    for (int i = 0; i < pointCount; ++i)
        real.append(points[i]);
    // With a count of zero the pointer is not read, as the overload returns first.
    drawPolygon(real.constData(), pointCount, mode);
}

// Points, pictures and text carry no outline.
void SvgCaptureEngine::drawPoints(const QPointF*, int) {}

void SvgCaptureEngine::drawPoints(const QPoint*, int) {}

void SvgCaptureEngine::drawPixmap(const QRectF&, const QPixmap&, const QRectF&) {}

void SvgCaptureEngine::drawImage(const QRectF&, const QImage&, const QRectF&,
                                 Qt::ImageConversionFlags)
{
}

void SvgCaptureEngine::drawTextItem(const QPointF&, const QTextItem&) {}

QPaintEngine::Type SvgCaptureEngine::type() const
{
    return QPaintEngine::User;
}
