/*
 * Turns a text into outlines, straight or bent along an arc. Property changes end in
 * createTextPath(), which lays out the lines, applies pending edits and rebuilds the scene path.
 * When outlines are already stored, setPropertyWithPaths() suppresses that last layout and puts
 * the stored paths in its place. An arc layout can change m_dArcStartAngle, so laying out also
 * alters what getProperty() returns.
 */
#include "cobjtext.h"

#include <QFontMetrics>
#include <QTransform>

#include <cmath>

#include "app/services/utils.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"
#include "objects/textlayout.h"

CObjText::CObjText(CObjBase* parent)
    : CObjTextBase(parent)
{
    m_nType = TYPE_TEXT;
}

void CObjText::setProperty(QMap<QString, QVariant>& map, bool rebuild)
{
    CObjBase::setProperty(map, rebuild);
    takeFontKeys(map);
    takeTextKeys(map);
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

    // m_bKeepLayout holds back only this layout; the one for the alignment key above can still run
    // for an arc.
    if (rebuild && !m_bKeepLayout)
        createTextPath();
}

QVariantMap CObjText::getProperty()
{
    QVariantMap map = CObjBase::getProperty();
    putFontKeys(map);
    putTextKeys(map);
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
    return map;
}

void CObjText::createTextPath()
{
    // Cleared before the text is checked, so an empty text reaches the scene as an empty outline
    // and the old glyphs go.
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
                // An empty line takes no room, as y moves down only after a line that gave an
                // outline.
                if (line.isEmpty())
                    continue;
                QString copy = line;
                // The radius goes from millimetres to virtual units here, while y stays in
                // millimetres and is converted by the callee. With m_bArcCenter set, each line can
                // write back the start angle, and the next line starts from that.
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
        // Also reached with the arc enabled when no line gave an outline, so the text is then laid
        // out straight.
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
    // Must be reset at once, or later property changes would store their values without a new
    // layout.
    m_bKeepLayout = false;
    if (m_bArcEnable)
        createTextPath();
    else if (!m_strText.isEmpty())
        foldPendingMirror();
    // Comes after the arc layout, which fills m_listPath itself; the other way round the stored
    // outline would be lost.
    setPathList(paths);
    createPathForScene();
    update();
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
    // A local copy that arcLine() can change; it reaches the member only for a centred arc.
    double start = startAngle;
    QPainterPath path = TextLayout::arcLine(m_font, line, arc, centre, radius, GetDev2ScreenVirRatioX(), start);
    // Leaves before the write-back, so a line without an outline does not change the stored start
    // angle.
    if (path.isEmpty())
        return path;
    if (m_bArcCenter)
        m_dArcStartAngle = start;
    float vx = 0, vy = 0;
    GetVirPosFromDevPos(0, float(y), vx, vy);
    // Puts the middle of the line's bounding box at x = 0 and the given y, whatever arc centre was
    // used.
    path.translate(QPointF(vx, vy) - path.boundingRect().center());
    return path;
}

// Here the sweep is given and the radius follows from the text length, so that the glyphs fill the
// sweep. The unnamed argument is not used.
QPainterPath CObjText::oneLineTextToArcPathByAutoR(QString& line, double offset, QPointF& centre, double,
                                                   double sweep)
{
    QPainterPath path;
    // A sweep of zero would divide by zero in the radius below.
    if (line.isEmpty() || sweep == 0.0)
        return path;
    const float rX = GetDev2ScreenVirRatioX();
    double L = offset;
    for (const QChar ch : line) {
        const int w = Utils::getContentWidth(m_font, ch == QLatin1Char(' ') ? QStringLiteral("2") : QString(ch));
        L += w + m_fLetterSpacing * rX;
    }
    // Puts the middle of the sweep at -90 degrees for a positive sweep and at 90 for a negative
    // one. A sweep of 180 starts at -180, one of -180 starts at 180.
    const double start = -sweep / 2.0 + (sweep > 0 ? -90.0 : 90.0);
    // Arc length solved for the radius: a length of 314.16 over 180 degrees gives a radius of
    // about 100.
    const double R = L * 360.0 / (2.0 * std::fabs(sweep) * M_PI);
    // Cancels the angle at the middle of the sweep, so a glyph there stands upright: -90 + 90, or
    // 90 - 90.
    const double turn = sweep > 0 ? 90.0 : -90.0;
    const QFontMetrics fm(m_font);
    double x = offset;
    for (const QChar ch : line) {
        const int w = Utils::getContentWidth(m_font, QString(ch));
        // The glyph's middle, as a share of the total length, gives its share of the sweep.
        const double theta = ((w / 2.0 + x) / L) * sweep + start;
        const double rad = theta * M_PI / 180.0;
        // Shifted left by half its width, so that it turns about its middle. A negative sweep also
        // shifts it by the cap height.
        const QPainterPath glyph = TextLayout::glyph(m_font, ch, QPointF(-w / 2.0, sweep > 0 ? 0.0 : fm.capHeight()));
        QTransform place;
        // QTransform applies the last call first: the glyph turns about its own origin, then moves
        // onto the circle.
        place.translate(std::cos(rad) * R + centre.x(), std::sin(rad) * R + centre.y());
        place.rotate(theta + turn);
        path.addPath(place.map(glyph));
        x += w + m_fLetterSpacing * rX;
    }
    float vx = 0, vy = 0;
    GetVirPosFromDevPos(0, 0, vx, vy);
    // Centres the whole line on the device origin, so the centre passed in does not affect the
    // final position.
    path.translate(QPointF(vx, vy) - path.boundingRect().center());
    return path;
}

CObjBase* CObjText::cloneObj(CObjBase*)
{
    // The copy has no parent and the target argument is ignored. The arc settings are copied
    // without a new layout, so the start angle stays as it was.
    CObjText* copy = new CObjText(nullptr);
    CObjBase::cloneObj(copy);
    copyTextTo(copy);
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
