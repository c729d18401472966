/*
 * Builds arrays from the selected objects: a grid, a circle and a labelled matrix for testing
 * speed against power. Each builder clones the sources, places the clones relative to their source
 * and gathers them in one list, still outside the scene. finishArray then adds that list to the
 * scene and the selection, groups it and emits a single list of undo maps. The grid and the circle
 * leave the selection buffer as it is, while the matrix clears it first so that its group holds
 * the new objects alone.
 */
#include "editobjectview.h"

#include <QGraphicsScene>
#include <QtMath>

#include "document/document.h"
#include "document/heldselection.h"
#include "document/mygraphicsscene.h"
#include "document/undokeys.h"
#include "objects/cobjtext.h"
#include "objects/groupmanage.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"

namespace {
// Gap between the test matrix and its labels, mm.
constexpr float kLabelGapMm = 2.0f;
// Angles closer than this to a whole turn put a copy on its source.
constexpr double kWholeTurnEpsilonDeg = 1e-4;

// The absolute value makes the result independent of which edge holds the larger coordinate.
float boxWidth(const NM_RECT& b)
{
    return qAbs(b.fRight - b.fLeft);
}

float boxHeight(const NM_RECT& b)
{
    return qAbs(b.fBottom - b.fTop);
}

bool isWholeTurn(double degrees)
{
    const double rest = std::fmod(degrees, 360.0);
    // A turn just short of whole leaves a remainder near 360, not near 0: 719.99995 gives
    // 359.99995, which the second test catches. The inner qAbs does the same for negative angles.
    return qAbs(rest) < kWholeTurnEpsilonDeg || qAbs(qAbs(rest) - 360.0) < kWholeTurnEpsilonDeg;
}

// Speed of row j (or power of column k) of n: min..max in integer steps,
// the last one exactly max.
int matrixStep(int i, int n, int minValue, int maxValue)
{
    // This also covers n = 1, where the division below would be by zero.
    if (i == n - 1)
        return maxValue;
    // Multiplying before dividing keeps the rounding error from adding up: 10 to 100 in 5 steps
    // gives 10, 32, 55, 77, 100, where a fixed step of 22 would reach 76 at the fourth.
    return minValue + (i * (maxValue - minValue)) / (n - 1);
}

// Font, fill and spacing are common to the matrix labels; just the text and the height vary.
QVariantMap labelMap(const QString& text, float height)
{
    QVariantMap map;
    map[ObjKey::FillMode] = 1;
    map[ObjKey::FillType] = 1;
    map[ObjKey::FillPadding] = 0;
    map[ObjKey::FillSpace] = 0.1;
    map[ObjKey::FillAngle] = 0;
    map[KindKey::TextFontName] = QStringLiteral("Arial");
    map[KindKey::TextLetterSpacing] = 0;
    map[KindKey::TextLineSpacing] = 0;
    map[KindKey::TextFontHeight] = double(height);
    map[KindKey::Text] = text;
    return map;
}
} // namespace

// Takes the maps of earlier steps by value and appends the group map, then the new objects' map,
// so the emitted list keeps that order.
void EditObjectView::finishArray(QList<QVariantMap> maps, const QList<CObjBase*>& made)
{
    // With nothing made, the maps passed in are not emitted either, so a caller must check for
    // this before it deletes anything.
    if (made.isEmpty())
        return;
    SelectBuffer* sb = m_pDocument->m_pSelectBuffer;
    QGraphicsScene* scene = m_pDocument->m_pScene;
    QVariantMap group;
    {
        // The document mirrors the selection once, with the group made, and
        // the scene announces it once, not once per copy.
        Document::Batch batch(m_pDocument);
        HeldSelection held(scene);
        for (CObjBase* obj : made) {
            scene->addItem(obj);
            // What Append does for an object not yet listed, without its
            // search of the list (the copies are new).
            sb->m_listObject.append(obj);
            obj->setSelected(true);
        }
        held.changed();
        // Must follow the loop, because the group is formed from what the selection buffer holds
        // by then.
        group = GroupManage::getInstance()->createGroup(sb->GetObjList());
    }
    group[UndoKey::CmdTypeKey] = UndoKey::CMD_OBJ_GROUP;
    maps.append(group);
    repaint();
    maps.append(newObjMap(made));
    emit cmdObjListSignal(maps);
}

// The counts include the source: 3 rows by 2 columns add 5 copies per source. A count of 0 adds
// none.
void EditObjectView::cloneObjByRectArray(int rowNum, float rowSpace, int columnNum, float columnSpace)
{
    QList<CObjBase*> made;
    const QList<CObjBase*> sources = m_pDocument->m_pSelectBuffer->GetObjList();
    for (CObjBase* src : sources) {
        NM_RECT b;
        src->GetBoundingBox(b);
        // The spaces are gaps between boxes, not pitches: a 10 mm wide object with a space of 2
        // repeats every 12 mm.
        const float columnStep = boxWidth(b) + columnSpace;
        const float rowStep = boxHeight(b) + rowSpace;
        for (int j = 0; j < rowNum; ++j) {
            for (int k = 0; k < columnNum; ++k) {
                if (j == 0 && k == 0)
                    continue; // the source itself
                CObjBase* copy = src->cloneObj(nullptr);
                // A failed clone leaves its cell empty; the other cells keep their places, since
                // offsets come from the indices.
                if (!copy)
                    continue;
                // Columns run right, rows down (device Y is up).
                copy->Offset(k * columnStep, -j * rowStep, true);
                made.append(copy);
            }
        }
    }
    finishArray({}, made);
}

void EditObjectView::cloneObjByCircleArray(float centerX, float centerY, float startAngle, float endAngle,
                                           int objNum)
{
    // Guards the division by objNum below.
    if (objNum <= 0)
        return;
    QList<CObjBase*> made;
    // The end angle itself is not used: 0 to 360 with 4 objects gives 0, 90, 180 and 270, and as 0
    // is skipped, 3 copies are made.
    const float step = (endAngle - startAngle) / objNum;
    const QList<CObjBase*> sources = m_pDocument->m_pSelectBuffer->GetObjList();
    for (CObjBase* src : sources) {
        for (int k = 0; k < objNum; ++k) {
            const float angle = startAngle + k * step;
            // A copy turned by a whole turn would lie exactly on its source.
            if (isWholeTurn(angle))
                continue;
            CObjBase* copy = src->cloneObj(nullptr);
            if (!copy)
                continue;
            copy->Rotate(angle, centerX, centerY, true);
            made.append(copy);
        }
    }
    finishArray({}, made);
}

// Returns a label that is not yet in the scene; the caller must put it in its list for
// finishArray. Null when the document creates no text object.
CObjBase* EditObjectView::addLabel(const QString& text, float height, bool turned, QPointF centre)
{
    CObjText* label = m_pDocument->createObjText();
    if (!label)
        return nullptr;
    QVariantMap map = labelMap(text, height);
    label->setProperty(map, true);
    if (turned)
        label->Rotate(-90.0f, 0.0f, 0.0f, true);
    // Centring comes last because the turn is about the origin and would otherwise carry the label
    // away from its place.
    label->SetCenterPos(float(centre.x()), float(centre.y()));
    return label;
}

// Rows step the speed from minimum at the top to maximum at the bottom, columns step the power
// from left to right. Each source gets a matrix of its own with labels and titles.
void EditObjectView::cloneObjByMATTestArray(int rowNum, float rowSpace, int columnNum, float columnSpace,
                                            int speedMax, int speedMin, int powerMax, int powerMin)
{
    const int n = rowNum;
    const int m = columnNum;
    // An axis needs at least two steps to show both its minimum and its maximum.
    if (n < 2 || m < 2)
        return;

    SelectBuffer* sb = m_pDocument->m_pSelectBuffer;
    QList<CObjBase*> made;
    const QList<CObjBase*> sources = sb->GetObjList();
    for (CObjBase* src : sources) {
        const QVariantMap pen0 = m_pDocument->getPenParam(0);
        NM_RECT b;
        src->GetBoundingBox(b);
        const float l = b.fLeft;
        const float t = b.fTop;
        const float w = boxWidth(b);
        const float h = boxHeight(b);
        // Gaps lie between rows only: 3 rows of 10 mm with a space of 2 make 34 mm.
        const float matrixHeight = n * h + (n - 1) * rowSpace;
        const float matrixWidth = m * w + (m - 1) * columnSpace;
        const float columnStep = w + columnSpace;
        const float rowStep = h + rowSpace;
        // Number labels are a fifth of the object's height, so they scale with it: 2 mm for a 10
        // mm object.
        const float q = h / 5.0f;
        // Grows to the widest speed number during the loop; the speed title is placed from it, so
        // the titles must come after the loop.
        float widestSpeedLabel = 1.0f;

        for (int j = 0; j < n; ++j) {
            const int speed = matrixStep(j, n, speedMin, speedMax);
            for (int k = 0; k < m; ++k) {
                const int power = matrixStep(k, m, powerMin, powerMax);
                if (CObjBase* copy = src->cloneObj(nullptr)) {
                    // Starts from pen 0's values, so a copy differs from that pen in the three
                    // keys below alone.
                    QVariantMap param = pen0;
                    param[QStringLiteral("isSpeedPercent")] = true;
                    param[QStringLiteral("power")] = double(power);
                    param[QStringLiteral("markSpeed")] = double(speed);
                    copy->setMarkProperty(param);
                    copy->Offset(k * columnStep, -j * rowStep, true);
                    made.append(copy);
                }
                // Power numbers are made once per column, during the last row, and stand below the
                // matrix.
                if (j == n - 1) {
                    const QPointF at(l + w / 2 + k * columnStep, t - matrixHeight - kLabelGapMm - q / 2);
                    if (CObjBase* label = addLabel(QString::number(power), q, false, at))
                        made.append(label);
                }
            }
            // Speed numbers are aligned by their right edge, not centred, so the label's box has
            // to be measured before it is moved; addLabel cannot do that.
            if (CObjText* label = m_pDocument->createObjText()) {
                QVariantMap map = labelMap(QString::number(speed), q);
                label->setProperty(map, true);
                NM_RECT lb;
                label->GetBoundingBox(lb);
                const float right = l - kLabelGapMm;
                // Centres a label of height q on its row: with t = 0, h = 10, q = 2 and a row step
                // of 12, row 1 spans -12 to -22 and the label's top is -16.
                const float top = t - j * rowStep - h / 2 + q / 2;
                label->Offset(right - lb.fRight, top - lb.fTop, true);
                widestSpeedLabel = qMax(widestSpeedLabel, boxWidth(lb));
                made.append(label);
            }
        }

        const float L = 2 * q;
        if (CObjBase* c = addLabel(QStringLiteral("Material Test"), L, false,
                                   QPointF(l + matrixWidth / 2, t + kLabelGapMm + L / 2)))
            made.append(c);
        // Stands below the power numbers, hence the extra q and second gap.
        if (CObjBase* c = addLabel(QStringLiteral("Power(%)"), L, false,
                                   QPointF(l + matrixWidth / 2,
                                           t - matrixHeight - kLabelGapMm - q - kLabelGapMm - L / 2)))
            made.append(c);
        // Turned by 90 degrees, this title is about L wide, so half of L separates its centre from
        // the gap beside the speed numbers.
        if (CObjBase* c = addLabel(QStringLiteral("Speed(%)"), L, true,
                                   QPointF(l - kLabelGapMm - widestSpeedLabel - kLabelGapMm - L / 2,
                                           t - matrixHeight / 2)))
            made.append(c);
    }
    // Checked before delObjects, so that a run that made nothing leaves the sources alone.
    if (made.isEmpty())
        return;

    // The matrix replaces its sources.
    QList<QVariantMap> maps = delObjects();
    // Without this the sources would still be listed when finishArray forms the group from the
    // buffer.
    sb->Clear();
    finishArray(maps, made);
}
