#include "svg2qpainterpath.h"

#include <QBuffer>

#include "import/nsvgimage.h"

bool svg2QPainterPath(QString, float, QList<QPainterPath>&, float&, float&)
{
    return false;
}

bool svg2QPainterPath(char*, int, float, QList<QPainterPath>&, float&, float&)
{
    return false;
}

bool svg2QPainterPath(QBuffer&, float, QList<QPainterPath>&, float&, float&)
{
    return false;
}

bool svg2QPainterPath(NSVGimage*, QList<QPainterPath>&)
{
    return false;
}
