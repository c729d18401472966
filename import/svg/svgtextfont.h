#pragma once

#include <QFont>
#include <QString>

#include <memory>

class QFontMetricsF;

// The font that Qt Svg draws an SVG text's glyphs in, measured in the text's
// user units, for text the import lays out itself (flowed lines, shifted
// runs, glyphs along a path). Qt Svg lays text out at 100 px and scales it
// down; the metrics here are taken the same way, so that what is measured is
// what is drawn.
class SvgTextFont
{
public:
    // familyList as a font-family property gives it ("'A B', C, sans-serif");
    // size in user units.
    SvgTextFont(const QString& familyList, double size, bool bold, bool italic);
    ~SvgTextFont();
    SvgTextFont(const SvgTextFont&) = delete;
    SvgTextFont& operator=(const SvgTextFont&) = delete;

    // The one family to write on laid out text: Qt Svg takes a list as one
    // name it cannot find and falls back to another font, where SVG draws
    // with the first family of the list that is there (a generic name is
    // always there). Empty when the list is.
    const QString& family() const { return m_family; }
    double size() const { return m_size; }
    bool bold() const { return m_font.bold(); }
    bool italic() const { return m_font.italic(); }

    // The advance of a run of text, kerning included.
    double advance(const QString& text) const;
    double ascent() const;
    double descent() const;
    double lineSpacing() const;
    // The ascent as Inkscape lays flowed lines out with it: the font's
    // typographic ascender over its ascender and descender together, of the
    // size (Qt's ascent and descent where the font has no such table).
    double emAscent() const;

    // The first family of a font-family list that the font database has (a
    // generic family counts as had, and an alias that fontconfig resolves to
    // a real family as that family); the first of the list when none is.
    static QString firstInstalled(const QString& familyList);

private:
    QString m_family;
    double m_size;
    QFont m_font;
    std::unique_ptr<QFontMetricsF> m_metrics;
    double m_emAscent = 0; // of 1 em
};
