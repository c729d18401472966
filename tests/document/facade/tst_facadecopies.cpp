/*
 * Checks what the facade creates when it imports a drawing, offsets shapes, pastes copies or lays
 * out arrays, and which undo commands it reports for that. Each test fills a fresh FacadeFixture,
 * calls f.view, and compares the objects in the document with those named in the recorded
 * commands. The commands carry object pointers inside variants, which the static helpers turn back
 * into objects and boxes. In most tests the commands are only inspected; the array test on groups
 * also pushes them onto a QUndoStack to check undo and redo. Groups live in the GroupManage
 * singleton, so group state is shared beyond the fixture object.
 */
#include <QtTest>

#include <QFile>
#include <QGraphicsRectItem>
#include <QImage>
#include <QSignalSpy>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

#include "common/document_facadefixture.h"
#include "document/undo/objundocommand.h"
#include "document/facade/undokeys.h"
#include "objects/cobjimage.h"
#include "objects/cobjtext.h"
#include "objects/cobjvector.h"

// Vector import, offset copies and the three array copies on a real document.
class TestFacadeCopies : public QObject
{
    Q_OBJECT

private:
    static QList<CObjBase*> sceneObjects(FacadeFixture& f) { return f.doc.getObjList(0); }

    // The file is closed and its data flushed when the local QFile is destroyed on return, so the
    // import that follows reads the complete content.
    static QString writeFile(FacadeFixture& f, const QString& name, const QByteArray& bytes)
    {
        const QString path = f.app.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    static CObjVector* addCircle(FacadeFixture& f, float cx, float cy, float r)
    {
        CObjVector* obj = f.doc.createObjVector();
        obj->AppendCircle(cx, cy, r);
        f.doc.addObjItem(obj);
        return obj;
    }

    // Keeps the order of the command's list, which tests rely on when they compare copies by
    // index. A map without the key gives an empty list.
    static QList<CObjBase*> listedObjects(const QVariantMap& map)
    {
        QList<CObjBase*> objs;
        for (const QVariant& v : map.value(UndoKey::CommonObjList).toList())
            objs.append(FacadeFixture::objectAt(v));
        return objs;
    }

    // Common bounding box of several objects. A default QRectF is null and a union ignores it, so
    // the first object sets the box instead of the origin being pulled in.
    static QRectF unitBox(const QList<CObjBase*>& objs)
    {
        QRectF box;
        for (CObjBase* obj : objs) {
            const NM_RECT r = FacadeFixture::box(obj);
            // Since y grows upward here, fBottom is the smaller value and takes the place of
            // QRectF's top; the height then comes out positive as fTop - fBottom.
            box |= QRectF(QPointF(r.fLeft, r.fBottom), QPointF(r.fRight, r.fTop));
        }
        return box;
    }

    // A group stores its members as integers holding addresses. Going through quintptr matches the
    // pointer's width. The result can be used only as long as those objects exist. Member order is
    // kept, which the comparisons with the source list need.
    static QList<CObjBase*> members(const OneGroup& g)
    {
        QList<CObjBase*> objs;
        for (qint64 a : g.m_listObj)
            objs.append(reinterpret_cast<CObjBase*>(quintptr(a)));
        return objs;
    }

private slots:
    // The drawing's own centre is (10, 5) in its view box, yet the object must end up centred on
    // the origin, so the import is expected to centre what it reads.
    void importVectorDrawing()
    {
        FacadeFixture f;
        const QString svg = writeFile(
            f, QStringLiteral("shape.svg"),
            "<svg xmlns='http://www.w3.org/2000/svg' width='20mm' height='10mm' viewBox='0 0 20 10'>"
            "<rect x='0' y='0' width='20' height='10' fill='none' stroke='black'/></svg>");
        f.view->importVectorFile(svg, false);
        QCOMPARE(sceneObjects(f).size(), 1);
        CObjBase* obj = sceneObjects(f).first();
        QCOMPARE(obj->getObjectName(), QStringLiteral("V-0"));
        const QPointF c = FacadeFixture::centre(obj);
        QVERIFY(qAbs(c.x()) < 1e-2 && qAbs(c.y()) < 1e-2);
        QCOMPARE(f.maps.size(), 1);
        QCOMPARE(listedObjects(f.maps.first()), QList<CObjBase*>{obj});

        // A clearing import starts the names again.
        f.view->importVectorFile(svg, true);
        // One object instead of two shows that the clearing import removed the first one. Its name
        // is V-0 and not V-1, because the numbering restarts.
        QCOMPARE(sceneObjects(f).size(), 1);
        QCOMPARE(sceneObjects(f).first()->getObjectName(), QStringLiteral("V-0"));
    }

    void importFailureLeavesTheDocument()
    {
        FacadeFixture f;
        // Has to be attached before the import, since the error is reported by a signal during the
        // call.
        QSignalSpy errors(f.view, &EditObjectView::devErrorChanged);
        const QString bad = writeFile(f, QStringLiteral("bad.svg"), "this is not a drawing");
        f.view->importVectorFile(bad, false);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().at(0).toInt(), 2);
        QCOMPARE(errors.first().at(1).toInt(), 5);
        QVERIFY(sceneObjects(f).isEmpty());
        QVERIFY(f.maps.isEmpty());
        // The discarded object still took its number.
        f.view->createText(QStringLiteral("A"));
        QCOMPARE(sceneObjects(f).first()->getObjectName(), QStringLiteral("T-1"));
    }

    // Circles of radius 10 at x -5 and 5 overlap and together measure 30 x 20 mm. An outward
    // offset of 1 mm adds 1 on each side, giving 32 x 22 around the same centre. The sources stay,
    // so the document then holds three objects.
    void offsetOfOverlappingCircles()
    {
        FacadeFixture f;
        CObjBase* a = addCircle(f, -5, 0, 10);
        CObjBase* b = addCircle(f, 5, 0, 10);
        f.select({a, b});
        f.view->cloneVectorObjByOffset(1.0);
        QCOMPARE(sceneObjects(f).size(), 3);
        QCOMPARE(f.maps.size(), 1);
        CObjBase* copy = listedObjects(f.maps.first()).value(0);
        QVERIFY(copy && copy != a && copy != b);
        const NM_RECT r = FacadeFixture::box(copy);
        QVERIFY2(qAbs((r.fRight - r.fLeft) - 32) < 0.2, qPrintable(QString::number(r.fRight - r.fLeft)));
        QVERIFY(qAbs((r.fTop - r.fBottom) - 22) < 0.2);
        const QPointF c = FacadeFixture::centre(copy);
        QVERIFY(qAbs(c.x()) < 0.05 && qAbs(c.y()) < 0.05);
        // One merged outline: a single closed boundary.
        QCOMPARE(copy->getPath().toSubpathPolygons().size(), 1);
    }

    void offsetSkipsImagesAndThinShapes()
    {
        FacadeFixture f;
        CObjBase* rect = f.addRect(10, 10, 0, 0);
        CObjImage* image = f.doc.createObjImage();
        QImage img(20, 20, QImage::Format_Grayscale8);
        // A QImage made from a size has uninitialised pixels, so it is filled to give the test
        // fixed content.
        img.fill(0);
        image->setImage(img, true);
        f.doc.addObjItem(image);
        f.select({rect, image});
        f.view->cloneVectorObjByOffset(1.0);
        QCOMPARE(f.maps.size(), 1);
        // The image is dropped from the selection, while the rectangle still yields its offset
        // copy and one command.
        QVERIFY(!image->isSelected());

        // Inward by more than half the width leaves nothing.
        f.maps.clear();
        f.select({rect});
        // An inset of 6 mm on both sides would leave 10 - 12 = -2 mm. No command may appear, and
        // the count stays at 3: the rectangle, the image and the copy from the first offset.
        f.view->cloneVectorObjByOffset(-6.0);
        QVERIFY(f.maps.isEmpty());
        QCOMPARE(sceneObjects(f).size(), 3);
    }

    // Each copy of a paste goes one above the topmost item as it is when
    // the copy is made, also when the top was lowered or is a child item.
    void pasteStacksAboveTopmost_data()
    {
        QTest::addColumn<QList<qreal>>("zs");     // z given to each source rectangle
        // The child's z only orders it among its siblings, but it is still the value read when the
        // child is the topmost item. With 0.5 a copy gets 0.5 + 1 = 1.5, even though the parent
        // lies at 5.
        QTest::addColumn<qreal>("childZ");        // z of a child of the last source, NaN for none
        QTest::addColumn<QList<qreal>>("copyZs"); // z of each copy, in source order
        const qreal none = qQNaN();
        QTest::newRow("in order") << QList<qreal>{0, 1, 2} << none << QList<qreal>{3, 4, 5};
        QTest::newRow("top lowered") << QList<qreal>{0, 1, -5} << none << QList<qreal>{2, 3, 4};
        QTest::newRow("tied at the top") << QList<qreal>{3, 3, 1} << none << QList<qreal>{4, 5, 6};
        // The topmost z is -4, so the copies get -3 and then -2; the rule does not start from 0.
        QTest::newRow("negative only") << QList<qreal>{-4, -9} << none << QList<qreal>{-3, -2};
        // The child stays topmost while the copies lie under its parent.
        QTest::newRow("child on top") << QList<qreal>{2, 5} << 0.5 << QList<qreal>{1.5, 1.5};
        // The first copy ties with the parent and, added later, lies above it.
        QTest::newRow("copy ties the parent") << QList<qreal>{0, 1.5} << 0.5 << QList<qreal>{1.5, 2.5};
    }

    void pasteStacksAboveTopmost()
    {
        QFETCH(QList<qreal>, zs);
        QFETCH(qreal, childZ);
        QFETCH(QList<qreal>, copyZs);
        FacadeFixture f;
        QList<CObjBase*> sources;
        for (int i = 0; i < zs.size(); ++i) {
            CObjVector* obj = f.addRect(2, 2, 4 * i, 0);
            // Set after adding, because adding an object gives it a z of its own. This is how a
            // source added last can lie at the bottom.
            obj->setZValue(zs.at(i));
            sources.append(obj);
        }
        // NaN stands for no child and needs qIsNaN, since NaN compares unequal even to itself. The
        // child belongs to its parent item, which deletes it.
        if (!qIsNaN(childZ))
            (new QGraphicsRectItem(0, 0, 1, 1, sources.last()))->setZValue(childZ);
        f.view->copy(sources);
        QCOMPARE(f.lists.size(), 1);
        const QVariantList made = f.lists.first().first().value(QStringLiteral("CommonObjList")).toList();
        QList<qreal> got;
        for (const QVariant& v : made)
            got.append(FacadeFixture::objectAt(v)->zValue());
        // In the row with sources at 0 and 1.5, the first copy gets 0.5 + 1 = 1.5 from the child.
        // It ties with the parent, wins as the later item and is now topmost itself, so the second
        // copy gets 1.5 + 1 = 2.5.
        QCOMPARE(got, copyZs);
        // The sources come back as the selection, and the next new object
        // still goes above the scene's own topmost item.
        QCOMPARE(f.sel()->GetCount(), sources.size());
        // Takes the first item in drawing order, not the highest z value. With a child on top this
        // may be 0.5 although its parent has 5.
        const qreal top = f.scene()->items(Qt::DescendingOrder).first()->zValue();
        QCOMPARE(f.addRect(1, 1, 0, 0)->zValue(), top + 1);
    }

    // Three rows with a gap of 1 and two columns with a gap of 2 on a 10 x 5 mm source give steps
    // of 5 + 1 = 6 down and 10 + 2 = 12 to the right. The source fills the first cell, so five
    // copies are made.
    void rectangularArray()
    {
        FacadeFixture f;
        CObjBase* src = f.addRect(10, 5, 0, 0);
        f.view->cloneObjByRectArray(3, 1, 2, 2);
        QCOMPARE(f.lists.size(), 1);
        const QList<QVariantMap> list = f.lists.first();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).value(UndoKey::CmdTypeKey).toInt(), int(UndoKey::CMD_OBJ_GROUP));
        QCOMPARE(list.at(1).value(UndoKey::CmdTypeKey).toInt(), int(UndoKey::OBJ_NEW));
        const QList<CObjBase*> copies = listedObjects(list.at(1));
        QList<QPointF> offsets;
        for (CObjBase* c : copies) {
            const QPointF d = FacadeFixture::centre(c) - FacadeFixture::centre(src);
            offsets.append(QPointF(std::round(d.x() * 100) / 100, std::round(d.y() * 100) / 100));
            // Array copies keep the name of their source.
            QCOMPARE(c->getObjectName(), src->getObjectName());
        }
        // Copies come row by row, left to right, and rows run downward, hence the negative y
        // values.
        QCOMPARE(offsets, (QList<QPointF>{{12, 0}, {0, -6}, {12, -6}, {0, -12}, {12, -12}}));
        const QList<OneGroup> groups = GroupManage::getInstance()->getAllGroup();
        QCOMPARE(groups.size(), 1);
        // The new group holds the five copies and the source.
        QCOMPARE(groups.first().m_listObj.size(), 6);

        // A 1 x 1 array makes nothing and records nothing.
        f.lists.clear();
        f.select({src});
        f.view->cloneObjByRectArray(1, 1, 1, 1);
        QVERIFY(f.lists.isEmpty());
    }

    // A group selected as one thing is one thing to the arrays: it steps by
    // its whole box and every copy of it is a group of its own. A circle of
    // 30 mm beside a 30 x 28 mm rectangle at x 25 make a group 55 mm wide.
    void arrayOfGroup_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("copies");      // copies of the group
        QTest::addColumn<bool>("sourceStays");
        QTest::addColumn<QSizeF>("extent");   // of all copies and the source, mm; empty: not checked
        QTest::newRow("rectangular 2 x 2") << "rect" << 3 << true << QSizeF(2 * 55 + 1, 2 * 30 + 1);
        QTest::newRow("circular, 4 on a full turn") << "circle" << 3 << true << QSizeF();
        QTest::newRow("material test 2 x 2") << "matrix" << 4 << false << QSizeF();
    }

    void arrayOfGroup()
    {
        QFETCH(QString, kind);
        QFETCH(int, copies);
        QFETCH(bool, sourceStays);
        QFETCH(QSizeF, extent);
        FacadeFixture f;
        // Declared after the fixture and so destroyed before it, which matters because its
        // commands point to the fixture's document and view.
        QUndoStack stack;
        QObject::connect(f.view, &EditObjectView::cmdObjListSignal, [&](QList<QVariantMap> list) {
            // The macro joins the whole batch into one undo step, which is why the stack count
            // must be 1 afterwards.
            stack.beginMacro(QString());
            for (const QVariantMap& m : list) {
                auto* cmd = new ObjUndoCommand(&f.doc, f.view);
                // The data has to be set before the push, because QUndoStack calls redo() as soon
                // as a command is pushed. The stack then owns the command.
                cmd->setCmdObjData(m);
                stack.push(cmd);
            }
            stack.endMacro();
        });
        CObjBase* circle = addCircle(f, 0, 0, 15);
        CObjBase* rect = f.addRect(30, 28, 25, 0);
        const QList<CObjBase*> sources{circle, rect};
        GroupManage* groups = GroupManage::getInstance();
        groups->createGroup(sources);
        f.select(sources);
        const QRectF sourceBox = unitBox(sources);
        // Confirms the 55 mm on which the later width and extent checks are based.
        QVERIFY(qAbs(sourceBox.width() - 55) < 0.05);

        // The circular array turns about (12.5, -60). Its x is the middle of the group, (-15 + 40)
        // / 2, so the group's centre runs on a radius of 60 mm. Quarter turns are then about 85 mm
        // apart, enough room for copies that do not overlap.
        if (kind == QLatin1String("rect"))
            f.view->cloneObjByRectArray(2, 1, 2, 1);
        else if (kind == QLatin1String("circle"))
            f.view->cloneObjByCircleArray(12.5f, -60, 0, 360, 4);
        else
            f.view->cloneObjByMATTestArray(2, 1, 2, 1, 100, 10, 100, 20);
        QCOMPARE(f.lists.size(), 1);
        QCOMPARE(stack.count(), 1);

        // Every copy of the group is a group of one circle and one rectangle.
        QList<QRectF> boxes;
        if (sourceStays)
            boxes.append(sourceBox);
        int copyGroups = 0;
        for (const OneGroup& g : groups->getAllGroup()) {
            const QList<CObjBase*> objs = members(g);
            // The source group is recognised by its exact member list, order included, and is not
            // counted as a copy.
            if (objs == sources)
                continue;
            if (objs.first()->getType() == CObjBase::TYPE_TEXT)
                continue; // the test matrix's labels
            ++copyGroups;
            QCOMPARE(objs.size(), 2);
            QVERIFY(!objs.contains(circle) && !objs.contains(rect));
            boxes.append(unitBox(objs));
        }
        QCOMPARE(copyGroups, copies);
        QCOMPARE(f.doc.getObjList(0).contains(circle), sourceStays);
        // No two copies (nor a copy and the source) overlap.
        for (int i = 0; i < boxes.size(); ++i) {
            // The circular array is exempt from the width check: a quarter turn would swap the 55
            // and 30 mm sides of the box.
            QVERIFY2(qAbs(boxes.at(i).width() - 55) < 0.05 || kind == QLatin1String("circle"),
                     qPrintable(QString::number(boxes.at(i).width())));
            // One box is shrunk by 0.01 mm on each side, so that rounding at the edges does not
            // pass for an overlap.
            for (int j = i + 1; j < boxes.size(); ++j)
                QVERIFY2(!boxes.at(i).adjusted(0.01, 0.01, -0.01, -0.01).intersects(boxes.at(j)),
                         qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
        }
        // Rows with a default QSizeF skip this part, as isEmpty() is true for it.
        if (!extent.isEmpty()) {
            QRectF all;
            for (const QRectF& b : boxes)
                all |= b;
            QVERIFY2(qAbs(all.width() - extent.width()) < 0.05, qPrintable(QString::number(all.width())));
            QVERIFY2(qAbs(all.height() - extent.height()) < 0.05, qPrintable(QString::number(all.height())));
        }

        // One undo step takes the copies and their groups away and brings
        // back the group as it was.
        stack.undo();
        QCOMPARE(f.doc.getObjList(0).size(), 2);
        QVERIFY(f.doc.getObjList(0).contains(circle) && f.doc.getObjList(0).contains(rect));
        QCOMPARE(groups->getAllGroup().size(), 1);
        // The members must come back in their original order too, as the lists are compared
        // element by element.
        QCOMPARE(members(groups->getAllGroup().first()), sources);
        stack.redo();
        // Redo must bring back the same number of groups. For the rectangular array that is 3
        // copies plus the source group, 4; for the material test 4 copies plus the group of
        // labels, 5.
        QCOMPARE(groups->getAllGroup().size(), copies + (sourceStays ? 1 : 0) + (kind == QLatin1String("matrix") ? 1 : 0));
    }

    // A member of a group selected on its own is the one thing copied, as an
    // object selected alone: it and its copies make one group.
    void arrayOfOneGroupMember()
    {
        FacadeFixture f;
        CObjBase* circle = addCircle(f, 0, 0, 15);
        CObjBase* rect = f.addRect(30, 28, 25, 0);
        GroupManage* groups = GroupManage::getInstance();
        groups->createGroup({circle, rect});
        // With group selection off, selecting the rectangle does not pull in the circle. The
        // switch sits in the shared GroupManage, so it is turned on again right after the
        // selection.
        groups->setCanSelectGroup(false);
        f.select({rect});
        groups->setCanSelectGroup(true);
        QCOMPARE(f.sel()->GetObjList(), QList<CObjBase*>{rect});

        f.view->cloneObjByRectArray(1, 1, 3, 1);
        QCOMPARE(f.lists.size(), 1);
        const QList<CObjBase*> all = sceneObjects(f);
        // One row of three columns adds two copies, which makes four objects with the circle and
        // the source. Apart from the original circle they must be rectangles, so the circle was
        // not copied along.
        QCOMPARE(all.size(), 4);
        for (CObjBase* obj : all) {
            if (obj != circle)
                QCOMPARE(obj->getType(), int(CObjBase::TYPE_RECT));
        }
        // The old pair does not survive: the rectangle moves to the new group with its two copies,
        // and the circle is left without a group.
        QCOMPARE(groups->getAllGroup().size(), 1);
        const QList<CObjBase*> grouped = members(groups->getAllGroup().first());
        QCOMPARE(grouped.size(), 3);
        QVERIFY(grouped.contains(rect) && !grouped.contains(circle));
    }

    // The step is (end - start) / count, and the end angle itself gets no copy: 90 / 3 = 30 gives
    // 0, 30 and 60, of which 0 falls on the source. Starting at 10, no position meets the source
    // and all three copies stay. From -360 in two steps, the first is a whole turn and is dropped,
    // leaving the half turn.
    void circularArray_data()
    {
        QTest::addColumn<float>("start");
        QTest::addColumn<float>("end");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<double>>("angles");
        // The copy that a whole turn would put on its source is left out.
        QTest::newRow("full turn, 4") << 0.f << 360.f << 4 << QList<double>{90, 180, 270};
        QTest::newRow("quarter, 3") << 0.f << 90.f << 3 << QList<double>{30, 60};
        QTest::newRow("from 10, 3") << 10.f << 40.f << 3 << QList<double>{10, 20, 30};
        QTest::newRow("through -360") << -360.f << 0.f << 2 << QList<double>{180};
    }

    void circularArray()
    {
        QFETCH(float, start);
        QFETCH(float, end);
        QFETCH(int, count);
        QFETCH(QList<double>, angles);
        FacadeFixture f;
        CObjBase* src = f.addRect(4, 4, 20, 0);
        f.view->cloneObjByCircleArray(0, 0, start, end, count);
        QCOMPARE(f.lists.size(), 1);
        const QList<CObjBase*> copies = listedObjects(f.lists.first().last());
        QCOMPARE(copies.size(), angles.size());
        // Distance from the source tells the turn whatever its direction.
        for (int i = 0; i < copies.size(); ++i) {
            const QPointF d = FacadeFixture::centre(copies.at(i)) - FacadeFixture::centre(src);
            const double chord = std::hypot(d.x(), d.y());
            // A point at radius 20 turned by an angle lies 2 * 20 * sin(angle / 2) from where it
            // started: 90 degrees gives 28.28 mm, 180 degrees gives 40 mm.
            const double expected = 2 * 20 * std::sin(qDegreesToRadians(angles.at(i)) / 2);
            QVERIFY2(qAbs(chord - qAbs(expected)) < 0.05, qPrintable(QString::number(chord)));
        }
    }

    // Neither a count of 0 nor a single copy on top of its source may add an object or send a
    // command.
    void circularArrayWithoutCopies()
    {
        FacadeFixture f;
        f.addRect(4, 4, 20, 0);
        f.view->cloneObjByCircleArray(0, 0, 0, 360, 0);
        f.view->cloneObjByCircleArray(0, 0, 0, 360, 1); // only the coincident copy
        QVERIFY(f.lists.isEmpty());
        QCOMPARE(sceneObjects(f).size(), 1);
    }

    // Five rows split the range of 90 into steps of 22.5, and the distance from the first value is
    // truncated. Rising gives 10 + 22 = 32 and 10 + 67 = 77; falling gives 100 - 22 = 78 and 100 -
    // 67 = 33. The two lists are therefore not mirror images. Powers go from 20 to 100 in even
    // steps of 20.
    void materialTestMatrix_data()
    {
        QTest::addColumn<int>("speedMin");
        QTest::addColumn<int>("speedMax");
        QTest::addColumn<QList<int>>("rowSpeeds");
        QTest::addColumn<QList<int>>("columnPowers");
        QTest::newRow("rising") << 10 << 100 << QList<int>{10, 32, 55, 77, 100} << QList<int>{20, 40, 60, 80, 100};
        QTest::newRow("falling") << 100 << 10 << QList<int>{100, 78, 55, 33, 10} << QList<int>{20, 40, 60, 80, 100};
    }

    void materialTestMatrix()
    {
        QFETCH(int, speedMin);
        QFETCH(int, speedMax);
        QFETCH(QList<int>, rowSpeeds);
        QFETCH(QList<int>, columnPowers);
        FacadeFixture f;
        // The pen supplies what the matrix does not vary: its freq of 30 must reach the cells
        // unchanged, while its power of 50 gives way to the column's value.
        f.doc.setPenParam(0, {{QStringLiteral("freq"), 30.0}, {QStringLiteral("power"), 50.0}});
        CObjBase* src = f.addRect(10, 5, 0, 0);
        const QPointF c0 = FacadeFixture::centre(src);
        f.view->cloneObjByMATTestArray(5, 1, 5, 1, speedMax, speedMin, 100, 20);

        QVERIFY(!sceneObjects(f).contains(src));
        QCOMPARE(f.lists.size(), 1);
        const QList<QVariantMap> list = f.lists.first();
        QCOMPARE(list.last().value(UndoKey::CmdTypeKey).toInt(), int(UndoKey::OBJ_NEW));
        QCOMPARE(list.at(list.size() - 2).value(UndoKey::CmdTypeKey).toInt(), int(UndoKey::CMD_OBJ_GROUP));
        // The order within the batch is fixed: deletion of the source first, the group next to
        // last, the new objects last.
        QCOMPARE(list.first().value(UndoKey::CmdTypeKey).toInt(), int(UndoKey::OBJ_DELETE));
        const QList<CObjBase*> made = listedObjects(list.last());
        // 25 cells, 5 row numbers, 5 column numbers and 3 captions make 38 objects.
        QCOMPARE(made.size(), 25 + 5 + 5 + 3);

        int cells = 0;
        QStringList texts;
        for (CObjBase* obj : made) {
            const QVariantMap param = obj->getMarkProperty();
            // Cells carry marking parameters and labels do not, which is how the two are told
            // apart here.
            if (param.isEmpty()) {
                texts.append(qobject_cast<CObjText*>(obj)->getText());
                continue;
            }
            ++cells;
            const QPointF d = FacadeFixture::centre(obj) - c0;
            // Turns the distance from the source's centre back into column and row. The steps are
            // 10 + 1 = 11 and 5 + 1 = 6 mm, and y is negated because rows run downward. The first
            // cell lies where the source was.
            const int k = int(std::round(d.x() / 11));
            const int j = int(std::round(-d.y() / 6));
            QCOMPARE(param.value(QStringLiteral("markSpeed")).toDouble(), double(rowSpeeds.at(j)));
            QCOMPARE(param.value(QStringLiteral("power")).toDouble(), double(columnPowers.at(k)));
            QCOMPARE(param.value(QStringLiteral("isSpeedPercent")).toBool(), true);
            QCOMPARE(param.value(QStringLiteral("freq")).toDouble(), 30.0);
        }
        QCOMPARE(cells, 25);
        for (int v : rowSpeeds + columnPowers)
            QVERIFY2(texts.contains(QString::number(v)), qPrintable(QString::number(v)));
        for (const char* caption : {"Material Test", "Power(%)", "Speed(%)"})
            QVERIFY(texts.contains(QLatin1String(caption)));
        // Cells and labels share one group here, so its size equals the number of objects made.
        QCOMPARE(GroupManage::getInstance()->getAllGroup().first().m_listObj.size(), made.size());
    }

    // One row is too few, although there are five columns. The source must then stay in the
    // document, while a valid matrix would replace it.
    void materialTestNeedsTwoByTwo()
    {
        FacadeFixture f;
        CObjBase* src = f.addRect(10, 5, 0, 0);
        f.view->cloneObjByMATTestArray(1, 1, 5, 1, 100, 10, 100, 20);
        QVERIFY(f.lists.isEmpty());
        QCOMPARE(sceneObjects(f), QList<CObjBase*>{src});
    }
};

QTEST_MAIN(TestFacadeCopies)
#include "tst_facadecopies.moc"
