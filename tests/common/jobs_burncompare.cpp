/*
 * Compares two pictures by their dark pixels, with a tolerance for small shifts. renderDocument()
 * supplies the drawn side, and overlap() and markedCount() judge by the same threshold.
 */
#include "jobs_burncompare.h"

#include <QPainter>

#include "document/model/document.h"
#include "document/canvas/mygraphicsscene.h"
#include "objects/selectbuffer.h"

namespace BurnCompare {

namespace {

bool marked(QRgb c)
{
    // Weighted grey, so colour counts: pure red is 87 and marked, pure yellow 215 and not.
    return qGray(c) < 200;
}

} // namespace

// One-sided: extra marks in b do not lower the share, so swap the arguments to find them. The
// neighbourhood is a square, 3 x 3 pixels for radius 1.
double overlap(const QImage& a, const QImage& b, int radius)
{
    qint64 total = 0;
    qint64 hit = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (!marked(a.pixel(x, y)))
                continue;
            ++total;
            bool found = false;
            for (int dy = -radius; dy <= radius && !found; ++dy)
                for (int dx = -radius; dx <= radius && !found; ++dx) {
                    const int u = x + dx;
                    const int v = y + dy;
                    found = u >= 0 && v >= 0 && u < b.width() && v < b.height() && marked(b.pixel(u, v));
                }
            hit += found ? 1 : 0;
        }
    }
    // A picture a without marks gives 0, so a blank one cannot pass as a match.
    return total ? double(hit) / double(total) : 0.0;
}

int markedCount(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += marked(image.pixel(x, y)) ? 1 : 0;
    return n;
}

QImage renderDocument(Document& doc, int fieldPx)
{
    doc.m_pSelectBuffer->Clear();
    QImage image(fieldPx, fieldPx, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The field is scene units 0..real size, virtual 0..65535 on the machine.
    doc.m_pScene->render(&painter, QRectF(0, 0, fieldPx, fieldPx), QRectF(0, 0, doc.m_fRealWidth, doc.m_fRealHeight));
    return image;
}

} // namespace BurnCompare
