#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QTransform>

#include "objects/cobjbase.h"
#include "objects/itempaintcache.h"

// What the text kinds (text, serial number, date and time) share: the font,
// spacing and alignment they lay out with, the list of rule items, the
// property keys of the font, and the drawing through the paint cache.
// Heights and spacings are kept as set; applyFontHeight/applyLetterSpacing
// turn them into the font's units, which is where the kinds differ.
//
// The marking data and the transforms here are those of the kinds laid out
// in straight lines from m_listPath (text and serial number): the outline is
// edited about a device point and the edit is recorded in m_transform, which
// every layout re-applies. The date-time kind has forms of its own.
class CObjTextBase : public CObjBase, public ItemPaintCache::Owner
{
    Q_OBJECT
public:
    explicit CObjTextBase(CObjBase* parent = nullptr);

    // Lays the text out again from the current settings.
    virtual void createTextPath() = 0;

    // Hatch made here; "DEF_DATA_ALL" the outline and hatch glyph by glyph.
    QVariantMap getAllData() override;
    bool Scale(float sx, float sy, float cx, float cy, bool flag) override;
    bool Offset(float dx, float dy, bool flag) override;
    bool Rotate(float degrees, float cx, float cy, bool flag) override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    QRectF boundingRect() const override;

    void setText(QString text, bool rebuild);
    QString getText() const { return m_strText; }
    bool SetAlignmentMode(int mode);
    int GetAlignmentMode() const { return m_nAlign; }
    bool SetFontName(const char* utf8);
    QByteArray GetFontName() const { return m_strFontName.toLatin1(); }
    bool SetString(const char* latin1, bool);
    QByteArray GetString() const { return m_strText.toLatin1(); }
    bool SetSpacingSize(float letterSpacing, float lineSpacing);
    bool GetSpacingSize(float& letterSpacing, float& lineSpacing) const;
    bool SetFontSize(float width, float height);
    bool GetFontSize(float& width, float& height) const;
    bool setItalic(bool on);
    bool setBold(bool on);
    // Scales m_pathCombine to the size; the outline stays as it is.
    bool setSize(float width, float height);

    int GetTextRuleItemCount() const { return m_listRuleItem.size(); }
    int GetTextRuleItem(int i) const;
    bool AppendTextRuleItem(int item, bool);
    bool RemoveRuleItem(int i);
    bool TextRuleItemChangeTo(int from, int to);

protected:
    // Height in mm to the font's pixel size in virtual units.
    virtual void applyFontHeight();
    // Letter spacing in mm to the font's absolute spacing in virtual units.
    virtual void applyLetterSpacing();
    // The line spacing that "TextLetterSpacing" brings with it: the map's
    // "TextLineSpacing", 0 where it has none.
    virtual float lineSpacingFrom(const QVariantMap& map) const;

    // Property keys, each taken only where the map has it. Font keys:
    // "TextFontName", "TextLetterSpacing" (with the line spacing) and
    // "TextFontHeight"; text keys: "Text", "TextItalic" and "TextBold".
    void takeFontKeys(const QVariantMap& map);
    void takeTextKeys(const QVariantMap& map);
    // "TextFontName", "TextLetterSpacing", "TextFontHeight".
    void putFontKeys(QVariantMap& map) const;
    // "TextLineSpacing", "Text", "TextItalic", "TextBold".
    void putTextKeys(QVariantMap& map) const;

    // The text, font, spacings, height, alignment, rule items and style flags.
    void copyTextTo(CObjTextBase* copy) const;

    // A fresh layout in m_listPath takes the pending mirrors and the
    // accumulated edits.
    void applyPendingEdits();
    void foldPendingMirror();

    // The scale that brings m_pathCombine's bounding box to the size, about
    // the local origin; no scale where the box has no area.
    QTransform sizeTransform(float width, float height) const;

    // What the glyph drawing depends on: the scene outline copies, the pen
    // colour, the use type and the fill mode.
    ItemPaintCache::SourceRef glyphPaintSource() const;

    QString m_strText;
    QFont m_font;
    QString m_strFontName;
    float m_fLetterSpacing = 0;
    float m_fLineSpacing = 0;
    float m_fFontHeight = 0;
    int m_nAlign = 0;
    QList<int> m_listRuleItem;
    bool m_bItalic = false;
    bool m_bBold = false;

private:
    ItemPaintCache m_paintCache{this, this, itemPrivateData()};
};
