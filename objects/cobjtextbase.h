#pragma once

#include <QFont>
#include <QList>
#include <QString>

#include "objects/cobjbase.h"

// What the text kinds (text, serial number, date and time) share: the font,
// spacing and alignment they lay out with and the list of rule items.
// Heights and spacings are kept as set; applyFontHeight/applyLetterSpacing
// turn them into the font's units, which is where the kinds differ.
class CObjTextBase : public CObjBase
{
    Q_OBJECT
public:
    explicit CObjTextBase(CObjBase* parent = nullptr);

    // Lays the text out again from the current settings.
    virtual void createTextPath() = 0;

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
};
