#include "cobjtext.h"

#include <QFontDatabase>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cmath>

#include "app/utils.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"
#include "objects/textlayout.h"

namespace {

QString firstSystemFamily()
{
    const QStringList families = QFontDatabase().families();
    return families.isEmpty() ? QString() : families.first();
}

// Font names arrive as UTF-8 and may carry a C string's terminator.
QString cleanFontName(const QString& name)
{
    const QString s = QString::fromUtf8(name.toUtf8());
    const int nul = s.indexOf(QChar(0));
    return nul < 0 ? s : s.left(nul);
}

} // namespace

CObjText::CObjText(CObjBase* parent)
    : CObjTextBase(parent)
{
    m_nType = TYPE_TEXT;
    m_strFontName = firstSystemFamily();
    m_font.setFamily(m_strFontName);
}

void CObjText::setProperty(QMap<QString, QVariant>& map, bool rebuild)
{
    CObjBase::setProperty(map, rebuild);

    if (map.contains(keyString(KindKey::TextFontName))) {
        m_strFontName = cleanFontName(map.value(keyString(KindKey::TextFontName)).toString());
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
    if (map.contains(keyString(KindKey::TextAlign))) {
        m_nAlign = map.value(keyString(KindKey::TextAlign)).toInt();
        // With a rebuild to follow, this layout matters only for the start
        // angle an arc line writes back.
        if (!rebuild || m_bArcEnable)
            createTextPath();
    }
    if (const QVariant* v = findKey(map, KindKey::TextArcEnable))
        m_bArcEnable = v->toBool();
    if (const QVariant* v = findKey(map, KindKey::TextArcCenter))
        m_bArcCenter = v->toBool();
    if (const QVariant* v = findKey(map, KindKey::TextArcRotateDirection))
        m_nArcRotateDirection = v->toInt();
    if (const QVariant* v = findKey(map, KindKey::TextArcCharDirection))
        m_nArcCharDirection = v->toInt();
    if (const QVariant* v = findKey(map, KindKey::TextArcRadius))
        m_nArcRadius = int(v->toDouble());
    if (const QVariant* v = findKey(map, KindKey::TextArcStartAngle))
        m_dArcStartAngle = v->toDouble();
    if (const QVariant* v = findKey(map, KindKey::TextArcArrangeType))
        m_nArcArrangeType = v->toInt();
    if (const QVariant* v = findKey(map, KindKey::TextArcSpacingStep))
        m_dArcSpacingStep = v->toDouble();
    if (const QVariant* v = findKey(map, KindKey::TextArcSweepAngle))
        m_dArcSweepAngle = v->toDouble();

    if (rebuild && !m_bKeepLayout)
        createTextPath();
}

QVariantMap CObjText::getProperty()
{
    QVariantMap map;
    map.insert(KindKey::TextFontName, m_strFontName);
    map.insert(KindKey::TextLetterSpacing, m_fLetterSpacing);
    map.insert(KindKey::TextLineSpacing, m_fLineSpacing);
    map.insert(KindKey::TextFontHeight, m_fFontHeight);
    map.insert(KindKey::Text, m_strText);
    map.insert(KindKey::TextItalic, m_bItalic);
    map.insert(KindKey::TextBold, m_bBold);
    map.insert(KindKey::TextAlign, m_nAlign);
    map.insert(KindKey::TextArcEnable, m_bArcEnable);
    map.insert(KindKey::TextArcCenter, m_bArcCenter);
    map.insert(KindKey::TextArcRotateDirection, m_nArcRotateDirection);
    map.insert(KindKey::TextArcCharDirection, m_nArcCharDirection);
    map.insert(KindKey::TextArcRadius, m_nArcRadius);
    map.insert(KindKey::TextArcStartAngle, m_dArcStartAngle);
    map.insert(KindKey::TextArcArrangeType, m_nArcArrangeType);
    map.insert(KindKey::TextArcSpacingStep, m_dArcSpacingStep);
    map.insert(KindKey::TextArcSweepAngle, m_dArcSweepAngle);
    const QVariantMap base = CObjBase::getProperty();
    for (auto it = base.cbegin(); it != base.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

void CObjText::createTextPath()
{
    m_listPath.clear();
    if (!m_strText.isEmpty()) {
        const float rX = GetDev2ScreenVirRatioX();
        bool arcDone = false;
        if (m_bArcEnable) {
            const QStringList lines = m_strText.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
            const int n = lines.size();
            // Device millimetres, Y up: the block of lines centred on y = 0.
            double y = ((n - 1) * m_fLineSpacing + m_fFontHeight) / 2.0 - m_fFontHeight / 2.0;
            QPointF centre(0, 0);
            for (const QString& line : lines) {
                if (line.isEmpty())
                    continue;
                QString copy = line;
                const QPainterPath path = oneLineTextToArcPathBySetR(
                    copy, m_nArcRotateDirection, m_nArcCharDirection, centre, m_nArcRadius * rX,
                    m_dArcStartAngle, y);
                if (path.isEmpty())
                    continue;
                m_listPath.append(path);
                y -= m_fFontHeight + m_fLineSpacing;
                arcDone = true;
            }
        }
        if (!arcDone)
            m_listPath = TextLayout::straight(m_font, m_strText, m_fLetterSpacing, m_fLineSpacing, rX,
                                              m_nAlign, true);
        applyPendingEdits();
    }
    createPathForScene();
    update();
}

void CObjText::setPropertyWithPaths(QVariantMap& map, const QList<QPainterPath>& paths)
{
    // As setProperty(map, true) followed by taking the stored outline, without
    // laying out glyphs only to throw them away. An arc still lays out: it
    // writes its start angle back.
    m_bKeepLayout = true;
    setProperty(map, true);
    m_bKeepLayout = false;
    if (m_bArcEnable)
        createTextPath();
    else if (!m_strText.isEmpty())
        foldPendingMirror();
    setPathList(paths);
    createPathForScene();
    update();
}

void CObjText::applyPendingEdits()
{
    foldPendingMirror();
    if (m_bTransform) {
        for (QPainterPath& path : m_listPath)
            path = m_transform.map(path);
    }
}

void CObjText::foldPendingMirror()
{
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
}

QPainterPath CObjText::oneLineTextToArcPathBySetR(QString& line, int rotateDirection, int charDirection,
                                                  QPointF& centre, double radius, double startAngle,
                                                  double y)
{
    TextLayout::Arc arc;
    arc.rotateDirection = rotateDirection;
    arc.charDirection = charDirection;
    arc.centre = m_bArcCenter;
    arc.arrangeType = m_nArcArrangeType;
    arc.spacingStep = m_dArcSpacingStep;
    arc.sweepAngle = m_dArcSweepAngle;
    double start = startAngle;
    QPainterPath path = TextLayout::arcLine(m_font, line, arc, centre, radius, GetDev2ScreenVirRatioX(), start);
    if (path.isEmpty())
        return path;
    if (m_bArcCenter)
        m_dArcStartAngle = start;
    float vx = 0, vy = 0;
    GetVirPosFromDevPos(0, float(y), vx, vy);
    path.translate(QPointF(vx, vy) - path.boundingRect().center());
    return path;
}

QPainterPath CObjText::oneLineTextToArcPathByAutoR(QString& line, double offset, QPointF& centre, double,
                                                   double sweep)
{
    QPainterPath path;
    if (line.isEmpty() || sweep == 0.0)
        return path;
    const float rX = GetDev2ScreenVirRatioX();
    double L = offset;
    for (const QChar ch : line) {
        const int w = Utils::getContentWidth(m_font, ch == QLatin1Char(' ') ? QStringLiteral("2") : QString(ch));
        L += w + m_fLetterSpacing * rX;
    }
    const double start = -sweep / 2.0 + (sweep > 0 ? -90.0 : 90.0);
    const double R = L * 360.0 / (2.0 * std::fabs(sweep) * M_PI);
    const double turn = sweep > 0 ? 90.0 : -90.0;
    const QFontMetrics fm(m_font);
    double x = offset;
    for (const QChar ch : line) {
        const int w = Utils::getContentWidth(m_font, QString(ch));
        const double theta = ((w / 2.0 + x) / L) * sweep + start;
        const double rad = theta * M_PI / 180.0;
        const QPainterPath glyph = TextLayout::glyph(m_font, ch, QPointF(-w / 2.0, sweep > 0 ? 0.0 : fm.capHeight()));
        QTransform place;
        place.translate(std::cos(rad) * R + centre.x(), std::sin(rad) * R + centre.y());
        place.rotate(theta + turn);
        path.addPath(place.map(glyph));
        x += w + m_fLetterSpacing * rX;
    }
    float vx = 0, vy = 0;
    GetVirPosFromDevPos(0, 0, vx, vy);
    path.translate(QPointF(vx, vy) - path.boundingRect().center());
    return path;
}

QVariantMap CObjText::getAllData()
{
    createFill(m_listPath, nullptr);
    m_listMarkPath = makeMarkPathList();
    QVariantMap map = baseDataMap();
    map.insert(DataKey::DataFillType, QString(DataKey::TypePainterPathList));
    map.insert(DataKey::DataAll, dataPtr(&m_listMarkPath));
    return map;
}

CObjBase* CObjText::cloneObj(CObjBase*)
{
    CObjText* copy = new CObjText(nullptr);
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
    copy->m_bArcEnable = m_bArcEnable;
    copy->m_bArcCenter = m_bArcCenter;
    copy->m_nArcRotateDirection = m_nArcRotateDirection;
    copy->m_nArcCharDirection = m_nArcCharDirection;
    copy->m_nArcRadius = m_nArcRadius;
    copy->m_dArcStartAngle = m_dArcStartAngle;
    copy->m_nArcArrangeType = m_nArcArrangeType;
    copy->m_dArcSpacingStep = m_dArcSpacingStep;
    copy->m_dArcSweepAngle = m_dArcSweepAngle;
    return copy;
}

bool CObjText::Scale(float sx, float sy, float cx, float cy, bool)
{
    applyEditTransform(scaleAboutDev(sx, sy, cx, cy));
    return true;
}

bool CObjText::Offset(float dx, float dy, bool)
{
    return offsetByDev(dx, dy);
}

bool CObjText::Rotate(float degrees, float cx, float cy, bool)
{
    m_fRotate += degrees;
    applyEditTransform(rotateAboutDev(degrees, cx, cy));
    return true;
}

void CObjText::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    paintOutline(painter, true);
}

QRectF CObjText::boundingRect() const
{
    return m_rectScene;
}
