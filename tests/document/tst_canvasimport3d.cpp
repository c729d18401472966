/*
 * Drives the edit view's model import on a fresh canvas fixture for each run and reads the outcome
 * from the document's object list. One test follows a replacing import and then an adding one,
 * with a signal spy counting the undo maps. The other is data-driven: it hands the view a
 * parameter store before importing, then checks the flag the new model carries.
 */
#include <QSignalSpy>
#include <QtTest>

#include "app/services/parammanage.h"
#include "common/document_canvasfixture.h"
#include "document/document.h"
#include "document/editobjectview.h"
#include "objects/cobj3d.h"
#include "objects/selectbuffer.h"

// 3D model import: one centred model object and one undo map.
class TestCanvasImport3D : public QObject
{
    Q_OBJECT

private slots:
    void replacesWhenAsked();
    void savePointCloudFlag_data();
    void savePointCloudFlag();
};

void TestCanvasImport3D::replacesWhenAsked()
{
    CanvasFixture f;
    f.edit->createRect();
    f.edit->createLine();
    // Attached after the rectangle and line are made, so only signals from the imports count.
    QSignalSpy spy(f.edit, &EditObjectView::cmdObjSignal);
    f.edit->import3DFile(f.app.filePath("model.stl"), true);
    const QList<CObjBase*> objs = f.doc->getObjList(0);
    QCOMPARE(objs.size(), 1);
    QCOMPARE(objs.first()->getType(), int(CObjBase::TYPE_3D));
    QCOMPARE(spy.count(), 1);
    const QVariantMap map = spy.first().first().toMap();
    QCOMPARE(map.value("CmdType").toInt(), 0);
    const QVariantList list = map.value("CommonObjList").toList();
    QCOMPARE(list.size(), 1);
    // The map carries the object as its address in an integer, so it must match the live pointer.
    QCOMPARE(list.first().toLongLong(), qint64(reinterpret_cast<quintptr>(objs.first())));
    QCOMPARE(map.value("CommonObjOldPosList").toList().first().toPointF(), objs.first()->pos());
    // Starting at 1 makes the check fail if the call leaves the values unwritten.
    float cx = 1, cy = 1;
    f.doc->getSelectBuffer()->GetCenterPos(cx, cy);
    QVERIFY(qAbs(cx) < 1e-3 && qAbs(cy) < 1e-3);

    // Without clearing, the earlier model stays.
    f.edit->import3DFile(f.app.filePath("other.obj"), false);
    QCOMPARE(f.doc->getObjList(0).size(), 2);
    QCOMPARE(spy.count(), 2);
}

void TestCanvasImport3D::savePointCloudFlag_data()
{
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("flag");
    QTest::newRow("unset") << QString() << false;
    QTest::newRow("other letter case") << "WOPA584" << false;
    QTest::newRow("the access code") << "wopa584" << true;
}

void TestCanvasImport3D::savePointCloudFlag()
{
    QFETCH(QString, entered);
    QFETCH(bool, flag);
    CanvasFixture f;
    ParamManage params;
    params.setParamPath(f.app.path());
    params.readParamFromFile();
    // Only the null string of the "unset" row skips this, leaving the key unwritten.
    if (!entered.isNull())
        params.setParam("SYS/Magic", entered);
    f.edit->m_pParamManage = &params;
    f.edit->import3DFile(f.app.filePath("model.stl"), false);
    auto* model = dynamic_cast<CObj3D*>(f.doc->getObjList(0).first());
    QVERIFY(model);
    QCOMPARE(model->getSavePCD(), flag);
    // The store is a local destroyed before the fixture, so the view must let go of it first.
    f.edit->m_pParamManage = nullptr;
}

QTEST_MAIN(TestCanvasImport3D)
#include "tst_canvasimport3d.moc"
