/*
 * Checks how objects are joined into groups, taken apart and selected as one, and how a group item
 * holds its children in a scene. Each test starts with a new scene of four objects and an emptied
 * group manager, because the manager is one shared instance that carries its groups and its
 * selection switch from test to test. A selection change in the scene runs through a handler to
 * the manager's signal, and the manager then selects the rest of the group in that scene, which
 * comes back as a second, nested change.
 */
#include <QtTest>

#include <QGraphicsScene>

#include "app/services/globalcfg.h"
#include "common/objects_pathobj.h"
#include "objects/cobjgroup.h"
#include "objects/groupmanage.h"
#include "objects/objkeys.h"

class TestGroupManage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void oneGroupVariant();
    void createGroup_data();
    void createGroup();
    void unGroupOnce();
    void objsToGroup();
    void selectWholeGroup_data();
    void selectWholeGroup();
    void groupSelectionToldOnce();
    void groupItemBasics();
    void groupItemKeepsPlace();

private:
    // Owns the objects in m_objs as well as any group item added to it, so cleanup deletes the
    // scene and no object by itself.
    QGraphicsScene* m_scene = nullptr;
    QList<TestPathObj*> m_objs; // P, Q, R, S
};

// The address in the form OneGroup keeps it. The parameter is a CObjBase*, so a TestPathObj* is
// converted to its base before the cast; casting the derived pointer directly could give a
// different number.
static qint64 addr(CObjBase* o)
{
    return qint64(reinterpret_cast<quintptr>(o));
}

// A key that is not in the map gives an invalid variant whose list is empty, so it reads as no
// groups. Entries that are not a OneGroup are passed over.
static QList<OneGroup> groupsIn(const QVariantMap& map, const char* key)
{
    QList<OneGroup> out;
    for (const QVariant& v : map.value(key).toList()) {
        if (v.canConvert<OneGroup>())
            out.append(v.value<OneGroup>());
    }
    return out;
}

void TestGroupManage::initTestCase()
{
    GlobalCfg::getInstance()->Init(100, 100, 1000, 1000);
}

void TestGroupManage::init()
{
    // Groups are kept as addresses, and a new object may be given the address of a deleted one, so
    // none may be left when the objects are made.
    GroupManage::getInstance()->clear();
    m_scene = new QGraphicsScene;
    m_objs.clear();
    for (int i = 0; i < 4; ++i) {
        TestPathObj* o = new TestPathObj;
        o->setDevRect(i * 10, 5, i * 10 + 5, 0);
        m_scene->addItem(o);
        m_objs.append(o);
    }
    // What the document does on every selection change.
    connect(m_scene, &QGraphicsScene::selectionChanged, this, [this] {
        // Tells only of items that are selected, so a deselection reaches the manager only when a
        // test emits the signal itself. The manager's own selecting runs this again inside the
        // first call; that ends because nothing is then left to change.
        for (QGraphicsItem* it : m_scene->selectedItems())
            emit GroupManage::getInstance()->trySelectGroupSignal(static_cast<TestPathObj*>(it), true);
    });
}

void TestGroupManage::cleanup()
{
    // The scene takes its objects with it, then the manager drops their addresses. The switch is
    // set back here because a failed check returns from a test at once and could leave it off.
    delete m_scene;
    GroupManage::getInstance()->clear();
    GroupManage::getInstance()->setCanSelectGroup(true);
}

void TestGroupManage::oneGroupVariant()
{
    GroupManage::getInstance();
    // The type is looked up by name before QVariant::fromValue below, which would register it by
    // itself.
    QVERIFY(QMetaType::type("OneGroup") != QMetaType::UnknownType);

    OneGroup g;
    g.m_listObj = {addr(m_objs[0]), addr(m_objs[2])};
    const QVariant v = QVariant::fromValue(g);
    QCOMPARE(QString(v.typeName()), QString("OneGroup"));
    QVERIFY(v.canConvert<OneGroup>());
    // A plain number must not pass for a group: objsToGroup returns both kinds in one list, and
    // the variant's type is what tells them apart.
    QVERIFY(!QVariant(qulonglong(addr(m_objs[0]))).canConvert<OneGroup>());
    QCOMPARE(v.value<OneGroup>().m_listObj, g.m_listObj);

    const QVariant list = g.toQVariant();
    QCOMPARE(list.toList().size(), 2);
    QCOMPARE(list.toList().first().userType(), int(QMetaType::LongLong));
    QCOMPARE(OneGroup::fromQVariant(list).m_listObj, g.m_listObj);
}

// Objects by letter: P Q R S. "before" is the group list before the call.
void TestGroupManage::createGroup_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("objs");
    QTest::addColumn<QString>("made");
    QTest::addColumn<QStringList>("dissolved");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("one object") << QStringList{} << "P" << "" << QStringList{} << QStringList{};
    QTest::newRow("P and Q") << QStringList{} << "PQ" << "PQ" << QStringList{} << QStringList{"PQ"};
    // Taking P out of PR dissolves the whole group: R ends up in no group, not in a group of its
    // own.
    QTest::newRow("P leaves its group") << QStringList{"PR"} << "PQ" << "PQ" << QStringList{"PR"}
                                        << QStringList{"PQ"};
    // The same object given twice gets past the refusal of a single object, but is stored once, so
    // the new group holds P alone.
    QTest::newRow("P twice") << QStringList{"PR"} << "PP" << "P" << QStringList{"PR"} << QStringList{"P"};
    // The dissolved groups are told in the order of the objects given, R then Q, hence PR before
    // QS although QS was made first.
    QTest::newRow("two groups merged") << QStringList{"QS", "PR"} << "RQ" << "RQ" << QStringList{"PR", "QS"}
                                       << QStringList{"RQ"};
    QTest::newRow("other groups untouched") << QStringList{"RS"} << "PQ" << "PQ" << QStringList{}
                                            << QStringList{"RS", "PQ"};
}

void TestGroupManage::createGroup()
{
    QFETCH(QStringList, before);
    QFETCH(QString, objs);
    QFETCH(QString, made);
    QFETCH(QStringList, dissolved);
    QFETCH(QStringList, after);

    auto list = [this](const QString& letters) {
        QList<CObjBase*> l;
        for (QChar c : letters)
            l.append(m_objs.at(QString("PQRS").indexOf(c)));
        return l;
    };
    // Turns the stored addresses back into letters in the order the group keeps them, so QP would
    // not pass for PQ.
    auto name = [this](const OneGroup& g) {
        QString s;
        for (qint64 a : g.m_listObj) {
            for (int i = 0; i < m_objs.size(); ++i)
                if (addr(m_objs[i]) == a)
                    s += QString("PQRS").at(i);
        }
        return s;
    };

    GroupManage* gm = GroupManage::getInstance();
    for (const QString& g : before)
        gm->createGroup(list(g));

    const QVariantMap map = gm->createGroup(list(objs));
    if (made.isEmpty()) {
        QVERIFY(map.isEmpty());
    } else {
        const QList<OneGroup> newGroups = groupsIn(map, GroupKey::GroupNewGroupList);
        QCOMPARE(newGroups.size(), 1);
        QCOMPARE(name(newGroups.first()), made);
    }
    // The key for dissolved groups is there only when some group was dissolved; an empty list
    // under it would fail.
    QCOMPARE(map.contains(GroupKey::GroupDelGroupList), !dissolved.isEmpty());
    QStringList gone;
    for (const OneGroup& g : groupsIn(map, GroupKey::GroupDelGroupList))
        gone << name(g);
    QCOMPARE(gone, dissolved);

    QStringList now;
    for (const OneGroup& g : gm->getAllGroup())
        now << name(g);
    if (made.isEmpty())
        after = before;
    QCOMPARE(now, after);
}

void TestGroupManage::unGroupOnce()
{
    GroupManage* gm = GroupManage::getInstance();
    CObjBase *p = m_objs[0], *q = m_objs[1], *r = m_objs[2];
    gm->createGroup({p, r});
    // The list type is written out because unGroup also takes a single object, and a bare {q}
    // would pick that overload.
    QVERIFY(gm->unGroup(QList<CObjBase*>{q}).isEmpty());

    // Both members name the same group, which must still be reported once.
    const QVariantMap map = gm->unGroup(QList<CObjBase*>{p, r});
    QVERIFY(!map.contains(GroupKey::GroupNewGroupList));
    const QList<OneGroup> gone = groupsIn(map, GroupKey::GroupDelGroupList);
    QCOMPARE(gone.size(), 1);
    QCOMPARE(gone.first().m_listObj, (QList<qint64>{addr(p), addr(r)}));
    QVERIFY(gm->getAllGroup().isEmpty());
    QVERIFY(!gm->isInGroup(p));

    gm->createGroup({q, r});
    QVERIFY(gm->isInGroup(r));
    QCOMPARE(gm->findGroup(r)->m_listObj, (QList<qint64>{addr(q), addr(r)}));
    // One member is enough to dissolve the group for the others too, as the check on q shows.
    QCOMPARE(groupsIn(gm->unGroup(r), GroupKey::GroupDelGroupList).size(), 1);
    QVERIFY(!gm->isInGroup(q));
}

void TestGroupManage::objsToGroup()
{
    GroupManage* gm = GroupManage::getInstance();
    CObjBase *p = m_objs[0], *q = m_objs[1], *r = m_objs[2], *s = m_objs[3];
    gm->createGroup({p, r});

    // P, S, R with the group P, R: the group first, then S.
    QVariantList units = gm->objsToGroup({p, s, r});
    QCOMPARE(units.size(), 2);
    QVERIFY(units[0].canConvert<OneGroup>());
    QCOMPARE(units[0].value<OneGroup>().m_listObj, (QList<qint64>{addr(p), addr(r)}));
    // A lone object comes as an unsigned 64-bit address, while the members inside a OneGroup are
    // signed.
    QCOMPARE(units[1].userType(), int(QMetaType::ULongLong));
    QCOMPARE(units[1].toULongLong(), qulonglong(addr(s)));

    // A member alone still brings its whole group; ungrouped objects keep their place.
    units = gm->objsToGroup({q, r, r});
    QCOMPARE(units.size(), 2);
    QCOMPARE(units[0].toULongLong(), qulonglong(addr(q)));
    QCOMPARE(units[1].value<OneGroup>().m_listObj.size(), 2);
}

void TestGroupManage::selectWholeGroup_data()
{
    QTest::addColumn<bool>("canSelect");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<bool>("rSelected");
    QTest::newRow("on") << true << false << true;
    QTest::newRow("off") << false << false << false;
    QTest::newRow("after clear") << true << true << false;
}

void TestGroupManage::selectWholeGroup()
{
    QFETCH(bool, canSelect);
    QFETCH(bool, cleared);
    QFETCH(bool, rSelected);

    GroupManage* gm = GroupManage::getInstance();
    CObjBase *p = m_objs[0], *q = m_objs[1], *r = m_objs[2];
    gm->createGroup({p, r});
    gm->setCanSelectGroup(canSelect);
    if (cleared)
        gm->clear();

    // The scene reports the change, the handler from init passes P on, and the manager selects R
    // if the switch is on and the group still exists.
    p->setSelected(true);
    QCOMPARE(r->isSelected(), rSelected);
    QVERIFY(!q->isSelected());
    // With no group left there is nothing for the deselecting part below to show.
    if (cleared) {
        QVERIFY(m_objs[0]->pos() == QPointF(0, 0));
        return;
    }

    // Deselecting one member the way the object list does: whole-group
    // selection off while it deselects, then the manager takes the rest.
    gm->setCanSelectGroup(false);
    p->setSelected(false);
    gm->setCanSelectGroup(true);
    emit gm->trySelectGroupSignal(p, false);
    QVERIFY(!r->isSelected());
    QVERIFY(m_scene->selectedItems().isEmpty());
}

// The scene tells of a group's selection once, not once per member: its
// listeners walk the whole selection each time they are told.
void TestGroupManage::groupSelectionToldOnce()
{
    GroupManage* gm = GroupManage::getInstance();
    gm->createGroup({m_objs[0], m_objs[1], m_objs[2], m_objs[3]});
    QSignalSpy told(m_scene, &QGraphicsScene::selectionChanged);
    m_objs[0]->setSelected(true);
    QCOMPARE(m_scene->selectedItems().size(), 4);
    QCOMPARE(told.count(), 2); // the member clicked, then the rest of its group
    // Deselecting follows the same count: one change for the first member with the switch off, one
    // for the other three together.
    told.clear();
    gm->setCanSelectGroup(false);
    m_objs[0]->setSelected(false);
    gm->setCanSelectGroup(true);
    emit gm->trySelectGroupSignal(m_objs[0], false);
    QVERIFY(m_scene->selectedItems().isEmpty());
    QCOMPARE(told.count(), 2);
}

void TestGroupManage::groupItemBasics()
{
    CObjGroup g;
    QCOMPARE(g.getType(), int(CObjBase::TYPE_GROUP));
    QCOMPARE(g.boundingRect(), QRectF(0, 0, 0, 0));
    // The sizes are pinned, so a key added to or taken from either map has to be followed here.
    QCOMPARE(g.getProperty().size(), 27);
    const QVariantMap data = g.getAllData();
    QCOMPARE(data.size(), 4);
    QCOMPARE(data.value(DataKey::DataFillType).toString(), QString("NULL"));
    TestPathObj other;
    QCOMPARE(g.cloneObj(&other), static_cast<CObjBase*>(nullptr));

    // Each expected warning is announced before the call that prints it; a warning that does not
    // come fails the test.
    QTest::ignoreMessage(QtWarningMsg, "QGraphicsItemGroup::addToGroup: cannot add null item");
    g.addToGroup(nullptr);
    QTest::ignoreMessage(QtWarningMsg, "QGraphicsItemGroup::addToGroup: cannot add a group to itself");
    g.addToGroup(&g);
    QTest::ignoreMessage(QtWarningMsg, "QGraphicsItemGroup::removeFromGroup: cannot remove null item");
    g.removeFromGroup(nullptr);
    QVERIFY(g.childItems().isEmpty());
}

void TestGroupManage::groupItemKeepsPlace()
{
    CObjGroup* g = new CObjGroup;
    m_scene->addItem(g);
    g->setPos(20, 10);
    TestPathObj* item = m_objs[0];
    item->setPos(100, 50);
    const QTransform before = item->transform();

    g->addToGroup(item);
    QCOMPARE(item->parentItem(), static_cast<QGraphicsItem*>(g));
    // The position becomes relative to the group, (100, 50) less (20, 10), while the place in the
    // scene stays the same.
    QCOMPARE(item->pos(), QPointF(80, 40));
    QCOMPARE(item->scenePos(), QPointF(100, 50));
    QVERIFY(!g->boundingRect().isEmpty());

    // Edits of the group do nothing to it or its children.
    g->Offset(5, 5, true);
    g->Scale(2, 2, 0, 0, true);
    g->Rotate(90, 0, 0, true);
    QCOMPARE(g->pos(), QPointF(20, 10));
    QCOMPARE(item->scenePos(), QPointF(100, 50));

    // Leaving the group undoes the shift: the item is top level again at its old position, with
    // the transform it had before it joined.
    g->removeFromGroup(item);
    QCOMPARE(item->parentItem(), static_cast<QGraphicsItem*>(nullptr));
    QCOMPARE(item->pos(), QPointF(100, 50));
    QCOMPARE(item->transform(), before);
}

QTEST_MAIN(TestGroupManage)
#include "tst_groupmanage.moc"
