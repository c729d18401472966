#include "jobscope.h"

#include <QGraphicsItem>

#include "document/model/document.h"
#include "document/canvas/mygraphicsscene.h"
#include "objects/cobjbase.h"
#include "objects/cobjgroup.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"

namespace {

// The object's address travels in its map but says nothing about its state.
QVariantMap comparable(QVariantMap map)
{
    map.remove(QLatin1String(ObjKey::ObjectSelfPtr));
    return map;
}

// QVariant compares reals with a tolerance; restoring must be exact.
bool sameValue(const QVariant& a, const QVariant& b)
{
    const int ta = a.userType();
    const bool real = ta == QMetaType::Float || ta == QMetaType::Double;
    if (real && ta == b.userType())
        return a.toDouble() == b.toDouble();
    return a == b;
}

bool sameMap(const QVariantMap& a, const QVariantMap& b)
{
    if (a.size() != b.size())
        return false;
    for (auto i = a.cbegin(), j = b.cbegin(); i != a.cend(); ++i, ++j) {
        if (i.key() != j.key() || !sameValue(i.value(), j.value()))
            return false;
    }
    return true;
}

bool sameGeometry(const CObjBase* o, const QPointF& pos, const QTransform& itemTransform,
                  const QList<QPainterPath>& path, const QList<QPainterPath>& fill,
                  const QList<QPainterPath>& mark, const QRectF& rectScene)
{
    // Untouched lists still share their data with the saved copies; a list
    // that was rebuilt is put back even when it looks equal, since painter
    // paths compare with a tolerance.
    auto same = [](const QList<QPainterPath>& a, const QList<QPainterPath>& b) {
        return a.isSharedWith(b);
    };
    return o->pos() == pos && o->transform() == itemTransform && o->m_rectScene == rectScene
           && same(o->m_listPath, path) && same(o->m_listFillPath, fill) && same(o->m_listMarkPath, mark);
}

} // namespace

JobScope::JobScope(Document* doc)
    : m_pDocument(doc)
{
    if (!doc || !doc->getScene())
        return;
    const QList<QGraphicsItem*> items = doc->getScene()->items(Qt::DescendingOrder);
    m_saved.reserve(items.size());
    for (QGraphicsItem* item : items) {
        CObjBase* o = dynamic_cast<CObjBase*>(item);
        if (!o)
            continue;
        // What a job builds from, held as paths, so that what is put back
        // afterwards is the outline itself.
        o->ensureOutline();
        Saved s;
        s.obj = o;
        s.props = comparable(o->getProperty());
        s.pos = o->pos();
        s.itemTransform = o->transform();
        s.fillMode = o->m_nFillMode;
        s.fill = o->m_fillInfo;
        s.listPath = o->m_listPath;
        s.listFillPath = o->m_listFillPath;
        s.listMarkPath = o->m_listMarkPath;
        s.listScenePath = o->m_listScenePath;
        s.scenePathsPending = o->m_bScenePathsPending;
        s.listSceneFillPath = o->m_listSceneFillPath;
        s.pathCombine = o->m_pathCombine;
        s.pathFill = o->m_pathFill;
        s.pathScene = o->m_pathScene;
        s.pathScenePending = o->m_bPathScenePending;
        s.pathSceneFill = o->m_pathSceneFill;
        s.listFillPolygon = o->m_listFillPolygon;
        s.listScenePolygon = o->m_listScenePolygon;
        s.rectScene = o->m_rectScene;
        s.transform = o->m_transform;
        s.bTransform = o->m_bTransform;
        s.rotate = o->m_fRotate;
        if (const CObjGroup* g = dynamic_cast<const CObjGroup*>(o)) {
            s.isGroup = true;
            s.groupRect = g->m_rectChildren;
        }
        m_saved.append(s);
    }
    if (SelectBuffer* sel = doc->getSelectBuffer()) {
        for (CObjBase* o : qAsConst(sel->m_listObject))
            m_selection.append(o);
    }
}

JobScope::~JobScope()
{
    restore();
}

void JobScope::restore()
{
    if (m_bRestored)
        return;
    m_bRestored = true;
    for (const Saved& s : qAsConst(m_saved)) {
        if (s.obj)
            restoreObject(s);
    }
    if (m_pDocument) {
        if (SelectBuffer* sel = m_pDocument->getSelectBuffer()) {
            QList<CObjBase*> list;
            for (const QPointer<CObjBase>& o : qAsConst(m_selection)) {
                if (o)
                    list.append(o.data());
            }
            if (sel->m_listObject != list)
                sel->m_listObject = list;
        }
        m_pDocument->update();
    }
}

void JobScope::restoreObject(const Saved& s)
{
    CObjBase* o = s.obj.data();
    putBack(o, s);

    // Hatch settings and paths are back as they were; properties of the kind
    // itself that the build changed go back through the object, so that the
    // state it keeps beside its paths follows. A kind that reads keys in
    // pairs gets its whole saved map when the changed keys alone do not do.
    const QVariantMap now = comparable(o->getProperty());
    if (sameMap(now, s.props))
        return;
    QVariantMap changed;
    for (auto it = s.props.cbegin(); it != s.props.cend(); ++it) {
        if (!now.contains(it.key()) || !sameValue(now.value(it.key()), it.value()))
            changed.insert(it.key(), it.value());
    }
    o->setProperty(changed, true);
    if (!sameMap(comparable(o->getProperty()), s.props)) {
        QVariantMap all = s.props;
        o->setProperty(all, true);
    }
    // The rebuild may differ from the user's edited outline (scaled or
    // rotated text): the saved paths win.
    putBack(o, s);
}

void JobScope::putBack(CObjBase* o, const Saved& s)
{
    const bool sameGroupRect = !s.isGroup || static_cast<CObjGroup*>(o)->m_rectChildren == s.groupRect;
    if (sameGroupRect && o->m_nFillMode == s.fillMode && o->m_fillInfo.fAngle == s.fill.fAngle
        && o->m_fillInfo.fSpace == s.fill.fSpace && o->m_fillInfo.fPadding == s.fill.fPadding
        && o->m_fillInfo.nType == s.fill.nType && o->m_transform == s.transform && o->m_bTransform == s.bTransform
        && o->m_fRotate == s.rotate
        && sameGeometry(o, s.pos, s.itemTransform, s.listPath, s.listFillPath, s.listMarkPath, s.rectScene))
        return;

    // Moves must not look like a change of selection to the document.
    const bool moving = o->m_bSelectMoving;
    o->m_bSelectMoving = true;
    if (o->pos() != s.pos)
        o->setPos(s.pos);
    if (o->transform() != s.itemTransform)
        o->setTransform(s.itemTransform);
    o->m_bSelectMoving = moving;

    o->m_nFillMode = s.fillMode;
    o->m_fillInfo = s.fill;
    o->m_transform = s.transform;
    o->m_bTransform = s.bTransform;
    o->m_fRotate = s.rotate;
    o->m_listPath = s.listPath;
    o->m_listFillPath = s.listFillPath;
    o->m_listMarkPath = s.listMarkPath;
    // Announces the bounding-rectangle change to the scene index; the saved
    // scene paths then replace what it computed.
    o->createPathForScene();
    o->m_listScenePath = s.listScenePath;
    o->m_bScenePathsPending = s.scenePathsPending;
    o->m_listSceneFillPath = s.listSceneFillPath;
    o->m_pathCombine = s.pathCombine;
    o->m_pathFill = s.pathFill;
    o->m_pathScene = s.pathScene;
    o->m_bPathScenePending = s.pathScenePending;
    o->m_pathSceneFill = s.pathSceneFill;
    o->m_listFillPolygon = s.listFillPolygon;
    o->m_listScenePolygon = s.listScenePolygon;
    o->m_rectScene = s.rectScene;
    if (s.isGroup)
        static_cast<CObjGroup*>(o)->m_rectChildren = s.groupRect;
    o->update();
}
