// An outline of lines held as its points is the path QPainterPath makes of
// the same calls, element for element and box for box, bit for bit; where
// it cannot be, it says so.
#include <QtTest>

#include <QPainterPath>

#include <cmath>
#include <cstring>
#include <limits>

#include "import/dxf/dxflinepath.h"

namespace {

// One call: 'm' moveTo, 'l' lineTo, 'c' closeSubpath (the point unused).
struct Call
{
    char op;
    QPointF p;
};
using Calls = QVector<Call>;

// Written as a template so that QPainterPath and DxfLinePath get the identical sequence of calls;
// both must therefore offer moveTo, lineTo and closeSubpath. Any op other than 'm' or 'l' closes.
template<typename Path>
void apply(const Calls& calls, Path& path)
{
    for (const Call& c : calls) {
        if (c.op == 'm')
            path.moveTo(c.p);
        else if (c.op == 'l')
            path.lineTo(c.p);
        else
            path.closeSubpath();
    }
}

// Unlike ==, this tells 0.0 from -0.0 and accepts a NaN that has the same bits.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// QRectF's own == allows for rounding, which would hide a last-bit difference between the two
// boxes.
bool sameRect(const QRectF& a, const QRectF& b)
{
    return sameBits(a.x(), b.x()) && sameBits(a.y(), b.y()) && sameBits(a.width(), b.width())
           && sameBits(a.height(), b.height());
}

} // namespace

// Needed for QTest::addColumn and QFETCH to carry Calls through a QVariant.
Q_DECLARE_METATYPE(Calls)

class TestDxfLinePath : public QObject
{
    Q_OBJECT
private slots:
    void asThePath_data();
    void asThePath();
    void notThePath_data();
    void notThePath();
};

void TestDxfLinePath::asThePath_data()
{
    QTest::addColumn<Calls>("calls");
    const double tiny = 1e-13;
    QTest::newRow("lines") << Calls{{'m', {1, 2}}, {'l', {3, -4}}, {'l', {-5, 6}}, {'l', {0.5, 0.25}}};
    QTest::newRow("the start drawn again, as an arc draws it")
        << Calls{{'m', {10, 0}}, {'l', {10, 0}}, {'l', {9, 1}}, {'l', {8, 3}}};
    // The two x values differ only in the last bits, so QPainterPath's fuzzy point comparison
    // drops the second point and two elements remain.
    QTest::newRow("a point a rounding away from the one before")
        << Calls{{'m', {12.5, 7.25}}, {'l', {12.500000000000002, 7.25}}, {'l', {30, 9}}};
    // Against x = 0 the difference counts absolutely: 1e-13 is dropped, then 2e-12 is compared
    // with the kept 0, not with 1e-13, and stays. Three elements result.
    QTest::newRow("near zero: within 1e-12 is the same")
        << Calls{{'m', {0, 5}}, {'l', {tiny, 5}}, {'l', {2e-12, 5}}, {'l', {1, 1}}};
    QTest::newRow("closed on its first point") << Calls{{'m', {0, 0}}, {'l', {4, 0}}, {'l', {4, 3}}, {'l', {0, 0}}, {'c', {}}};
    QTest::newRow("closed a rounding short of its first point: the last point moved onto it")
        << Calls{{'m', {100, 50}}, {'l', {140, 50}}, {'l', {140, 80}}, {'l', {100.00000000000001, 50}}, {'c', {}}};
    // The last point (0, 3) is not near the start, so closing appends (0, 0) as a fifth element.
    QTest::newRow("closed: a line back added")
        << Calls{{'m', {0, 0}}, {'l', {4, 0}}, {'l', {4, 3}}, {'l', {0, 3}}, {'c', {}}};
    QTest::newRow("a lone move") << Calls{{'m', {3, 4}}};
    QTest::newRow("a lone move closed") << Calls{{'m', {3, 4}}, {'c', {}}};
    // The second move replaces the first, leaving (-1, -2) and (5, 5).
    QTest::newRow("moved twice before the first line") << Calls{{'m', {3, 4}}, {'m', {-1, -2}}, {'l', {5, 5}}};
    QTest::newRow("a line before any move starts at the origin") << Calls{{'l', {2, 3}}, {'l', {-2, 1}}};
    QTest::newRow("nothing") << Calls{};
}

void TestDxfLinePath::asThePath()
{
    QFETCH(Calls, calls);
    QPainterPath path;
    DxfLinePath lines;
    apply(calls, path);
    apply(calls, lines);
    QVERIFY(lines.exact());
    QCOMPARE(lines.elementCount(), path.elementCount());
    // Not implied by the count: a path of one lone move has one element and is still empty.
    QCOMPARE(lines.isEmpty(), path.isEmpty());
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        // Only the first element may be a move, since a plain list of points cannot mark where
        // another subpath starts.
        QCOMPARE(int(e.type), int(i == 0 ? QPainterPath::MoveToElement : QPainterPath::LineToElement));
        QVERIFY2(sameBits(e.x, lines.points().at(i).x()) && sameBits(e.y, lines.points().at(i).y()),
                 qPrintable(QString::number(i)));
    }
    QVERIFY(sameRect(lines.boundingRect(), path.boundingRect()));
    // Without curves the control points are the outline's own points, so one box has to match
    // both.
    QVERIFY(sameRect(lines.boundingRect(), path.controlPointRect()));
}

void TestDxfLinePath::notThePath_data()
{
    QTest::addColumn<Calls>("calls");
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("a point beyond the doubles") << Calls{{'m', {0, 0}}, {'l', {inf, 1}}, {'l', {2, 2}}};
    QTest::newRow("a start that is no number") << Calls{{'m', {nan, 0}}, {'l', {1, 1}}};
    QTest::newRow("a second move") << Calls{{'m', {0, 0}}, {'l', {1, 1}}, {'m', {5, 5}}, {'l', {6, 6}}};
    // After a close, QPainterPath begins a new subpath with a move of its own, which would be a
    // second move in the list.
    QTest::newRow("a line after a close") << Calls{{'m', {0, 0}}, {'l', {1, 1}}, {'l', {1, 0}}, {'c', {}}, {'l', {4, 4}}};
}

// Only exact() is asked here; the points held after such calls are not checked.
void TestDxfLinePath::notThePath()
{
    QFETCH(Calls, calls);
    DxfLinePath lines;
    apply(calls, lines);
    QVERIFY(!lines.exact());
}

QTEST_MAIN(TestDxfLinePath)
#include "tst_dxflinepath.moc"
