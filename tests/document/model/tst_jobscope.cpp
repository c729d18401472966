#include <QtTest>

#include "common/document_fixture.h"
#include "common/testapp.h"
#include "document/model/bwfformat.h"
#include "document/model/document.h"
#include "document/model/jobscope.h"
#include "document/canvas/mygraphicsscene.h"
#include "objects/cobjbarcode.h"
#include "objects/cobjdatetext.h"
#include "objects/cobjimage.h"
#include "objects/cobjtext.h"
#include "objects/cobjvector.h"
#include "objects/groupmanage.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"

namespace {

// The object part of a saved document: everything after the header map,
// which carries the time of saving.
QByteArray savedObjects(Document& doc, const QString& path)
{
    if (!doc.save(path, QVariantMap()))
        return QByteArray();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QDataStream in(&f);
    in.setVersion(BwfFormat::StreamVersion);
    QVariantMap header;
    in >> header;
    return f.readAll();
}

// Painter paths compare with a tolerance; marking data must be bit-identical.
bool samePaths(const QList<QPainterPath>& a, const QList<QPainterPath>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i).elementCount() != b.at(i).elementCount())
            return false;
        for (int e = 0; e < a.at(i).elementCount(); ++e) {
            const QPainterPath::Element x = a.at(i).elementAt(e);
            const QPainterPath::Element y = b.at(i).elementAt(e);
            if (x.type != y.type || x.x != y.x || x.y != y.y)
                return false;
        }
    }
    return true;
}

struct ObjState
{
    QVariantMap props;
    QPointF pos;
    QList<QPainterPath> marking;
    QRectF sceneRect;
};

QList<ObjState> states(Document& doc)
{
    QList<ObjState> out;
    for (CObjBase* obj : doc.getObjList(0)) {
        ObjState s;
        s.props = obj->getProperty();
        s.pos = obj->pos();
        const QVariantMap data = obj->getAllData();
        if (data.value(DataKey::DataFillType).toString() == QLatin1String(DataKey::TypePainterPathList))
            s.marking = *static_cast<const QList<QPainterPath>*>(data.value(DataKey::DataAll).value<void*>());
        s.sceneRect = obj->sceneBoundingRect();
        out.append(s);
    }
    return out;
}

} // namespace

class TestJobScope : public QObject
{
    Q_OBJECT
private slots:
    void init() { GroupManage::getInstance()->clear(); }

    void buildsLeaveDocumentAsItWas_data();
    void buildsLeaveDocumentAsItWas();
    void withoutScopeTheNormalisationStays();
    void nestedScopesAndDeletedObjects();
};

void TestJobScope::buildsLeaveDocumentAsItWas_data()
{
    QTest::addColumn<int>("what");
    QTest::newRow("normalise in a scope") << 0;
    QTest::newRow("flying job") << 1;
    QTest::newRow("moving job") << 2;
    QTest::newRow("rotary job") << 3;
    QTest::newRow("kind properties changed in a scope") << 4;
}

void TestJobScope::buildsLeaveDocumentAsItWas()
{
    QFETCH(int, what);
    TestAppFolder app;
    Document doc;
    setUpDocument(doc);

    // Every kind the normalisation turns or moves, away from the centre line,
    // one of them edited (rotated) so that a rebuild would lose the edit.
    CObjVector* rect = addRect(doc, 12, 8, -20, 10);
    QVariantMap fill{{ObjKey::FillMode, 3}, {ObjKey::FillAngle, 30}, {ObjKey::FillSpace, 0.5}};
    rect->setProperty(fill, true);
    CObjText* text = addText(doc, "Ab", 15, -5);
    QVariantMap textFill{{ObjKey::FillMode, 3}, {ObjKey::FillAngle, 0}, {ObjKey::FillSpace, 0.4}};
    text->setProperty(textFill, true);
    text->Rotate(25, 15, -5, true);
    CObjBarCode* code = addBarCode(doc, "123", 5, 20);
    addCircle(doc, 5, 30, -20);
    addImage(doc, -10, -25);
    // An outline as large as an imported drawing's, which gets no scene
    // copies until something asks for them.
    CObjVector* large = addRect(doc, 6, 6, 25, 25);
    QPainterPath fine;
    fine.moveTo(0, 0);
    for (int i = 1; i <= CObjBase::kMaxSceneCopyElements + 10; ++i)
        fine.lineTo(i % 2 ? 3000.0 : 0.0, i * 3000.0 / CObjBase::kMaxSceneCopyElements);
    large->m_listPath = {fine};
    large->createPathForScene();
    QVERIFY(large->m_bScenePathsPending);
    GroupManage::getInstance()->createGroup({rect, code});
    // A selection in an order of the user's own.
    doc.getSelectBuffer()->Clear();
    doc.getSelectBuffer()->Append(code);
    doc.getSelectBuffer()->Append(rect);
    doc.setSelMark(false);

    const QString path = app.filePath("a.bwf");
    const QByteArray before = savedObjects(doc, path);
    QVERIFY(!before.isEmpty());
    const QList<ObjState> was = states(doc);
    const QList<CObjBase*> selection = doc.getSelectBuffer()->GetObjList();

    MarkDataList records;
    switch (what) {
    case 0: {
        JobScope scope(&doc);
        doc.setFlyChanged();
        // The normalisation did reach the objects meanwhile.
        QCOMPARE(text->getProperty().value(ObjKey::FillAngle).toInt(), 90);
        NM_RECT box;
        doc.getBoundingBox(box);
        QVERIFY(qAbs(box.fLeft) < 0.01f);
        break;
    }
    case 1: records = doc.buildFlyData(); break;
    case 2: records = doc.buildMotorMoveData(100, 5); break;
    case 3: records = doc.buildRotateMoveData(100, 0); break;
    case 4: {
        // Keys of the kinds themselves go back through the objects.
        JobScope scope(&doc);
        QVariantMap bigger{{KindKey::TextFontHeight, 20.0}};
        text->setProperty(bigger, true);
        QVariantMap other{{KindKey::BarCodeText, QStringLiteral("98765")}};
        code->setProperty(other, true);
        break;
    }
    }
    if (what > 0 && what < 4)
        QVERIFY(records.size() > 10);

    QCOMPARE(savedObjects(doc, path), before);
    const QList<ObjState> now = states(doc);
    QCOMPARE(now.size(), was.size());
    for (int i = 0; i < now.size(); ++i) {
        QCOMPARE(now.at(i).props, was.at(i).props);
        QCOMPARE(now.at(i).pos, was.at(i).pos);
        QCOMPARE(now.at(i).sceneRect, was.at(i).sceneRect);
        QVERIFY2(samePaths(now.at(i).marking, was.at(i).marking), qPrintable(QString::number(i)));
    }
    QCOMPARE(doc.getSelectBuffer()->GetObjList(), selection);
    QVERIFY(large->m_bScenePathsPending);
    QVERIFY(large->m_listScenePath.isEmpty());
}

void TestJobScope::withoutScopeTheNormalisationStays()
{
    // setFlyChanged itself is the normaliser: outside a scope it changes the
    // document (and the scope test above shows the change is undone).
    Document doc;
    setUpDocument(doc);
    CObjVector* rect = addRect(doc, 10, 10, 12.5f + 5, 0);
    CObjVector* circle = addCircle(doc, 5, 30, 0);
    circle->setType(CObjBase::TYPE_ROUND);
    CObjText* text = addText(doc, "A", 40, 0);
    doc.setFlyChanged();
    NM_RECT box;
    rect->GetBoundingBox(box);
    QCOMPARE(qRound(box.fLeft * 100), 0);
    QCOMPARE(rect->getProperty().value(ObjKey::FillAngle).toInt(), 90);
    QCOMPARE(text->getProperty().value(ObjKey::FillAngle).toInt(), 90);
    // Circles (and lines) keep their hatch.
    QCOMPARE(circle->getProperty().value(ObjKey::FillAngle).toInt(), 0);
    circle->GetBoundingBox(box);
    QCOMPARE(qRound(box.fLeft * 10), 125);
    // Once normalised, nothing moves further (beyond rounding of the box).
    const QPointF p = rect->pos();
    doc.setFlyChanged();
    QVERIFY(qAbs(rect->pos().x() - p.x()) < 1e-3);
}

void TestJobScope::nestedScopesAndDeletedObjects()
{
    Document doc;
    setUpDocument(doc);
    CObjVector* a = addRect(doc, 10, 10, 20, 0);
    CObjVector* b = addRect(doc, 10, 10, 35, 0);
    const QPointF pa = a->pos();
    {
        JobScope outer(&doc);
        a->Offset(5, 0, true);
        const QPointF moved = a->pos();
        {
            JobScope inner(&doc);
            a->Offset(5, 0, true);
        }
        QCOMPARE(a->pos(), moved);
        // An object gone before the scope ends is skipped, not touched.
        doc.getScene()->removeItem(b);
        delete b;
    }
    QCOMPARE(a->pos(), pa);
}

QTEST_MAIN(TestJobScope)
#include "tst_jobscope.moc"
