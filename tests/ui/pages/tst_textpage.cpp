/*
 * Exercises a text property page by typing, clicking and choosing in its widgets, then checks the
 * selected objects' properties and the maps the facade fixture has gathered. The usual order is to
 * create objects through the facade, empty the maps, show the page and then edit. Since one map
 * stands for one edit, the maps must be emptied after setup wherever a test counts them. Page and
 * fixture are rebuilt around every test, so nothing carries over. The last test drops both and
 * looks at the page inside a main window instead.
 */
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include <memory>

#include "common/document_facadefixture.h"
#include "common/uipages_probe.h"
#include "common/uimain_fixture.h"
#include "document/facade/undokeys.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"
#include "ui/pages/edittextwnd.h"

// The text page on a real document and facade, driven by object name.
class TestTextPage : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after every test function, and for every data row
    // of one.
    void init();
    void cleanup();

    void typingSendsTheWholeTextOnce();
    void fontChoice();
    void emptiedEditorIsRefilled();
    void lineBreakMakesTwoLines();
    void fillModeShown_data();
    void fillModeShown();
    void solidReachesAllButImages();
    void arcRows();
    void arrangeTypeRows();
    void sweepSliderAndField();
    void unchangedOrClampedFieldWritesNothing();
    void twoTextsOneStep();
    void shownValueTypedReachesEveryText();
    void otherKindLeavesThePage();
    void refreshRecordsNothing();
    void escapeKeepsThePage();
    void rowsNarrowByTheScrollBar();
    void mainWindowShowsThePage();

private:
    CObjBase* addText(const QString& text);
    template <class T>
    T* find(const char* name) const
    {
        return PageProbe::find<T>(m_page.get(), name);
    }
    bool shown(const char* name) const { return PageProbe::shown(m_page.get(), name); }
    // Reads the stored property, not the editor, so a comparison with it proves that the edit
    // reached the object.
    QString text(CObjBase* obj) const { return obj->getProperty().value(QLatin1String(KindKey::Text)).toString(); }
    void typeInto(QTextEdit* edit, const QString& keys);

    // Declared before the page: members are destroyed in reverse order, so the page goes before
    // the view it was built on.
    std::unique_ptr<FacadeFixture> m_f;
    std::unique_ptr<EditTextWnd> m_page;
};

void TestTextPage::init()
{
    m_f = std::make_unique<FacadeFixture>();
    // The page is built on the fixture's view, so the fixture has to exist first.
    m_page = std::make_unique<EditTextWnd>(m_f->view);
    m_page->resize(320, 800);
}

void TestTextPage::cleanup()
{
    // Page first, then the fixture whose view it uses. After mainWindowShowsThePage both pointers
    // are null already and the resets do nothing.
    m_page.reset();
    m_f.reset();
}

// Creates a text and returns the first entry of the selection, relying on the facade leaving the
// new object selected. The maps are emptied so that the creation does not count as an edit; the
// text stays selected for the page or for further property calls.
CObjBase* TestTextPage::addText(const QString& value)
{
    m_f->view->createText(value);
    CObjBase* obj = m_f->sel()->GetObjList().value(0);
    m_f->maps.clear();
    return obj;
}

// Appends at the end of what the editor holds. Every character is a key click of its own, so a
// test that expects one map types one letter.
void TestTextPage::typeInto(QTextEdit* edit, const QString& keys)
{
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, keys);
}

void TestTextPage::typingSendsTheWholeTextOnce()
{
    CObjBase* obj = addText(QStringLiteral("A"));
    m_page->show();
    auto* edit = find<QTextEdit>("editMLineText");
    QCOMPARE(edit->toPlainText(), QStringLiteral("A"));
    // Filling the editor on show must not come back as an edit.
    QVERIFY(m_f->maps.isEmpty());

    typeInto(edit, QStringLiteral("B"));
    QCOMPARE(text(obj), QStringLiteral("AB"));
    QCOMPARE(m_f->maps.size(), 1);
    // The first entry of the new property list has to hold the full text "AB", not just the letter
    // typed.
    const QVariantMap now = m_f->maps.first().value(UndoKey::SetPropertyNewPropList).toList().value(0).toMap();
    QCOMPARE(now.value(QLatin1String(KindKey::Text)).toString(), QStringLiteral("AB"));
}

void TestTextPage::fontChoice()
{
    CObjBase* obj = addText(QStringLiteral("A"));
    m_page->show();
    auto* fonts = find<QComboBox>("cmbFontName");
    const QStringList names = m_f->view->getFontNames();
    QCOMPARE(fonts->count(), names.size());
    const QString own = obj->getProperty().value(QLatin1String(KindKey::TextFontName)).toString();
    // A font the list does not hold shows the first entry.
    QCOMPARE(fonts->currentText(), names.contains(own) ? own : names.value(0));
    QVERIFY(m_f->maps.isEmpty());

    QString other;
    for (const QString& name : names) {
        // QFontInfo gives the family really matched. A name the system would replace by another
        // family is passed over, as is the font the object has already.
        if (name != own && QFontInfo(QFont(name)).family() == name) {
            other = name;
            break;
        }
    }
    if (other.isEmpty())
        QSKIP("only one font family installed");
    fonts->setCurrentText(other);
    // setCurrentText() does not emit textActivated, which Qt keeps for a choice by the user, so
    // the signal is sent by hand.
    emit fonts->textActivated(other);
    QCOMPARE(obj->getProperty().value(QLatin1String(KindKey::TextFontName)).toString(), other);
    QCOMPARE(m_f->maps.size(), 1);
    // A refresh must neither add the names to the list a second time nor lose the choice.
    m_page->updateProperty();
    QCOMPARE(fonts->count(), names.size());
    QCOMPARE(fonts->currentText(), other);
}

// Backspace over the whole selection would leave the editor empty. The page puts the object's text
// back instead, and the object never sees an empty text.
void TestTextPage::emptiedEditorIsRefilled()
{
    CObjBase* obj = addText(QStringLiteral("AB"));
    m_page->show();
    auto* edit = find<QTextEdit>("editMLineText");
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->toPlainText(), QStringLiteral("AB"));
    QCOMPARE(text(obj), QStringLiteral("AB"));
    QVERIFY(m_f->maps.isEmpty());
}

void TestTextPage::lineBreakMakesTwoLines()
{
    CObjBase* obj = addText(QStringLiteral("A"));
    m_page->show();
    const NM_RECT oneLine = FacadeFixture::box(obj);
    auto* edit = find<QTextEdit>("editMLineText");
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, QStringLiteral("B"));
    QCOMPARE(text(obj), QStringLiteral("A\nB"));
    const NM_RECT twoLines = FacadeFixture::box(obj);
    // A second line has to add more than half the height of the first. The absolute values make
    // the check independent of which of top and bottom is larger.
    QVERIFY(qAbs(twoLines.fBottom - twoLines.fTop) > 1.5 * qAbs(oneLine.fBottom - oneLine.fTop));
}

// Solid is expected wherever the value contains 2: 18 is 16 + 2 and solid, 17 is 16 + 1 and
// hollow.
void TestTextPage::fillModeShown_data()
{
    QTest::addColumn<int>("fillMode");
    QTest::addColumn<bool>("solid");
    QTest::newRow("outline") << 1 << false;
    QTest::newRow("fill") << 2 << true;
    QTest::newRow("outline and fill") << 3 << true;
    QTest::newRow("outline first") << 17 << false;
    QTest::newRow("outline first, fill") << 18 << true;
    QTest::newRow("outline first, both") << 19 << true;
}

void TestTextPage::fillModeShown()
{
    QFETCH(int, fillMode);
    QFETCH(bool, solid);
    CObjBase* obj = addText(QStringLiteral("A"));
    // Set through the facade while the text is still selected, before the page is shown, so the
    // buttons have to take their state from the object.
    m_f->view->setFillPropery({{QLatin1String(ObjKey::FillMode), fillMode}}, false);
    m_f->maps.clear();
    m_page->show();
    QCOMPARE(find<QToolButton>("toolBtnStyleFill")->isChecked(), solid);
    QCOMPARE(find<QToolButton>("toolBtnStyleNoFill")->isChecked(), !solid);

    // Hollow sends 1, solid 2.
    find<QToolButton>(solid ? "toolBtnStyleNoFill" : "toolBtnStyleFill")->click();
    // The click replaces the whole value: starting from 19, hollow leaves 1 and not 17.
    QCOMPARE(obj->getProperty().value(QLatin1String(ObjKey::FillMode)).toInt(), solid ? 1 : 2);
    QCOMPARE(m_f->maps.size(), 1);
}

void TestTextPage::solidReachesAllButImages()
{
    CObjBase* textObj = addText(QStringLiteral("A"));
    CObjBase* rect = m_f->addRect(10, 10, 30, 30);
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::black);
    const QString path = m_f->app.filePath(QStringLiteral("dark.png"));
    QVERIFY(picture.save(path));
    QVERIFY(m_f->view->createImage(path));
    CObjBase* image = m_f->sel()->GetObjList().value(0);
    // Noted before the click, since the image must keep whatever fill mode it was created with.
    const int imageFill = image->getProperty().value(QLatin1String(ObjKey::FillMode)).toInt();
    m_f->select({textObj, rect, image});
    m_f->maps.clear();
    m_page->show();

    // Created after the selection is made, so it records only what the click sets off.
    QSignalSpy selChanged(&m_f->doc, &Document::selChanged);
    find<QToolButton>("toolBtnStyleFill")->click();
    QCOMPARE(textObj->getProperty().value(QLatin1String(ObjKey::FillMode)).toInt(), 2);
    QCOMPARE(rect->getProperty().value(QLatin1String(ObjKey::FillMode)).toInt(), 2);
    QCOMPARE(image->getProperty().value(QLatin1String(ObjKey::FillMode)).toInt(), imageFill);
    QCOMPARE(m_f->maps.size(), 1);
    // Three objects are selected but the map lists two: the image is left out of the edit, not
    // merely unchanged by it.
    QCOMPARE(m_f->maps.first().value(UndoKey::CommonObjList).toList().size(), 2);
    QVERIFY(!selChanged.isEmpty());
}

void TestTextPage::arcRows()
{
    CObjBase* obj = addText(QStringLiteral("ARC"));
    m_page->show();
    // The start angle is not in this list because it depends on centring as well as on the arc
    // being enabled.
    const char* arcRows[] = {"chkArcCenter", "cmbArcRotateDirection", "cmbArcCharDirection", "dspinArcRadius",
                             "cmbArcArrangeType"};
    for (const char* name : arcRows)
        QVERIFY2(!shown(name), name);
    QVERIFY(shown("chkArcEnable"));

    find<QCheckBox>("chkArcEnable")->click();
    QVERIFY(obj->getProperty().value(QLatin1String(KindKey::TextArcEnable)).toBool());
    for (const char* name : arcRows)
        QVERIFY2(shown(name), name);
    // Centred (the object's default) works out its own start angle.
    QCOMPARE(find<QCheckBox>("chkArcCenter")->isChecked(),
             obj->getProperty().value(QLatin1String(KindKey::TextArcCenter)).toBool());
    if (find<QCheckBox>("chkArcCenter")->isChecked()) {
        QVERIFY(!shown("dspinArcStartAngle"));
        find<QCheckBox>("chkArcCenter")->click();
    }
    QVERIFY(shown("dspinArcStartAngle"));

    find<QCheckBox>("chkArcEnable")->click();
    for (const char* name : arcRows)
        QVERIFY2(!shown(name), name);
    QVERIFY(!shown("dspinArcStartAngle"));
    // One map per click: arc on, centring off, arc off. The count of three relies on the text
    // starting out centred, so that the middle click takes place.
    QCOMPARE(m_f->maps.size(), 3);
}

void TestTextPage::arrangeTypeRows()
{
    addText(QStringLiteral("ARC"));
    // The maps are not emptied here, as this test looks only at which rows are visible.
    m_f->view->setTextPropery({{QLatin1String(KindKey::TextArcEnable), true}});
    m_page->show();
    QVERIFY(shown("sliderArc"));
    QVERIFY(shown("dspinFontSpace"));
    QVERIFY(!shown("dspinArcSpacingStep"));

    auto* arrange = find<QComboBox>("cmbArcArrangeType");
    arrange->setCurrentIndex(1);
    // activated, too, is emitted only for a user's choice, so changing the index in code needs the
    // signal sent by hand.
    emit arrange->activated(1);
    // Entry 1 swaps the sweep and letter spacing rows for the spacing step; line spacing stays in
    // both.
    QVERIFY(!shown("sliderArc"));
    QVERIFY(!shown("dspinArc"));
    QVERIFY(!shown("dspinFontSpace"));
    QVERIFY(shown("dspinArcSpacingStep"));
    QVERIFY(shown("dspinLineSpace"));
    arrange->setCurrentIndex(0);
    emit arrange->activated(0);
    QVERIFY(shown("sliderArc"));
    QVERIFY(shown("dspinFontSpace"));
}

void TestTextPage::sweepSliderAndField()
{
    CObjBase* obj = addText(QStringLiteral("ARC"));
    m_f->view->setTextPropery({{QLatin1String(KindKey::TextArcEnable), true},
                               {QLatin1String(KindKey::TextArcSweepAngle), 120.0}});
    m_f->maps.clear();
    m_page->show();
    auto* slider = find<QSlider>("sliderArc");
    auto* field = find<QDoubleSpinBox>("dspinArc");
    QCOMPARE(slider->value(), 120);

    // Each step of a drag is one edit.
    for (int v = 130; v <= 180; v += 10)
        slider->setValue(v);
    QCOMPARE(field->value(), 180.0);
    QCOMPARE(obj->getProperty().value(QLatin1String(KindKey::TextArcSweepAngle)).toInt(), 180);
    // 130 to 180 in tens makes six values and six maps. The field following the slider must not
    // add edits of its own.
    QCOMPARE(m_f->maps.size(), 6);

    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("45"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(slider->value(), 45);
    QCOMPARE(obj->getProperty().value(QLatin1String(KindKey::TextArcSweepAngle)).toInt(), 45);
    // The typed 45 moves the slider too, yet only one map is added: seven, not eight.
    QCOMPARE(m_f->maps.size(), 7);
}

void TestTextPage::unchangedOrClampedFieldWritesNothing()
{
    CObjBase* obj = addText(QStringLiteral("A"));
    // 150 lies beyond the field's range, so the field can show only 99.99.
    m_f->view->setTextPropery({{QLatin1String(KindKey::TextLetterSpacing), 150.0}});
    m_f->maps.clear();
    m_page->show();
    auto* spacing = find<QDoubleSpinBox>("dspinFontSpace");
    QCOMPARE(spacing->value(), 99.99);
    // Return in an untouched field must not write the clamped 99.99 over the stored 150.
    QTest::keyClick(spacing, Qt::Key_Return);
    QTest::keyClick(find<QDoubleSpinBox>("dspinFontHigh"), Qt::Key_Return);
    QCOMPARE(obj->getProperty().value(QLatin1String(KindKey::TextLetterSpacing)).toDouble(), 150.0);
    QVERIFY(m_f->maps.isEmpty());

    spacing->selectAll();
    QTest::keyClicks(spacing, QStringLiteral("2.5"));
    QTest::keyClick(spacing, Qt::Key_Return);
    QCOMPARE(obj->getProperty().value(QLatin1String(KindKey::TextLetterSpacing)).toDouble(), 2.5);
    QCOMPARE(m_f->maps.size(), 1);
}

void TestTextPage::twoTextsOneStep()
{
    CObjBase* a = addText(QStringLiteral("A"));
    CObjBase* b = addText(QStringLiteral("BBB"));
    // Only the second text is selected at this point, so the two texts may differ in height before
    // the common edit.
    m_f->view->setTextPropery({{QLatin1String(KindKey::TextFontHeight), 8.0}});
    m_f->select({a, b});
    m_f->maps.clear();
    float cx0 = 0, cy0 = 0;
    m_f->sel()->GetCenterPos(cx0, cy0);
    m_page->show();
    auto* height = find<QDoubleSpinBox>("dspinFontHigh");
    QCOMPARE(height->value(), a->getProperty().value(QLatin1String(KindKey::TextFontHeight)).toDouble());

    const QString fontA = a->getProperty().value(QLatin1String(KindKey::TextFontName)).toString();
    height->selectAll();
    QTest::keyClicks(height, QStringLiteral("12"));
    QTest::keyClick(height, Qt::Key_Return);
    QCOMPARE(m_f->maps.size(), 1);
    QCOMPARE(m_f->maps.first().value(UndoKey::CommonObjList).toList().size(), 2);
    QCOMPARE(a->getProperty().value(QLatin1String(KindKey::TextFontHeight)).toDouble(), 12.0);
    QCOMPARE(b->getProperty().value(QLatin1String(KindKey::TextFontHeight)).toDouble(), 12.0);
    // The edit carries the height alone. Were the page to send all it shows, the second text would
    // become "A" like the first.
    QCOMPARE(text(b), QStringLiteral("BBB"));
    QCOMPARE(a->getProperty().value(QLatin1String(KindKey::TextFontName)).toString(), fontA);
    float cx1 = 0, cy1 = 0;
    m_f->sel()->GetCenterPos(cx1, cy1);
    // Both texts grow, but the centre of the selection stays where it was, within 0.01.
    QVERIFY(qAbs(cx1 - cx0) < 0.01f && qAbs(cy1 - cy0) < 0.01f);
}

// The page shows the first selected text; typing the value it shows is still
// the user's value for every selected text.
void TestTextPage::shownValueTypedReachesEveryText()
{
    CObjBase* a = addText(QStringLiteral("A"));
    CObjBase* b = addText(QStringLiteral("B"));
    m_f->select({b});
    m_f->view->setTextPropery({{QLatin1String(KindKey::TextFontHeight), 8.0}});
    m_f->select({a, b});
    m_f->maps.clear();
    m_page->show();
    auto* height = find<QDoubleSpinBox>("dspinFontHigh");
    const double first = a->getProperty().value(QLatin1String(KindKey::TextFontHeight)).toDouble();
    // The test proves something only if the heights differ: the page shows the first text's, while
    // the second has 8.
    QVERIFY(first != 8.0);
    QCOMPARE(height->value(), first);

    height->selectAll();
    QTest::keyClicks(height, QString::number(first));
    QTest::keyClick(height, Qt::Key_Return);
    QCOMPARE(b->getProperty().value(QLatin1String(KindKey::TextFontHeight)).toDouble(), first);
    QCOMPARE(m_f->maps.size(), 1);
    // Typed again, it changes nothing and records nothing.
    height->selectAll();
    QTest::keyClicks(height, QString::number(first));
    QTest::keyClick(height, Qt::Key_Return);
    QCOMPARE(m_f->maps.size(), 1);
}

void TestTextPage::otherKindLeavesThePage()
{
    addText(QStringLiteral("KEEP"));
    m_page->show();
    CObjBase* rect = m_f->addRect(10, 10, 0, 0);
    m_f->select({rect});
    m_f->maps.clear();
    // With a rectangle selected, the refresh finds no text to show and leaves the old contents in
    // place.
    m_page->updateProperty();
    auto* edit = find<QTextEdit>("editMLineText");
    QCOMPARE(edit->toPlainText(), QStringLiteral("KEEP"));
    // Edits reach no object of another kind.
    typeInto(edit, QStringLiteral("X"));
    find<QToolButton>("toolBtnStyleBold")->click();
    QVERIFY(m_f->maps.isEmpty());
}

void TestTextPage::refreshRecordsNothing()
{
    addText(QStringLiteral("A"));
    m_f->view->setTextPropery({{QLatin1String(KindKey::TextArcEnable), true},
                               {QLatin1String(KindKey::TextArcSweepAngle), 90.0},
                               {QLatin1String(KindKey::TextFontHeight), 150.0}});
    m_f->maps.clear();
    m_page->show();
    // Every refresh sets the widgets in code again; none of those changes may be taken for an
    // edit.
    for (int i = 0; i < 3; ++i)
        m_page->updateProperty();
    QVERIFY(m_f->maps.isEmpty());
    QCOMPARE(find<QSlider>("sliderArc")->value(), 90);
}

void TestTextPage::escapeKeepsThePage()
{
    addText(QStringLiteral("A"));
    m_page->show();
    QTest::keyClick(m_page.get(), Qt::Key_Escape);
    QTest::keyClick(m_page.get(), Qt::Key_Return);
    QVERIFY(m_page->isVisible());
    // Called directly, without a key press, reject() must not hide the page either.
    m_page->reject();
    QVERIFY(m_page->isVisible());
}

void TestTextPage::rowsNarrowByTheScrollBar()
{
    addText(QStringLiteral("A"));
    m_page->resize(260, 900);
    m_page->show();
    auto* area = find<QScrollArea>("scrollArea");
    QWidget* rows = find<QWidget>("scrollAreaWidgetContents");
    // The layout settles in the event loop, so these checks are retried rather than made once.
    QTRY_VERIFY(!area->verticalScrollBar()->isVisible());
    QTRY_COMPARE(rows->width(), area->width());

    // Too short for the rows: the bar shows and the rows give way to it.
    m_page->resize(260, 200);
    QTRY_VERIFY(area->verticalScrollBar()->isVisible());
    QTRY_COMPARE(rows->width(), area->width() - area->verticalScrollBar()->width());
    // A maximum of 0 means there is nothing to scroll sideways, so the narrowed rows fit
    // completely.
    QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
}

void TestTextPage::mainWindowShowsThePage()
{
    m_page.reset();
    m_f.reset();
    MainWindowFixture w;
    w.top->show();
    w.facade()->createText(QStringLiteral("MAIN"));
    // The page may come to the front only after events have run, hence the retry. The cast below
    // then checks the class as well as the name.
    QTRY_COMPARE(w.currentPage()->objectName(), QStringLiteral("EditTextWnd"));
    auto* page = qobject_cast<EditTextWnd*>(w.currentPage());
    QVERIFY(page);
    QTRY_COMPARE(page->findChild<QTextEdit*>(QStringLiteral("editMLineText"))->toPlainText(), QStringLiteral("MAIN"));
    QCOMPARE(page->property("type").toString(), QStringLiteral("objEditWnd"));
}

// The class with Q_OBJECT is declared in this .cpp, so its moc output is included below.
QTEST_MAIN(TestTextPage)
#include "tst_textpage.moc"
