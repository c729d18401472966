/*
 * Runs edits through EditObjectView with a live undo stack behind it and checks that undo and redo
 * give back the document as it was. Undoable turns the maps the view emits into ObjUndoCommands on
 * its stack, so a test edits through the view and then steps the stack. Three helpers make a
 * document comparable: snapshot gives maps of objects and groups, savedBytes the bytes of a saved
 * file, mirrorsScene a yes or no on the selection. Groups are read from the GroupManage singleton,
 * not from the document.
 */
#include <QtTest>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>

#include "common/document_facadefixture.h"
#include "document/model/bwfformat.h"
#include "document/undo/objundocommand.h"
#include "objects/cobjbarcode.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"

// The facade's undo maps replayed by the real undo command, as the main
// window does: one command per map, one macro per list.
class TestFacadeUndo : public QObject
{
    Q_OBJECT

private:
    // The stack is a member while the document sits in the base, so the commands, which hold &doc
    // and view, are destroyed before either. Steps reach the stack through the two signals alone;
    // objects added with addRect or addObjItem make none, and the tests that count steps rely on
    // that.
    struct Undoable : FacadeFixture
    {
        Undoable()
        {
            // QUndoStack takes a limit only while it is empty, so this comes before anything can
            // be pushed. A macro counts as one command towards the 50.
            stack.setUndoLimit(50);
            QObject::connect(view, &EditObjectView::cmdObjSignal, [this](QVariantMap m) { push(m); });
            QObject::connect(view, &EditObjectView::cmdObjListSignal, [this](QList<QVariantMap> l) {
                // An empty macro would still add a step and drop the steps waiting to be redone,
                // so an empty list must not touch the stack.
                if (l.isEmpty())
                    return;
                stack.beginMacro(QString());
                for (const QVariantMap& m : l)
                    push(m);
                stack.endMacro();
            });
        }
        ~Undoable() { stack.clear(); }
        void push(const QVariantMap& m)
        {
            auto* cmd = new ObjUndoCommand(&doc, view);
            cmd->setCmdObjData(m);
            // push() takes ownership of the command and calls its redo() at once, so the map has
            // to be set before this line.
            stack.push(cmd);
        }
        QUndoStack stack;
    };

    // Every object top first: its properties, name, place, z and outline,
    // then the sizes of the groups.
    static QList<QVariantMap> snapshot(Undoable& u)
    {
        QList<QVariantMap> objs;
        for (CObjBase* obj : u.doc.getObjList(0)) {
            QVariantMap m = obj->getProperty();
            // Taken out so that the comparison rests on what an object contains, not on which
            // object holds it.
            m.remove(ObjKey::ObjectSelfPtr);
            m.insert(QStringLiteral("name"), obj->getObjectName());
            m.insert(QStringLiteral("pos"), obj->pos());
            m.insert(QStringLiteral("z"), obj->zValue());
            m.insert(QStringLiteral("outline"), obj->getPath().elementCount());
            objs.append(m);
        }
        QVariantList groups;
        for (const OneGroup& g : GroupManage::getInstance()->getAllGroup())
            groups.append(g.m_listObj.size());
        // The sizes go in as one last map, so a single == on two snapshots covers objects,
        // stacking order and groups. Groups of 2 and 3 objects give the list 2, 3.
        objs.append(QVariantMap{{QStringLiteral("groups"), groups}});
        return objs;
    }

    // The document as its file holds it, the time of the save left out, and
    // the name counter too unless counter.
    static QByteArray savedBytes(Undoable& u, bool counter = true)
    {
        // The folder and the file go away on return. An empty result means a failed save or read;
        // two failures would compare equal, so a caller first has to make sure that one side has
        // content.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.bwf"));
        if (!u.doc.save(path, QVariantMap()))
            return QByteArray();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        QByteArray bytes = file.readAll();
        // The header's "yyyy-MM-dd hh:mm:ss", UTF-16 big-endian.
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
        constexpr int kStampBytes = 19 * 2;
        // The stamp may start at an odd offset, so the scan moves by one byte, not two. Its 19
        // characters take 38 bytes: a '2' is stored as 0x00 0x32, and high byte first the pair
        // gives back U+0032. The scan ends at the first match.
        for (int i = 0; i + kStampBytes <= bytes.size(); ++i) {
            QString text;
            for (int k = 0; k < kStampBytes; k += 2)
                text += QChar(ushort(uchar(bytes.at(i + k)) << 8 | uchar(bytes.at(i + k + 1))));
            if (stamp.match(text).hasMatch()) {
                // Zeros of the same length keep later offsets and the stored string length valid,
                // so the header can still be decoded below.
                bytes.replace(i, kStampBytes, QByteArray(kStampBytes, '\0'));
                break;
            }
        }
        if (!counter) {
            // The counter follows the header.
            QDataStream in(bytes);
            // The header has no fixed length, so the counter is found by decoding the map and
            // taking the stream's position. With a version that does not fit the file the read
            // could end elsewhere, and the wrong four bytes would be cleared.
            in.setVersion(BwfFormat::StreamVersion);
            QVariantMap header;
            in >> header;
            bytes.replace(int(in.device()->pos()), 4, QByteArray(4, '\0'));
        }
        return bytes;
    }

    // The selection buffer holds what the scene has selected.
    static bool mirrorsScene(Undoable& u)
    {
        // Sets, because the two lists need not share an order. A set also hides an object listed
        // twice, which the comparison with GetCount() then shows.
        QSet<QGraphicsItem*> listed;
        for (CObjBase* obj : u.sel()->GetObjList())
            listed.insert(obj);
        const QList<QGraphicsItem*> selected = u.scene()->selectedItems();
        return listed == QSet<QGraphicsItem*>(selected.begin(), selected.end())
               && listed.size() == u.sel()->GetCount();
    }

private slots:
    // Two edits are two steps: the first undo takes back the size alone, to 10 by 5, and the
    // second the pen, from 4 to 0.
    void penAndSize()
    {
        Undoable u;
        CObjBase* a = u.addRect(10, 5, 0, 0);
        u.view->setObjectsPen(4);
        u.view->setObjectsWidth(20, true, 0);
        QCOMPARE(u.sel()->GetWidth(), 20.f);
        u.stack.undo();
        QVERIFY(qAbs(u.sel()->GetWidth() - 10) < 1e-3);
        QVERIFY(qAbs(u.sel()->GetHeight() - 5) < 1e-3);
        u.stack.undo();
        QCOMPARE(a->m_nPenNumber, 0);
        u.stack.redo();
        QCOMPARE(a->m_nPenNumber, 4);
    }

    void propertyEdit()
    {
        Undoable u;
        u.view->createText(QStringLiteral("A"));
        CObjBase* t = u.sel()->GetObjectPtr(1);
        u.view->setTextPropery({{KindKey::TextFontHeight, 5.0}});
        // The creation and the edit are separate steps, so the first undo returns to the 20.0 the
        // text was created with. t is read only until the creation is undone, since the object
        // then leaves the document.
        QCOMPARE(u.stack.count(), 2);
        u.stack.undo();
        QCOMPARE(t->getProperty().value(KindKey::TextFontHeight).toDouble(), 20.0);
        u.stack.undo(); // the creation
        QVERIFY(u.doc.getObjList(0).isEmpty());
        u.stack.redo();
        QCOMPARE(u.doc.getObjList(0).size(), 1);
    }

    void barcodeEditRestoresTheRealWidth()
    {
        Undoable u;
        CObjBarCode* code = u.doc.createObjBarCode();
        QVariantMap init{{KindKey::BarCodeType, 20}, {KindKey::BarCodeText, QStringLiteral("12345")},
                         {ObjKey::ObjectWidth, 30.0}, {ObjKey::ObjectHeight, 10.0}};
        code->setProperty(init, true);
        // Added straight to the document, so the edit below is the only step on the stack.
        u.doc.addObjItem(code);
        const double width = code->getProperty().value(ObjKey::ObjectWidth).toDouble();
        const double height = code->getProperty().value(ObjKey::ObjectHeight).toDouble();
        QVERIFY(qAbs(width - 2 * height) > 1); // the page's width rule would change it
        u.view->setBarcodePropery({{QStringLiteral("OneBarcodeType"), 1}, {KindKey::BarCodeText, QStringLiteral("999")}});
        QCOMPARE(u.stack.count(), 1);
        // The rule makes a linear code twice as wide as high, here 2 * 10 = 20 instead of 30. Undo
        // has to put the old width back after the type and text, without the rule being applied to
        // it again.
        u.stack.undo();
        QCOMPARE(code->getText(), QStringLiteral("12345"));
        QCOMPARE(code->getProperty().value(ObjKey::ObjectWidth).toDouble(), width);
    }

    void arraysAreOneStep()
    {
        Undoable u;
        CObjBase* src = u.addRect(10, 5, 0, 0);
        u.view->cloneObjByMATTestArray(5, 1, 5, 1, 100, 10, 100, 20);
        QCOMPARE(u.stack.count(), 1);
        QVERIFY(!u.doc.getObjList(0).contains(src));
        u.stack.undo();
        // Lists of pointers are compared: undo must return the source object itself, not an equal
        // copy.
        QCOMPARE(u.doc.getObjList(0), QList<CObjBase*>{src});
        QVERIFY(GroupManage::getInstance()->getAllGroup().isEmpty());
        u.stack.redo();
        QCOMPARE(u.doc.getObjList(0).size(), 38);
        QCOMPARE(GroupManage::getInstance()->getAllGroup().size(), 1);
    }

    void manyCopiesAnnounceOnce_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("sourceCount");
        QTest::newRow("rectangular array") << "rect" << 6;
        QTest::newRow("circular array") << "circle" << 6;
        QTest::newRow("material test") << "matrix" << 6;
        // An array multiplies its six sources, 8 * 8 * 6 = 384 for the rectangular one, but a
        // paste makes one copy of each, so it needs many sources.
        QTest::newRow("paste") << "paste" << 320;
    }

    void manyCopiesAnnounceOnce()
    {
        // Each announcement of the scene's selection makes its listeners walk
        // the whole selection: one per copy made or taken away is the square
        // of the count. The document's selection stays the scene's, and undo
        // and redo give back the documents as they were before and after.
        QFETCH(QString, operation);
        QFETCH(int, sourceCount);
        Undoable u;
        QList<CObjBase*> sources;
        // A grid of ten per row with gaps between the rectangles: i = 13 lands at x = -20 + 4 * 3
        // = -8 and y = 10 - 2 * 1 = 8.
        for (int i = 0; i < sourceCount; ++i)
            sources.append(u.addRect(2, 1, -20 + 4 * (i % 10), 10 - 2 * (i / 10)));
        u.select(sources);
        const QList<QVariantMap> before = snapshot(u);
        QSignalSpy announced(u.scene(), &QGraphicsScene::selectionChanged);
        if (operation == "rect")
            u.view->cloneObjByRectArray(8, 1, 8, 1);
        else if (operation == "circle")
            u.view->cloneObjByCircleArray(0, 0, 0, 90, 60);
        else if (operation == "matrix")
            u.view->cloneObjByMATTestArray(8, 1, 8, 1, 100, 10, 100, 20);
        else
            u.view->copy(sources);
        const int made = u.doc.getObjList(0).size();
        QVERIFY(made > 300);
        QCOMPARE(u.stack.count(), 1);
        // A few for each step of the edit, however many copies; the test
        // matrix first deletes its sources, one announcement each.
        const int few = 4 + (operation == "matrix" ? sourceCount : 0);
        QVERIFY2(announced.size() <= few, qPrintable(QString::number(announced.size())));
        QVERIFY(mirrorsScene(u));
        const QList<QVariantMap> after = snapshot(u);

        // Cleared before each step, so edit, undo and redo each have to keep within the limit
        // alone.
        announced.clear();
        u.stack.undo();
        QVERIFY2(announced.size() <= few, qPrintable(QString::number(announced.size())));
        QVERIFY(mirrorsScene(u));
        QVERIFY(snapshot(u) == before);

        announced.clear();
        u.stack.redo();
        QVERIFY2(announced.size() <= few, qPrintable(QString::number(announced.size())));
        QVERIFY(mirrorsScene(u));
        QCOMPARE(u.doc.getObjList(0).size(), made);
        QVERIFY(snapshot(u) == after);
    }

    void undoGivesTheSavedDocumentBack_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("array of a text") << "array";
        QTest::newRow("paste") << "paste";
    }

    void undoGivesTheSavedDocumentBack()
    {
        // Undo leaves the document as it was saved before the edit, to the
        // byte; redo as it was saved after it. The copies a paste makes take
        // names from the document's counter, which undo does not take back.
        QFETCH(QString, operation);
        // For the array the counter's bytes are compared as well; for the paste they are zeroed on
        // both sides of each comparison.
        const bool counter = operation == "array";
        Undoable u;
        u.addRect(4, 3, 30, 30);
        QList<CObjBase*> sources;
        if (operation == "array") {
            u.view->createText(QStringLiteral("BeamDesk"));
        } else {
            for (int i = 0; i < 40; ++i)
                sources.append(u.addRect(0.6f, 0.4f, -20 + (i % 10), -10 + (i / 10)));
            u.select(sources);
        }
        // Drops the creation steps, so the count below is that of the edit alone and undo cannot
        // go back past the state saved next.
        u.stack.clear();
        const QByteArray before = savedBytes(u, counter);
        QVERIFY(!before.isEmpty());
        if (operation == "array")
            u.view->cloneObjByRectArray(6, 1, 6, 1);
        else
            u.view->copy(sources);
        QCOMPARE(u.stack.count(), 1);
        const QByteArray after = savedBytes(u, counter);
        QVERIFY(after.size() > before.size());

        u.stack.undo();
        QCOMPARE(savedBytes(u, counter), before);
        u.stack.redo();
        QCOMPARE(savedBytes(u, counter), after);
        // A second undo shows that redo left the command fit to be undone again, not just the
        // document looking right.
        u.stack.undo();
        QCOMPARE(savedBytes(u, counter), before);
    }

    void copyCombineGroup()
    {
        Undoable u;
        CObjBase* a = u.addRect(10, 10, -10, 0);
        CObjBase* b = u.addRect(10, 10, 10, 0);
        u.select({a, b});
        u.view->objGroup();
        QCOMPARE(GroupManage::getInstance()->getAllGroup().size(), 1);
        u.stack.undo();
        QVERIFY(GroupManage::getInstance()->getAllGroup().isEmpty());
        u.stack.redo();

        // Only a is named, but it is grouped with b and the group is copied whole, so 2 objects
        // become 4. Undo removes the copies with their group and leaves the first group standing.
        u.view->copy({a});
        QCOMPARE(u.doc.getObjList(0).size(), 4);
        u.stack.undo();
        QCOMPARE(u.doc.getObjList(0).size(), 2);
        QCOMPARE(GroupManage::getInstance()->getAllGroup().size(), 1);

        u.select({a, b});
        u.view->objCombine();
        QCOMPARE(u.doc.getObjList(0).size(), 1);
        u.stack.undo();
        QCOMPARE(u.doc.getObjList(0).size(), 2);
        // Combining replaced both squares by one object; undo must bring back the same two
        // objects, at the same addresses.
        QVERIFY(u.doc.getObjList(0).contains(a) && u.doc.getObjList(0).contains(b));
    }
};

// The Q_OBJECT class is defined in a source file, so moc's output has to be included after it or
// its meta-object would be undefined.
QTEST_MAIN(TestFacadeUndo)
#include "tst_facadeundo.moc"
