/*
 * Keeps the text settings and the QFont built from them in step, and re-applies recorded edits to
 * each fresh layout. Settings are stored as given, and the apply methods convert height and letter
 * spacing into font units. Most setters leave the outline alone: it follows the new values only
 * once createTextPath() runs, which SetAlignmentMode() does itself and setText() does on request.
 * Painting asks the cache first and falls back to paintSourceTo().
 */
#include "cobjtextbase.h"

#include <QFontDatabase>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGraphicsItem>

#include "objects/kindkeys.h"
#include "objects/objkeys.h"

namespace {

QString firstSystemFamily()
{
    // QFontDatabase needs a QGuiApplication, so one must exist before the first text object is
    // constructed.
    const QStringList families = QFontDatabase().families();
    return families.isEmpty() ? QString() : families.first();
}

// Font names arrive as UTF-8 and may carry a C string's terminator.
QString cleanFontName(const QString& name)
{
    const QString s = QString::fromUtf8(name.toUtf8());
    const int nul = s.indexOf(QChar(0));
    // "Arial", a NUL and "xyz" come out as "Arial"; a name without a NUL is kept whole.
    return nul < 0 ? s : s.left(nul);
}

} // namespace

CObjTextBase::CObjTextBase(CObjBase* parent)
    : CObjBase(parent)
    , m_strFontName(firstSystemFamily())
{
    m_font.setFamily(m_strFontName);
}

void CObjTextBase::applyFontHeight()
{
    // A damaged document's height can pass an int: checked before the
    // conversion (2^31, the first float beyond it).
    const float px = m_fFontHeight * GetDev2ScreenVirRatioY();
    // NaN fails both comparisons, so it is refused too. A refused height leaves the font at its
    // previous pixel size, although m_fFontHeight already holds the new value. Accepted sizes are
    // cut to whole pixels: 99.7 becomes 99.
    if (px >= 1 && px < 2147483648.0f)
        m_font.setPixelSize(int(px));
}

void CObjTextBase::applyLetterSpacing()
{
    m_font.setLetterSpacing(QFont::AbsoluteSpacing, m_fLetterSpacing * GetDev2ScreenVirRatioX());
}

float CObjTextBase::lineSpacingFrom(const QVariantMap& map) const
{
    return map.value(keyString(KindKey::TextLineSpacing)).toFloat();
}

void CObjTextBase::takeFontKeys(const QVariantMap& map)
{
    if (const QVariant* v = findKey(map, KindKey::TextFontName)) {
        m_strFontName = cleanFontName(v->toString());
        m_font.setFamily(m_strFontName);
    }
    // Line spacing is read only in company with letter spacing; the members must be set before
    // applyLetterSpacing(), which reads them.
    if (const QVariant* v = findKey(map, KindKey::TextLetterSpacing)) {
        m_fLetterSpacing = v->toFloat();
        m_fLineSpacing = lineSpacingFrom(map);
        applyLetterSpacing();
    }
    if (const QVariant* v = findKey(map, KindKey::TextFontHeight)) {
        m_fFontHeight = v->toFloat();
        applyFontHeight();
    }
}

void CObjTextBase::takeTextKeys(const QVariantMap& map)
{
    if (const QVariant* v = findKey(map, KindKey::Text))
        m_strText = v->toString();
    // Style flags go through the setters so that the flag and m_font change together.
    if (const QVariant* v = findKey(map, KindKey::TextItalic))
        setItalic(v->toBool());
    if (const QVariant* v = findKey(map, KindKey::TextBold))
        setBold(v->toBool());
}

// Values are written as they were set, not in font units, so the pixel rounding never reaches the
// map. Restoring the line spacing needs the keys of putTextKeys() as well.
void CObjTextBase::putFontKeys(QVariantMap& map) const
{
    map.insert(KindKey::TextFontName, m_strFontName);
    map.insert(KindKey::TextLetterSpacing, m_fLetterSpacing);
    map.insert(KindKey::TextFontHeight, m_fFontHeight);
}

void CObjTextBase::putTextKeys(QVariantMap& map) const
{
    map.insert(KindKey::TextLineSpacing, m_fLineSpacing);
    map.insert(KindKey::Text, m_strText);
    map.insert(KindKey::TextItalic, m_bItalic);
    map.insert(KindKey::TextBold, m_bBold);
}

// The font is copied with its size and spacing already applied, so the copy needs no apply call.
// Outline and edit transform are not copied here.
void CObjTextBase::copyTextTo(CObjTextBase* copy) const
{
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
}

void CObjTextBase::setText(QString text, bool rebuild)
{
    m_strText = text;
    if (rebuild)
        createTextPath();
}

bool CObjTextBase::SetAlignmentMode(int mode)
{
    m_nAlign = mode;
    createTextPath();
    return true;
}

bool CObjTextBase::SetFontName(const char* utf8)
{
    m_strFontName = utf8 ? QString::fromUtf8(utf8) : QString();
    m_font.setFamily(m_strFontName);
    return true;
}

// Each byte becomes one character, so text beyond Latin-1 has to come through setText().
bool CObjTextBase::SetString(const char* latin1, bool)
{
    m_strText = latin1 ? QString::fromLatin1(latin1) : QString();
    return true;
}

bool CObjTextBase::SetSpacingSize(float letterSpacing, float lineSpacing)
{
    m_fLetterSpacing = letterSpacing;
    m_fLineSpacing = lineSpacing;
    applyLetterSpacing();
    return true;
}

bool CObjTextBase::GetSpacingSize(float& letterSpacing, float& lineSpacing) const
{
    letterSpacing = m_fLetterSpacing;
    lineSpacing = m_fLineSpacing;
    return true;
}

bool CObjTextBase::SetFontSize(float, float height)
{
    m_fFontHeight = height;
    applyFontHeight();
    return true;
}

bool CObjTextBase::GetFontSize(float& width, float& height) const
{
    width = 0;
    height = m_fFontHeight;
    return true;
}

bool CObjTextBase::setItalic(bool on)
{
    m_bItalic = on;
    m_font.setStyle(on ? QFont::StyleItalic : QFont::StyleNormal);
    return true;
}

bool CObjTextBase::setBold(bool on)
{
    m_bBold = on;
    // On Qt's 0 to 99 weight scale 75 is QFont::Bold and 50 is QFont::Normal.
    m_font.setWeight(on ? 75 : 50);
    return true;
}

QTransform CObjTextBase::sizeTransform(float width, float height) const
{
    QTransform t;
    const QRectF box = m_pathCombine.boundingRect();
    // A box of 200 by 50 brought to 100 by 100 gets the factors 0.5 and 2. The check also keeps a
    // flat or empty path from dividing by zero.
    if (box.width() > 0 && box.height() > 0)
        t.scale(width / box.width(), height / box.height());
    return t;
}

bool CObjTextBase::setSize(float width, float height)
{
    m_pathCombine = sizeTransform(width, height).map(m_pathCombine);
    createPathForScene();
    update();
    return true;
}

// Gives -1 for an index out of range; a stored item may itself be -1, so loops should go by the
// count.
int CObjTextBase::GetTextRuleItem(int i) const
{
    return i >= 0 && i < m_listRuleItem.size() ? m_listRuleItem.at(i) : -1;
}

bool CObjTextBase::AppendTextRuleItem(int item, bool)
{
    m_listRuleItem.append(item);
    return true;
}

bool CObjTextBase::RemoveRuleItem(int i)
{
    if (i < 0 || i >= m_listRuleItem.size())
        return false;
    m_listRuleItem.removeAt(i);
    return true;
}

bool CObjTextBase::TextRuleItemChangeTo(int from, int to)
{
    const int n = m_listRuleItem.size();
    if (from < 0 || from >= n || to < 0 || to >= n)
        return false;
    // Both arguments are positions, not item values: moving 0 to 2 turns a, b, c into b, c, a.
    m_listRuleItem.move(from, to);
    return true;
}

// Call once per fresh layout: a second call would map the paths through m_transform again. The
// mirror is folded first because it may be what sets m_bTransform.
void CObjTextBase::applyPendingEdits()
{
    foldPendingMirror();
    if (m_bTransform) {
        for (QPainterPath& path : m_listPath)
            path = m_transform.map(path);
    }
}

void CObjTextBase::foldPendingMirror()
{
    // A pending mirror joins the edit transform, which then maps the fresh
    // layout once (mapping the paths here as well would undo the mirror).
    const QPointF c(GetItemVirPosXFromDevPosX(0), GetItemVirPosYFromDevPosY(0));
    if (m_bMirrorX || m_bMirrorY) {
        // QTransform puts each new step before those it holds, so a point is mirrored about c
        // first and then takes the earlier edits. With c.x at 100, x = 130 becomes 70.
        m_transform.translate(c.x(), c.y());
        m_transform.scale(m_bMirrorX ? -1 : 1, m_bMirrorY ? -1 : 1);
        m_transform.translate(-c.x(), -c.y());
        m_bTransform = true;
        // Cleared so that the next layout does not fold the same mirror in again and cancel it.
        m_bMirrorX = false;
        m_bMirrorY = false;
    }
}

QVariantMap CObjTextBase::getAllData()
{
    // The hatch must exist before the marking list is put together from it.
    createFill(m_listPath, nullptr);
    m_listMarkPath = makeMarkPathList();
    QVariantMap map = baseDataMap();
    map.insert(DataKey::DataFillType, QString(DataKey::TypePainterPathList));
    // The map refers to the member list, so its data lasts only as long as this object and is
    // replaced by the next call.
    map.insert(DataKey::DataAll, dataPtr(&m_listMarkPath));
    return map;
}

bool CObjTextBase::Scale(float sx, float sy, float cx, float cy, bool)
{
    applyEditTransform(scaleAboutDev(sx, sy, cx, cy));
    return true;
}

bool CObjTextBase::Offset(float dx, float dy, bool)
{
    return offsetByDev(dx, dy);
}

bool CObjTextBase::Rotate(float degrees, float cx, float cy, bool)
{
    // The angle adds up without wrapping: 350 and then 20 gives 370.
    m_fRotate += degrees;
    applyEditTransform(rotateAboutDev(degrees, cx, cy));
    return true;
}

void CObjTextBase::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    ItemPaintCache::notePainted(this, option);
    // Without a style option the item counts as unselected.
    const ItemPaintCache::SourceRef s = paintSource(option && (option->state & QStyle::State_Selected));
    if (!m_paintCache.paint(painter, s))
        paintSourceTo(painter, ItemPaintCache::Source(s));
}

QRectF CObjTextBase::boundingRect() const
{
    return m_rectScene;
}

// The paths are referred to, not copied, so the result must not outlive them. A subclass whose
// drawing depends on more adds it to the result, or the cache could show an outdated image.
ItemPaintCache::SourceRef CObjTextBase::glyphPaintSource() const
{
    ItemPaintCache::SourceRef s;
    s.paths = &scenePaths();
    s.colour = getColorFormPen(m_nPenNumber);
    s.useType = m_nUseType;
    s.fillMode = m_nFillMode;
    return s;
}
