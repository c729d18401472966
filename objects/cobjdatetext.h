#pragma once

#include <QDateTime>
#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QString>

#include "objects/cobjtextbase.h"
#include "objects/itempaintcache.h"

// Types 5 (date) and 6 (time): the current local date and time plus a fixed
// offset, formatted at each layout and turned into one line of glyphs.
// Unlike the text kind, the font height and letter spacing here are in
// virtual units and go to the font unchanged.
class CObjTextDateTime : public CObjTextBase
{
    Q_OBJECT
public:
    explicit CObjTextDateTime(int type, CObjBase* parent = nullptr);

    void setProperty(QMap<QString, QVariant>& map, bool rebuild) override;
    QVariantMap getProperty() override;
    // The combined path and the ring fill; nothing is made here.
    QVariantMap getAllData() override;
    CObjBase* cloneObj(CObjBase* target) override;
    // Scale changes the font height and lays out again; Offset and Rotate
    // edit the paths in local units about the local origin, unrecorded.
    bool Scale(float sx, float sy, float cx, float cy, bool flag) override;
    bool Offset(float dx, float dy, bool flag) override;
    bool Rotate(float degrees, float cx, float cy, bool flag) override;

    void createTextPath() override;
    // The text a layout at time now shows.
    static QString formatAt(const QDateTime& now, int offsetSec, const QString& format);

    void setDateTimeFormat(QString format) { m_strFormat = format; }
    QString getDateTimeFormat() const { return m_strFormat; }
    void setOffsetTime(int seconds);
    int getOffsetTime() const { return m_nOffsetSec; }
    // Own forms: the alignment is only stored (the layout does not use it),
    // and a size change scales the glyph outlines as well as the combined path.
    bool SetAlignmentMode(int mode);
    bool setSize(float width, float height);

protected:
    // Height and spacing are in virtual units already.
    void applyFontHeight() override;
    void applyLetterSpacing() override;
    // One line: the line spacing becomes 1 whatever the map holds.
    float lineSpacingFrom(const QVariantMap& map) const override;

private:
    ItemPaintCache::SourceRef paintSource(bool selected) const override;
    void paintSourceTo(QPainter* painter, const ItemPaintCache::Source& source) const override;
    // The combined path and every outline path mapped through t.
    void mapOutline(const QTransform& t);
    // After the outline changed: the hatch, the scene copies, a repaint.
    void outlineChanged();

    QString m_strFormat;
    int m_nOffsetSec = 0;
};
