/*
 * Counts the inked pixels of one image that have no ink near the same place in another.
 */
#include "objects_straypixels.h"

int strayPixels(const QImage& a, const QImage& b, int reach, QRgb blank)
{
    int stray = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == blank)
                continue;
            bool near = false;
            // A square of side 2 * reach + 1: reach 1 looks at 9 pixels, diagonals included.
            for (int dy = -reach; dy <= reach && !near; ++dy) {
                for (int dx = -reach; dx <= reach && !near; ++dx) {
                    const QPoint q(x + dx, y + dy);
                    near = b.rect().contains(q) && b.pixel(q) != blank;
                }
            }
            stray += near ? 0 : 1;
        }
    }
    return stray;
}
