#pragma once

#include <QDateTime>
#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QString>

#include "objects/cobjbase.h"

// Types 5 (date) and 6 (time): the current local date and time plus a fixed
// offset, formatted at each layout and turned into one line of glyphs.
// Unlike the text kind, the font height and letter spacing here are in
// virtual units and go to the font unchanged.
class CObjTextDateTime : public CObjBase
{
    Q_OBJECT
public:
    explicit CObjTextDateTime(int type, CObjBase* parent = nullptr);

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
    // The text a layout at time now shows.
    static QString formatAt(const QDateTime& now, int offsetSec, const QString& format);

    QString getText() const { return m_strText; }
    void setDateTimeFormat(QString format) { m_strFormat = format; }
    QString getDateTimeFormat() const { return m_strFormat; }
    void setOffsetTime(int seconds);
    int getOffsetTime() const { return m_nOffsetSec; }
    bool SetFontName(const char* utf8);
    QByteArray GetFontName() const { return m_strFontName.toLatin1(); }
    bool SetSpacingSize(float letterSpacing, float lineSpacing);
    bool GetSpacingSize(float& letterSpacing, float& lineSpacing) const;
    bool SetFontSize(float width, float height);
    bool GetFontSize(float& width, float& height) const;
    bool SetAlignmentMode(int mode);
    int GetAlignmentMode() const { return m_nAlign; }
    bool setSize(float width, float height);

    int GetTextRuleItemCount() const { return m_listRuleItem.size(); }
    int GetTextRuleItem(int i) const;
    bool AppendTextRuleItem(int item, bool);
    bool RemoveRuleItem(int i);
    bool TextRuleItemChangeTo(int from, int to);

private:
    QString m_strText;
    QString m_strFormat;
    QFont m_font;
    QString m_strFontName;
    float m_fLetterSpacing = 0;
    float m_fLineSpacing = 0;
    float m_fFontHeight = 0;
    int m_nAlign = 0;
    QList<int> m_listRuleItem;
    int m_nOffsetSec = 0;
};
