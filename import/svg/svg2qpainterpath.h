#pragma once

#include <QList>
#include <QPainterPath>
#include <QString>

class QBuffer;
struct NSVGimage;

// SVG drawing to painter paths, one per shape that has elements, in document
// order (text as its glyph outlines, one path a drawn run; a shape's markers
// as the outlines of their content, after the shape); every outline as
// cubic segments, closed sub-paths closed. What the drawing does not show
// (display:none, hidden visibility) is left out. Units are px at the given dpi
// (1 user unit = 1 px; "mm" = dpi / 25.4 px); the root's viewBox and nested
// viewports are placed by their preserveAspectRatio; where the root's viewBox
// overflows its viewport ("slice"), what lies outside the viewport is cut
// away, as the drawing shows it. On failure the list,
// width and height are left unchanged.

// A file: false when it cannot be opened, is empty, cannot be read whole or
// does not parse. A file that is no whole XML document (one cut short, say)
// is never drawn in part: why then tells the line and column where its XML
// ends or breaks, in the user's language.
bool svg2QPainterPath(QString file, float dpi, QList<QPainterPath>& paths, float& width,
                      float& height, QString* why = nullptr);
// A memory block: false for null data or a length that is not positive.
bool svg2QPainterPath(char* data, int length, float dpi, QList<QPainterPath>& paths,
                      float& width, float& height);
// The buffer's own bytes.
bool svg2QPainterPath(QBuffer& buffer, float dpi, QList<QPainterPath>& paths, float& width,
                      float& height);
// An already parsed drawing (left to its owner); false for null.
bool svg2QPainterPath(NSVGimage* image, QList<QPainterPath>& paths);
