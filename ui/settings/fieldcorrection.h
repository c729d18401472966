#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QVector>

// The lens field correction: two cubic polynomials with cross terms, one per
// axis, fitted by least squares to the 17 calibration points, and the machine's
// 65 x 65 correction table made from them.
//
// Positions are millimetres of a 100 mm field, origin at the field centre,
// Y up. Table entries are virtual units (0..65535, origin top-left, Y down).
namespace FieldCorrection {

// A point of two doubles, mm.
struct PointData
{
    double x = 0;
    double y = 0;
};

constexpr int kPointCount = 17;
constexpr int kTerms = 12;
constexpr int kNodes = 65;                         // per axis
constexpr int kNodeStep = 1024;                    // virtual units between nodes
constexpr int kRowBytes = kNodes * 4;              // 260: VX, VY big-endian per node
constexpr int kTableBytes = kNodes * kRowBytes;    // 16900
constexpr int kRowsPerPacket = 13;
constexpr int kPacketCount = kNodes / kRowsPerPacket; // 5
constexpr int kPacketBytes = 1 + kRowsPerPacket * kRowBytes; // 3381
// mm to virtual units of the fixed 100 mm field; a single-precision constant,
// 655.3499755859375 in double arithmetic.
constexpr double kVirPerMm = double(655.35f);
constexpr double kHalfField = 50.0;

// The positions the beam must reach, in the page's point order: the three
// rings of the centred test squares (corners at +-h, +-32.5 and +-15 mm) with
// the edge centres and the centre of the outer one.
QList<PointData> wantedPositions(double fieldSize);

// Coefficients c0..c11 of the terms 1, x, y, xy, x^2, y^2, x^3, y^3, x^2y,
// xy^2, x^3y, xy^3 that map a wanted position to the x (useX) or y control
// value: the minimum-norm least-squares solution (the design matrix of these
// points has rank 11, x^3y and xy^3 agree on every axis and diagonal).
QVector<double> solveCoefficients(const QList<PointData>& wanted, const QList<PointData>& control, bool useX);

PointData correctCoordinates(const PointData& point, const QVector<double>& coefficientsX,
                             const QVector<double>& coefficientsY);

// The 16900-byte table of corrected virtual positions, node (i, j) at
// offset 260 i + 4 j: i the x node from the left edge, j the y node from the
// top edge; each value truncated toward zero and limited to 0..65535.
QByteArray correctionTable(const QList<PointData>& wanted, const QList<PointData>& control);

// The five packets of the table as parameter 19 carries them: the first row
// index (0, 13, 26, 39, 52) followed by that row's 13 rows.
QList<QByteArray> tablePackets(const QByteArray& table);

// mm of the 100 mm field to virtual units, not limited.
QPointF toVirtual(double x, double y);

} // namespace FieldCorrection
