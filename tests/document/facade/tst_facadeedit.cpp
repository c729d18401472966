/*
 * Drives the facade's view against a real document and checks two results of each step: the state
 * of the objects and the undo maps that arrive in f.maps. Each test builds its own FacadeFixture,
 * which supplies document, selection and scene, while the error text in the GlobalCfg singleton
 * outlives a single test. Property setters, moves and deletion act on the current selection, so a
 * test selects its objects first and clears f.maps when the set-up has already recorded something.
 * Deletion is checked through the maps that delObjects returns to its caller.
 */
#include <QtTest>

#include <QImage>

#include "common/document_facadefixture.h"
#include "document/facade/undokeys.h"
#include "objects/cobjbarcode.h"
#include "objects/cobjimage.h"
#include "objects/cobjtext.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"

// Creation, property editing and deletion through the facade on a real
// document.
class TestFacadeEdit : public QObject
{
    Q_OBJECT

private:
    // Goes straight to the document instead of through the view and leaves no undo map, which
    // settersLeaveOtherKindsAlone relies on when it expects f.maps to be empty without clearing
    // it. A second call in the same test overwrites pic.png, so both objects are loaded from one
    // path.
    CObjImage* addImage(FacadeFixture& f)
    {
        const QString path = f.app.filePath(QStringLiteral("pic.png"));
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(Qt::black);
        img.save(path);
        CObjImage* obj = f.doc.createObjImage();
        // The byte array made by toUtf8() lives only until the end of this statement, so the
        // pointer is valid for this call and must not be kept in a variable.
        obj->LoadImageFile(path.toUtf8().constData(), 0);
        f.doc.addObjItem(obj);
        return obj;
    }

    // Reads entry 1 of the selection, which is the new object because a create call leaves it
    // selected. Call it straight after creating, before another creation or a select() changes the
    // selection.
    CObjBase* lastCreated(FacadeFixture& f)
    {
        return f.sel()->GetObjectPtr(1);
    }

private slots:
    // A name is made of a letter for the kind, a dash and a running number: text, path, text gives
    // T-0, V-1, T-2.
    void textCreation()
    {
        FacadeFixture f;
        f.view->createText(QStringLiteral("Hello"));
        CObjBase* first = lastCreated(f);
        QCOMPARE(first->getObjectName(), QStringLiteral("T-0"));
        QCOMPARE(first->zValue(), 0.0);
        const QVariantMap props = first->getProperty();
        QCOMPARE(props.value(KindKey::TextFontHeight).toDouble(), 20.0);
        QCOMPARE(props.value(KindKey::Text).toString(), QStringLiteral("Hello"));
        QCOMPARE(props.value(ObjKey::FillMode).toInt(), 1);
        const QPointF c = FacadeFixture::centre(first);
        QVERIFY(qAbs(c.x()) < 1e-3 && qAbs(c.y()) < 1e-3);

        QCOMPARE(f.maps.size(), 1);
        const QVariantMap m = f.maps.first();
        // QCOMPARE needs the same type on both sides, hence the int cast on enum values here and
        // in the tests below.
        QCOMPARE(m.value(UndoKey::CmdTypeKey).toInt(), int(UndoKey::OBJ_NEW));
        QCOMPARE(FacadeFixture::objectAt(m.value(UndoKey::CommonObjList).toList().value(0)), first);
        // The object list and the old position list run in parallel: entry 0 of each describes the
        // same object. The position recorded is the item's pos(), not the centre checked above.
        QCOMPARE(m.value(UndoKey::CommonObjOldPosList).toList().value(0).toPointF(), first->pos());

        // One counter over every kind; each new object lies on top.
        f.view->pathMoveTo(0, 0);
        f.view->pathLineTo(100, 100);
        // The points given to pathMoveTo and pathLineTo become an object only with this call, and
        // only then is the next number used up.
        f.view->createPath();
        CObjBase* second = lastCreated(f);
        QCOMPARE(second->getObjectName(), QStringLiteral("V-1"));
        QCOMPARE(second->zValue(), 1.0);
        f.view->createText(QStringLiteral("x"));
        QCOMPARE(lastCreated(f)->getObjectName(), QStringLiteral("T-2"));
    }

    // These three calls must leave no trace: an object would show in the scene, and a map would
    // give the user an undo step that undoes nothing.
    void inertCreators()
    {
        FacadeFixture f;
        f.view->createVectorFile(QStringLiteral("a.plt"));
        f.view->createPolygon5();
        f.view->createPolygon6();
        QVERIFY(f.scene()->items().isEmpty());
        QVERIFY(f.maps.isEmpty());
    }

    // The record flag alone does not decide whether a map comes out, so the expected result has
    // its own column. The last row asks for recording but lies 0.000001 off centre, below the 1e-5
    // limit, and so expects no map.
    void centreSelection_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<bool>("record");
        QTest::addColumn<bool>("emits");
        QTest::newRow("off centre, recorded") << QPointF(10, -5) << true << true;
        QTest::newRow("off centre, not recorded") << QPointF(10, -5) << false << false;
        QTest::newRow("within 1e-5 mm") << QPointF(0.000001, 0) << true << false;
    }

    // Relies on addRect leaving the rectangle selected and recording nothing itself, so the count
    // of 1 or 0 belongs to center() alone.
    void centreSelection()
    {
        QFETCH(QPointF, at);
        QFETCH(bool, record);
        QFETCH(bool, emits);
        FacadeFixture f;
        CObjBase* r = f.addRect(10, 4, float(at.x()), float(at.y()));
        f.view->center(record);
        const QPointF c = FacadeFixture::centre(r);
        QVERIFY(qAbs(c.x()) < 1e-3 && qAbs(c.y()) < 1e-3);
        QCOMPARE(f.maps.size(), emits ? 1 : 0);
        if (emits) {
            QCOMPARE(f.maps.first().value(UndoKey::CmdTypeKey).toInt(), int(UndoKey::OBJ_MOVE));
            // The old position must be where the rectangle was put, such as (10, -5), since undo
            // needs the place before the move. The tolerance absorbs the float conversion.
            const QPointF old = f.maps.first().value(UndoKey::MoveOldPos).toPointF();
            QVERIFY(qAbs(old.x() - at.x()) < 1e-3 && qAbs(old.y() - at.y()) < 1e-3);
        }
    }

    // Each row names a branch of the test by a string and gives the value to feed it. A new row
    // needs a matching branch, otherwise nothing is called and the check for an error text fails.
    void nonFiniteInputChangesNothing_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<float>("value");
        // qQNaN() and qInf() return double; narrowing to float keeps them not-a-number and
        // infinite, and the column is declared as float.
        const float nan = qQNaN();
        const float inf = qInf();
        QTest::newRow("position, not a number") << "pos" << nan;
        QTest::newRow("position, infinite") << "pos" << inf;
        QTest::newRow("position offset") << "posoffset" << nan;
        QTest::newRow("offset") << "offset" << inf;
        QTest::newRow("field offset") << "setoffset" << nan;
        QTest::newRow("width") << "width" << nan;
        QTest::newRow("height") << "height" << inf;
        QTest::newRow("width and height") << "wh" << nan;
        QTest::newRow("turn angle") << "rotate" << nan;
        QTest::newRow("turn centre") << "rotatecentre" << inf;
        QTest::newRow("property width") << "property" << nan;
        QTest::newRow("freehand point") << "path" << nan;
    }

    void nonFiniteInputChangesNothing()
    {
        QFETCH(QString, call);
        QFETCH(float, value);
        FacadeFixture f;
        CObjBase* r = f.addRect(10, 4, 5, 5);
        const QPointF before = FacadeFixture::centre(r);
        const QVariantMap props = r->getProperty();
        // The error text sits in a singleton and survives from row to row. Without clearing it, a
        // message from an earlier row would satisfy the check at the end.
        GlobalCfg::getInstance()->m_strErrReason.clear();
        EditObjectView& v = *f.view;
        if (call == "pos")
            v.setObjectsPos(value, 0);
        else if (call == "posoffset")
            v.setObjectsPosOffset(0, value);
        else if (call == "offset")
            v.offset(value, 0);
        else if (call == "setoffset")
            v.setOffset(value, 0);
        else if (call == "width")
            v.setObjectsWidth(value, true, 0);
        else if (call == "height")
            v.setObjectsHeight(value, false, 0);
        else if (call == "wh")
            v.setObjectsWH(20, value, 0);
        else if (call == "rotate")
            v.rotate(value);
        else if (call == "rotatecentre")
            v.rotate(30, value, 0);
        else if (call == "property")
            v.setVectorPropery({{ObjKey::ObjectWidth, double(value)}}, CObjBase::TYPE_RECT);
        else if (call == "path") {
            v.clearPath();
            v.pathMoveTo(10, 10);
            // The bad point lies between two good ones, so the path must drop it and still take
            // the next. Had it been stored, the box width read below could no longer be relied on
            // to be finite.
            v.pathLineTo(value, 10);
            v.pathLineTo(30, 30);
            QVERIFY(qIsFinite(v.getPathBoxRect().value(QStringLiteral("width")).toDouble()));
        }
        QVERIFY(!GlobalCfg::getInstance()->m_strErrReason.isEmpty());
        QCOMPARE(FacadeFixture::centre(r), before);
        // Compares the whole property map, not only the value that was set. A NaN that had slipped
        // in would fail here too, because NaN does not equal itself.
        QCOMPARE(r->getProperty(), props);
        QVERIFY(f.maps.isEmpty());
    }

    // With nothing selected there is nothing to move, so even a call that asks for recording gives
    // no undo map.
    void centreEmptySelection()
    {
        FacadeFixture f;
        f.view->center(true);
        QVERIFY(f.maps.isEmpty());
    }

    // The getters answer for the first selected object only, so the order passed to select()
    // decides the result. A getter for another kind gives an empty map instead of searching
    // further down the selection.
    void gettersLookAtTheFirstSelected()
    {
        FacadeFixture f;
        f.view->createText(QStringLiteral("T"));
        CObjBase* text = lastCreated(f);
        CObjImage* image = addImage(f);

        f.select({text, image});
        QCOMPARE(f.view->getObjType(), int(CObjBase::TYPE_TEXT));
        QCOMPARE(f.view->getTextPropery().value(KindKey::Text).toString(), QStringLiteral("T"));
        QVERIFY(f.view->getImagePropery().isEmpty());
        // The fill getter accepts a text and returns its text entry as well; with the image first
        // it returns nothing.
        QCOMPARE(f.view->getFillPropery().value(KindKey::Text).toString(), QStringLiteral("T"));

        f.select({image, text});
        QVERIFY(f.view->getTextPropery().isEmpty());
        QVERIFY(f.view->getFillPropery().isEmpty());
        QVERIFY(!f.view->getImagePropery().isEmpty());

        f.sel()->Clear();
        QCOMPARE(f.view->getObjType(), -1);
        QVERIFY(f.view->getTextPropery().isEmpty());
    }

    void textHeightOnTwoTexts()
    {
        FacadeFixture f;
        f.view->createText(QStringLiteral("A"));
        CObjBase* a = lastCreated(f);
        f.view->createText(QStringLiteral("BB"));
        CObjBase* b = lastCreated(f);
        // Only the second text is selected here, so only it moves. New texts are centred on the
        // origin; without this shift the common centre would be the origin too, and a rebuild that
        // reset positions would go unnoticed.
        f.sel()->Offset(20, 10);
        f.select({a, b});
        float cx0 = 0, cy0 = 0;
        f.sel()->GetCenterPos(cx0, cy0);
        // Drops what the set-up recorded, so that the single map expected below is the setter's
        // own.
        f.maps.clear();

        // Only the height is passed. Font name and string must survive, so the setter has to merge
        // the given keys into each object's properties and not replace them, and the pair keeps
        // its common centre.
        f.view->setTextPropery({{KindKey::TextFontHeight, 5.0}});
        for (CObjBase* t : {a, b}) {
            QCOMPARE(t->getProperty().value(KindKey::TextFontHeight).toDouble(), 5.0);
            QCOMPARE(t->getProperty().value(KindKey::TextFontName).toString(), QStringLiteral("Arial"));
        }
        QCOMPARE(a->getProperty().value(KindKey::Text).toString(), QStringLiteral("A"));
        float cx1 = 0, cy1 = 0;
        f.sel()->GetCenterPos(cx1, cy1);
        QVERIFY(qAbs(cx1 - cx0) < 1e-3 && qAbs(cy1 - cy0) < 1e-3);

        QCOMPARE(f.maps.size(), 1);
        const QVariantMap m = f.maps.first();
        QCOMPARE(m.value(UndoKey::CmdTypeKey).toInt(), int(UndoKey::OBJ_SET_PROPERTY));
        QCOMPARE(m.value(UndoKey::SetPropertyObjType).toInt(), int(CObjBase::TYPE_TEXT));
        QCOMPARE(m.value(UndoKey::CommonObjList).toList().size(), 2);
        // One map covers both objects, with one old and one new property map for each. The old
        // height is 20, the default a text is created with.
        const QVariantList olds = m.value(UndoKey::SetPropertyOldPropList).toList();
        QCOMPARE(olds.size(), 2);
        QCOMPARE(olds.first().toMap().value(KindKey::TextFontHeight).toDouble(), 20.0);
        QCOMPARE(m.value(UndoKey::SetPropertyNewPropList).toList().size(), 2);

        // The same values again: rebuilt, not moved, nothing to undo.
        f.maps.clear();
        f.view->setTextPropery({{KindKey::TextFontHeight, 5.0}});
        QVERIFY(f.maps.isEmpty());
        f.sel()->GetCenterPos(cx1, cy1);
        QVERIFY(qAbs(cx1 - cx0) < 1e-3 && qAbs(cy1 - cy0) < 1e-3);
    }

    // A setter for a kind that is not selected must neither change the images nor record a step;
    // the same holds for an empty selection.
    void settersLeaveOtherKindsAlone()
    {
        FacadeFixture f;
        CObjImage* a = addImage(f);
        CObjImage* b = addImage(f);
        f.select({a, b});
        const QVariantMap before = a->getProperty();
        f.view->setFillPropery({{ObjKey::FillSpace, 0.5}});
        QVERIFY(f.maps.isEmpty());
        QCOMPARE(a->getProperty().value(ObjKey::FillSpace), before.value(ObjKey::FillSpace));

        f.sel()->Clear();
        f.view->setTextPropery({{KindKey::TextFontHeight, 5.0}});
        QVERIFY(f.maps.isEmpty());
    }

    void vectorSetterTakesPathsAndRectangles()
    {
        FacadeFixture f;
        f.view->pathMoveTo(400, 400);
        f.view->pathLineTo(600, 600);
        f.view->createPath();
        CObjBase* path = lastCreated(f);
        CObjBase* rect = f.addRect(10, 10, 0, 0);
        f.select({path, rect});
        f.maps.clear();
        // The type argument says rectangle, yet the selected path must take the fill mode as well,
        // and both changes go into one map.
        f.view->setVectorPropery({{ObjKey::FillMode, 3}}, CObjBase::TYPE_RECT);
        QCOMPARE(path->getProperty().value(ObjKey::FillMode).toInt(), 3);
        QCOMPARE(rect->getProperty().value(ObjKey::FillMode).toInt(), 3);
        QCOMPARE(f.maps.size(), 1);
        QCOMPARE(f.maps.first().value(UndoKey::SetPropertyObjType).toInt(), 1);
        QCOMPARE(f.maps.first().value(UndoKey::CommonObjList).toList().size(), 2);
    }

    void barcodeKindCheck()
    {
        FacadeFixture f;
        CObjBarCode* code = f.doc.createObjBarCode();
        QVariantMap init{{KindKey::BarCodeType, 58}, {KindKey::BarCodeText, QStringLiteral("QR")},
                         {ObjKey::ObjectWidth, 20.0}, {ObjKey::ObjectHeight, 20.0}};
        code->setProperty(init, true);
        f.doc.addObjItem(code);
        QVERIFY(!code->isOneBarcode());
        // The size is read back instead of assumed to be 20 x 20, because the later comparison is
        // with what the object really holds.
        const QVariantMap real = code->getProperty();

        // A linear symbology from the linear page never reaches a 2D code.
        f.view->setBarcodePropery({{QStringLiteral("OneBarcodeType"), 1}, {KindKey::BarCodeType, 20}});
        QCOMPARE(code->getProperty().value(KindKey::BarCodeType).toInt(), 58);
        QVERIFY(!code->isOneBarcode());
        // Whatever is recorded as the old state is the object's real state.
        for (const QVariantMap& m : qAsConst(f.maps)) {
            // Whether the rejected change records a map is left open; if one exists, its old width
            // must match the object's.
            const QVariantMap old = m.value(UndoKey::SetPropertyOldPropList).toList().value(0).toMap();
            QCOMPARE(old.value(ObjKey::ObjectWidth), real.value(ObjKey::ObjectWidth));
        }
    }

    // Once the maps are returned, scene and selection no longer hold the objects, and the test has
    // to delete them itself. The pointers listed in the maps are dead after that.
    void deleteReturnsTheUndoMaps()
    {
        FacadeFixture f;
        CObjBase* a = f.addRect(5, 5, -20, 0);
        CObjBase* b = f.addRect(5, 5, 20, 0);
        f.select({a, b});
        QList<QVariantMap> maps = f.view->delObjects();
        QCOMPARE(maps.size(), 1);
        QCOMPARE(maps.first().value(UndoKey::CmdTypeKey).toInt(), int(UndoKey::OBJ_DELETE));
        QCOMPARE(maps.first().value(UndoKey::CommonObjList).toList().size(), 2);
        QCOMPARE(maps.first().value(UndoKey::CommonObjOldPosList).toList().size(), 2);
        QVERIFY(f.scene()->items().isEmpty());
        QCOMPARE(f.sel()->GetCount(), 0);
        // The objects now belong to the caller (the undo command).
        delete a;
        delete b;

        CObjBase* c = f.addRect(5, 5, -20, 0);
        CObjBase* d = f.addRect(5, 5, 20, 0);
        GroupManage::getInstance()->createGroup({c, d});
        f.select({c, d});
        maps = f.view->delObjects();
        // Deleting grouped objects gives two maps, and their order counts: the removal of the
        // group comes first, then the objects.
        QCOMPARE(maps.size(), 2);
        QCOMPARE(maps.at(0).value(UndoKey::CmdTypeKey).toInt(), int(UndoKey::CMD_OBJ_GROUP));
        QCOMPARE(maps.at(0).value(GroupKey::GroupDelGroupList).toList().size(), 1);
        QCOMPARE(maps.at(1).value(UndoKey::CmdTypeKey).toInt(), int(UndoKey::OBJ_DELETE));
        delete c;
        delete d;

        // The two objects are already freed, so this also depends on the selection having let go
        // of them.
        QVERIFY(f.view->delObjects().isEmpty());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it.
QTEST_MAIN(TestFacadeEdit)
#include "tst_facadeedit.moc"
