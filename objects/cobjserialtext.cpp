/*
 * Keeps a running number and turns it into outlines. Properties set the range, step and affixes;
 * createTextPath() brings the number into range, formats it and lays it out. Taking the marking
 * data hands out the present layout first, then moves the number on and lays out the next one, so
 * canvas and saved properties show the value that comes next.
 */
#include "cobjserialtext.h"

#include <QMetaObject>
#include <QThread>

#include "objects/kindkeys.h"
#include "objects/objkeys.h"
#include "objects/textlayout.h"

int countDigits(int n)
{
    // Widened first, because the absolute value of the smallest int does not fit an int.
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
}

QString CObjTextSerial::serialText(int current, int end, const QString& prefix, const QString& suffix)
{
    // The width comes from the end value: 7 in a range up to 1000 becomes 0007. A longer number is
    // not cut.
    return prefix + QStringLiteral("%1").arg(current, countDigits(end), 10, QLatin1Char('0')) + suffix;
}

int CObjTextSerial::nextValue(int current, int step, int start, int end)
{
    // 32-bit arithmetic on purpose: the stored value is an int.
    const int next = int(quint32(current) + quint32(step));
    // A wrap lands on the bound itself and drops the excess: in 1..1000, 998 plus 5 gives 1.
    // Counting down, 1 minus 1 gives 1000.
    if (next > end)
        return start;
    if (next < start)
        return end;
    return next;
}

void CObjTextSerial::setProperty(QMap<QString, QVariant>& map, bool rebuild)
{
    CObjBase::setProperty(map, rebuild);
    takeFontKeys(map);
    takeTextKeys(map);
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
    putFontKeys(map);
    putTextKeys(map);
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
    // The range keys may have moved past the number. If start lies above end, the second check
    // decides and the number becomes the end value.
    if (m_nCurrent < m_nStart)
        m_nCurrent = m_nStart;
    if (m_nCurrent > m_nEnd)
        m_nCurrent = m_nEnd;
    m_strText = serialText(m_nCurrent, m_nEnd, m_strPrefix, m_strSuffix);

    m_listPath = TextLayout::straight(m_font, m_strText, m_fLetterSpacing, m_fLineSpacing,
                                      GetDev2ScreenVirRatioX(), 0, false);
    applyPendingEdits();
    createPathForScene();
    update();
}

QVariantMap CObjTextSerial::getAllData()
{
    // Taken before the number advances, so the job gets the value on show. Each call uses up one
    // number, even if nothing is marked.
    const QVariantMap map = CObjTextBase::getAllData();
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
    // The target argument is ignored and the copy has no parent. It starts at the same number and
    // then counts on its own.
    CObjTextSerial* copy = new CObjTextSerial(nullptr);
    CObjBase::cloneObj(copy);
    copyTextTo(copy);
    copy->m_nStart = m_nStart;
    copy->m_nEnd = m_nEnd;
    copy->m_nStep = m_nStep;
    copy->m_nCurrent = m_nCurrent;
    copy->m_strPrefix = m_strPrefix;
    copy->m_strSuffix = m_strSuffix;
    return copy;
}

ItemPaintCache::SourceRef CObjTextSerial::paintSource(bool) const
{
    return glyphPaintSource();
}

void CObjTextSerial::paintSourceTo(QPainter* painter, const ItemPaintCache::Source& source) const
{
    // Bit 4 of the fill mode draws nothing more here.
    ItemPaintCache::drawPaths(painter, source, false);
}
