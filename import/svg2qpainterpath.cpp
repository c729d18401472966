#include "svg2qpainterpath.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

#include "import/nsvgimage.h"
#include "import/svgcapturedevice.h"
#include "import/svgcaptureengine.h"
#include "import/svgoutlinesource.h"

namespace {

void appendPoint(NSVGpath& path, const QPointF& p)
{
    path.pts.push_back(static_cast<float>(p.x()));
    path.pts.push_back(static_cast<float>(p.y()));
}

void finishPath(NSVGshape& shape, NSVGpath& path)
{
    // A start point alone is no outline.
    if (path.pts.size() >= 8) {
        const size_t n = path.pts.size();
        path.closed = path.pts[0] == path.pts[n - 2] && path.pts[1] == path.pts[n - 1];
        shape.paths.push_back(std::move(path));
    }
    path = NSVGpath();
}

// A captured outline as cubic segments; lines become cubics with their control
// points at a third and two thirds.
NSVGshape toShape(const QPainterPath& outline)
{
    NSVGshape shape;
    NSVGpath path;
    QPointF current;
    const int count = outline.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        const QPointF p(e.x, e.y);
        if (e.isMoveTo()) {
            finishPath(shape, path);
            appendPoint(path, p);
        } else if (e.isLineTo()) {
            if (path.pts.empty())
                appendPoint(path, current);
            appendPoint(path, current + (p - current) / 3.0);
            appendPoint(path, current + (p - current) * (2.0 / 3.0));
            appendPoint(path, p);
        } else if (e.isCurveTo() && i + 2 < count) {
            if (path.pts.empty())
                appendPoint(path, current);
            const QPainterPath::Element c2 = outline.elementAt(i + 1);
            const QPainterPath::Element end = outline.elementAt(i + 2);
            appendPoint(path, p);
            appendPoint(path, QPointF(c2.x, c2.y));
            appendPoint(path, QPointF(end.x, end.y));
            current = QPointF(end.x, end.y);
            i += 2;
            continue;
        }
        current = p;
    }
    finishPath(shape, path);
    return shape;
}

// Renders the document onto the capture device: px at dpi, origin top-left.
std::unique_ptr<NSVGimage> parseSvg(const QByteArray& bytes, float dpi)
{
    QByteArray outlines;
    QSizeF size;
    QRectF viewBox;
    if (!SvgOutlineSource::prepare(bytes, dpi, outlines, size, viewBox))
        return nullptr;
    QSvgRenderer renderer;
    if (!renderer.load(outlines) || !renderer.isValid())
        return nullptr;

    QRectF target;
    if (viewBox.isValid()) {
        // The viewBox maps onto the drawing's size.
        target = QRectF(0, 0, size.width() > 0 ? size.width() : viewBox.width(),
                        size.height() > 0 ? size.height() : viewBox.height());
    } else {
        // Without a viewBox user units are px as they stand.
        renderer.setViewBox(QRectF(0, 0, 1, 1));
        target = QRectF(0, 0, 1, 1);
    }
    SvgCaptureDevice device;
    QPainter painter(&device);
    renderer.render(&painter, target);
    painter.end();

    auto image = std::make_unique<NSVGimage>();
    QRectF bounds;
    for (const QPainterPath& outline : device.captureEngine()->paths()) {
        NSVGshape shape = toShape(outline);
        if (!shape.paths.empty()) {
            bounds |= outline.controlPointRect();
            image->shapes.push_back(std::move(shape));
        }
    }
    // A root without any size: the drawing reaches as far as its shapes.
    image->width = static_cast<float>(size.width() > 0 ? size.width() : qMax(0.0, bounds.right()));
    image->height =
        static_cast<float>(size.height() > 0 ? size.height() : qMax(0.0, bounds.bottom()));
    return image;
}

bool convertParsed(const QByteArray& bytes, float dpi, QList<QPainterPath>& paths, float& width,
                   float& height)
{
    const std::unique_ptr<NSVGimage> image = parseSvg(bytes, dpi);
    if (!image)
        return false;
    width = image->width;
    height = image->height;
    return svg2QPainterPath(image.get(), paths);
}

} // namespace

bool svg2QPainterPath(QString file, float dpi, QList<QPainterPath>& paths, float& width,
                      float& height)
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
    return convertParsed(bytes, dpi, paths, width, height);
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
