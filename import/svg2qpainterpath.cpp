#include "svg2qpainterpath.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <thread>

#include "import/nsvgimage.h"
#include "import/svgcapturedevice.h"
#include "import/svgcaptureengine.h"
#include "import/svgoutlinepipe.h"
#include "import/svgoutlinesource.h"

namespace {

// Renders the document onto the capture device: px at dpi, origin top-left.
bool parseSvg(const QByteArray& bytes, float dpi, QList<QPainterPath>& paths, float& width,
              float& height)
{
    QSizeF size;
    QRectF viewBox;
    QString aspectRatio;
    SvgCaptureDevice device;
    QRectF target;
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
            // The viewBox maps onto the drawing's size as preserveAspectRatio
            // places it.
            const QSizeF viewport(size.width() > 0 ? size.width() : viewBox.width(),
                                  size.height() > 0 ? size.height() : viewBox.height());
            target = SvgOutlineSource::viewBoxTarget(viewBox, viewport, aspectRatio);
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
    paths = engine->takePaths();
    return true;
}

// On failure the outputs are left as they were.
bool convertParsed(const QByteArray& bytes, float dpi, QList<QPainterPath>& paths, float& width,
                   float& height)
{
    QList<QPainterPath> captured;
    float w = 0;
    float h = 0;
    if (!parseSvg(bytes, dpi, captured, w, h))
        return false;
    paths.swap(captured);
    width = w;
    height = h;
    return true;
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
