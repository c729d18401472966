#pragma once

#include <QByteArray>

// Rewrites what Qt Svg does not draw as the drawing shows it into what it
// draws, before the outline restyling:
// - the style sheets' rules, the style attribute and the presentation
//   attributes are folded into each element's style as the CSS cascade
//   picks the winners (a font shorthand as its longhands), and the style
//   sheets go;
// - a <use> of a <symbol> becomes a group with the symbol's content, its
//   viewBox mapped onto the use's place and size;
// - text whose <tspan>s carry their own x or y (lines) becomes one <text> a
//   positioned run, without the white space at its ends; a text loses the
//   white space at its start and end and between its tspans alone, a <tref>
//   is the text it refers to, a font-family list names the first installed
//   family of it (an alias as the family fontconfig gives for it);
// - flowed text (a <flowRoot>, or <text> with shape-inside or inline-size)
//   is wrapped into lines inside its frame shapes in turn (a rectangle's
//   box, any other shape's inside where it covers nine tenths of a line's
//   height), less the boxes of
//   the excluded ones, breaking where Unicode line breaking allows (CJK
//   between characters), one <text> a line, its runs in tspans of their
//   own style (a line as high as its runs' line boxes);
// - a font-size in em, ex or percent becomes px of the parent's size;
// - text whose characters dx or dy shift, or letter or word spacing
//   spaces, becomes one <text> a run at its place, and text on a path one
//   <text> a character, turned to the path;
// - a <clipPath>, <mask>, <symbol>, <marker> or <pattern> outside <defs>
//   goes into one, so that its content is not drawn where it stands;
// - a path, line, polyline or polygon with markers draws them at its
//   vertices (a copy of the marker's content each);
// - an element with a clip-path or a mask is wrapped in marker shapes around
//   the shapes of its clip region (see SvgCaptureEngine's clip colours), so
//   that its outlines can be clipped once they are captured; inside <defs>
//   too, for the <use>s that draw it.
class SvgRewriter
{
public:
    // Whether the document may hold any of these (a quick look at its bytes).
    static bool needed(const QByteArray& svg);
    // False when the document does not read as XML; out is then untouched.
    static bool rewrite(const QByteArray& svg, QByteArray& out);
};
