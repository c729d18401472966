#include "svg2qpainterpath.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QPolygonF>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "import/svg/nsvgimage.h"
#include "import/svg/svgcapturedevice.h"
#include "import/svg/svgcaptureengine.h"
#include "import/svg/svgclipregions.h"
#include "import/svg/svgoutlinepipe.h"
#include "import/svg/svgoutlinesource.h"
#include "import/svg/svgrewriter.h"

namespace {

// Within rect, give or take rounding.
bool inside(const QRectF& box, const QRectF& rect)
{
    const double e = 1e-9 * qMax(rect.width(), rect.height());
    return box.left() >= rect.left() - e && box.right() <= rect.right() + e && box.top() >= rect.top() - e
           && box.bottom() <= rect.bottom() + e;
}

// A straight piece as a cubic segment, control points at a third and two thirds.
void cubicLine(QPainterPath& out, const QPointF& to)
{
    const QPointF from = out.currentPosition();
    out.cubicTo(from + (to - from) / 3.0, from + (to - from) * (2.0 / 3.0), to);
}

// The parts of a polyline inside rect (Liang-Barsky per segment), each run
// of them an open sub-path.
void clipPolyline(const QPolygonF& line, const QRectF& rect, QPainterPath& out)
{
    bool open = false; // a run is going on at out's current point
    for (int i = 0; i + 1 < line.size(); ++i) {
        const QPointF a = line.at(i);
        const QPointF d = line.at(i + 1) - a;
        double t0 = 0.0, t1 = 1.0;
        const double p[4] = {-d.x(), d.x(), -d.y(), d.y()};
        const double q[4] = {a.x() - rect.left(), rect.right() - a.x(), a.y() - rect.top(), rect.bottom() - a.y()};
        bool visible = true;
        for (int k = 0; k < 4 && visible; ++k) {
            if (p[k] == 0.0) {
                visible = q[k] >= 0.0;
                continue;
            }
            const double t = q[k] / p[k];
            if (p[k] < 0.0)
                t0 = qMax(t0, t);
            else
                t1 = qMin(t1, t);
            visible = t0 <= t1;
        }
        if (!visible) {
            open = false;
            continue;
        }
        const QPointF from = a + d * t0;
        const QPointF to = a + d * t1;
        if (!open || t0 > 0.0 || out.currentPosition() != from)
            out.moveTo(from);
        cubicLine(out, to);
        open = t1 >= 1.0;
    }
}

// What of the drawing lies in the viewport rect. A closed outline becomes
// the outline of its area inside (the viewport's edge closes it, so it can
// still be filled); an open one keeps the pieces inside. Sub-paths wholly
// inside stay as they are.
QPainterPath clipToViewport(const QPainterPath& path, const QRectF& rect)
{
    QPainterPath window;
    window.addRect(rect);
    QPainterPath out;
    forEachSubpath(path, [&](const QPainterPath& sub, bool closed) {
        if (inside(sub.controlPointRect(), rect)) {
            out.addPath(sub);
            return;
        }
        if (closed) {
            for (const QPolygonF& ring : sub.intersected(window).toSubpathPolygons()) {
                if (ring.size() < 3)
                    continue;
                out.moveTo(ring.first());
                for (int k = 1; k < ring.size(); ++k)
                    if (ring.at(k) != out.currentPosition())
                        cubicLine(out, ring.at(k));
                out.closeSubpath();
            }
        } else {
            for (const QPolygonF& line : sub.toSubpathPolygons())
                clipPolyline(line, rect, out);
        }
    });
    return out;
}

// Renders the document onto the capture device: px at dpi, origin top-left.
bool parseSvg(const QByteArray& original, float dpi, QList<QPainterPath>& paths, float& width,
              float& height)
{
    // What Qt Svg would not draw as the drawing shows it is rewritten first.
    QByteArray rewritten;
    const bool rewrite = SvgRewriter::needed(original) && SvgRewriter::rewrite(original, rewritten);
    const QByteArray& bytes = rewrite ? rewritten : original;
    QSizeF size;
    QRectF viewBox;
    QString aspectRatio;
    SvgCaptureDevice device;
    QRectF target;
    QRectF seen; // the viewport, where the viewBox overflows it
    {
        QSvgRenderer renderer;
        bool loaded = false;
        int streamed = 2;
        if (SvgOutlineSource::streamable(bytes)) {
            // Restyled on a second thread while Qt Svg parses what is done.
            SvgOutlinePipe pipe;
            std::thread restyling([&] {
                try {
                    streamed = SvgOutlineSource::stream(bytes, dpi, pipe, size, viewBox, &aspectRatio);
                } catch (...) {
                    streamed = 1;
                }
                pipe.finish();
            });
            {
                // Joined however the parse ends (the pipe never blocks the
                // writer, so the join always returns): a joinable thread
                // left behind by an exception would end the program.
                struct Join
                {
                    std::thread& thread;
                    ~Join() { thread.join(); }
                } join{restyling};
                QXmlStreamReader reader(&pipe);
                loaded = renderer.load(&reader) && renderer.isValid();
            }
            if (streamed == 1 || (streamed == 0 && !loaded))
                return false;
        }
        if (streamed != 0) {
            QByteArray outlines;
            if (!SvgOutlineSource::prepare(bytes, dpi, outlines, size, viewBox, &aspectRatio))
                return false;
            // Loaded from bytes: Qt Svg reads a reader it owns to the end.
            if (!renderer.load(outlines) || !renderer.isValid())
                return false;
        }
        if (viewBox.isValid()) {
            // A page in mm and the like without a viewBox has its size in
            // user units as one, which Qt Svg does not know of.
            if (renderer.viewBoxF() != viewBox)
                renderer.setViewBox(viewBox);
            // The viewBox maps onto the drawing's size as preserveAspectRatio
            // places it.
            const QSizeF viewport(size.width() > 0 ? size.width() : viewBox.width(),
                                  size.height() > 0 ? size.height() : viewBox.height());
            target = SvgOutlineSource::viewBoxTarget(viewBox, viewport, aspectRatio);
            // "slice" fills the viewport and overflows it; the viewport shows
            // only what lies in it.
            if (!inside(target, QRectF(QPointF(0, 0), viewport)))
                seen = QRectF(QPointF(0, 0), viewport);
        } else {
            // Without a viewBox user units are px as they stand.
            renderer.setViewBox(QRectF(0, 0, 1, 1));
            target = QRectF(0, 0, 1, 1);
        }
        QPainter painter(&device);
        renderer.render(&painter, target);
        painter.end();
    }

    // The document is gone: its memory takes the painter paths.
    SvgCaptureEngine* engine = device.captureEngine();
    const QRectF bounds = engine->bounds();
    // A root without any size: the drawing reaches as far as its shapes.
    width = static_cast<float>(size.width() > 0 ? size.width() : qMax(0.0, bounds.right()));
    height = static_cast<float>(size.height() > 0 ? size.height() : qMax(0.0, bounds.bottom()));
    std::vector<SvgCaptureEngine::Kind> kinds;
    paths = engine->takePaths(&kinds);
    if (rewrite)
        applyClipRegions(paths, kinds);
    if (!seen.isNull()) {
        QList<QPainterPath> kept;
        for (const QPainterPath& p : qAsConst(paths)) {
            const QPainterPath clipped = clipToViewport(p, seen);
            if (clipped.elementCount() > 0)
                kept.append(clipped);
        }
        paths.swap(kept);
    }
    return true;
}

// Qt Svg's document and the capture's blocks are freed by now: their pages
// go back to the system before the caller joins the outlines into new
// memory. A process that raised its heap's trim and mapping thresholds
// (the start-up does) would otherwise keep them all resident beside that.
void releaseFreedHeap()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// On failure the outputs are left as they were.
bool convertParsed(const QByteArray& bytes, float dpi, QList<QPainterPath>& paths, float& width,
                   float& height)
{
    QList<QPainterPath> captured;
    float w = 0;
    float h = 0;
    const bool parsed = parseSvg(bytes, dpi, captured, w, h);
    releaseFreedHeap();
    if (!parsed)
        return false;
    paths.swap(captured);
    width = w;
    height = h;
    return true;
}

// Where bytes that did not parse stop being XML, for the user; empty when
// they are a whole document.
QString xmlProblem(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd())
        reader.readNext();
    if (!reader.hasError())
        return QString();
    const QString line = QString::number(reader.lineNumber());
    const QString column = QString::number(reader.columnNumber());
    if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        return QCoreApplication::translate("svg2QPainterPath", "SVG文件不完整：在第 %1 行第 %2 列中断")
            .arg(line, column);
    return QCoreApplication::translate("svg2QPainterPath", "SVG文件第 %1 行第 %2 列不是正确的XML")
        .arg(line, column);
}

} // namespace

bool svg2QPainterPath(QString file, float dpi, QList<QPainterPath>& paths, float& width,
                      float& height, QString* why)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = f.size();
    if (size <= 0)
        return false;
    const QByteArray bytes = f.readAll();
    if (bytes.size() != size)
        return false;
    if (convertParsed(bytes, dpi, paths, width, height))
        return true;
    if (why)
        *why = xmlProblem(bytes);
    return false;
}

bool svg2QPainterPath(char* data, int length, float dpi, QList<QPainterPath>& paths,
                      float& width, float& height)
{
    if (!data || length <= 0)
        return false;
    return convertParsed(QByteArray(data, length), dpi, paths, width, height);
}

bool svg2QPainterPath(QBuffer& buffer, float dpi, QList<QPainterPath>& paths, float& width,
                      float& height)
{
    // An empty buffer is an empty drawing.
    if (buffer.data().isEmpty()) {
        paths.clear();
        width = 0;
        height = 0;
        return true;
    }
    return convertParsed(buffer.data(), dpi, paths, width, height);
}

bool svg2QPainterPath(NSVGimage* image, QList<QPainterPath>& paths)
{
    if (!image)
        return false;
    paths.clear();
    for (const NSVGshape& shape : image->shapes) {
        QPainterPath painterPath;
        for (const NSVGpath& path : shape.paths) {
            const std::vector<float>& p = path.pts;
            if (p.size() < 2)
                continue;
            painterPath.moveTo(double(p[0]), double(p[1]));
            for (size_t i = 2; i + 5 < p.size(); i += 6)
                painterPath.cubicTo(double(p[i]), double(p[i + 1]), double(p[i + 2]),
                                    double(p[i + 3]), double(p[i + 4]), double(p[i + 5]));
            if (path.closed)
                painterPath.closeSubpath();
        }
        if (painterPath.elementCount() > 0)
            paths.append(painterPath);
    }
    return true;
}
