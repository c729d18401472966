#include "svgtextfont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QRawFont>
#include <QStringList>
#include <QtEndian>

namespace {

// Qt Svg draws at 100 px; at 72 dpi a point is a px.
constexpr double kLayoutSize = 100;

QString unquoted(const QString& name)
{
    const QString t = name.trimmed();
    if (t.size() > 1 && (t.startsWith(QLatin1Char('\'')) || t.startsWith(QLatin1Char('"')))
        && t.endsWith(t.front()))
        return t.mid(1, t.size() - 2).trimmed();
    return t;
}

QImage* probe()
{
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(2835);
        i.setDotsPerMeterY(2835);
        return i;
    }();
    return &image;
}

} // namespace

// The family fontconfig gives for a name (through Qt, which asks it): the
// name's own, the real family an alias such as Palatino stands for, or the
// default sans-serif family for a name it does not know.
QString resolvedFamily(const QString& name)
{
    static QMutex lock;
    static QHash<QString, QString> known;
    const QMutexLocker locked(&lock);
    const auto found = known.constFind(name);
    if (found != known.constEnd())
        return *found;
    const QString family = QRawFont::fromFont(QFont(name)).familyName();
    known.insert(name, family);
    return family;
}

QString SvgTextFont::firstInstalled(const QString& familyList)
{
    const QStringList names = familyList.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (names.size() < 2)
        return unquoted(familyList);
    const QFontDatabase database;
    for (const QString& n : names) {
        const QString name = unquoted(n);
        for (const char* generic : {"serif", "sans-serif", "monospace", "cursive", "fantasy"})
            if (name.compare(QLatin1String(generic), Qt::CaseInsensitive) == 0)
                return name;
        if (database.hasFamily(name))
            return name;
        // An alias is there when fontconfig puts a real family in its place,
        // not the fallback every unknown name gets.
        const QString family = resolvedFamily(name);
        if (!family.isEmpty() && family != resolvedFamily(QStringLiteral("sans-serif")))
            return family;
    }
    return unquoted(names.first());
}

SvgTextFont::SvgTextFont(const QString& familyList, double size, bool bold, bool italic)
    : m_family(firstInstalled(familyList)),
      m_size(size),
      m_font(m_family.isEmpty() ? QStringLiteral("sans-serif") : m_family)
{
    m_font.setPointSizeF(kLayoutSize);
    m_font.setBold(bold);
    m_font.setItalic(italic);
    m_metrics = std::make_unique<QFontMetricsF>(m_font, probe());
    // Found once a face: the font's tables are read through a match of its own.
    static QMutex lock;
    static QHash<QString, double> known;
    const QString face = m_font.key();
    {
        const QMutexLocker locked(&lock);
        const auto found = known.constFind(face);
        if (found != known.constEnd()) {
            m_emAscent = *found;
            return;
        }
    }
    // OS/2: sTypoAscender and sTypoDescender at bytes 68 and 70, big-endian.
    const QByteArray os2 = QRawFont::fromFont(m_font).fontTable("OS/2");
    const double ascender = os2.size() >= 72 ? qFromBigEndian<qint16>(os2.constData() + 68) : 0;
    const double descender = os2.size() >= 72 ? -qFromBigEndian<qint16>(os2.constData() + 70) : 0;
    const double qtExtent = m_metrics->ascent() + m_metrics->descent();
    m_emAscent = ascender > 0 && descender >= 0 ? ascender / (ascender + descender)
                 : qtExtent > 0                 ? m_metrics->ascent() / qtExtent
                                                : 0.8;
    const QMutexLocker locked(&lock);
    known.insert(face, m_emAscent);
}

SvgTextFont::~SvgTextFont() = default;

double SvgTextFont::advance(const QString& text) const
{
    return m_metrics->horizontalAdvance(text) * m_size / kLayoutSize;
}

double SvgTextFont::ascent() const
{
    return m_metrics->ascent() * m_size / kLayoutSize;
}

double SvgTextFont::descent() const
{
    return m_metrics->descent() * m_size / kLayoutSize;
}

double SvgTextFont::lineSpacing() const
{
    return m_metrics->lineSpacing() * m_size / kLayoutSize;
}

double SvgTextFont::emAscent() const
{
    return m_emAscent * m_size;
}
