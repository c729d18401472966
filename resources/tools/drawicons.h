#pragma once

// The drawing helpers and icon pieces that drawicons.cpp and its parts share.
// Every piece draws on a painter already scaled to its grid (16 units a side
// for the main window's icons, the size `s` for the dialogs').

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStringList>
#include <QtEndian>
#include <cmath>
#include <functional>

namespace drawicons {

inline const QColor kInk(0x3A, 0x46, 0x5A);

// Every file written, for the contact sheet.
inline QStringList g_written;

// ---- main window icons ------------------------------------------------------
// Tool bar and menu icons are drawn at 96 px on a 16-unit grid (6 px a unit):
// QIcon scales them by whole factors to 16 (6:1), 24 (4:1) and 32 (3:1) px, so
// strokes of one unit on half-unit centres stay sharp at every size the bars use.

inline const QColor kAccent(0x15, 0x76, 0xC3);
inline const QColor kPale(0xD6, 0xE6, 0xF5);
inline const QColor kOrange(0xF5, 0xA6, 0x23);
inline const QColor kFolder(0xF5, 0xC2, 0x42);
inline const QColor kGreen(0x2A, 0xC3, 0x8A);
inline const QColor kRed(0xE0, 0x3E, 0x3E);
inline const QColor kGrey(0x9A, 0xA5, 0xB4);

using UnitDraw = std::function<void(QPainter&)>;

// Shared strokes, shapes and file writers (drawicons_base.cpp).
QPainterPath closedPath(std::initializer_list<QPointF> points);
void save(const QString& dir, const QString& name, int size, const std::function<void(QPainter&, double)>& draw);
QPen strokePen(const QColor& c, double w);
void unitIcon(const QString& dir, const QString& name, const UnitDraw& draw, int size = 96);
QPen ln(const QColor& c = kInk, double w = 1.0);
QPen rd(const QColor& c = kInk, double w = 1.0);
QPen dashed(const QColor& c = kInk);
void box(QPainter& p, const QRectF& r, const QColor& fill, const QPen& pen = ln());
void solid(QPainter& p, const QRectF& r, const QColor& fill);
void mirrorX(QPainter& p);
void transpose(QPainter& p);
void arrowHead(QPainter& p, QPointF tip, double angleDeg, double len, const QColor& c);
void arrowLine(QPainter& p, QPointF a, QPointF b, const QColor& c, double w = 1.0, double head = 3.0);
void arcArrow(QPainter& p, double r, double start, double span, const QColor& c, double w = 1.5);
void pageShape(QPainter& p, const QRectF& r, const QColor& fill);
void plusSign(QPainter& p, QPointF c, double half, const QColor& col, double w = 1.5);
void saveIco(const QString& path, const QList<int>& sizes);

// Dialog icons (drawicons_dialogs.cpp).
void disc(QPainter& p, double s, const QColor& fill);
void information(QPainter& p, double s, const QColor& fill);
void error(QPainter& p, double s);
void success(QPainter& p, double s);
void question(QPainter& p, double s);
void warning(QPainter& p, double s);
void chevron(QPainter& p, double s, bool down);
void pencil(QPainter& p, double s);
void arrow(QPainter& p, double s, double angle);
void messageIcons(const QString& out, const QString& common, const QString& edit);

// Main window glyphs on the 16-unit grid (drawicons_glyphs.cpp).
void gear(QPainter& p);
void folder(QPainter& p, bool open);
void floppy(QPainter& p);
void smallPencil(QPainter& p, double x, double y, double len);
void sliders(QPainter& p);
void bag(QPainter& p);
void windowButton(QPainter& p, const QString& kind);
void logo(QPainter& p);
void penSwatch(QPainter& p, double s, const QColor& colour, int number);
void picture(QPainter& p);
void letterT(QPainter& p);
void shapes(QPainter& p);
void freehand(QPainter& p);
void bezierNodes(QPainter& p);
void qrCode(QPainter& p);
void linearCode(QPainter& p);
void tiles(QPainter& p);
void pointer(QPainter& p);
void hand(QPainter& p);
void moveArrows(QPainter& p);
void magnifier(QPainter& p, int sign);
void cornerBrackets(QPainter& p);
void viewAll(QPainter& p);
void viewSelect(QPainter& p);
void viewWorkspace(QPainter& p);
void undoArrow(QPainter& p);
void trash(QPainter& p);
void copyPages(QPainter& p);
void hatchBox(QPainter& p);
void offsetShape(QPainter& p);
void squareGrid(QPainter& p, int cols, int rows, bool graded);
void ringArray(QPainter& p);
void alignBars(QPainter& p, const QString& kind);
void stacking(QPainter& p);
void zOrder(QPainter& p, bool up, bool allTheWay);
void combineShape(QPainter& p);
void groupShape(QPainter& p, bool grouped);
void centreMark(QPainter& p);
void rotateIcon(QPainter& p, bool clockwise);
void mirrorIcon(QPainter& p, bool vertical);
void cameraIcon(QPainter& p);
void offline(QPainter& p);
void target(QPainter& p);
void cube(QPainter& p);
void listRows(QPainter& p);
void padlock(QPainter& p, bool locked);
void windowFrame(QPainter& p, const QRectF& r);
void regularPolygon(QPainter& p, int sides);

// Machine model pictures (drawicons_machines.cpp).
void machine(QPainter& p, const QString& kind);
void deviceBackground(QPainter& p, double w, double h);
void machinePictures(const QString& img);

} // namespace drawicons
