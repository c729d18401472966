#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

// Small DXF drawings written as group-code / value pairs, for the DXF
// import tests.
namespace DxfFixture {

using Pairs = QList<QPair<int, QString> >;

Pairs pairs(std::initializer_list<QPair<int, QString> > list);
Pairs line(double x1, double y1, double x2, double y2, const QString& layer = QStringLiteral("0"));
Pairs circle(double cx, double cy, double r);
Pairs arc(double cx, double cy, double r, double a1, double a2);
Pairs insert(const QString& name, double x, double y, double sx = 1, double sy = 1, double angle = 0,
             int cols = 1, int rows = 1, double colSp = 0, double rowSp = 0);
Pairs extents(double minX, double minY, double maxX, double maxY);
// The entity with extra group codes right after its type (paper space 67,
// extrusion 210/220/230, ...).
Pairs with(const Pairs& entity, const Pairs& extra);
// The entity (and its parts) moved to the layer.
Pairs onLayer(Pairs entity, const QString& layer);

// A LAYER table: name, colour (negative: the layer is off) and flags (1:
// frozen).
struct Layer
{
    QString name;
    int colour = 7;
    int flags = 0;
};
Pairs layerTable(const QList<Layer>& layers);

// A whole file: HEADER (when given), TABLES (when given), BLOCKS (each a
// name, a base point and its entities) and ENTITIES.
struct Block
{
    QString name;
    double baseX = 0;
    double baseY = 0;
    Pairs entities;
};
QByteArray document(const Pairs& entities, const QList<Block>& blocks = {}, const Pairs& header = {},
                    const Pairs& tables = {});

// Writes the bytes to name in dir and returns the full path.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& content);

// Registers the fixed test font once; returns its family ("Liberation Sans").
QString testFontFamily();

}
