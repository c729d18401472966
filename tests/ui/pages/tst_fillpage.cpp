/*
 * Drives the page's real widgets inside a running main window and checks both directions: what an
 * object's fill properties make the page show, and what a click or typed value writes back. A test
 * slot builds its own FillPageFixture, so no document, selection or undo history carries over.
 * Writes are judged by reading the object's properties, counting undo steps and, in some tests,
 * spying on the facade's cmdObjSignal. The order matters: objects are created before the page
 * opens, and the undo stack is cleared after setup so that later counts cover only the action
 * under test.
 */
#include <QtTest>
#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QScrollArea>
#include <QToolButton>
#include <QUndoStack>

#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "objects/cobjbase.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"
#include "ui/main/qwmainwindow.h"
#include "ui/pages/edittextfillwnd.h"
#include "ui/pages/pagefixture.h"

namespace {

struct FillPageFixture : PageFixture {
    EditTextFillWnd* page() const { return child<EditTextFillWnd>("EditTextFillWnd"); }
    // The fill action brings the page to the front and refreshes it.
    void openPage() const
    {
        window->findChild<QAction*>("actFill")->trigger();
        // Lets pending events run, so that the page's visibility and state have settled before a
        // test reads them.
        QCoreApplication::processEvents();
    }
    void setMode(int mode) const
    {
        facade()->setFillPropery({{ObjKey::FillMode, mode}}, false);
        // Clearing comes before the refresh, so a step recorded by updateProperty() itself would
        // still show up in a test's undo count.
        undo()->clear();
        page()->updateProperty();
    }
};

// Returns the path it was given, so the call can sit directly inside createImage(). The fill is
// needed because a new QImage starts with uninitialised pixels.
QString writePng(const QString& path)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    image.save(path);
    return path;
}


} // namespace

class TestFillPage : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a "_data" slot with the slot of the same base name and runs that test once per
    // row.
    void display_data();
    void display();
    void composition_data();
    void composition();
    void angleButtons();
    void fillTypeButtons();
    void focusLossWritesNothing();
    void refreshRecordsNothing();
    void twoObjectsOneStep();
    void escapeKeepsPage();
};

void TestFillPage::display_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("fill");
    QTest::addColumn<bool>("outline");
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("firstShown");
    // Mode 1 leaves the outline box unchecked: the box means an outline in addition to a fill, so
    // it is checked only in 3 and 19.
    QTest::newRow("outline only") << 1 << false << false << false << false;
    QTest::newRow("fill only") << 2 << true << false << false << false;
    QTest::newRow("both") << 3 << true << true << false << true;
    // 19 is 3 + 16: both parts, plus 16 for drawing the outline first.
    QTest::newRow("both, outline first") << 19 << true << true << true << true;
}

void TestFillPage::display()
{
    QFETCH(int, mode);
    QFETCH(bool, fill);
    QFETCH(bool, outline);
    QFETCH(bool, first);
    QFETCH(bool, firstShown);
    FillPageFixture f;
    f.facade()->createText(QStringLiteral("AB"));
    f.openPage();
    f.setMode(mode);
    EditTextFillWnd* page = f.page();
    QCOMPARE(page->findChild<QCheckBox*>("chkEnableFill")->isChecked(), fill);
    QCOMPARE(page->findChild<QCheckBox*>("chkOutLine")->isChecked(), outline);
    QCOMPARE(page->findChild<QCheckBox*>("chkOutLineFirst")->isChecked(), first);
    // isVisible() is true only if all parents are visible too, so this check depends on openPage()
    // having run.
    QCOMPARE(page->findChild<QCheckBox*>("chkOutLineFirst")->isVisible(), firstShown);
    QCOMPARE(page->findChild<QWidget*>("lblOutLineFirst")->isVisible(), firstShown);
    QCOMPARE(page->findChild<QScrollArea*>("scrollArea")->isEnabled(), fill);
    QCOMPARE(f.undo()->count(), 0);
}

void TestFillPage::composition_data()
{
    // Whichever switch is clicked, "FillMode" comes from all three after it.
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<int>("after");
    // Gives 2, not 3, because mode 1 shows the outline box unchecked.
    QTest::newRow("fill on") << 1 << "chkEnableFill" << 2;
    QTest::newRow("fill off") << 2 << "chkEnableFill" << 1;
    // Without a fill the result is 1 whatever the other two boxes say; the 16 is dropped as well.
    QTest::newRow("fill off, outline first kept") << 19 << "chkEnableFill" << 1;
    QTest::newRow("outline on") << 2 << "chkOutLine" << 3;
    QTest::newRow("outline off") << 3 << "chkOutLine" << 2;
    // The outline-first box alone adds nothing: with the outline off, 19 becomes 2, not 18.
    QTest::newRow("outline off, first still checked") << 19 << "chkOutLine" << 2;
    QTest::newRow("outline first on") << 3 << "chkOutLineFirst" << 19;
    QTest::newRow("outline first off") << 19 << "chkOutLineFirst" << 3;
}

void TestFillPage::composition()
{
    QFETCH(int, before);
    QFETCH(QString, clicked);
    QFETCH(int, after);
    FillPageFixture f;
    f.facade()->createText(QStringLiteral("AB"));
    f.openPage();
    f.setMode(before);
    QCheckBox* box = f.page()->findChild<QCheckBox*>(clicked);
    QVERIFY(box->isEnabled());
    // Clicks near the left edge, on the indicator. The default is the widget's centre, which can
    // miss the clickable area when the box is wider than its label.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QCOMPARE(f.selected(1)->getProperty().value(ObjKey::FillMode).toInt(), after);
    QCOMPARE(f.undo()->count(), 1);
    // Composing the mode the object already has records nothing.
    f.undo()->clear();
    f.setMode(after);
    QCheckBox* enable = f.page()->findChild<QCheckBox*>("chkEnableFill");
    // Emitting the signal by hand runs the page's handler without toggling the box, so the
    // composed mode equals the one already stored.
    emit enable->clicked(enable->isChecked());
    QCOMPARE(f.undo()->count(), 0);
}

void TestFillPage::angleButtons()
{
    FillPageFixture f;
    f.facade()->createText(QStringLiteral("AB"));
    f.openPage();
    f.setMode(2);
    auto* angle = f.page()->findChild<QDoubleSpinBox*>("dspinAngle");
    QTest::mouseClick(f.page()->findChild<QWidget*>("btnAngle_45"), Qt::LeftButton);
    QCOMPARE(angle->value(), 45.0);
    QCOMPARE(f.selected(1)->getProperty().value(ObjKey::FillAngle).toDouble(), 45.0);
    typeInto(angle, QStringLiteral("30"));
    QCOMPARE(f.selected(1)->getProperty().value(ObjKey::FillAngle).toDouble(), 30.0);
    QTest::mouseClick(f.page()->findChild<QWidget*>("btnAngle_90"), Qt::LeftButton);
    QCOMPARE(angle->value(), 90.0);
    // One step each for 45, 30 and 90.
    QCOMPARE(f.undo()->count(), 3);
}

void TestFillPage::fillTypeButtons()
{
    FillPageFixture f;
    f.facade()->createText(QStringLiteral("AB"));
    f.openPage();
    f.setMode(2);
    auto* alternate = f.page()->findChild<QToolButton*>("btnFillType1");
    // Button numbers are not property values: btnFillType3 stands for type 1, and btnFillType1 for
    // type 2.
    auto* oneWay = f.page()->findChild<QToolButton*>("btnFillType3");
    f.facade()->setFillPropery({{ObjKey::FillType, 1}}, false);
    f.page()->updateProperty();
    QVERIFY(oneWay->isChecked());
    // Concentric rings have no button here: both stay as they are.
    f.facade()->setFillPropery({{ObjKey::FillType, 4}}, false);
    f.page()->updateProperty();
    QVERIFY(oneWay->isChecked());
    QVERIFY(!alternate->isChecked());
    f.undo()->clear();
    QTest::mouseClick(alternate, Qt::LeftButton);
    QCOMPARE(f.selected(1)->getProperty().value(ObjKey::FillType).toInt(), 2);
    QCOMPARE(f.undo()->count(), 1);
}

void TestFillPage::focusLossWritesNothing()
{
    FillPageFixture f;
    f.facade()->createText(QStringLiteral("AB"));
    f.openPage();
    f.setMode(2);
    // Created after setMode(), so signals sent during setup are not counted.
    QSignalSpy sent(f.facade(), &EditObjectView::cmdObjSignal);
    auto* space = f.page()->findChild<QDoubleSpinBox*>("dspinLineSpace");
    auto* angle = f.page()->findChild<QDoubleSpinBox*>("dspinAngle");
    // What a spin box emits when it loses the focus untouched.
    emit space->editingFinished();
    emit angle->editingFinished();
    QCOMPARE(sent.count(), 0);
    QCOMPARE(f.undo()->count(), 0);
    typeInto(space, QStringLiteral("0.05"));
    QCOMPARE(sent.count(), 1);
    QCOMPARE(f.selected(1)->getProperty().value(ObjKey::FillSpace).toFloat(), 0.05f);
    // The value was already sent by typing, so finishing the edit again must not send it twice.
    emit space->editingFinished();
    QCOMPARE(sent.count(), 1);
}

void TestFillPage::refreshRecordsNothing()
{
    FillPageFixture f;
    f.facade()->createText(QStringLiteral("AB"));
    f.openPage();
    f.setMode(19);
    // 19 comes last on purpose: the final check expects the outline-first box to be still checked
    // from it.
    for (int mode : {1, 2, 3, 19}) {
        f.facade()->setFillPropery({{ObjKey::FillMode, mode}}, false);
        f.undo()->clear();
        QSignalSpy sent(f.facade(), &EditObjectView::cmdObjSignal);
        f.page()->updateProperty();
        f.page()->hide();
        f.page()->show();
        QCOMPARE(sent.count(), 0);
    }
    // With nothing selected the page keeps what it shows.
    f.doc()->getSelectBuffer()->Clear();
    f.page()->updateProperty();
    QVERIFY(f.page()->findChild<QCheckBox*>("chkOutLineFirst")->isChecked());
}

void TestFillPage::twoObjectsOneStep()
{
    FillPageFixture f;
    f.facade()->createText(QStringLiteral("AB"));
    f.facade()->createRect();
    QVERIFY(f.facade()->createImage(writePng(f.app.filePath("dot.png"))));
    f.facade()->selectAll();
    QCOMPARE(f.doc()->getSelectBuffer()->GetCount(), 3);
    // Turns the fill on, since the page's scroll area is disabled without it.
    f.facade()->setFillPropery({{ObjKey::FillMode, 2}}, false);
    f.undo()->clear();
    f.openPage();
    // The centre of the selection is kept to show that new line spacing does not shift the
    // objects.
    float cx0 = 0, cy0 = 0;
    f.doc()->getSelectBuffer()->GetCenterPos(cx0, cy0);
    QSignalSpy sent(f.facade(), &EditObjectView::cmdObjSignal);
    typeInto(f.page()->findChild<QDoubleSpinBox*>("dspinLineSpace"), QStringLiteral("0.2"));
    // The image is skipped; the other two change in one step.
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.first().first().toMap().value("CommonObjList").toList().size(), 2);
    QCOMPARE(f.undo()->count(), 1);
    const SelectBuffer* sb = f.doc()->getSelectBuffer();
    // Selection indices run from 1 to GetCount() inclusive.
    for (int i = 1; i <= sb->GetCount(); ++i) {
        CObjBase* obj = sb->GetObjectPtr(i);
        // Covers both cases at once: the spacing must be 0.2 on the text and the rectangle, and
        // must differ from 0.2 on the image.
        QCOMPARE(qFuzzyCompare(obj->getProperty().value(ObjKey::FillSpace).toFloat(), 0.2f),
                 obj->getType() != CObjBase::TYPE_IMAGE);
    }
    float cx1 = 0, cy1 = 0;
    sb->GetCenterPos(cx1, cy1);
    QCOMPARE(cx1, cx0);
    QCOMPARE(cy1, cy0);
    // A single undo has to restore both objects.
    f.undo()->undo();
    for (int i = 1; i <= sb->GetCount(); ++i)
        QVERIFY(!qFuzzyCompare(sb->GetObjectPtr(i)->getProperty().value(ObjKey::FillSpace).toFloat(), 0.2f));
}

void TestFillPage::escapeKeepsPage()
{
    FillPageFixture f;
    f.facade()->createText(QStringLiteral("AB"));
    f.undo()->clear();
    f.openPage();
    QVERIFY(f.page()->isVisible());
    // Escape closes a QDialog by default; the page has to stay visible instead.
    QTest::keyClick(f.page(), Qt::Key_Escape);
    QVERIFY(f.page()->isVisible());
    QCOMPARE(f.undo()->count(), 0);
}

// Supplies main(). The moc include after it is needed because the Q_OBJECT class is defined in a
// source file, not a header.
QTEST_MAIN(TestFillPage)
#include "tst_fillpage.moc"
