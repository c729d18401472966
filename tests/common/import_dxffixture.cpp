/*
 * Builds DXF text in two stages. The entity functions return plain lists of pairs, which with()
 * and onLayer() can still alter and which can be joined with +=. document() then puts the lists
 * into sections and turns them into bytes, and write() stores these in a temporary directory for a
 * reader to open. Codes and values stay unchecked throughout, so a test can also build odd input.
 */
#include "import_dxffixture.h"

#include <QFile>
#include <QFontDatabase>

namespace DxfFixture {

namespace {
// 17 significant digits bring any double back exactly when parsed: 0.1 becomes
// 0.10000000000000001. QString::number ignores the locale, so the decimal sign stays a point.
QString num(double v) { return QString::number(v, 'g', 17); }

// DXF puts the code on one line and its value on the next, so a line break inside a value would
// shift each pair after it.
void append(QByteArray& out, const Pairs& list)
{
    for (const auto& p : list) {
        out += QByteArray::number(p.first) + '\n';
        out += p.second.toUtf8() + '\n';
    }
}
}

Pairs pairs(std::initializer_list<QPair<int, QString> > list) { return Pairs(list); }

Pairs line(double x1, double y1, double x2, double y2, const QString& layer)
{
    return {{0, "LINE"}, {8, layer}, {10, num(x1)}, {20, num(y1)}, {30, "0"},
            {11, num(x2)}, {21, num(y2)}, {31, "0"}};
}

Pairs circle(double cx, double cy, double r)
{
    return {{0, "CIRCLE"}, {8, "0"}, {10, num(cx)}, {20, num(cy)}, {30, "0"}, {40, num(r)}};
}

Pairs arc(double cx, double cy, double r, double a1, double a2)
{
    // DXF takes the angles of codes 50 and 51 in degrees, counterclockwise from the first to the
    // second.
    return {{0, "ARC"}, {8, "0"}, {10, num(cx)}, {20, num(cy)}, {30, "0"}, {40, num(r)}, {50, num(a1)}, {51, num(a2)}};
}

Pairs insert(const QString& name, double x, double y, double sx, double sy, double angle, int cols, int rows,
             double colSp, double rowSp)
{
    Pairs p{{0, "INSERT"}, {8, "0"}, {2, name}, {10, num(x)}, {20, num(y)}, {30, "0"},
            {41, num(sx)}, {42, num(sy)}, {43, "1"}, {50, num(angle)}};
    // A single insert leaves the array codes out, and its spacings are then ignored. With 3
    // columns and 1 row all four are written, 70 as 3 and 71 as 1.
    if (cols != 1 || rows != 1)
        p += Pairs{{70, QString::number(cols)}, {71, QString::number(rows)}, {44, num(colSp)}, {45, num(rowSp)}};
    return p;
}

Pairs extents(double minX, double minY, double maxX, double maxY)
{
    return {{9, "$EXTMIN"}, {10, num(minX)}, {20, num(minY)}, {30, "0"},
            {9, "$EXTMAX"}, {10, num(maxX)}, {20, num(maxY)}, {30, "0"}};
}

Pairs with(const Pairs& entity, const Pairs& extra)
{
    // The 0 pair has to stay first, since it starts the entity; extra pairs put before it would
    // belong to whatever came earlier.
    Pairs out = entity.mid(0, 1);
    out += extra;
    out += entity.mid(1);
    return out;
}

Pairs onLayer(Pairs entity, const QString& layer)
{
    // Changes each code 8 in the list, so a list of several entities moves as a whole; an entity
    // without that code stays as it is.
    for (auto& p : entity) {
        if (p.first == 8)
            p.second = layer;
    }
    return entity;
}

Pairs layerTable(const QList<Layer>& layers)
{
    Pairs p{{0, "TABLE"}, {2, "LAYER"}, {70, QString::number(layers.size())}};
    for (const Layer& l : layers)
        p += Pairs{{0, "LAYER"}, {2, l.name}, {70, QString::number(l.flags)}, {62, QString::number(l.colour)},
                   {6, "CONTINUOUS"}};
    p += Pairs{{0, "ENDTAB"}};
    return p;
}

QByteArray document(const Pairs& entities, const QList<Block>& blocks, const Pairs& header, const Pairs& tables)
{
    QByteArray out;
    auto section = [&out](const char* name, const Pairs& body) {
        append(out, {{0, "SECTION"}, {2, name}});
        append(out, body);
        append(out, {{0, "ENDSEC"}});
    };
    if (!header.isEmpty())
        section("HEADER", header);
    if (!tables.isEmpty())
        section("TABLES", tables);
    // Blocks come before ENTITIES, so an INSERT there refers to a block already read.
    if (!blocks.isEmpty()) {
        Pairs body;
        for (const Block& b : blocks) {
            body += Pairs{{0, "BLOCK"}, {8, "0"}, {2, b.name}, {70, "0"},
                          {10, num(b.baseX)}, {20, num(b.baseY)}, {30, "0"}, {3, b.name}};
            body += b.entities;
            body += Pairs{{0, "ENDBLK"}, {8, "0"}};
        }
        section("BLOCKS", body);
    }
    // Written even when there are no entities, unlike the sections above.
    section("ENTITIES", entities);
    append(out, {{0, "EOF"}});
    return out;
}

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    // The file is closed when f goes out of scope, so its bytes are flushed before the caller gets
    // the path.
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
    return path;
}

QString testFontFamily()
{
    // The static runs the lambda on the first call only. If the font cannot be loaded, the family
    // list is empty and so is the name returned from then on.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

}
