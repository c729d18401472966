#pragma once

#include <QImage>
#include <QList>

#include "jobs/builders/grblpoints.h"
#include "jobs/records/markdata.h"

// How a G-code image raster turns at the end of a row that held black
// pixels: the job builder alternates every row and overscans relative to the
// last point; the pen-ordered builders alternate only after marked rows and
// turn at fixed points beyond the image's left and right edges.
struct GrblRasterStyle
{
    bool flipEveryRow = true;
    bool fixedTurn = false;
    qint32 turnLeftX = 0;  // with fixedTurn
    qint32 turnRightX = 0;
};

// Appends the runs of black pixels (byte 0) of an 8-bit image, row by row:
// laser-off travel (34) to each run start, a mark (1) to its end, a turn
// after each marked row. The image's scene bounding rectangle starts at
// (left, top) in scene units; s is millimetres per pixel. The start jump is
// the caller's.
void appendGrblImageRaster(MarkDataList& out, const QImage& image, const GrblField& field, double left,
                           double top, float s, const GrblRasterStyle& style);
