#pragma once

#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QString>

#include "objects/cobjtextbase.h"
#include "objects/itempaintcache.h"

// Number of decimal digits of n without its sign; 1 for 0.
int countDigits(int n);

// Type 7: a number between a prefix and a suffix, zero-filled to the width
// of the end value, laid out straight like a text. Each job that takes the
// marking data marks the current value and advances it by the step,
// wrapping at the ends of the range.
class CObjTextSerial : public CObjTextBase
{
    Q_OBJECT
public:
    explicit CObjTextSerial(CObjBase* parent = nullptr);

    void setProperty(QMap<QString, QVariant>& map, bool rebuild) override;
    QVariantMap getProperty() override;
    // The text kind's marking data, then the number advances.
    QVariantMap getAllData() override;
    CObjBase* cloneObj(CObjBase* target) override;

    void createTextPath() override;
    // The text of the current value: prefix, zero-filled number, suffix.
    static QString serialText(int current, int end, const QString& prefix, const QString& suffix);
    // The value after current: current + step, wrapped into start..end.
    static int nextValue(int current, int step, int start, int end);

private:
    ItemPaintCache::SourceRef paintSource(bool selected) const override;
    void paintSourceTo(QPainter* painter, const ItemPaintCache::Source& source) const override;

    int m_nStart = 1;
    int m_nEnd = 1000;
    int m_nStep = 1;
    int m_nCurrent = 1;
    QString m_strPrefix;
    QString m_strSuffix;
};
