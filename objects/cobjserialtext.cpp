#include "cobjserialtext.h"

#include <QFontDatabase>
#include <QMetaObject>
#include <QPainter>
#include <QThread>

#include "objects/kindkeys.h"
#include "objects/objkeys.h"
#include "objects/textlayout.h"

int countDigits(int n)
{
    qint64 v = qAbs(qint64(n));
    int digits = 1;
    while (v >= 10) {
        v /= 10;
        ++digits;
    }
    return digits;
}

CObjTextSerial::CObjTextSerial(CObjBase* parent)
    : CObjTextBase(parent)
{
    m_nType = TYPE_SERIAL;
    const QStringList families = QFontDatabase().families();
    m_strFontName = families.isEmpty() ? QString() : families.first();
    m_font.setFamily(m_strFontName);
}

QString CObjTextSerial::serialText(int current, int end, const QString& prefix, const QString& suffix)
{
    return prefix + QStringLiteral("%1").arg(current, countDigits(end), 10, QLatin1Char('0')) + suffix;
}

int CObjTextSerial::nextValue(int current, int step, int start, int end)
{
    // 32-bit arithmetic on purpose: the stored value is an int.
    const int next = int(quint32(current) + quint32(step));
    if (next > end)
        return start;
    if (next < start)
        return end;
    return next;
}

void CObjTextSerial::setProperty(QMap<QString, QVariant>& map, bool rebuild)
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
        m_fLineSpacing = map.value(keyString(KindKey::TextLineSpacing)).toFloat();
        applyLetterSpacing();
    }
    if (map.contains(keyString(KindKey::TextFontHeight))) {
        m_fFontHeight = map.value(keyString(KindKey::TextFontHeight)).toFloat();
        applyFontHeight();
    }
    if (const QVariant* v = findKey(map, KindKey::Text))
        m_strText = v->toString();
    if (const QVariant* v = findKey(map, KindKey::TextItalic))
        setItalic(v->toBool());
    if (const QVariant* v = findKey(map, KindKey::TextBold))
        setBold(v->toBool());
    if (const QVariant* v = findKey(map, KindKey::SerialStartNum))
        m_nStart = v->toInt();
    if (const QVariant* v = findKey(map, KindKey::SerialEndNum))
        m_nEnd = v->toInt();
    if (const QVariant* v = findKey(map, KindKey::SerialCurNum))
        m_nCurrent = v->toInt();
    if (const QVariant* v = findKey(map, KindKey::SerialStepNum))
        m_nStep = v->toInt();
    if (const QVariant* v = findKey(map, KindKey::SerialStartFix))
        m_strPrefix = v->toString();
    if (const QVariant* v = findKey(map, KindKey::SerialEndFix))
        m_strSuffix = v->toString();
    if (rebuild)
        createTextPath();
}

QVariantMap CObjTextSerial::getProperty()
{
    QVariantMap map = CObjBase::getProperty();
    map.insert(KindKey::TextFontName, m_strFontName);
    map.insert(KindKey::TextLetterSpacing, m_fLetterSpacing);
    map.insert(KindKey::TextLineSpacing, m_fLineSpacing);
    map.insert(KindKey::TextFontHeight, m_fFontHeight);
    map.insert(KindKey::Text, m_strText);
    map.insert(KindKey::TextItalic, m_bItalic);
    map.insert(KindKey::TextBold, m_bBold);
    map.insert(KindKey::SerialStartNum, m_nStart);
    map.insert(KindKey::SerialEndNum, m_nEnd);
    map.insert(KindKey::SerialCurNum, m_nCurrent);
    map.insert(KindKey::SerialStepNum, m_nStep);
    map.insert(KindKey::SerialStartFix, m_strPrefix);
    map.insert(KindKey::SerialEndFix, m_strSuffix);
    return map;
}

void CObjTextSerial::createTextPath()
{
    if (m_nCurrent < m_nStart)
        m_nCurrent = m_nStart;
    if (m_nCurrent > m_nEnd)
        m_nCurrent = m_nEnd;
    m_strText = serialText(m_nCurrent, m_nEnd, m_strPrefix, m_strSuffix);

    m_listPath = TextLayout::straight(m_font, m_strText, m_fLetterSpacing, m_fLineSpacing,
                                      GetDev2ScreenVirRatioX(), 0, false);
    // A pending mirror joins the edit transform, which then maps the fresh
    // layout once (mapping the paths here as well would undo the mirror).
    const QPointF c(GetItemVirPosXFromDevPosX(0), GetItemVirPosYFromDevPosY(0));
    if (m_bMirrorX || m_bMirrorY) {
        m_transform.translate(c.x(), c.y());
        m_transform.scale(m_bMirrorX ? -1 : 1, m_bMirrorY ? -1 : 1);
        m_transform.translate(-c.x(), -c.y());
        m_bTransform = true;
        m_bMirrorX = false;
        m_bMirrorY = false;
    }
    if (m_bTransform) {
        for (QPainterPath& path : m_listPath)
            path = m_transform.map(path);
    }
    createPathForScene();
    update();
}

QVariantMap CObjTextSerial::getAllData()
{
    createFill(m_listPath, nullptr);
    m_listMarkPath = makeMarkPathList();
    QVariantMap map = baseDataMap();
    map.insert(DataKey::DataFillType, QString(DataKey::TypePainterPathList));
    map.insert(DataKey::DataAll, dataPtr(&m_listMarkPath));

    m_nCurrent = nextValue(m_nCurrent, m_nStep, m_nStart, m_nEnd);
    // The new layout rebuilds the scene copies the canvas draws from, so it
    // runs on the object's own (GUI) thread; a job built on the worker
    // thread waits for it. The marking list handed out above is not touched.
    if (QThread::currentThread() == thread())
        createTextPath();
    else
        QMetaObject::invokeMethod(this, [this] { createTextPath(); }, Qt::BlockingQueuedConnection);
    return map;
}

CObjBase* CObjTextSerial::cloneObj(CObjBase*)
{
    CObjTextSerial* copy = new CObjTextSerial(nullptr);
    CObjBase::cloneObj(copy);
    copy->m_strText = m_strText;
    copy->m_font = m_font;
    copy->m_strFontName = m_strFontName;
    copy->m_fLetterSpacing = m_fLetterSpacing;
    copy->m_fLineSpacing = m_fLineSpacing;
    copy->m_fFontHeight = m_fFontHeight;
    copy->m_nAlign = m_nAlign;
    copy->m_listRuleItem = m_listRuleItem;
    copy->m_bItalic = m_bItalic;
    copy->m_bBold = m_bBold;
    copy->m_nStart = m_nStart;
    copy->m_nEnd = m_nEnd;
    copy->m_nStep = m_nStep;
    copy->m_nCurrent = m_nCurrent;
    copy->m_strPrefix = m_strPrefix;
    copy->m_strSuffix = m_strSuffix;
    return copy;
}

bool CObjTextSerial::Scale(float sx, float sy, float cx, float cy, bool)
{
    applyEditTransform(scaleAboutDev(sx, sy, cx, cy));
    return true;
}

bool CObjTextSerial::Offset(float dx, float dy, bool)
{
    return offsetByDev(dx, dy);
}

bool CObjTextSerial::Rotate(float degrees, float cx, float cy, bool)
{
    m_fRotate += degrees;
    applyEditTransform(rotateAboutDev(degrees, cx, cy));
    return true;
}

void CObjTextSerial::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const ItemPaintCache::SourceRef s = paintSource(false);
    if (!m_paintCache.paint(painter, s))
        paintSourceTo(painter, ItemPaintCache::Source(s));
}

ItemPaintCache::SourceRef CObjTextSerial::paintSource(bool) const
{
    ItemPaintCache::SourceRef s;
    s.paths = &scenePaths();
    s.colour = getColorFormPen(m_nPenNumber);
    s.useType = m_nUseType;
    s.fillMode = m_nFillMode;
    return s;
}

void CObjTextSerial::paintSourceTo(QPainter* painter, const ItemPaintCache::Source& s) const
{
    const QColor colour(s.colour);
    painter->setPen(QPen(colour, s.useType == 1 ? 2 : 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (const QPainterPath& path : qAsConst(s.paths)) {
        if (s.fillMode & 1) {
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(path);
        }
        if (s.fillMode & 2)
            painter->fillPath(path, colour);
    }
}

QRectF CObjTextSerial::boundingRect() const
{
    return m_rectScene;
}
