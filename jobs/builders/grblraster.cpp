/*
 * Turns the black pixels of an image into laser-off travels and marks, sweeping the rows back and
 * forth. Each row continues from the last record in the list, so the caller's start jump has to be
 * there before the call.
 */
#include "grblraster.h"

#include "jobs/records/markopcodes.h"

void appendGrblImageRaster(MarkDataList& out, const QImage& image, const GrblField& field, double left,
                           double top, float s, const GrblRasterStyle& style)
{
    const QImage grey = image.format() == QImage::Format_Grayscale8 ? image
                                                                     : image.convertToFormat(QImage::Format_Grayscale8);
    const int w = grey.width();
    const int h = grey.height();
    // A null image has no width or height and adds nothing.
    if (w <= 0 || h <= 0)
        return;

    // Columns in virtual units, worked out once per image.
    QVector<qint32> xs(w);
    for (int c = 0; c < w; ++c)
        xs[c] = field.pixelX(left, c, s);

    bool leftToRight = true;
    for (int r = 0; r < h; ++r) {
        const uchar* row = grey.constScanLine(r);
        const qint32 y = field.pixelY(top, r, s);
        bool inRun = false;
        bool marked = false;
        const int first = leftToRight ? 0 : w - 1;
        const int step = leftToRight ? 1 : -1;
        for (int c = first; c >= 0 && c < w; c += step) {
            const bool black = row[c] == 0;
            if (black && !inRun) {
                // The row change is a travel of its own at the old x, so the head moves down first
                // and then along the row to the run.
                const MarkData cur = out.isEmpty() ? MarkData() : out.last();
                if (cur.nLow != y)
                    out.append(MarkData::point(MarkOp::RasterTravel, cur.nHigh, y));
                out.append(MarkData::point(MarkOp::RasterTravel, xs[c], y));
                inRun = true;
                marked = true;
            } else if (!black && inRun) {
                // A run ends at the first light pixel: black columns 2 to 4 are marked from xs[2]
                // to xs[5], or from xs[4] to xs[1] when going left.
                out.append(MarkData::point(MarkOp::MarkTo, xs[c], y));
                inRun = false;
            }
        }
        if (inRun)
            out.append(MarkData::point(MarkOp::MarkTo, leftToRight ? xs[w - 1] : xs[0], y));
        if (marked) {
            qint32 turnX;
            if (style.fixedTurn)
                turnX = leftToRight ? style.turnRightX : style.turnLeftX;
            else
                turnX = out.last().nHigh + (leftToRight ? kGrblOverscanUnits : -kGrblOverscanUnits);
            out.append(MarkData::point(MarkOp::RasterTravel, turnX, y));
        }
        // Without flipEveryRow a blank row keeps the direction, since the head has not crossed the
        // image and still waits on the side of its last turn.
        if (style.flipEveryRow || marked)
            leftToRight = !leftToRight;
    }
}
