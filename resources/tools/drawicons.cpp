// Draws every icon and picture of the program into resources/images/: the
// core dialogs' icons and the main window's (tool bars, menus, pen buttons,
// title strip, logo, machine models). Build and run by hand; the pictures are
// committed. The pieces are drawn in drawicons_*.cpp. The program's mark is also drawn for the desktop (menus, the
// ".bwf" document type) into packaging/icons/ beside resources/:
//   g++ -std=c++17 -fPIC drawicons*.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/drawicons
//   QT_QPA_PLATFORM=offscreen /tmp/drawicons ../images [contact-sheet.png]
// The optional contact sheet shows each icon through QIcon at 16, 24 and 32 px,
// as the tool bars and menus scale them.
#include "drawicons.h"

using namespace drawicons;

namespace {

// ---- contact sheet
void contactSheet(const QString& path, const QString& root)
{
    // Each cell stacks a white band, a blue band and a caption, and six cells make a sheet 900 px
    // wide. The paths come from g_written, which the save helpers append to, so this must run
    // after the icons have been drawn.
    const int cols = 6, cellW = 150, cellH = 84;
    QStringList icons;
    for (const QString& f : g_written)
        icons.append(f);
    // Rounds up so a part-filled last row still gets its space: 13 icons give (13 + 5) / 6 = 3
    // rows.
    const int rows = (icons.size() + cols - 1) / cols;
    QImage sheet(cols * cellW, rows * cellH, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(10);
    p.setFont(font);
    for (int i = 0; i < icons.size(); ++i) {
        const int x = (i % cols) * cellW, y = (i / cols) * cellH;
        // The blue band runs from y + 40 to y + 70. Each icon appears once on white and once on
        // this blue, which shows whether its edges and white parts read on both.
        p.fillRect(QRect(x, y + 40, cellW, 30), QColor(0x15, 0x76, 0xC3));
        // Loads the picture back from disk, so the sheet shows the saved file and not the
        // painter's result in memory.
        const QIcon icon(icons[i]);
        int cx = x + 6;
        for (int s : {16, 24, 32}) {
            // Lines the three sizes up on a common bottom edge at y + 36: 16 px starts at y + 20,
            // 32 px at y + 4.
            p.drawPixmap(cx, y + 4 + (32 - s), icon.pixmap(s, s));
            // Centres the icon in the 30 px band: 16 px is put 7 down and 24 px 3 down. For 32 px
            // the division gives -1, and the added 1 brings it back to the band's top edge.
            p.drawPixmap(cx, y + 40 + (30 - s) / 2 + (s == 32 ? 1 : 0), icon.pixmap(s, s));
            // The icons start at 6, 32 and 66 from the cell's left edge and end at 98, well within
            // its 150 px.
            cx += s + 10;
        }
        p.setPen(Qt::black);
        QString name = icons[i];
        // For a path below root this cuts root and the slash after it: "../images/images/open.png"
        // becomes "images/open.png".
        name.remove(0, root.size() + 1);
        p.drawText(QRect(x + 2, y + 70, cellW - 4, 14), Qt::AlignLeft | Qt::AlignVCenter, name);
        p.setPen(QColor(0xDD, 0xDD, 0xDD));
        // An outlined rectangle covers one pixel more than its width and height, hence the - 1
        // that keeps the frame inside its own cell.
        p.drawRect(QRect(x, y, cellW - 1, cellH - 1));
    }
    p.end();
    sheet.save(path);
}

// The program's mark: the window icon and the desktop's sizes.
void logoIcons(const QString& out, const QString& img)
{
    // 30 stands first, out of size order, because saveIco keeps the list's order and a style-sheet
    // border image takes the first entry.
    saveIco(img + "/logo.ico", {30, 16, 24, 32, 48, 96});
    // Resolved against out and not the working directory: from resources/images, two levels up is
    // the folder that holds resources.
    const QString desktop = QDir(out).absoluteFilePath("../../packaging/icons");
    // QImage::save does not create folders, so this one has to exist before the loop below. mkpath
    // also succeeds when it is already there.
    QDir().mkpath(desktop);
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        save(desktop, QStringLiteral("beamdesk-%1.png").arg(size), size, [](QPainter& p, double s) {
            // save() hands over an unscaled painter and the side in pixels, while logo draws on
            // the 16-unit grid. At 256 px a unit becomes 16 px.
            p.scale(s / 16.0, s / 16.0);
            logo(p);
        });
}

// The file and window commands of the main window.
void fileIcons(const QString& img)
{
    // A piece that takes just the painter can be passed as it is; one with further arguments needs
    // a lambda to bind them.
    unitIcon(img, "setting.png", gear);
    unitIcon(img, "open.png", [](QPainter& p) { folder(p, true); });
    unitIcon(img, "new.png", [](QPainter& p) {
        // The page goes first so that the plus sign lies over its lower right corner.
        pageShape(p, QRectF(2.5, 1.5, 10, 13), Qt::white);
        plusSign(p, QPointF(11.5, 11.5), 3.0, kGreen, 2.0);
    });
    unitIcon(img, "save_file.png", floppy);
    unitIcon(img, "save_file_as.png", [](QPainter& p) {
        // The smaller scale is for the floppy alone: its far edge moves from 14.5 to 11.6 units,
        // which makes room for the pencil. Without the restore the pencil would shrink and shift
        // too.
        p.save();
        p.scale(0.8, 0.8);
        floppy(p);
        p.restore();
        smallPencil(p, 8.5, 15, 9);
    });
    unitIcon(img, "custom.png", sliders);
    // question is a dialog piece that works in fractions of a side length. The painter is already
    // scaled here, so the full side is 16 units, not 96 pixels.
    unitIcon(img, "help.png", [](QPainter& p) { question(p, 16.0); });
    unitIcon(img, "store.png", bag);
    // windowButton draws in real pixels for a 30 px picture, so these go through save() and not
    // through unitIcon, which would scale them.
    for (const char* kind : {"min", "max", "normal", "close"})
        save(img, QStringLiteral("light_btn_%1.png").arg(kind), 30,
             [kind](QPainter& p, double) { windowButton(p, QString::fromLatin1(kind)); });
}

// The pen buttons, each in its pen's colour with its number.
void penIcons(const QString& img)
{
    // These values carry no alpha. QColor's constructor from a QRgb ignores alpha, so the swatches
    // come out opaque.
    const QRgb pens[8] = {0x000000, 0x0000FF, 0xFF0000, 0x00FF00, 0xFF00FF, 0xFFFF00, 0xFF7D7D, 0x7D0000};
    // Files and labels count from 1 while the array counts from 0: pens[0] becomes pen01.png with
    // the number 1. The lambda may hold pens by reference because save() runs it before returning.
    for (int i = 0; i < 8; ++i)
        save(img, QStringLiteral("pen0%1.png").arg(i + 1), 50,
             [&, i](QPainter& p, double s) { penSwatch(p, s, QColor(pens[i]), i + 1); });
}

// The drawing and view commands.
void toolIcons(const QString& img)
{
    unitIcon(img, "image.png", picture);
    unitIcon(img, "text.png", letterT);
    unitIcon(img, "shape.png", shapes);
    unitIcon(img, "draw.png", freehand);
    unitIcon(img, "vector.png", bezierNodes);
    // code.png and barcode.png get the same picture, so a change to qrCode alters both.
    unitIcon(img, "code.png", qrCode);
    unitIcon(img, "barcode.png", qrCode);
    unitIcon(img, "onebarcode.png", linearCode);
    unitIcon(img, "insert.png", tiles);
    unitIcon(img, "selete.png", pointer);
    unitIcon(img, "drag.png", hand);
    unitIcon(img, "translate.png", moveArrows);
    unitIcon(img, "zoom.png", [](QPainter& p) { magnifier(p, 0); });
    unitIcon(img, "zoom_in.png", [](QPainter& p) { magnifier(p, 1); });
    unitIcon(img, "zoom_out.png", [](QPainter& p) { magnifier(p, -1); });
    unitIcon(img, "view_all.png", viewAll);
    unitIcon(img, "view_select.png", viewSelect);
    unitIcon(img, "view_workspace.png", viewWorkspace);
    unitIcon(img, "undo.png", undoArrow);
    // The mirror must be set before the arrow is drawn. It maps x to 16 - x, so the arrow's tip
    // moves from 1.5 to 14.5. No restore is needed, as each file has its own painter.
    unitIcon(img, "redo.png", [](QPainter& p) { mirrorX(p); undoArrow(p); });
}

// The arrangement commands and the camera, location and 3D buttons.
void arrangeIcons(const QString& img)
{
    unitIcon(img, "hatch.png", hatchBox);
    unitIcon(img, "offset.png", offsetShape);
    unitIcon(img, "array.png", [](QPainter& p) { squareGrid(p, 3, 3, true); });
    unitIcon(img, "rect_array.png", [](QPainter& p) { squareGrid(p, 3, 3, false); });
    unitIcon(img, "circle_array.png", ringArray);
    // The same picture as align_left.png, which the loop below writes.
    unitIcon(img, "align.png", [](QPainter& p) { alignBars(p, "left"); });
    // Each name serves both as file suffix and as the kind alignBars compares against. A name
    // alignBars does not know would give an empty, transparent picture.
    for (const char* kind : {"left", "right", "top", "bottom", "v", "h", "center", "h_avg", "v_avg"})
        unitIcon(img, QStringLiteral("align_%1.png").arg(kind), [kind](QPainter& p) { alignBars(p, kind); });
    unitIcon(img, "pailie.png", stacking);
    // The first flag picks up or down, the second adds the bar for going all the way.
    unitIcon(img, "zvalue_top.png", [](QPainter& p) { zOrder(p, true, true); });
    unitIcon(img, "zvalue_upper.png", [](QPainter& p) { zOrder(p, true, false); });
    unitIcon(img, "zvalue_lower.png", [](QPainter& p) { zOrder(p, false, false); });
    unitIcon(img, "zvalue_bottom.png", [](QPainter& p) { zOrder(p, false, true); });
    unitIcon(img, "combine.png", combineShape);
    unitIcon(img, "group.png", [](QPainter& p) { groupShape(p, true); });
    unitIcon(img, "ungroup.png", [](QPainter& p) { groupShape(p, false); });
    unitIcon(img, "center.png", centreMark);
    unitIcon(img, "rotate.png", [](QPainter& p) { rotateIcon(p, true); });
    unitIcon(img, "mirror.png", [](QPainter& p) { mirrorIcon(p, false); });
    unitIcon(img, "camera.png", cameraIcon);
    // save.png shows the job going into the machine; the floppy disk is in save_file.png.
    unitIcon(img, "save.png", offline);
    unitIcon(img, "location.png", target);
    unitIcon(img, "3d.png", cube);
}

// The shape picker's five shapes.
void shapeIcons(const QString& img)
{
    // The line ends at the centres of the two handles, (2.5, 13.5) and (13.5, 2.5). The handles
    // come later and cover its ends.
    unitIcon(img, "graph1.png", [](QPainter& p) {
        p.setPen(rd(kInk, 1.2));
        p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
        box(p, QRectF(1, 12, 3, 3), Qt::white, ln(kAccent, 1.0));
        box(p, QRectF(12, 1, 3, 3), Qt::white, ln(kAccent, 1.0));
    });
    unitIcon(img, "graph2.png", [](QPainter& p) {
        p.setPen(ln());
        p.setBrush(kPale);
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    });
    unitIcon(img, "graph3.png", [](QPainter& p) { box(p, QRectF(1.5, 3.5, 13, 9), kPale); });
    unitIcon(img, "graph4.png", [](QPainter& p) { regularPolygon(p, 5); });
    unitIcon(img, "graph5.png", [](QPainter& p) { regularPolygon(p, 6); });
}

// The multi-document commands keep their bitmap names.
void bitmapIcon(const QString& img, const QString& name, const UnitDraw& draw)
{
    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    // A white ground is needed because the RGB32 conversion below drops alpha, and transparent
    // pixels would turn black.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(6, 6);
    draw(p);
    p.end();
    image.convertToFormat(QImage::Format_RGB32).save(img + "/" + name, "BMP");
    // This function writes its file without save(), so it has to enter the path for the contact
    // sheet itself.
    g_written.append(img + "/" + name);
}

void windowIcons(const QString& img)
{
    bitmapIcon(img, "100.bmp", [](QPainter& p) {
        windowFrame(p, QRectF(1.5, 2.5, 13, 11));
        plusSign(p, QPointF(8, 9), 3.0, kGreen, 2.0);
    });
    // Drawn from back to front. Each frame is 3 units lower than the last, which leaves the title
    // strip of the one behind in view.
    bitmapIcon(img, "400.bmp", [](QPainter& p) {
        windowFrame(p, QRectF(1.5, 1.5, 9, 7));
        windowFrame(p, QRectF(3.5, 4.5, 9, 7));
        windowFrame(p, QRectF(5.5, 7.5, 9, 7));
    });
    // Four 6-unit frames with a gap of one unit between their outlines' centre lines, from 7.5 to
    // 8.5.
    bitmapIcon(img, "406.bmp", [](QPainter& p) {
        windowFrame(p, QRectF(1.5, 1.5, 6, 6));
        windowFrame(p, QRectF(8.5, 1.5, 6, 6));
        windowFrame(p, QRectF(1.5, 8.5, 6, 6));
        windowFrame(p, QRectF(8.5, 8.5, 6, 6));
    });
}

// The object list's and the editing panel's commands.
void editIcons(const QString& edit)
{
    unitIcon(edit, "delobj_static.png", trash);
    unitIcon(edit, "copy_static.png", copyPages);
    unitIcon(edit, "objList.png", listRows);
    // The four rotate and mirror files come from two pieces, each called with its flag set both
    // ways.
    unitIcon(edit, "rotaion_clockwise.png", [](QPainter& p) { rotateIcon(p, true); });
    unitIcon(edit, "rotaion_nclockwise.png", [](QPainter& p) { rotateIcon(p, false); });
    unitIcon(edit, "mirror_h.png", [](QPainter& p) { mirrorIcon(p, false); });
    unitIcon(edit, "mirror_v.png", [](QPainter& p) { mirrorIcon(p, true); });
    unitIcon(edit, "lock.png", [](QPainter& p) { padlock(p, true); });
    unitIcon(edit, "unlock.png", [](QPainter& p) { padlock(p, false); });
}

} // namespace

int main(int argc, char* argv[])
{
    // Must exist before the drawing starts: penSwatch needs fonts and the contact sheet needs
    // pixmaps. The event loop is not started.
    QGuiApplication app(argc, argv);
    // The default is relative to the working directory, so it fits a run from the tools folder.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("../images");
    const QString img = out + "/images";
    const QString edit = out + "/edit";
    messageIcons(out, out + "/common", edit);
    logoIcons(out, img);
    fileIcons(img);
    penIcons(img);
    toolIcons(img);
    arrangeIcons(img);
    shapeIcons(img);
    windowIcons(img);
    editIcons(edit);
    machinePictures(img);
    // Comes last because the sheet lists what the calls above have written.
    if (argc > 2)
        contactSheet(QString::fromLocal8Bit(argv[2]), out);
    return 0;
}
