/*
 * Checks the simpler FileView, whose results are measured on the document's selection after each
 * call. Sizes, limits and positions are compared in millimetres with small tolerances. The tests
 * rely on a created or moved object staying selected, because the helper box() sees nothing but
 * the selection. Every test builds its own canvas fixture, while GlobalCfg is a singleton that one
 * of them sets up anew.
 */
#include <QtTest>

#include "app/globalcfg.h"
#include "common/document_canvasfixture.h"
#include "document/document.h"
#include "document/editobjectview.h"
#include "document/fileview.h"
#include "objects/selectbuffer.h"

// The light facade: fixed default sizes, bounded moves, no undo maps.
class TestFileView : public QObject
{
    Q_OBJECT

private:
    // Measures the selection as a whole. With several objects selected this is their common box.
    static NM_RECT box(CanvasFixture& f)
    {
        NM_RECT b;
        f.doc->getSelectBuffer()->GetBoundingBox(b);
        return b;
    }

private slots:
    void fixedSizes_data();
    void fixedSizes();
    void longTextFitsField();
    void boundedOffset_data();
    void boundedOffset();
    void widthKeepsRatio();
    void countsAndNewJob();
};

void TestFileView::fixedSizes_data()
{
    QTest::addColumn<int>("field");
    QTest::newRow("100 mm") << 100;
    QTest::newRow("70 mm") << 70;
}

void TestFileView::fixedSizes()
{
    QFETCH(int, field);
    CanvasFixture f;
    // The field size is set in the configuration and in the document, and the items are refreshed
    // before the view creates anything.
    GlobalCfg::getInstance()->Init(field, field, 1000, 1000);
    f.doc->setDevSize(field, field);
    f.doc->updateItemsSize();
    FileView view(f.doc.get());
    view.createRect();
    const NM_RECT b = box(f);
    // The side is 30 on both fields, so it does not shrink with the field from 100 to 70.
    QVERIFY2(qAbs((b.fRight - b.fLeft) - 30) < 0.05, qPrintable(QString::number(b.fRight - b.fLeft)));
    QVERIFY(qAbs((b.fTop - b.fBottom) - 30) < 0.05);
    if (field == 100) {
        // The facade's square on a 100 mm field is the same.
        f.doc->getSelectBuffer()->Clear();
        // The selection was cleared first, so box() measures the new square without the earlier
        // one.
        f.edit->createRect();
        const NM_RECT e = box(f);
        QVERIFY(qAbs((e.fRight - e.fLeft) - (b.fRight - b.fLeft)) < 0.01);
    }
}

void TestFileView::longTextFitsField()
{
    CanvasFixture f;
    FileView view(f.doc.get());
    view.createText("A rather long line of text for a small lens");
    const NM_RECT b = box(f);
    QVERIFY2(qAbs((b.fRight - b.fLeft) - 90) < 0.1, qPrintable(QString::number(b.fRight - b.fLeft)));
    // Opposite edges that add up to zero mean the text is centred, as with -45 and 45 for a width
    // of 90.
    QVERIFY(qAbs(b.fLeft + b.fRight) < 0.1);
}

void TestFileView::boundedOffset_data()
{
    QTest::addColumn<float>("dx");
    QTest::addColumn<bool>("moves");
    // A square 10 wide and centred on zero has its left edge at -5. Moving by 60 would put it at
    // 55, past 45, while 49.99 puts it at 44.99 and is allowed, even with the right edge at 54.99.
    QTest::newRow("left edge past 45") << 60.0f << false;
    QTest::newRow("right edge leaves, left stays") << 49.99f << true;
}

void TestFileView::boundedOffset()
{
    QFETCH(float, dx);
    QFETCH(bool, moves);
    CanvasFixture f;
    FileView view(f.doc.get());
    view.createRect();
    f.doc->getSelectBuffer()->SetWH(10, 10, 0);
    const NM_RECT before = box(f);
    view.offset(dx, 0);
    const NM_RECT after = box(f);
    // A refused move is dropped whole: the edge stays where it was and is not pulled to the limit.
    QVERIFY(qAbs(after.fLeft - before.fLeft - (moves ? dx : 0)) < 0.01);
}

void TestFileView::widthKeepsRatio()
{
    CanvasFixture f;
    FileView view(f.doc.get());
    view.createRect();
    f.doc->getSelectBuffer()->SetWH(10, 5, 1);
    const NM_RECT before = box(f);
    view.setObjectsWidth(20, true);
    const NM_RECT after = box(f);
    QVERIFY(qAbs((after.fRight - after.fLeft) - 20) < 0.01);
    // The height follows from 5 to 10 as the width doubles, and the top left corner is the fixed
    // point.
    QVERIFY(qAbs((after.fTop - after.fBottom) - 10) < 0.01);
    QVERIFY(qAbs(after.fLeft - before.fLeft) < 0.01 && qAbs(after.fTop - before.fTop) < 0.01);
}

void TestFileView::countsAndNewJob()
{
    CanvasFixture f;
    FileView view(f.doc.get());
    view.createLine();
    view.createRound();
    QCOMPARE(view.getObjCount(), 2);
    QVERIFY(qAbs(view.getAllObjectWidth() - 30) < 0.05);
    QVERIFY(!view.delFont("Arial"));
    QVERIFY(view.newJobFile(f.app.filePath("job.bwf")));
    // Opening a new job empties the document as well as changing the current path.
    QCOMPARE(view.getObjCount(), 0);
    QCOMPARE(view.getCurFile(), f.app.filePath("job.bwf"));
}

QTEST_MAIN(TestFileView)
#include "tst_fileview.moc"
