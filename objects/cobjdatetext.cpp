#include "cobjdatetext.h"

#include <QFontDatabase>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGraphicsItem>

#include "app/globalcfg.h"
#include "app/utils.h"
#include "objects/kindkeys.h"
#include "objects/textlayout.h"
#include "objects/objkeys.h"

CObjTextDateTime::CObjTextDateTime(int type, CObjBase* parent)
    : CObjTextBase(parent)
{
    m_nType = type;
    const QStringList families = QFontDatabase().families();
    m_strFontName = families.isEmpty() ? QString() : families.first();
    m_font.setFamily(m_strFontName);
    m_fFontHeight = 40 * GlobalCfg::getInstance()->m_fDev2ScreenVirRatioY;
    if (int(m_fFontHeight) > 0)
        m_font.setPixelSize(int(m_fFontHeight));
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
    return now.addSecs(offsetSec).toString(format);
}

void CObjTextDateTime::setProperty(QMap<QString, QVariant>& map, bool rebuild)
{
    CObjBase::setProperty(map, rebuild);
    if (map.contains(keyString(KindKey::TextFontName))) {
        QString name = QString::fromUtf8(map.value(keyString(KindKey::TextFontName)).toString().toUtf8());
        const int nul = name.indexOf(QChar(0));
        m_strFontName = nul < 0 ? name : name.left(nul);
        m_font.setFamily(m_strFontName);
    }
    if (map.contains(keyString(KindKey::TextLetterSpacing))) {
        m_fLetterSpacing = map.value(keyString(KindKey::TextLetterSpacing)).toFloat();
        m_fLineSpacing = 1.0f;
        m_font.setLetterSpacing(QFont::AbsoluteSpacing, m_fLetterSpacing);
    }
    if (map.contains(keyString(KindKey::TextFontHeight))) {
        m_fFontHeight = map.value(keyString(KindKey::TextFontHeight)).toFloat();
        if (int(m_fFontHeight) > 0)
            m_font.setPixelSize(int(m_fFontHeight));
    }
    if (const QVariant* v = findKey(map, KindKey::TextDatetimeFormat))
        m_strFormat = v->toString();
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
    map.insert(KindKey::TextFontName, m_strFontName);
    map.insert(KindKey::TextLetterSpacing, m_fLetterSpacing);
    map.insert(KindKey::TextFontHeight, m_fFontHeight);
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
    m_pathCombine = combined;
    createFill(m_listPath, nullptr);
    createPathForScene();
    update();
}

void CObjTextDateTime::setOffsetTime(int seconds)
{
    m_nOffsetSec = seconds;
    createTextPath();
}

QVariantMap CObjTextDateTime::getAllData()
{
    QVariantMap map = baseDataMap();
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
    copy->m_strText = m_strText;
    copy->m_strFormat = m_strFormat;
    copy->m_font = m_font;
    copy->m_strFontName = m_strFontName;
    copy->m_fLetterSpacing = m_fLetterSpacing;
    copy->m_fLineSpacing = m_fLineSpacing;
    copy->m_fFontHeight = m_fFontHeight;
    copy->m_nAlign = m_nAlign;
    copy->m_listRuleItem = m_listRuleItem;
    copy->m_nOffsetSec = m_nOffsetSec;
    return copy;
}

void CObjTextDateTime::applyLetterSpacing()
{
    m_font.setLetterSpacing(QFont::AbsoluteSpacing, m_fLetterSpacing);
}

void CObjTextDateTime::applyFontHeight()
{
    if (int(m_fFontHeight) > 0)
        m_font.setPixelSize(int(m_fFontHeight));
}

bool CObjTextDateTime::SetAlignmentMode(int mode)
{
    m_nAlign = mode;
    return true;
}

bool CObjTextDateTime::setSize(float width, float height)
{
    const QRectF box = m_pathCombine.boundingRect();
    if (box.width() > 0 && box.height() > 0) {
        QTransform t;
        t.scale(width / box.width(), height / box.height());
        m_pathCombine = t.map(m_pathCombine);
        for (QPainterPath& path : m_listPath)
            path = t.map(path);
    }
    createFill(m_listPath, nullptr);
    createPathForScene();
    update();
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
    createFill(m_listPath, nullptr);
    createPathForScene();
    update();
    return true;
}

bool CObjTextDateTime::Rotate(float degrees, float, float, bool)
{
    QTransform t;
    t.rotate(degrees);
    m_pathCombine = t.map(m_pathCombine);
    for (QPainterPath& path : m_listPath)
        path = t.map(path);
    createFill(m_listPath, nullptr);
    createPathForScene();
    update();
    return true;
}

void CObjTextDateTime::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const ItemPaintCache::SourceRef s = paintSource(option && (option->state & QStyle::State_Selected));
    if (!m_paintCache.paint(painter, s))
        paintSourceTo(painter, ItemPaintCache::Source(s));
}

ItemPaintCache::SourceRef CObjTextDateTime::paintSource(bool selected) const
{
    ItemPaintCache::SourceRef s;
    s.paths = &scenePaths();
    s.polygons = &m_listScenePolygon;
    s.fillMode = m_nFillMode;
    s.selected = selected;
    return s;
}

void CObjTextDateTime::paintSourceTo(QPainter* painter, const ItemPaintCache::Source& s) const
{
    painter->setPen(QPen(s.selected ? Qt::red : Qt::black, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    if (s.fillMode & 1) {
        for (const QPainterPath& path : qAsConst(s.paths))
            painter->drawPath(path);
    }
    if (s.fillMode & 2) {
        for (const QPolygonF& poly : qAsConst(s.polygons))
            painter->drawPolygon(poly, Qt::OddEvenFill);
    }
}

QRectF CObjTextDateTime::boundingRect() const
{
    return m_rectScene;
}
