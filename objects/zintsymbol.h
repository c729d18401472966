#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;
struct zint_symbol;

// A small front end over libzint's C API: holds the symbol settings, encodes
// on demand and writes the symbol to a file (the format follows the file
// suffix, ".svg" for vector output) or paints it with QPainter.
// Every call encodes afresh; no encoding outlives a call.
class ZintSymbol
{
public:
    ZintSymbol() = default;

    void setText(const QString& text) { m_strText = text; }
    QString text() const { return m_strText; }
    void setSymbol(int symbology) { m_nSymbol = symbology; }
    int symbol() const { return m_nSymbol; }
    void setOption1(int v) { m_nOption1 = v; }
    void setOption2(int v) { m_nOption2 = v; }
    void setOption3(int v) { m_nOption3 = v; }
    void setShowText(bool show) { m_bShowText = show; }
    void setFgColor(const QColor& c) { m_fgColor = c; }
    void setBgColor(const QColor& c) { m_bgColor = c; }

    // Encodes the text without any output; false when libzint refuses it.
    bool encode();
    // Encodes and writes the symbol to fileName; false on refusal or when
    // the file cannot be written.
    bool save_to_file(const QString& fileName);
    // Encodes and paints the dark modules into rect (scaled to fit, centred
    // when keepAspect is set); false when the text is refused.
    bool render(QPainter& painter, const QRectF& rect, bool keepAspect);

    enum OutlineResult { OutlineDone, OutlineRefused, OutlineUnsupported };
    // Encodes and gives the dark modules as outlines, exactly as the vector
    // file read back through the SVG reader gives them: one closed path per
    // rectangle in libzint's order, corners at the file's 0.01 precision,
    // sides as cubic segments with single-precision control points at a
    // third and two thirds. width and height: the file's whole-unit size.
    // OutlineUnsupported (nothing changed) when the symbol holds more than
    // plain dark rectangles (hexagons, circles, texts, coloured modules):
    // those still go through the file.
    OutlineResult outlinePaths(QList<QPainterPath>& paths, float& width, float& height);

    // Outlines worked out ahead on worker threads for symbols about to be
    // made (the bar codes of a document being opened): until dropPrepared,
    // outlinePaths of the same settings takes the prepared result instead of
    // encoding again. The result is the same either way.
    static void prepareOutlines(const QList<ZintSymbol>& symbols);
    static void dropPrepared();
    // The same end, the prepared outlines handed over instead of let go here:
    // thousands of small blocks, which the caller may free on a helper.
    struct Prepared;
    static std::shared_ptr<Prepared> takePrepared();

    // libzint's code of the last call: 0 success, 1..4 warnings, 5 and up errors.
    int error() const { return m_nError; }
    // libzint's message of the last call ("Error 284: ..."), empty on success.
    QString lastError() const { return m_strError; }
    bool hasErrors() const { return m_nError >= 5; }

private:
    // A symbol set up from these settings; hand it back to releaseSymbol.
    zint_symbol* createSymbol() const;
    static void releaseSymbol(zint_symbol* symbol);
    int finish(zint_symbol* symbol, int result);
    OutlineResult encodeOutline(QList<QPainterPath>& paths, float& width, float& height);
    // Everything the encoding depends on.
    QString preparedKey() const;

    QString m_strText;
    int m_nSymbol = 20;
    int m_nOption1 = -1;
    int m_nOption2 = 0;
    int m_nOption3 = 0;
    bool m_bShowText = true;
    QColor m_fgColor = Qt::black;
    QColor m_bgColor = Qt::white;
    int m_nError = 0;
    QString m_strError;
};
