/*
 * Each drawing is read twice as text of reported calls: once by dxflib alone, once with common
 * entities read by DxfGroupReader, and the two logs must be equal. The rows of the data slots are
 * built by groups() or loaded from sample files, and compareLogs() runs and judges them. A row
 * also states how many entities the group reader must have taken itself, because equal logs alone
 * would also come from leaving everything to dxflib. Two further tests hold the line helpers of
 * DxfLines against their plainer counterparts from every start offset.
 */
#include <QtTest>

#include <dl_dxf.h>

#include <sstream>
#include <string>
#include <utility>

#include "import/dxf/dxfcounts.h"
#include "import/dxf/dxfgroupreader.h"
#include "import/dxf/dxflines.h"
#include "import/dxf/dxfreader.h"
#include "common/import_dxfcalllog.h"
#include "common/testpaths.h"

// The common entities read straight from the bytes report exactly what
// dxflib reports of them, value for value and bit for bit, and leave dxflib
// where it would be for whatever follows.
class TestDxfGroups : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the slot ending in _data first and then calls the slot of the same name once
    // for each row it added, so a pair must keep matching names and column types.
    void entityAsDxflib_data();
    void entityAsDxflib();
    void drawingAsDxflib_data();
    void drawingAsDxflib();
    void lastPolylineForEveryStart_data();
    void lastPolylineForEveryStart();
    void readsAsTheLinesAreSplit_data();
    void readsAsTheLinesAreSplit();
};

namespace {
using Group = std::pair<int, const char*>;

// Each pair becomes two lines ended by a line feed, so {10, "1.5"} gives "10\n1.5\n". The values
// are C strings and end at a NUL byte, and codes are written without the padding many DXF writers
// put before them.
QByteArray groups(std::initializer_list<Group> list)
{
    QByteArray out;
    for (const Group& g : list)
        out += QByteArray::number(g.first) + '\n' + g.second + '\n';
    return out;
}

// The reports of dxflib alone.
std::string dxflibLog(const QByteArray& bytes)
{
    DxfCallLog log;
    // The last argument is false here and true in compareLogs(); that is the one difference
    // between the two calls, so a difference in the logs comes from the reading of the entities.
    DxfReader::readGroups(bytes, 0, bytes.size(), true, &log, false);
    return log.text();
}

// The reports with the common entities read here, split into pairs as
// readGroups splits them; reported: how many entities were read here.
std::string fastLog(const QByteArray& bytes, int& reported)
{
    DL_Dxf dxf;
    std::istringstream none;
    DxfCallLog log;
    // The empty stream brings no pairs, but this call puts dxflib into its starting state, with no
    // entity begun, before the loop hands it pairs directly.
    dxf.in(none, &log);
    DxfGroupReader reader(dxf, &log, true);
    int pos = 0;
    DxfLines::Chunk code, line;
    // The code line is taken first and the value line second, both moving pos on. A code at the
    // very end without a value line ends the loop and is dropped.
    while (DxfLines::nextChunk(bytes, pos, code) && DxfLines::nextChunk(bytes, pos, line)) {
        const DxfLines::Text text = DxfLines::raw(bytes, line, false);
        reader.pair(static_cast<unsigned int>(DxfLines::dxfInt(DxfLines::stripped(bytes, code, false))), text.p, text.n);
    }
    // An entity is complete when the next group 0 arrives, so this pair closes one that is still
    // open when the bytes run out. The count is taken afterwards, or that last entity could be
    // missing from it.
    reader.pair(0, "EOF", 3);
    reported = reader.reported();
    return log.text();
}

// The first line where the two differ, for the failure message.
QByteArray firstDifference(const std::string& a, const std::string& b)
{
    // With "A 1\nB 2\n" and "A 1\nB 3\n" the loop stops at 6, the line feed before it is at 3, and
    // from becomes 4, so the message shows "B 2" against "B 3". If one log is the beginning of the
    // other, the loop stops at the end of the shorter.
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    const size_t from = a.rfind('\n', at) == std::string::npos ? 0 : a.rfind('\n', at) + 1;
    // Without a line feed after the difference, find gives npos and the length becomes huge;
    // substr cuts it to what is there, so a last line without an end is still shown.
    return QByteArray("dxflib: ") + QByteArray::fromStdString(a.substr(from, a.find('\n', at) - from))
           + "\nhere:   " + QByteArray::fromStdString(b.substr(from, b.find('\n', at) - from));
}

// The reference is compared with two fast runs: the pair loop of fastLog(), which can tell the
// count, and readGroups(), which does its own splitting. A failed check returns from this function
// alone, not from its caller, so callers must do nothing after it that relies on success.
void compareLogs(const QByteArray& bytes, int expectReported)
{
    const std::string reference = dxflibLog(bytes);
    int reported = 0;
    const std::string fast = fastLog(bytes, reported);
    QVERIFY2(fast == reference, firstDifference(reference, fast).constData());
    DxfCallLog viaReader;
    DxfReader::readGroups(bytes, 0, bytes.size(), true, &viaReader, true);
    QVERIFY2(viaReader.text() == reference, firstDifference(reference, viaReader.text()).constData());
    // A negative number means the row makes no claim about the count. The sample files use this,
    // since what they hold is not known here.
    if (expectReported >= 0)
        QCOMPARE(reported, expectReported);
}

// What follows each entity of the table: a light polyline that declares no
// vertex count (dxflib fills the vertex array left by an earlier one), a
// text with extension data (reported with the attributes of the text), a
// line on a layer of its own.
const QByteArray kAfter = groups({{0, "LWPOLYLINE"}, {8, "NEXT"}, {10, "7"}, {20, "8"}, {10, "9"}, {20, "10"},
                                  {0, "TEXT"}, {8, "T"}, {62, "3"}, {10, "1"}, {20, "2"}, {40, "2.5"}, {1, "AB"},
                                  {1001, "APP"}, {1000, "x"}, {1040, "2.5"}, {1070, "3"},
                                  {0, "LINE"}, {8, "LAST"}, {5, "FF"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}});

// The entity under test stands first and kAfter follows it, so state that the entity should have
// left in dxflib, such as its vertex array, shows up in the reports of what comes next.
QByteArray inEntities(const QByteArray& entity)
{
    return groups({{0, "SECTION"}, {2, "ENTITIES"}}) + entity + kAfter + groups({{0, "ENDSEC"}, {0, "EOF"}});
}

// An ezdxf-like entity of each common kind, its numbers as Python writes
// them (shortest round trip, up to 17 digits, exponents from 1e16 and below
// 1e-4).
QByteArray benchmarkLike(int count)
{
    QByteArray out = groups({{0, "SECTION"}, {2, "ENTITIES"}});
    // The seed is fixed, so every run builds the same drawing and a failure can be repeated. It
    // must not be zero: the shifts and exclusive ors below turn zero into zero for ever.
    quint64 seed = 88172645463325252ull;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    // The remainder by 5 picks the shape of the number and the rest of r its value, so each call
    // uses up one random number.
    auto number = [&next] {
        const quint64 r = next();
        double v;
        switch (r % 5) {
        // Here r is divisible by 5, so the whole numbers run from 0 to 995 in steps of five.
        case 0: v = double(r % 1000); break;
        // Eighths are exact in binary and have at most three decimals, as 12346 / 8 = 1543.25.
        case 1: v = double(r % 100000) / 8.0; break;
        // The shift leaves 53 bits, as many as a double holds, and the factor 2^-53 brings them
        // into 0 to below 1; the result lies from -100 to below 100 and mostly needs all its
        // digits.
        case 2: v = double(r >> 11) * 0x1p-53 * 200.0 - 100.0; break;
        // The values stay below 1e-5, so they are written with a negative exponent, unless the
        // value is 0.
        case 3: v = double(r >> 11) * 0x1p-53 * 1e-5; break;
        // This gives 12345 when r % 7 is 0 and otherwise 1e17 to 6e17 plus 12345, which has 18
        // digits before the point and so is written with an exponent at 17 digits of precision.
        default: v = double(r % 7) * 1e17 + 12345.0; break;
        }
        // Seventeen significant digits are enough to bring back the same double, so a reader that
        // rounds wrongly shows up as another value.
        return QByteArray::number(v, 'g', 17);
    };
    for (int i = 0; i < count; ++i) {
        // Handles are hexadecimal and count up from 30, so i = 0 gives "30" and i = 2999 gives
        // "BE7".
        const QByteArray handle = QByteArray::number(0x30 + i, 16).toUpper();
        QByteArray e = "0\n";
        auto add = [&e](int code, const QByteArray& value) { e += QByteArray::number(code) + '\n' + value + '\n'; };
        // kind indexes both tables below and the switch, so their order must stay the same; 6, the
        // ellipse, is the default case.
        const int kind = i % 7;
        static const char* const names[] = {"LINE", "CIRCLE", "ARC", "LWPOLYLINE", "INSERT", "POINT", "ELLIPSE"};
        static const char* const classes[] = {"AcDbLine", "AcDbCircle", "AcDbCircle", "AcDbPolyline",
                                              "AcDbBlockReference", "AcDbPoint", "AcDbEllipse"};
        e += names[kind];
        e += '\n';
        add(5, handle);
        add(330, "17");
        add(100, "AcDbEntity");
        // The steps 7, 11 and 13 share no factor, so layer and colour fall on every kind in turn,
        // and all combinations come up within 1001 entities.
        add(8, i % 11 == 0 ? "CUT" : "0");
        // The colour runs over 0 to 256, which takes in both special values: i = 0 gives 0, by
        // block, and i = 1027 gives 256, by layer.
        if (i % 13 == 0)
            add(62, QByteArray::number(i % 257));
        add(100, classes[kind]);
        switch (kind) {
        case 0:
            for (int c : {10, 20, 30, 11, 21, 31})
                add(c, number());
            break;
        case 1:
        case 2:
            for (int c : {10, 20, 30, 40})
                add(c, number());
            // An arc is a circle with angles: it shares the circle's groups and class marker and
            // adds a marker of its own before the two angles.
            if (kind == 2) {
                add(100, "AcDbArc");
                add(50, number());
                add(51, number());
            }
            break;
        case 3: {
            // The polyline has 2 to 5 vertices, and group 90 must state the number the loop below
            // writes, or the polyline would be left to dxflib and the expected count missed.
            const int n = 2 + i % 4;
            add(90, QByteArray::number(n));
            add(70, QByteArray::number(i % 2));
            for (int k = 0; k < n; ++k) {
                add(10, number());
                add(20, number());
                // The bulge comes after the coordinates of its vertex, since it belongs to the
                // last vertex begun. Adding k spreads bulges over first, middle and last vertices.
                if ((i + k) % 3 == 0)
                    add(42, number());
            }
            break;
        }
        case 4:
            add(2, "MARK");
            for (int c : {10, 20, 30})
                add(c, number());
            if (i % 3 == 0) {
                add(41, number());
                add(42, number());
            }
            add(50, number());
            break;
        case 5:
            for (int c : {10, 20, 30})
                add(c, number());
            break;
        default:
            for (int c : {10, 20, 30, 11, 21, 31, 40, 41, 42})
                add(c, number());
            break;
        }
        out += e;
    }
    return out + groups({{0, "ENDSEC"}, {0, "EOF"}});
}
}

void TestDxfGroups::entityAsDxflib_data()
{
    QTest::addColumn<QByteArray>("entity");
    QTest::addColumn<int>("readHere");
    // readHere: the entities of the row are all read here.
    auto row = [](const char* name, std::initializer_list<Group> pairs, bool readHere) {
        // Every group 0 begins one entity, so a row with BLOCK, LINE and ENDBLK expects 3 when all
        // are read here. A row is all or nothing: with readHere false it expects 0, whatever it
        // holds.
        int entities = 0;
        for (const Group& g : pairs)
            entities += g.first == 0 ? 1 : 0;
        QTest::newRow(name) << groups(pairs) << (readHere ? entities : 0);
    };
    // Numbers.
    row("line as ezdxf writes it",
        {{0, "LINE"}, {5, "32"}, {330, "2F"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbLine"}, {10, "0.0"},
         {20, "0.0"}, {30, "0.0"}, {11, "0.4"}, {21, "0.4"}, {31, "0.0"}},
        true);
    row("commas for points", {{0, "LINE"}, {10, "1,5"}, {20, "-0,25"}, {11, ",5"}, {21, "7,"}}, true);
    row("exponents", {{0, "LINE"}, {10, "1.5e3"}, {20, "-2E-5"}, {30, "1.2246467991473532e-16"}, {11, "1e+16"},
                      {21, "4e250"}, {31, "7E-250"}}, true);
    // An exponent without digits, or one far outside the range of a double, is decided by dxflib's
    // rules for that single number; the entity still counts as read here.
    row("exponents the plain reader leaves to dxflib's rules",
        {{0, "LINE"}, {10, "1e"}, {20, "1e+"}, {30, "2e5000"}, {11, "1e-400"}, {21, "3e1234"}}, true);
    row("leading and trailing blanks", {{0, "LINE"}, {10, " 1.5"}, {20, "\t2"}, {30, "3  "}, {11, " \t4 \t"},
                                        {21, "\v5"}, {31, "6\r"}}, true);
    // The negative zeros compare equal to 0, so it takes the sign in the log to tell them apart.
    row("plus signs", {{0, "LINE"}, {10, "+3.25"}, {20, "+.5"}, {30, "+0"}, {11, "-0.0"}, {21, "-0"}}, true);
    row("text after a number", {{0, "LINE"}, {10, "1.5mm"}, {20, "2.5.3"}, {30, "x"}, {11, "--1"}, {21, "+-1"},
                                {31, "."}}, true);
    // 1e308 still fits a double, while 1.8e308 lies just past the largest, about 1.7977e308. The
    // long ones have more digits than a 64-bit integer can gather.
    row("huge and long numbers",
        {{0, "LINE"}, {10, "1e308"}, {20, "1.8e308"}, {30, "-1e309"},
         {11, "123456789012345678901234567890.123456789"},
         {21, "0.000000000000000000000000000000000000000000000000001234"},
         {31, "12345678901234567890123456789012345678901234567890"}},
        true);
    // The first is 2^53 + 1, exactly half way between two doubles, and goes to the even one,
    // 9007199254740992. The second lies just under that half. The third is a little below the
    // smallest normal double, where precision begins to shrink.
    row("a number of many digits rounding half way",
        {{0, "POINT"}, {10, "9007199254740993"}, {20, "9007199254740992.99999999999999999999"},
         {30, "2.2250738585072011e-308"}},
        true);
    row("missing codes", {{0, "LINE"}, {10, "1"}, {21, "2"}}, true);
    row("repeated codes: the last counts", {{0, "LINE"}, {10, "1"}, {10, "2"}, {8, "A"}, {8, "B"}, {5, "1"}, {5, "2"}},
        true);
    // Attributes.
    row("hex handles", {{0, "POINT"}, {5, "1a2B"}}, true);
    // By the rules of strtol in base 16 the prefix is optional: 0x1F is 31, while 0xg is a 0 with
    // text after it.
    row("handle with 0x", {{0, "POINT"}, {5, "0x1F"}}, true);
    row("handle 0x without digits", {{0, "POINT"}, {5, "0xg"}}, true);
    row("handle past the range of long", {{0, "POINT"}, {5, "FFFFFFFFFFFFFFFFFFFF"}}, true);
    // Nine hexadecimal digits starting with 1 need 33 bits, one more than a 32-bit int has, though
    // a 64-bit long holds them.
    row("handle past the range of int", {{0, "POINT"}, {5, "123456789"}}, true);
    row("negative handle", {{0, "POINT"}, {5, "-1F"}}, true);
    row("handle that is no number", {{0, "POINT"}, {5, "G1"}}, true);
    row("empty values", {{0, "POINT"}, {5, ""}, {8, ""}, {6, ""}, {62, ""}, {370, ""}}, true);
    row("colour by layer", {{0, "CIRCLE"}, {62, "256"}, {40, "1"}}, true);
    row("colour by block", {{0, "CIRCLE"}, {62, "0"}, {40, "1"}}, true);
    row("negative colour", {{0, "CIRCLE"}, {62, "-7"}, {40, "1"}}, true);
    row("colour with blanks and a fraction", {{0, "CIRCLE"}, {62, "  7.5 "}, {40, "1"}}, true);
    row("colour past the range of int", {{0, "CIRCLE"}, {62, "99999999999"}, {420, "-99999999999999999999"}}, true);
    // The literal is in two parts because a hexadecimal escape takes in every hex digit that
    // follows; written as one, the 5 would become part of the escape.
    row("colour behind a byte of another code page", {{0, "CIRCLE"}, {62, "\xa0" "5"}}, false);
    row("true colour, line type, scale, paper space",
        {{0, "ARC"}, {420, "16711680"}, {6, "DASHED"}, {48, "2.5"}, {67, "1"}, {40, "2"}, {50, "10"}, {51, "20"}},
        true);
    row("thickness as the width", {{0, "LINE"}, {39, "2.75"}}, true);
    row("line weight over thickness", {{0, "LINE"}, {39, "2"}, {370, "35"}}, true);
    row("blank layer and line type", {{0, "LINE"}, {8, " A B "}, {6, "  "}}, true);
    row("mirrored extrusion", {{0, "ARC"}, {210, "0"}, {220, "0"}, {230, "-1"}, {40, "1"}, {50, "0"}, {51, "90"}},
        true);
    // Light polylines.
    row("light polyline as ezdxf writes it",
        {{0, "LWPOLYLINE"}, {5, "3D"}, {330, "17"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbPolyline"},
         {90, "4"}, {70, "1"}, {10, "58.0"}, {20, "32.0"}, {42, "0.4"}, {10, "62.0"}, {20, "32.0"}, {10, "62.0"},
         {20, "35.0"}, {42, "-0.3"}, {10, "58.0"}, {20, "35.0"}},
        true);
    row("light polyline with widths, elevation and extrusion",
        {{0, "LWPOLYLINE"}, {90, "2"}, {70, "0"}, {43, "0.5"}, {38, "3.5"}, {210, "0"}, {220, "0"}, {230, "-1"},
         {10, "1"}, {20, "2"}, {40, "0.1"}, {41, "0.2"}, {42, "1"}, {10, "3"}, {20, "4"}, {30, "5"}},
        true);
    row("light polyline, a vertex's codes repeated",
        {{0, "LWPOLYLINE"}, {90, "2"}, {10, "1"}, {20, "2"}, {20, "3"}, {42, "1"}, {42, "2"}, {10, "3"}, {20, "4"}},
        true);
    // In this row and the five after it, group 90 and the vertex groups do not line up: no count,
    // too few, too many, zero, a bulge too early, two counts. What dxflib reports then depends on
    // how it fills its array, so the polyline must go to dxflib and the row expects none read
    // here.
    row("light polyline without a vertex count", {{0, "LWPOLYLINE"}, {10, "1"}, {20, "2"}, {10, "3"}, {20, "4"}},
        false);
    row("light polyline giving fewer vertices than counted", {{0, "LWPOLYLINE"}, {90, "3"}, {10, "1"}, {20, "2"}},
        false);
    row("light polyline giving more vertices than counted",
        {{0, "LWPOLYLINE"}, {90, "1"}, {10, "1"}, {20, "2"}, {10, "3"}, {20, "4"}}, false);
    row("light polyline counting none", {{0, "LWPOLYLINE"}, {90, "0"}, {10, "1"}, {20, "2"}}, false);
    row("light polyline with a bulge before its first vertex",
        {{0, "LWPOLYLINE"}, {90, "1"}, {42, "1"}, {10, "1"}, {20, "2"}}, false);
    row("light polyline counting twice", {{0, "LWPOLYLINE"}, {90, "1"}, {10, "1"}, {90, "1"}, {10, "2"}}, false);
    // Inserts, ellipses, the rest.
    row("insert as ezdxf writes it",
        {{0, "INSERT"}, {5, "3E"}, {330, "17"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockReference"},
         {2, "MARK"}, {10, "5.0"}, {20, "85.0"}, {30, "0.0"}, {50, "5.0"}},
        true);
    row("insert with scales, columns and rows",
        {{0, "INSERT"}, {2, "B"}, {10, "1"}, {20, "2"}, {41, "2"}, {42, "-3"}, {43, "4"}, {50, "-30"}, {70, "3"},
         {71, "2"}, {44, "5"}, {45, "6"}},
        true);
    row("insert without a block name", {{0, "INSERT"}, {10, "1"}, {20, "2"}}, true);
    row("insert with an empty block name", {{0, "INSERT"}, {2, ""}, {10, "1"}}, true);
    row("ellipse as ezdxf writes it",
        {{0, "ELLIPSE"}, {5, "49"}, {330, "17"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbEllipse"}, {10, "68.0"},
         {20, "22.0"}, {30, "0.0"}, {11, "3.0"}, {21, "1.0"}, {31, "0.0"}, {40, "0.5"}, {41, "0.0"},
         {42, "6.2831853"}},
        true);
    row("ellipse without its parameters", {{0, "ELLIPSE"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "0"}}, true);
    // Two entities stand in one row, so 2 are expected, and the arc must not take over the
    // centre's y value the circle gave. Its angles run from 350 through 0 to 10.
    row("circle and arc", {{0, "CIRCLE"}, {10, "1"}, {20, "2"}, {40, "3"}, {0, "ARC"}, {10, "1"}, {40, "2"},
                           {50, "350"}, {51, "10"}}, true);
    // Splines.
    row("spline as ezdxf writes it",
        {{0, "SPLINE"}, {5, "4A"}, {330, "17"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbSpline"}, {210, "0.0"},
         {220, "0.0"}, {230, "1.0"}, {70, "8"}, {71, "3"}, {72, "8"}, {73, "4"}, {74, "0"}, {42, "1e-10"},
         {43, "1e-10"}, {40, "0.0"}, {40, "0.0"}, {40, "0.0"}, {40, "0.0"}, {40, "1.0"}, {40, "1.0"}, {40, "1.0"},
         {40, "1.0"}, {10, "1.5"}, {20, "2.0"}, {30, "0.0"}, {10, "3.0"}, {20, "4.5"}, {30, "0.0"}, {10, "5.0"},
         {20, "1.0"}, {30, "0.0"}, {10, "7.25"}, {20, "3.0"}, {30, "0.5"}},
        true);
    // The counts agree with what follows: 3 control points and degree 2 need 3 + 2 + 1 = 6 knots,
    // each control point has its weight, and there are 2 fit points. Groups 12 and 13 begin the
    // start and end tangents.
    row("spline with weights, fit points and tangents",
        {{0, "SPLINE"}, {70, "11"}, {71, "2"}, {72, "6"}, {73, "3"}, {74, "2"}, {12, "1"}, {22, "0"}, {32, "0"},
         {13, "0"}, {23, "1"}, {33, "0"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"},
         {10, "0"}, {20, "0"}, {41, "1"}, {10, "1"}, {20, "2"}, {41, "0.5"}, {10, "2"}, {20, "0"}, {41, "1"},
         {11, "0"}, {21, "0"}, {11, "2"}, {21, "0"}},
        true);
    // Counts of zero that are written down are enough for the spline to be read here; a count left
    // out, as two rows below, is not the same as zero.
    row("spline giving its counts alone", {{0, "SPLINE"}, {72, "0"}, {73, "0"}, {74, "0"}}, true);
    row("spline with more knots than counted",
        {{0, "SPLINE"}, {72, "2"}, {73, "0"}, {74, "0"}, {40, "0"}, {40, "1"}, {40, "2"}}, false);
    row("spline without a knot count", {{0, "SPLINE"}, {73, "0"}, {74, "0"}, {40, "1"}}, false);
    // The control point comes before group 73 has given the array its size, so the order of the
    // groups matters here, not just their number.
    row("spline with a control point before its count",
        {{0, "SPLINE"}, {72, "0"}, {74, "0"}, {10, "1"}, {73, "1"}, {10, "2"}}, false);
    row("spline with fewer weights than control points",
        {{0, "SPLINE"}, {72, "0"}, {73, "2"}, {74, "0"}, {10, "1"}, {10, "2"}, {41, "3"}}, false);
    // Block definitions.
    row("block definition as ezdxf writes it",
        {{0, "BLOCK"}, {5, "20"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockBegin"}, {2, "MARK"},
         {70, "0"}, {10, "1.5"}, {20, "-2"}, {30, "0.0"}, {3, "MARK"}, {1, ""}, {0, "LINE"}, {10, "1"},
         {0, "ENDBLK"}, {5, "21"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockEnd"}},
        true);
    // BLOCK and ENDBLK count as one entity each, so this row expects 2 from its own pairs.
    row("block without a name", {{0, "BLOCK"}, {70, "1"}, {10, "1"}, {0, "ENDBLK"}}, true);
    row("block on a layer, flags past the range of int",
        {{0, "BLOCK"}, {8, "L"}, {62, "3"}, {2, "B"}, {70, "99999999999"}, {4, "about"}, {0, "ENDBLK"}, {8, "L"}},
        true);
    row("block with extension data", {{0, "BLOCK"}, {2, "B"}, {1001, "APP"}, {1070, "1"}}, false);
    // Left to dxflib.
    row("extension data", {{0, "LINE"}, {10, "1"}, {1001, "APP"}, {1070, "5"}}, false);
    row("application group", {{0, "LINE"}, {102, "{ACAD_REACTORS"}, {330, "1F"}, {102, "}"}, {10, "1"}}, false);
    row("comment inside", {{0, "CIRCLE"}, {999, "note"}, {40, "1"}}, false);
    row("variable name inside", {{0, "CIRCLE"}, {40, "1"}, {9, "$X"}, {1, "y"}}, false);
    row("a code not read here", {{0, "POINT"}, {10, "1"}, {50, "30"}}, false);
    // Empty texts, handles and integers are read here, as the row of empty values shows; an empty
    // or blank real sends the whole entity to dxflib.
    row("empty real", {{0, "CIRCLE"}, {40, ""}}, false);
    row("blank real", {{0, "CIRCLE"}, {40, "  "}}, false);
}

// Of the three entities in kAfter, the polyline without a count and the text go to dxflib, which
// leaves one to add to the count of the row.
void TestDxfGroups::entityAsDxflib()
{
    QFETCH(QByteArray, entity);
    QFETCH(int, readHere);
    // The last line of what follows is read here too.
    compareLogs(inEntities(entity), readHere + 1);
}

void TestDxfGroups::drawingAsDxflib_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("readHere");
    // There is no kAfter in this drawing, so the number expected is exactly the number of entities
    // built.
    QTest::newRow("benchmark-like drawing") << benchmarkLike(3000) << 3000;
    // dxflib reads a SPLINE that counts nothing into the arrays the last
    // one left, at the places where that one ended.
    QTest::newRow("a spline reading into what the one before left")
        << groups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "SPLINE"}, {72, "3"}, {73, "2"}, {74, "1"}, {40, "0"},
                   {40, "0.5"}, {40, "1"}, {10, "1"}, {20, "2"}, {41, "2"}, {10, "3"}, {20, "4"}, {41, "3"},
                   {11, "5"}, {21, "6"}, {0, "SPLINE"}, {8, "A"}, {40, "9"}, {10, "7"}, {20, "8"}, {41, "0.5"},
                   {11, "-1"}, {21, "-2"}, {0, "ENDSEC"}, {0, "EOF"}})
        << 1;
    // Found by fuzz_dxfgroups: a light polyline with a vertex value that is
    // no number, its count capped to the vertices it gives.
    QByteArray notANumber("\nLWPOLYLINE\n90\n6\n10\nN\n\nPOLYLINE");
    // The bytes are changed in place, so this must come before the row takes its copy. Their lines
    // pair up as an empty code with LWPOLYLINE, 90 with 6, 10 with N and an empty code with
    // POLYLINE.
    DxfCounts::capDeclaredCounts(notANumber);
    QTest::newRow("a vertex that is no number") << notANumber << -1;
    // dxflib reports an old-style POLYLINE with the vertex count the last
    // light polyline left it, whatever it read between.
    QTest::newRow("a polyline after a light polyline and a text")
        << groups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {70, "0"}, {10, "0"},
                   {20, "0"}, {10, "1"}, {20, "1"}, {0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"},
                   {1, "A"}, {0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "0"}, {0, "VERTEX"}, {8, "0"}, {10, "1"},
                   {20, "2"}, {0, "SEQEND"}, {0, "ENDSEC"}, {0, "EOF"}})
        << 1;
    // A group 9 begins an entity as a group 0 does, and dxflib reads its
    // points into the arrays the last of its kind left.
    QTest::newRow("a light polyline begun by a group 9")
        << groups({{0, "LWPOLYLINE"}, {90, "1"}, {10, "5"}, {20, "6"}, {0, "LINE"}, {9, "LWPOLYLINE"}, {10, "7"},
                   {0, "EOF"}})
        << 1;
    // The group 9 cuts into the circle, which sends the circle to dxflib; the light polyline alone
    // is counted. Its count of 3 has to reach dxflib all the same, because the POLYLINE begun
    // afterwards is reported with it.
    QTest::newRow("a polyline begun by a group 9")
        << groups({{0, "LWPOLYLINE"}, {90, "3"}, {10, "5"}, {10, "6"}, {10, "7"}, {0, "CIRCLE"}, {40, "1"},
                   {9, "POLYLINE"}, {0, "EOF"}})
        << 1;
    // The first spline is read here, yet its knot and control point must be in dxflib's arrays
    // when the second, which states no counts, puts its knot 7 there.
    QTest::newRow("a spline begun by a group 9")
        << groups({{0, "SPLINE"}, {72, "1"}, {40, "0.5"}, {73, "1"}, {10, "1"}, {20, "2"}, {30, "3"}, {74, "0"},
                   {0, "CIRCLE"}, {9, "SPLINE"}, {40, "7"}, {0, "EOF"}})
        << 1;
    const QString data = QString(BEAMDESK_TEST_DATA);
    QStringList files;
    for (const QString& folder : {data + "/import", data + "/import/fuzz"}) {
        for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("*.dxf")}, QDir::Files))
            files << f.absoluteFilePath();
    }
    // A wrong data path would list no files and the test would pass without having read any; this
    // makes it fail instead.
    QVERIFY(files.size() >= 3);
    for (const QString& path : files) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        if (bytes.contains('\0'))
            continue;
        // As the reader hands them over: counts past what the file could
        // hold capped.
        DxfCounts::capDeclaredCounts(bytes);
        QTest::newRow(qPrintable(QFileInfo(path).fileName())) << bytes << -1;
    }
}

void TestDxfGroups::drawingAsDxflib()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, readHere);
    compareLogs(bytes, readHere);
}

// The last POLYLINE line, found once, answers for every piece's start as
// the search from that start does.
void TestDxfGroups::lastPolylineForEveryStart_data()
{
    // A match has to be a whole line. LWPOLYLINE contains the word but does not begin with it, and
    // the longer names begin with it but go on.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("none") << groups({{0, "LWPOLYLINE"}, {8, "0"}});
    QTest::newRow("one") << groups({{0, "LINE"}, {0, "POLYLINE"}, {8, "0"}, {0, "SEQEND"}});
    QTest::newRow("the first line, no line feed before it") << QByteArray("POLYLINE\n8\n0\n");
    QTest::newRow("two") << groups({{0, "POLYLINE"}, {8, "0"}, {0, "POLYLINE"}, {8, "1"}});
    QTest::newRow("longer names only") << groups({{0, "POLYLINES"}, {1, "POLYLINE2"}, {8, "0"}});
    QTest::newRow("a CR after it") << QByteArray("0\nLINE\n0\nPOLYLINE\r\n8\n0\n");
    QTest::newRow("the last line, no line end") << QByteArray("0\nLINE\n0\nPOLYLINE");
    // A search from the end meets POLYLINEX first and has to go on to the real one before it.
    QTest::newRow("a longer one last") << groups({{0, "POLYLINE"}, {8, "0"}, {0, "POLYLINEX"}});
}

void TestDxfGroups::lastPolylineForEveryStart()
{
    QFETCH(QByteArray, bytes);
    const int last = DxfLines::lastPolyline(bytes);
    // The end itself is a start too, with nothing left to find. Starts inside the word matter as
    // well: from its second letter on, that line no longer counts.
    for (int from = 0; from <= bytes.size(); ++from)
        QCOMPARE(DxfLines::polylineFrom(last, from), DxfLines::holdsPolyline(bytes, from));
}

// The reads found 64 bytes at a time, and the codes read without a branch
// a byte, are those nextChunk and dxfInt give, from every start: at a block's
// edge, at the read's length and past it, at the end with and without a
// line end.
void TestDxfGroups::readsAsTheLinesAreSplit_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("codes as written") << groups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {10, "1.5"}})
                                                .replace("\n0\n", "\n  0\n").replace("\n10\n", "\n 10\n");
    // Padding, tabs, signs, text after digits, empty lines, leading zeros and numbers past the
    // range of int are where a reader without branches could part from dxfInt.
    QTest::newRow("codes of all kinds")
        << QByteArray("0\n  0\n\t7\n+5\n-1\n 1 \n1001\n10010\n12a\n   \n\n 0 1\n00000000000000000000000000007\n"
                      "99999999999999999999\n-99999999999999999999\n0\n");
    QTest::newRow("CR LF and CR CR LF") << QByteArray("  0\r\nLINE\r\r\n 10\r\n1\r\n");
    QTest::newRow("no line end at the end") << QByteArray("  0\nLINE\n 10\n1.0");
    // Read from the start, the first line feed is byte 63, the last of its block; the next two are
    // bytes 128 and 129, at the beginning of the third block. The run of 130 then covers a whole
    // block that has no line feed.
    QTest::newRow("line ends across 64-byte blocks") << QByteArray(63, 'a') + '\n' + QByteArray(64, 'b') + "\n\n"
                                                            + QByteArray(130, 'c') + '\n';
    // The lengths lie just around 1024, where a line stops fitting into one read, and 2100 is more
    // than twice that, so a line continued over several reads is tried too.
    for (int length : {1021, 1022, 1023, 1024, 2100}) {
        const QByteArray line(length, 'x');
        QTest::addRow("a line of %d bytes", length) << QByteArray("1\n" + line + "\n0\nEOF\n");
        QTest::addRow("a line of %d bytes, CR LF", length) << QByteArray("1\n" + line + "\r\n0\nEOF\n");
        QTest::addRow("the last line, %d bytes", length) << QByteArray("1\n" + line);
    }
}

void TestDxfGroups::readsAsTheLinesAreSplit()
{
    QFETCH(QByteArray, bytes);
    // Each start gets a fresh Reads, which moves the line ends to other places relative to where
    // it began and also starts in the middle of lines.
    for (int from = 0; from <= bytes.size(); ++from) {
        DxfLines::Reads reads(bytes, from);
        int pos = from;
        DxfLines::Chunk expected, got;
        for (;;) {
            const bool more = DxfLines::nextChunk(bytes, pos, expected);
            // Both must run out at the same call. This is checked before the chunks are compared,
            // because after the last one there is nothing valid to compare.
            QCOMPARE(reads.next(got), more);
            if (!more)
                break;
            QCOMPARE(got.start, expected.start);
            QCOMPARE(got.length, expected.length);
            QCOMPARE(got.whole, expected.whole);
            QCOMPARE(reads.pos(), pos);
            // The code is compared for every chunk, value lines and long runs included, so text
            // such as LINE must give the same number both ways.
            QCOMPARE(DxfLines::codeOf(bytes, got), DxfLines::dxfInt(DxfLines::stripped(bytes, expected, false)));
        }
    }
}

// The test needs no window system, so it runs with a plain core application. The class is declared
// in a source file, which is why the moc output is included after it.
QTEST_GUILESS_MAIN(TestDxfGroups)
#include "tst_dxfgroups.moc"
