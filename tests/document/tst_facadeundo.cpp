/*
 * Edits objects through an EditObjectView and checks that a QUndoStack can take each edit back and
 * do it again. The view reports an edit as one variant map or a list of them; Undoable wraps each
 * map in an ObjUndoCommand and pushes it, so a test just calls the view, steps the stack and reads
 * the document. Groups live in the GroupManage singleton and are read there, not from the
 * document.
 */
#include <QtTest>

#include <QUndoStack>

#include "common/document_facadefixture.h"
#include "document/objundocommand.h"
#include "objects/cobjbarcode.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"

// The facade's undo maps replayed by the real undo command, as the main
// window does: one command per map, one macro per list.
class TestFacadeUndo : public QObject
{
    Q_OBJECT

private:
    struct Undoable : FacadeFixture
    {
        Undoable()
        {
            // QUndoStack accepts a limit only while it is empty, so this comes before any push.
            stack.setUndoLimit(50);
            QObject::connect(view, &EditObjectView::cmdObjSignal, [this](QVariantMap m) { push(m); });
            QObject::connect(view, &EditObjectView::cmdObjListSignal, [this](QList<QVariantMap> l) {
                // An empty list must not open a macro, since beginMacro and endMacro alone already
                // leave a step on the stack.
                if (l.isEmpty())
                    return;
                stack.beginMacro(QString());
                for (const QVariantMap& m : l)
                    push(m);
                stack.endMacro();
            });
        }
        // The commands hold pointers to the document and the view, so they go before the base
        // fixture does.
        ~Undoable() { stack.clear(); }
        // QUndoStack::push takes ownership and calls redo() at once, when the view has already
        // made the edit. The width of 20 read in penAndSize depends on that first redo leaving the
        // document alone.
        void push(const QVariantMap& m)
        {
            auto* cmd = new ObjUndoCommand(&doc, view);
            cmd->setCmdObjData(m);
            stack.push(cmd);
        }
        QUndoStack stack;
    };

private slots:
    void penAndSize()
    {
        Undoable u;
        CObjBase* a = u.addRect(10, 5, 0, 0);
        u.view->setObjectsPen(4);
        u.view->setObjectsWidth(20, true, 0);
        QCOMPARE(u.sel()->GetWidth(), 20.f);
        // The newest step goes first: this undo takes back the width, the next one the pen, and
        // the redo then brings back the pen alone.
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
        // Going to the document directly emits no undo map, so the count of 1 below is the edit
        // alone.
        u.doc.addObjItem(code);
        const double width = code->getProperty().value(ObjKey::ObjectWidth).toDouble();
        const double height = code->getProperty().value(ObjKey::ObjectHeight).toDouble();
        QVERIFY(qAbs(width - 2 * height) > 1); // the page's width rule would change it
        u.view->setBarcodePropery({{QStringLiteral("OneBarcodeType"), 1}, {KindKey::BarCodeText, QStringLiteral("999")}});
        QCOMPARE(u.stack.count(), 1);
        u.stack.undo();
        QCOMPARE(code->getText(), QStringLiteral("12345"));
        QCOMPARE(code->getProperty().value(ObjKey::ObjectWidth).toDouble(), width);
    }

    void arraysAreOneStep()
    {
        Undoable u;
        CObjBase* src = u.addRect(10, 5, 0, 0);
        u.view->cloneObjByMATTestArray(5, 1, 5, 1, 100, 10, 100, 20);
        // A macro counts as one step, however many maps the view sends.
        QCOMPARE(u.stack.count(), 1);
        QVERIFY(!u.doc.getObjList(0).contains(src));
        u.stack.undo();
        // The list is compared by pointer, so undo has to bring back the source object itself.
        QCOMPARE(u.doc.getObjList(0), QList<CObjBase*>{src});
        QVERIFY(GroupManage::getInstance()->getAllGroup().isEmpty());
        u.stack.redo();
        QCOMPARE(u.doc.getObjList(0).size(), 38);
        QCOMPARE(GroupManage::getInstance()->getAllGroup().size(), 1);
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

        u.view->copy({a});
        // The list grows by two although only a is passed, because a is grouped with b at this
        // point.
        QCOMPARE(u.doc.getObjList(0).size(), 4);
        u.stack.undo();
        QCOMPARE(u.doc.getObjList(0).size(), 2);
        QCOMPARE(GroupManage::getInstance()->getAllGroup().size(), 1);

        u.select({a, b});
        u.view->objCombine();
        QCOMPARE(u.doc.getObjList(0).size(), 1);
        u.stack.undo();
        QCOMPARE(u.doc.getObjList(0).size(), 2);
        QVERIFY(u.doc.getObjList(0).contains(a) && u.doc.getObjList(0).contains(b));
    }
};

QTEST_MAIN(TestFacadeUndo)
#include "tst_facadeundo.moc"
