#pragma once

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>

class SvgOutlinePipe;

// Prepares an SVG document for outline capture: every shape is restyled to be
// stroked without fill, so that each shape draws exactly one outline whatever
// its own style (fill-only shapes included), and text to be filled, so that its
// glyphs are drawn. What the drawing does not show (display:none, hidden
// visibility) is left out, and a nested <svg> becomes a group placed where its
// viewport is (a link outside text a group as it stands). A presentation
// attribute gives way to the same property in the element's style or in a
// style sheet rule with a simple selector (SvgRewriter folds the whole
// cascade first, so a rewritten document holds no style sheet). Also reads the drawing's size from
// the root's width, height and viewBox.
class SvgOutlineSource
{
public:
    // An attribute that gives an element the forced style stroked in its
    // value's colour instead of black (the clip markers of SvgRewriter).
    static constexpr const char* kOutlineColour = "data-beamdesk-outline";

    // False when the document does not parse as XML or its root is not <svg>.
    // size is in px at dpi (user units are px; 0 where the root gives none);
    // viewBox is null when the root has no usable one (a page in mm, cm, in,
    // pt or pc without one has its size in user units as its viewBox); aspectRatio, when
    // given, gets the root's preserveAspectRatio as written.
    static bool prepare(const QByteArray& svg, float dpi, QByteArray& outlines, QSizeF& size,
                        QRectF& viewBox, QString* aspectRatio = nullptr);

    // The same restyling written into a pipe block by block as it goes, for
    // Qt Svg to read on another thread; the pipe is not finished here. Qt Svg
    // stops reading a reader it does not own at the first </svg>, so this is
    // for documents with one <svg> only (see streamable()). 0 when done (size
    // and viewBox as prepare() gives them), 1 when the document fails as it
    // would in prepare(), 2 when a style sheet or a nested <svg> turned up:
    // then what went into the pipe is not to be used, prepare() is.
    static int stream(const QByteArray& svg, float dpi, SvgOutlinePipe& pipe, QSizeF& size,
                      QRectF& viewBox, QString* aspectRatio = nullptr);
    // Whether stream() is worth trying: one "<svg" and no sign of a style sheet.
    static bool streamable(const QByteArray& svg);

    // A length such as "100mm", "2in", "30" or "50%" in px at dpi; percentages
    // are of the reference length. False when it does not read as a length.
    static bool parseLength(const QString& text, float dpi, double reference, double& px);

    // The same in user units (1/96 inch), as lengths inside the drawing are.
    static bool parseUserLength(const QString& text, double reference, double& units);

    // "x y width height", null unless the width and height are positive.
    static QRectF parseViewBox(const QString& text);
    // Where a viewBox is drawn in a viewport of the given size (origin at its
    // top-left) by a preserveAspectRatio value ("xMidYMid meet" when empty or
    // invalid; "slice" overflows the viewport, and the import clips what
    // lies outside it).
    static QRectF viewBoxTarget(const QRectF& viewBox, const QSizeF& viewport,
                                const QString& preserveAspectRatio);
};
