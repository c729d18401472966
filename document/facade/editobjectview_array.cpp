#include "editobjectview.h"

#include <QGraphicsScene>
#include <QSet>
#include <QtMath>

#include "document/model/document.h"
#include "document/model/heldselection.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/facade/undokeys.h"
#include "objects/cobjtext.h"
#include "objects/groupmanage.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"
#include "objects/onegroup.h"
#include "objects/selectbuffer.h"

namespace {
// Gap between the test matrix and its labels, mm.
constexpr float kLabelGapMm = 2.0f;
// Angles closer than this to a whole turn put a copy on its source.
constexpr double kWholeTurnEpsilonDeg = 1e-4;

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
    return qAbs(rest) < kWholeTurnEpsilonDeg || qAbs(qAbs(rest) - 360.0) < kWholeTurnEpsilonDeg;
}

// Speed of row j (or power of column k) of n: min..max in integer steps,
// the last one exactly max.
int matrixStep(int i, int n, int minValue, int maxValue)
{
    if (i == n - 1)
        return maxValue;
    return minValue + (i * (maxValue - minValue)) / (n - 1);
}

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

// What the user selected as one thing: the selected members of a group, or
// one object on its own. A group steps by its whole box and its copies are
// groups again.
struct ArrayUnit
{
    QList<CObjBase*> members;
    bool grouped = false;
};

QList<ArrayUnit> selectionUnits(const QList<CObjBase*>& selection)
{
    QList<ArrayUnit> units;
    const QSet<CObjBase*> selected(selection.cbegin(), selection.cend());
    const QVariantList found = GroupManage::getInstance()->objsToGroup(selection);
    for (const QVariant& v : found) {
        ArrayUnit unit;
        if (v.userType() == qMetaTypeId<OneGroup>()) {
            for (qint64 address : v.value<OneGroup>().m_listObj) {
                auto* obj = reinterpret_cast<CObjBase*>(quintptr(address));
                if (selected.contains(obj))
                    unit.members.append(obj);
            }
        } else {
            unit.members.append(reinterpret_cast<CObjBase*>(quintptr(v.toULongLong())));
        }
        unit.grouped = unit.members.size() > 1;
        if (!unit.members.isEmpty())
            units.append(unit);
    }
    return units;
}

// Device mm, top above bottom: the box around all members.
NM_RECT unitBox(const ArrayUnit& unit)
{
    NM_RECT box;
    for (int i = 0; i < unit.members.size(); ++i) {
        NM_RECT b;
        unit.members.at(i)->GetBoundingBox(b);
        if (i == 0) {
            box = b;
            continue;
        }
        box.fLeft = qMin(box.fLeft, b.fLeft);
        box.fRight = qMax(box.fRight, b.fRight);
        box.fTop = qMax(box.fTop, b.fTop);
        box.fBottom = qMin(box.fBottom, b.fBottom);
    }
    return box;
}

// One copy of a unit: a copy of each member, each placed by `place`; a
// member that makes no copy is left out.
template <class Place>
QList<CObjBase*> cloneUnit(const ArrayUnit& unit, Place place)
{
    QList<CObjBase*> copies;
    for (CObjBase* member : unit.members) {
        if (CObjBase* copy = member->cloneObj(nullptr)) {
            place(copy);
            copies.append(copy);
        }
    }
    return copies;
}

// The new objects of one operation and the groups they form: each copy of a
// group is a group of its own; the objects selected on their own, their
// copies and the labels form one group together.
struct ArrayResult
{
    QList<CObjBase*> made; // in the order made
    QList<CObjBase*> loose;
    QList<QList<CObjBase*>> copyGroups;

    void addCopy(const ArrayUnit& unit, const QList<CObjBase*>& copies)
    {
        made += copies;
        if (unit.grouped && copies.size() > 1)
            copyGroups.append(copies);
        else
            loose += copies;
    }
    void addLoose(CObjBase* obj)
    {
        made.append(obj);
        loose.append(obj);
    }
    QList<QList<CObjBase*>> groups() const
    {
        QList<QList<CObjBase*>> all = copyGroups;
        if (loose.size() > 1)
            all.append(loose);
        return all;
    }
};

// The sources that stay beside their copies: those selected on their own
// join the group of their copies; a selected group stays as it is.
ArrayResult startWithSources(const QList<ArrayUnit>& units)
{
    ArrayResult result;
    for (const ArrayUnit& unit : units) {
        if (!unit.grouped)
            result.loose += unit.members;
    }
    return result;
}
} // namespace

void EditObjectView::finishArray(QList<QVariantMap> maps, const QList<CObjBase*>& made,
                                 const QList<QList<CObjBase*>>& groups)
{
    if (made.isEmpty())
        return;
    SelectBuffer* sb = m_pDocument->m_pSelectBuffer;
    QGraphicsScene* scene = m_pDocument->m_pScene;
    QVariantList newGroups;
    QVariantList delGroups;
    {
        // The document mirrors the selection once, with the groups made, and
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
        for (const QList<CObjBase*>& members : groups) {
            const QVariantMap formed = GroupManage::getInstance()->createGroup(members);
            newGroups += formed.value(GroupKey::GroupNewGroupList).toList();
            delGroups += formed.value(GroupKey::GroupDelGroupList).toList();
        }
    }
    QVariantMap group;
    group[UndoKey::CmdTypeKey] = UndoKey::CMD_OBJ_GROUP;
    if (!newGroups.isEmpty())
        group[GroupKey::GroupNewGroupList] = newGroups;
    if (!delGroups.isEmpty())
        group[GroupKey::GroupDelGroupList] = delGroups;
    maps.append(group);
    repaint();
    maps.append(newObjMap(made));
    emit cmdObjListSignal(maps);
}

void EditObjectView::cloneObjByRectArray(int rowNum, float rowSpace, int columnNum, float columnSpace)
{
    const QList<ArrayUnit> units = selectionUnits(m_pDocument->m_pSelectBuffer->GetObjList());
    ArrayResult result = startWithSources(units);
    for (const ArrayUnit& unit : units) {
        const NM_RECT b = unitBox(unit);
        const float columnStep = boxWidth(b) + columnSpace;
        const float rowStep = boxHeight(b) + rowSpace;
        for (int j = 0; j < rowNum; ++j) {
            for (int k = 0; k < columnNum; ++k) {
                if (j == 0 && k == 0)
                    continue; // the source itself
                // Columns run right, rows down (device Y is up).
                result.addCopy(unit, cloneUnit(unit, [&](CObjBase* copy) {
                                   copy->Offset(k * columnStep, -j * rowStep, true);
                               }));
            }
        }
    }
    finishArray({}, result.made, result.groups());
}

void EditObjectView::cloneObjByCircleArray(float centerX, float centerY, float startAngle, float endAngle,
                                           int objNum)
{
    if (objNum <= 0)
        return;
    const float step = (endAngle - startAngle) / objNum;
    const QList<ArrayUnit> units = selectionUnits(m_pDocument->m_pSelectBuffer->GetObjList());
    ArrayResult result = startWithSources(units);
    for (const ArrayUnit& unit : units) {
        for (int k = 0; k < objNum; ++k) {
            const float angle = startAngle + k * step;
            // A copy turned by a whole turn would lie exactly on its source.
            if (isWholeTurn(angle))
                continue;
            result.addCopy(unit, cloneUnit(unit, [&](CObjBase* copy) {
                               copy->Rotate(angle, centerX, centerY, true);
                           }));
        }
    }
    finishArray({}, result.made, result.groups());
}

CObjBase* EditObjectView::addLabel(const QString& text, float height, bool turned, QPointF centre)
{
    CObjText* label = m_pDocument->createObjText();
    if (!label)
        return nullptr;
    QVariantMap map = labelMap(text, height);
    label->setProperty(map, true);
    if (turned)
        label->Rotate(-90.0f, 0.0f, 0.0f, true);
    label->SetCenterPos(float(centre.x()), float(centre.y()));
    return label;
}

void EditObjectView::cloneObjByMATTestArray(int rowNum, float rowSpace, int columnNum, float columnSpace,
                                            int speedMax, int speedMin, int powerMax, int powerMin)
{
    const int n = rowNum;
    const int m = columnNum;
    if (n < 2 || m < 2)
        return;

    SelectBuffer* sb = m_pDocument->m_pSelectBuffer;
    // The sources go: the copies and labels alone make the result.
    ArrayResult result;
    const QList<ArrayUnit> units = selectionUnits(sb->GetObjList());
    for (const ArrayUnit& unit : units) {
        const QVariantMap pen0 = m_pDocument->getPenParam(0);
        const NM_RECT b = unitBox(unit);
        const float l = b.fLeft;
        const float t = b.fTop;
        const float w = boxWidth(b);
        const float h = boxHeight(b);
        const float matrixHeight = n * h + (n - 1) * rowSpace;
        const float matrixWidth = m * w + (m - 1) * columnSpace;
        const float columnStep = w + columnSpace;
        const float rowStep = h + rowSpace;
        const float q = h / 5.0f;
        float widestSpeedLabel = 1.0f;

        for (int j = 0; j < n; ++j) {
            const int speed = matrixStep(j, n, speedMin, speedMax);
            for (int k = 0; k < m; ++k) {
                const int power = matrixStep(k, m, powerMin, powerMax);
                QVariantMap param = pen0;
                param[QStringLiteral("isSpeedPercent")] = true;
                param[QStringLiteral("power")] = double(power);
                param[QStringLiteral("markSpeed")] = double(speed);
                result.addCopy(unit, cloneUnit(unit, [&](CObjBase* copy) {
                                   copy->setMarkProperty(param);
                                   copy->Offset(k * columnStep, -j * rowStep, true);
                               }));
                if (j == n - 1) {
                    const QPointF at(l + w / 2 + k * columnStep, t - matrixHeight - kLabelGapMm - q / 2);
                    if (CObjBase* label = addLabel(QString::number(power), q, false, at))
                        result.addLoose(label);
                }
            }
            if (CObjText* label = m_pDocument->createObjText()) {
                QVariantMap map = labelMap(QString::number(speed), q);
                label->setProperty(map, true);
                NM_RECT lb;
                label->GetBoundingBox(lb);
                const float right = l - kLabelGapMm;
                const float top = t - j * rowStep - h / 2 + q / 2;
                label->Offset(right - lb.fRight, top - lb.fTop, true);
                widestSpeedLabel = qMax(widestSpeedLabel, boxWidth(lb));
                result.addLoose(label);
            }
        }

        const float L = 2 * q;
        if (CObjBase* c = addLabel(QStringLiteral("Material Test"), L, false,
                                   QPointF(l + matrixWidth / 2, t + kLabelGapMm + L / 2)))
            result.addLoose(c);
        if (CObjBase* c = addLabel(QStringLiteral("Power(%)"), L, false,
                                   QPointF(l + matrixWidth / 2,
                                           t - matrixHeight - kLabelGapMm - q - kLabelGapMm - L / 2)))
            result.addLoose(c);
        if (CObjBase* c = addLabel(QStringLiteral("Speed(%)"), L, true,
                                   QPointF(l - kLabelGapMm - widestSpeedLabel - kLabelGapMm - L / 2,
                                           t - matrixHeight / 2)))
            result.addLoose(c);
    }
    if (result.made.isEmpty())
        return;

    // The matrix replaces its sources.
    QList<QVariantMap> maps = delObjects();
    sb->Clear();
    finishArray(maps, result.made, result.groups());
}
