/*
 * Fits two polynomials in x and y, one per output axis, to pairs of wanted and control positions,
 * then samples them on a grid of nodes to build a correction table. The fit and the evaluation
 * share one order of terms. The finished table is cut into packets that begin with their row
 * number. Positions are centred with y upwards, while table units count from the top left corner
 * with y downwards.
 */
#include "ui/settings/fieldcorrection.h"

#include <Eigen/Dense>

#include <cmath>

#include "link/bigendian.h"

namespace FieldCorrection {

namespace {

// Coefficient k belongs to t[k], so coefficients are valid only with the order they were solved
// in. t needs room for 12 values.
void terms(double x, double y, double* t)
{
    t[0] = 1;
    t[1] = x;
    t[2] = y;
    t[3] = x * y;
    t[4] = x * x;
    t[5] = y * y;
    t[6] = x * x * x;
    t[7] = y * y * y;
    t[8] = x * x * y;
    t[9] = x * y * y;
    t[10] = x * x * x * y;
    t[11] = x * y * y * y;
}

double polynomial(const QVector<double>& c, double x, double y)
{
    double t[kTerms];
    terms(x, y, t);
    double sum = 0;
    // A short coefficient vector acts as if padded with zeros; an empty one gives 0.
    for (int k = 0; k < kTerms && k < c.size(); ++k)
        sum += c[k] * t[k];
    return sum;
}

quint16 limited(double v)
{
    // Truncated toward zero first, then limited: the last row and column
    // stand for 65536, one unit past the field.
    const double t = std::trunc(v);
    // Negated so that NaN, which fails every ordered comparison, gives 0 too. Examples: 0.9 and
    // -3.7 give 0, 65535.9 and 65536 give 65535.
    if (!(t > 0))
        return 0;
    return t > 65535 ? 65535 : quint16(t);
}

} // namespace

QList<PointData> wantedPositions(double fieldSize)
{
    const double h = fieldSize / 2;
    const double m = 32.5;
    const double s = 15;
    // The order matters, since control positions are matched by index. A fieldSize of 100 makes h
    // 50, so the first point is (-50, 50).
    return {{-h, h},  {0, h},  {h, h},   {-h, 0},   {0, 0},  {h, 0},  {-h, -h}, {0, -h}, {h, -h},
            {-m, m},  {m, m},  {m, -m},  {-m, -m},  {-s, s}, {s, s},  {s, -s},  {-s, -s}};
}

QVector<double> solveCoefficients(const QList<PointData>& wanted, const QList<PointData>& control, bool useX)
{
    // Pairs are matched by index; extra entries in the longer list are ignored.
    const int n = qMin(wanted.size(), control.size());
    Eigen::MatrixXd a(n, kTerms);
    Eigen::VectorXd b(n);
    for (int k = 0; k < n; ++k) {
        double t[kTerms];
        terms(wanted[k].x, wanted[k].y, t);
        for (int c = 0; c < kTerms; ++c)
            a(k, c) = t[c];
        b(k) = useX ? control[k].x : control[k].y;
    }
    // The SVD solve treats singular values below its default threshold as
    // zero, which gives the minimum-norm solution of the rank-11 system.
    const Eigen::BDCSVD<Eigen::MatrixXd> svd(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
    const Eigen::VectorXd c = svd.solve(b);
    QVector<double> out(kTerms);
    for (int k = 0; k < kTerms; ++k)
        out[k] = c(k);
    return out;
}

PointData correctCoordinates(const PointData& point, const QVector<double>& coefficientsX,
                             const QVector<double>& coefficientsY)
{
    return {polynomial(coefficientsX, point.x, point.y), polynomial(coefficientsY, point.x, point.y)};
}

QByteArray correctionTable(const QList<PointData>& wanted, const QList<PointData>& control)
{
    const QVector<double> cx = solveCoefficients(wanted, control, true);
    const QVector<double> cy = solveCoefficients(wanted, control, false);
    QByteArray table;
    table.reserve(kTableBytes);
    for (int i = 0; i < kNodes; ++i) {
        for (int j = 0; j < kNodes; ++j) {
            // i steps x from the left edge and j steps y down from the top, so node (0, 0) is
            // (-kHalfField, kHalfField). Each node appends x, then y, four bytes in all.
            const double x = i * double(kNodeStep) / kVirPerMm - kHalfField;
            const double y = kHalfField - j * double(kNodeStep) / kVirPerMm;
            const PointData p = correctCoordinates({x, y}, cx, cy);
            BigEndian::append16(table, limited((p.x + kHalfField) * kVirPerMm));
            BigEndian::append16(table, limited((kHalfField - p.y) * kVirPerMm));
        }
    }
    return table;
}

QList<QByteArray> tablePackets(const QByteArray& table)
{
    QList<QByteArray> packets;
    for (int p = 0; p < kPacketCount; ++p) {
        const int row = p * kRowsPerPacket;
        QByteArray packet;
        packet.reserve(kPacketBytes);
        // The first row number leads the packet as a single byte: packet 0 carries 0, packet 1
        // carries kRowsPerPacket.
        packet.append(char(row));
        packet.append(table.mid(row * kRowBytes, kRowsPerPacket * kRowBytes));
        packets.append(packet);
    }
    return packets;
}

QPointF toVirtual(double x, double y)
{
    // The centre (0, 0) maps to kHalfField * kVirPerMm on both axes; unlike table entries, the
    // result is neither truncated nor limited.
    return QPointF((x + kHalfField) * kVirPerMm, (kHalfField - y) * kVirPerMm);
}

} // namespace FieldCorrection
