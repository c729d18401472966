/*
 * Runs the facade's test jobs on a document and checks what they leave: object counts, label and
 * outline positions, marking parameters, the replacement signal and the refusal to overwrite a
 * user's drawing. A test builds its own CanvasFixture, calls a job on f.edit and reads the result
 * back from object list 0 of f.doc. Positions are measured through the document's select buffer,
 * so a check of the selection has to come before any measuring. Boxes are in mm with y growing
 * upwards, so fTop is above fBottom.
 */
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include "app/services/globalcfg.h"
#include "common/document_canvasfixture.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "objects/cobjbase.h"
#include "objects/selectbuffer.h"

// The test jobs that replace the document, and what they leave there.
class TestCanvasTestJobs : public QObject
{
    Q_OBJECT

private:
    // Measures through the document's own select buffer, so a selection made earlier is gone
    // afterwards and the buffer is left empty.
    static NM_RECT boxOf(CanvasFixture& f, CObjBase* obj)
    {
        SelectBuffer* sel = f.doc->getSelectBuffer();
        sel->Clear();
        sel->Append(obj);
        NM_RECT b;
        sel->GetBoundingBox(b);
        sel->Clear();
        return b;
    }
    // Takes the first object of list 0 that is not text, which is the outline a job drew beside
    // its labels. Null if there is only text or nothing.
    static CObjBase* shape(CanvasFixture& f)
    {
        for (CObjBase* o : f.doc->getObjList(0)) {
            if (o->getType() != CObjBase::TYPE_TEXT)
                return o;
        }
        return nullptr;
    }
    // The Text property has to match exactly and the first match wins; null if no label carries
    // that text.
    static CObjBase* label(CanvasFixture& f, const QString& text)
    {
        for (CObjBase* o : f.doc->getObjList(0)) {
            if (o->getType() == CObjBase::TYPE_TEXT && o->getProperty().value("Text").toString() == text)
                return o;
        }
        return nullptr;
    }

private slots:
    void lensTestLabels_data();
    void lensTestLabels();
    void cameraRectLabels();
    void objectParametersAreCopies();
    void penChangeTests();
    void focusDepthFillsField();
    void undoStackCleared_data();
    void undoStackCleared();
    void refusesToReplaceUserWork();
};

// 29 and 30 lie on either side of the size from which labels are drawn; 31 shows how half of an
// odd size is rounded.
void TestCanvasTestJobs::lensTestLabels_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("objects");
    QTest::newRow("29: square and cross only") << 29 << 1;
    QTest::newRow("30: with labels") << 30 << 3;
    QTest::newRow("31: odd size") << 31 << 3;
}

void TestCanvasTestJobs::lensTestLabels()
{
    QFETCH(int, size);
    QFETCH(int, objects);
    CanvasFixture f;
    QVERIFY(f.edit->createLensTest(size, 30, 50, 1000));
    QCOMPARE(f.doc->getObjList(0).size(), objects);
    // Has to stand before the first boxOf, which empties the selection itself and would hide a job
    // that left something selected.
    QCOMPARE(f.doc->getSelectBuffer()->GetCount(), 0);
    CObjBase* frame = shape(f);
    QVERIFY(frame);
    const NM_RECT fb = boxOf(f, frame);
    QVERIFY(qAbs((fb.fRight - fb.fLeft) - size) < 0.05);
    if (objects == 1)
        return;
    // Integer division: 31 gives 15, so X+ must end at 13 just as it does for 30, although the
    // frame is 31 wide.
    const int h = size / 2;
    QVERIFY(label(f, "X+") && label(f, "Y+"));
    const NM_RECT x = boxOf(f, label(f, "X+"));
    const NM_RECT y = boxOf(f, label(f, "Y+"));
    QVERIFY2(qAbs(x.fRight - (h - 2)) < 0.01, qPrintable(QString::number(x.fRight)));
    QVERIFY(qAbs(x.fBottom - 2) < 0.01);
    // Y+ mirrors X+: it starts 2 mm right of the vertical axis and its top is at h - 2.
    QVERIFY(qAbs(y.fLeft - 2) < 0.01);
    QVERIFY(qAbs(y.fTop - (h - 2)) < 0.01);
}

void TestCanvasTestJobs::cameraRectLabels()
{
    // s = 20: labels 5 mm outside the corners.
    CanvasFixture f;
    // The odd size 41 is halved to 20 by rounding down, so with the 5 mm gap the labels are
    // expected at 25 and not at 25.5.
    QVERIFY(f.edit->createCameraRectTest(41, 5000, 50, 100));
    QCOMPARE(f.doc->getObjList(0).size(), 5);
    const NM_RECT l1 = boxOf(f, label(f, "1"));
    const NM_RECT l2 = boxOf(f, label(f, "2"));
    const NM_RECT l3 = boxOf(f, label(f, "3"));
    const NM_RECT l4 = boxOf(f, label(f, "4"));
    // Labels run clockwise from the upper left. The edge facing the rectangle is checked, so the
    // result does not depend on how wide a digit is.
    QVERIFY(qAbs(l1.fRight + 25) < 0.01 && qAbs(l1.fBottom - 25) < 0.01);
    QVERIFY(qAbs(l2.fLeft - 25) < 0.01 && qAbs(l2.fBottom - 25) < 0.01);
    QVERIFY(qAbs(l3.fLeft - 25) < 0.01 && qAbs(l3.fTop + 25) < 0.01);
    QVERIFY(qAbs(l4.fRight + 25) < 0.01 && qAbs(l4.fTop + 25) < 0.01);
}

// This job writes its parameters to the object it creates, not to the pen. Pen 0 starts with other
// values (20 and 200 against the job's 30 and 10), so a job that wrote to the pen would show up in
// the last two checks.
void TestCanvasTestJobs::objectParametersAreCopies()
{
    CanvasFixture f;
    QVariantMap pen0;
    pen0.insert("freq", 20.0f);
    pen0.insert("power", 10.0f);
    pen0.insert("markSpeed", 500.0f);
    pen0.insert("pulseWidth", 200.0f);
    f.doc->setPenParam(0, pen0);
    QVERIFY(f.edit->createAdjustFocusTest(30, 100, 1000, 10));
    const QList<CObjBase*> objs = f.doc->getObjList(0);
    QCOMPARE(objs.size(), 1);
    const QVariantMap p = objs.first()->getMarkProperty();
    QCOMPARE(p.value("freq").toFloat(), 30.0f);
    QCOMPARE(p.value("pulseWidth").toFloat(), 10.0f);
    // toFloat converts other number types silently, so the stored type needs a check of its own.
    QCOMPARE(int(p.value("power").type()), int(QMetaType::Float));
    QCOMPARE(objs.first()->getProperty().value("FillMode").toInt(), 3);
    const NM_RECT b = boxOf(f, objs.first());
    QVERIFY(qAbs((b.fRight - b.fLeft) - 10) < 0.05);
    // Pen 0 keeps its own values.
    QCOMPARE(f.doc->getPenParam(0).value("freq").toFloat(), 20.0f);
    QCOMPARE(f.doc->getPenParam(0).value("pulseWidth").toFloat(), 200.0f);
}

// Unlike the focus job, this one puts power and markPoint into the pen, which is looked up by the
// number the new object carries.
void TestCanvasTestJobs::penChangeTests()
{
    CanvasFixture f;
    QVERIFY(f.edit->createMotorLineTest(40, 3, 50));
    const QList<CObjBase*> objs = f.doc->getObjList(0);
    QCOMPARE(objs.size(), 1);
    const NM_RECT b = boxOf(f, objs.first());
    QVERIFY(qAbs((b.fRight - b.fLeft) - 50) < 0.05);
    QVERIFY(qAbs((b.fTop - b.fBottom) - 1) < 0.05);
    const QVariantMap pen = f.doc->getPenParam(objs.first()->m_nPenNumber);
    QCOMPARE(pen.value("power").toFloat(), 40.0f);
    QCOMPARE(pen.value("markPoint").toFloat(), 3.0f);
}

// The job is given no path, so the drawing has to lie at this place under the application folder
// before the job runs.
void TestCanvasTestJobs::focusDepthFillsField()
{
    // A 20 x 10 mm drawing becomes 100 x 50 mm, centred.
    CanvasFixture f;
    QDir().mkpath(f.app.filePath("other"));
    QFile dxf(f.app.filePath("other/FocusDepthTest.dxf"));
    QVERIFY(dxf.open(QIODevice::WriteOnly));
    QByteArray text = "0\nSECTION\n2\nENTITIES\n";
    // The first corner is repeated at the end so that points i and i + 1 give four closed sides.
    const double pts[5][2] = {{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        text += QByteArray("0\nLINE\n8\n0\n10\n") + QByteArray::number(pts[i][0]) + "\n20\n"
            + QByteArray::number(pts[i][1]) + "\n11\n" + QByteArray::number(pts[i + 1][0]) + "\n21\n"
            + QByteArray::number(pts[i + 1][1]) + "\n";
    }
    text += "0\nENDSEC\n0\nEOF\n";
    dxf.write(text);
    // Closing flushes the buffered text; the job would otherwise read an incomplete drawing.
    dxf.close();
    QVERIFY(f.edit->createFocusDepthTest(60, 800));
    const QList<CObjBase*> objs = f.doc->getObjList(0);
    QCOMPARE(objs.size(), 1);
    const NM_RECT b = boxOf(f, objs.first());
    QVERIFY2(qAbs((b.fRight - b.fLeft) - 100) < 0.1, qPrintable(QString::number(b.fRight - b.fLeft)));
    QVERIFY2(qAbs((b.fTop - b.fBottom) - 50) < 0.1, qPrintable(QString::number(b.fTop - b.fBottom)));
    // Opposite edges add up to zero when the box is centred on the origin.
    QVERIFY(qAbs(b.fLeft + b.fRight) < 0.1 && qAbs(b.fTop + b.fBottom) < 0.1);
    QCOMPARE(f.doc->getPenParam(objs.first()->m_nPenNumber).value("markSpeed").toFloat(), 800.0f);
}

void TestCanvasTestJobs::undoStackCleared_data()
{
    QTest::addColumn<QString>("job");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("lens keeps the stack") << "lens" << false;
    QTest::newRow("rectangle") << "rect" << true;
    QTest::newRow("adjust focus") << "focus" << true;
    QTest::newRow("camera") << "camera" << true;
}

// Each job tells the main window once, and whether the history goes.
void TestCanvasTestJobs::undoStackCleared()
{
    QFETCH(QString, job);
    QFETCH(bool, cleared);
    CanvasFixture f;
    // Connected before the job runs, since a spy sees only later signals.
    QSignalSpy told(f.edit, &EditObjectView::testJobReplacedDocument);
    bool ok = false;
    if (job == "lens")
        ok = f.edit->createLensTest(30, 30, 50, 1000);
    else if (job == "rect")
        ok = f.edit->createRectTest(30, 5000, 100, 1000);
    else if (job == "focus")
        ok = f.edit->createAdjustFocusTest(30, 100, 1000, 10);
    else
        ok = f.edit->createCameraRectTest(40, 5000, 50, 100);
    QVERIFY(ok);
    QCOMPARE(told.count(), 1);
    QCOMPARE(told.first().first().toBool(), cleared);
}

// Saving does not make a drawing replaceable: the jobs are refused although the file on disk is up
// to date.
void TestCanvasTestJobs::refusesToReplaceUserWork()
{
    CanvasFixture f;
    const QString userFile = f.app.filePath("mine.bwf");
    f.edit->createRect();
    f.edit->createText("keep me");
    QVERIFY(f.edit->saveFile(userFile, QString()));
    QSignalSpy told(f.edit, &EditObjectView::testJobReplacedDocument);
    // The lambda closes the file as it returns, so the test holds no open handle on it while the
    // jobs run.
    const QByteArray saved = [&] {
        QFile file(userFile);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    QVERIFY(!f.edit->canReplaceWithTestJob());
    QVERIFY(!f.edit->createRectTest(30, 5000, 100, 1000));
    QVERIFY(!f.edit->createLensTest(30, 30, 50, 1000));
    // A refused job must leave both objects in place and send no signal.
    QCOMPARE(f.doc->getObjList(0).size(), 2);
    QCOMPARE(told.count(), 0);

    // Once the caller has offered to save, the job replaces the document,
    // which then has no file name: a save cannot land on the user's file.
    QVERIFY(f.edit->createRectTest(30, 5000, 100, 1000, true));
    QCOMPARE(f.doc->getObjList(0).size(), 1);
    QVERIFY(f.edit->getCurFile().isEmpty());
    QFile file(userFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compared byte for byte with the copy read before the jobs ran.
    QCOMPARE(file.readAll(), saved);

    // One test job may follow another without asking again.
    QVERIFY(f.edit->canReplaceWithTestJob());
    QVERIFY(f.edit->createLensTest(30, 30, 50, 1000));
    // Frame and two labels: the lens job has replaced the rectangle job's object rather than added
    // to it.
    QCOMPARE(f.doc->getObjList(0).size(), 3);
    // An object the user added since makes the document theirs again.
    f.edit->createRound();
    QVERIFY(!f.edit->createRectTest(30, 5000, 100, 1000));
}

QTEST_MAIN(TestCanvasTestJobs)
#include "tst_canvastestjobs.moc"
