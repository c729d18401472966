#pragma once

#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QString>

#include "objects/cobjbase.h"

// Number of decimal digits of n without its sign; 1 for 0.
int countDigits(int n);

// Type 7: a number between a prefix and a suffix, zero-filled to the width
// of the end value, laid out straight like a text. Each job that takes the
// marking data marks the current value and advances it by the step,
// wrapping at the ends of the range.
class CObjTextSerial : public CObjBase
{
    Q_OBJECT
public:
    explicit CObjTextSerial(CObjBase* parent = nullptr);

    void setProperty(QMap<QString, QVariant>& map, bool rebuild) override;
    QVariantMap getProperty() override;
    QVariantMap getAllData() override;
    CObjBase* cloneObj(CObjBase* target) override;
    bool Scale(float sx, float sy, float cx, float cy, bool flag) override;
    bool Offset(float dx, float dy, bool flag) override;
    bool Rotate(float degrees, float cx, float cy, bool flag) override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    QRectF boundingRect() const override;

    void createTextPath();
    // The text of the current value: prefix, zero-filled number, suffix.
    static QString serialText(int current, int end, const QString& prefix, const QString& suffix);
    // The value after current: current + step, wrapped into start..end.
    static int nextValue(int current, int step, int start, int end);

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

private:
    void applyFontHeight();
    void applyLetterSpacing();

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
    int m_nStart = 1;
    int m_nEnd = 1000;
    int m_nStep = 1;
    int m_nCurrent = 1;
    QString m_strPrefix;
    QString m_strSuffix;
};
