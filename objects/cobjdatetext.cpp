/*
 * Turns the current local time, shifted by a stored number of seconds, into one line of glyph
 * outlines. createTextPath formats the text and rebuilds two parallel results, one path per
 * character in m_listPath and the same glyphs joined in m_pathCombine; outlineChanged then derives
 * the hatch and the scene copies. Changing the offset or the scale goes through a new layout,
 * while moving, rotating and resizing map the existing outlines, so their effect on the paths
 * lasts only until the next layout. Both outline forms must change together: the hatch is made
 * from the list, the data map hands out the joined path.
 */
#include "cobjdatetext.h"

#include <QPainter>
#include <QTransform>

#include "app/services/globalcfg.h"
#include "app/services/utils.h"
#include "objects/kindkeys.h"
#include "objects/textlayout.h"
#include "objects/objkeys.h"

CObjTextDateTime::CObjTextDateTime(int type, CObjBase* parent)
    : CObjTextBase(parent)
{
    m_nType = type;
    // The height has to be set before applyFontHeight, which copies it into m_font as a whole
    // pixel size.
    m_fFontHeight = 40 * GlobalCfg::getInstance()->m_fDev2ScreenVirRatioY;
    applyFontHeight();
    // Any other type keeps an empty format, for which formatAt gives an empty text.
    if (type == TYPE_DATE) {
        m_strFormat = QStringLiteral("yyyy-MM-dd");
        setPos(40, 40);
    } else if (type == TYPE_TIME) {
        m_strFormat = QStringLiteral("hh:mm:ss");
        setPos(45, 45);
    }
}

QString CObjTextDateTime::formatAt(const QDateTime& now, int offsetSec, const QString& format)
{
    if (format.isEmpty())
        return QString();
    // addSecs carries into the date: with an offset of 20, 23:59:50 formats as 00:00:10 of the
    // next day.
    return now.addSecs(offsetSec).toString(format);
}

void CObjTextDateTime::setProperty(QMap<QString, QVariant>& map, bool rebuild)
{
    CObjBase::setProperty(map, rebuild);
    takeFontKeys(map);
    if (const QVariant* v = findKey(map, KindKey::TextDatetimeFormat))
        m_strFormat = v->toString();
    // The layout comes after the format has been taken, so one map with both keys is laid out with
    // its own format.
    if (map.contains(keyString(KindKey::TextDatetimeOffsetSec))) {
        m_nOffsetSec = map.value(keyString(KindKey::TextDatetimeOffsetSec)).toInt();
        createTextPath();
    }
    if (rebuild)
        update();
}

QVariantMap CObjTextDateTime::getProperty()
{
    QVariantMap map = CObjBase::getProperty();
    putFontKeys(map);
    map.insert(KindKey::TextDatetimeFormat, m_strFormat);
    map.insert(KindKey::TextDatetimeOffsetSec, m_nOffsetSec);
    return map;
}

void CObjTextDateTime::createTextPath()
{
    m_strText = formatAt(QDateTime::currentDateTime(), m_nOffsetSec, m_strFormat);
    m_listPath.clear();
    QPainterPath combined;
    if (!m_strText.isEmpty()) {
        // The height is measured once for the whole text, so the glyphs share one y. Only x moves,
        // by each character's own width: widths of 10, 10 and 4 put the glyphs at 0, 10 and 20.
        const int h = Utils::getContentHeight(m_font, m_strText);
        int x = 0;
        for (const QChar ch : qAsConst(m_strText)) {
            const QString s(ch);
            const int w = Utils::getContentWidth(m_font, s);
            const QPainterPath glyph = TextLayout::glyph(m_font, ch, QPointF(x, h));
            m_listPath.append(glyph);
            combined.addPath(glyph);
            x += w;
        }
    }
    // An empty text gets here too, with empty paths, so that the hatch and scene copies of the
    // previous text do not stay.
    m_pathCombine = combined;
    outlineChanged();
}

void CObjTextDateTime::setOffsetTime(int seconds)
{
    m_nOffsetSec = seconds;
    createTextPath();
}

QVariantMap CObjTextDateTime::getAllData()
{
    QVariantMap map = baseDataMap();
    // Outline and hatch are separate bits, so the map may gain both, one or neither.
    if (m_nFillMode & FillModeBit::Outline) {
        map.insert(DataKey::DataOutline, dataPtr(&m_pathCombine));
        map.insert(DataKey::DataOutlineType, QString(DataKey::TypePainterPath));
    }
    if (m_nFillMode & FillModeBit::Hatch) {
        map.insert(DataKey::DataFill, dataPtr(&m_listFillPolygon));
        map.insert(DataKey::DataFillType, QString(DataKey::TypePolygonList));
    }
    return map;
}

CObjBase* CObjTextDateTime::cloneObj(CObjBase*)
{
    CObjTextDateTime* copy = new CObjTextDateTime(m_nType, nullptr);
    CObjBase::cloneObj(copy);
    copyTextTo(copy);
    copy->m_strFormat = m_strFormat;
    copy->m_nOffsetSec = m_nOffsetSec;
    return copy;
}

void CObjTextDateTime::applyLetterSpacing()
{
    m_font.setLetterSpacing(QFont::AbsoluteSpacing, m_fLetterSpacing);
}

void CObjTextDateTime::applyFontHeight()
{
    // The fraction is cut off: 12.9 gives 12. Below 1 the font keeps its earlier size, because Qt
    // does not accept a pixel size of 0 or less.
    if (int(m_fFontHeight) > 0)
        m_font.setPixelSize(int(m_fFontHeight));
}

float CObjTextDateTime::lineSpacingFrom(const QVariantMap&) const
{
    return 1.0f;
}

void CObjTextDateTime::mapOutline(const QTransform& t)
{
    m_pathCombine = t.map(m_pathCombine);
    for (QPainterPath& path : m_listPath)
        path = t.map(path);
}

void CObjTextDateTime::outlineChanged()
{
    createFill(m_listPath, nullptr);
    createPathForScene();
    update();
}

bool CObjTextDateTime::SetAlignmentMode(int mode)
{
    m_nAlign = mode;
    return true;
}

bool CObjTextDateTime::setSize(float width, float height)
{
    // m_fFontHeight does not follow this change, so a later createTextPath starts again from the
    // font's own size.
    mapOutline(sizeTransform(width, height));
    outlineChanged();
    return true;
}

bool CObjTextDateTime::Scale(float sx, float sy, float, float, bool)
{
    if (sy != 1.0f) {
        m_fFontHeight *= sy;
    } else {
        QTransform t;
        t.scale(sx, 1);
        m_fFontHeight = float(t.map(m_pathCombine).controlPointRect().height());
    }
    createTextPath();
    createPathForScene();
    return true;
}

bool CObjTextDateTime::Offset(float dx, float dy, bool)
{
    m_pathCombine.translate(dx, dy);
    for (QPainterPath& path : m_listPath)
        path.translate(dx, dy);
    // The hatch is made afresh from the moved glyphs; it is not translated with them.
    outlineChanged();
    return true;
}

bool CObjTextDateTime::Rotate(float degrees, float, float, bool)
{
    QTransform t;
    t.rotate(degrees);
    mapOutline(t);
    outlineChanged();
    return true;
}

ItemPaintCache::SourceRef CObjTextDateTime::paintSource(bool selected) const
{
    // The result points at this object's own scene lists instead of holding them, so it is good
    // only while the object lives.
    ItemPaintCache::SourceRef s;
    s.paths = &scenePaths();
    s.polygons = &m_listScenePolygon;
    s.fillMode = m_nFillMode;
    s.selected = selected;
    return s;
}

void CObjTextDateTime::paintSourceTo(QPainter* painter, const ItemPaintCache::Source& s) const
{
    // The canvas paints its items without saving the painter around each.
    const QPen oldPen = painter->pen();
    const QBrush oldBrush = painter->brush();
    // A pen of width 0 is cosmetic in Qt: the lines stay one pixel wide at any zoom.
    painter->setPen(QPen(s.selected ? Qt::red : Qt::black, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    if (s.fillMode & 1) {
        for (const QPainterPath& path : qAsConst(s.paths))
            painter->drawPath(path);
    }
    // With no brush set the fill rule has no effect: each polygon shows as its closed outline.
    if (s.fillMode & 2) {
        for (const QPolygonF& poly : qAsConst(s.polygons))
            painter->drawPolygon(poly, Qt::OddEvenFill);
    }
    painter->setPen(oldPen);
    painter->setBrush(oldBrush);
}
