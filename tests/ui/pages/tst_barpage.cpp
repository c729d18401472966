/*
 * Checks how edits on the page reach the bar-code object and how the object's state comes back to
 * the page. A test gets a new document and page from init(), adds codes with addCode(), works the
 * widgets and then reads the object's property map, its outline in m_listPath and m_f->maps, where
 * each recorded change leaves one map. Where a code should be readable, its outline or its burned
 * image is decoded, which proves the drawing and not just the stored text. Input the encoder
 * refuses is kept in the object but draws nothing, and lblBarError gives the reason. Filling the
 * page from an object must record no change.
 */
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTextEdit>

#include <memory>

#include "common/document_facadefixture.h"
#include "common/uipages_probe.h"
#include "common/objects_barcodedecode.h"
#include "document/facade/undokeys.h"
#include "jobs/pens/penfiles.h"
#include "objects/cobjbarcode.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"
#include "ui/pages/editbarwnd.h"

// The bar-code page on a real document and facade, driven by object name;
// one code typed into the page is marked on the simulated machine and read
// back from what it burned.
class TestBarPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void familyLists_data();
    void familyLists();
    void typeChoice_data();
    void typeChoice();
    void refusedTypeIsShownWithTheReason();
    void payloadsDecode_data();
    void payloadsDecode();
    void linearCodeKeepsItsWidth();
    void mixedSelectionEachFamilyItsOwn();
    void refusedTextIsShownWithTheReason();
    void refusedCodeFromFileSaysWhy();
    void changedTextIsShownAsDrawn();
    void emptiedEditorIsRefilled();
    void optionOutsideTheButtonsLeavesThem();
    void levelsEncode_data();
    void levelsEncode();
    void refusedLevelIsShownWithTheReason();
    void reverseAndMargins();
    void refreshRecordsNothing();
    void escapeKeepsThePage();
    void typedCodeMarksAndDecodes_data();
    void typedCodeMarksAndDecodes();

private:
    CObjBarCode* addCode(int type, const QString& text, double width = 20, double height = 20);
    template <class T>
    T* find(const char* name) const
    {
        return PageProbe::find<T>(m_page.get(), name);
    }
    bool shown(const char* name) const { return PageProbe::shown(m_page.get(), name); }
    QTextEdit* editor() const { return find<QTextEdit>("editMLineText"); }
    // Replaces the editor's text by typing, one key at a time.
    void retype(const QString& text);
    QStringList comboItems() const;
    static QString decodeObject(CObjBarCode* code);

    // The page is built on this fixture's view. Declared first, the fixture is also destroyed
    // last, after the page.
    std::unique_ptr<FacadeFixture> m_f;
    std::unique_ptr<EditBarWnd> m_page;
};

void TestBarPage::init()
{
    m_f = std::make_unique<FacadeFixture>();
    m_page = std::make_unique<EditBarWnd>(m_f->view);
    m_page->resize(320, 800);
    // The last error text is global and would otherwise carry over from one test to the next.
    GlobalCfg::getInstance()->m_strErrReason.clear();
}

void TestBarPage::cleanup()
{
    // The page goes before the document and the view it was given.
    m_page.reset();
    m_f.reset();
}

// Returns the code that createBarcode() has left first in the selection. Adding another code moves
// the selection on to that one, so a test with several codes has to select them again itself.
CObjBarCode* TestBarPage::addCode(int type, const QString& text, double width, double height)
{
    m_f->view->createBarcode(text, type);
    auto* code = qobject_cast<CObjBarCode*>(m_f->sel()->GetObjList().value(0));
    QVariantMap size{{QLatin1String(ObjKey::ObjectWidth), width}, {QLatin1String(ObjKey::ObjectHeight), height}};
    code->setProperty(size, true);
    // Creating the code is preparation; with the list emptied, a test counts only the changes made
    // after it.
    m_f->maps.clear();
    return code;
}

// The first key replaces the selected text and the others add to it, so the code passes through
// each beginning of the text: "A", "AB" and so on. Every key is a change of its own.
void TestBarPage::retype(const QString& text)
{
    QTextEdit* edit = editor();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

QStringList TestBarPage::comboItems() const
{
    auto* combo = find<QComboBox>("cmbBarType");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Reads the code back from its drawn outline. The stored text is not consulted, so a wrong or
// empty drawing cannot pass.
QString TestBarPage::decodeObject(CObjBarCode* code)
{
    return BarcodeDecode::decode(BarcodeDecode::renderPaths(code->m_listPath, 900, 60));
}

// The type list offers the names of one family only, two-dimensional or linear, depending on the
// code shown. The level buttons belong to the two-dimensional family.
void TestBarPage::familyLists_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("levels");

    const QStringList twoD = {"PDF417", "QRCode", "DATAMATRIX", "MicroQRCode"};
    const QStringList linear = {"Code 39", "Code 128", "Code 93", "UPC-A", "UPC-E"};
    QTest::newRow("QR") << 58 << "QR-1" << "二维码" << twoD << "QRCode" << true;
    QTest::newRow("DATAMATRIX") << 71 << "DM-1" << "二维码" << twoD << "DATAMATRIX" << true;
    QTest::newRow("Code 128") << 20 << "C128" << "条形码" << linear << "Code 128" << false;
    QTest::newRow("UPC-A") << 34 << "01234567890" << "条形码" << linear << "UPC-A" << false;
}

void TestBarPage::familyLists()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QStringList, names);
    QFETCH(QString, current);
    QFETCH(bool, levels);

    // Before any code has been shown the title is the general one for both families.
    QCOMPARE(find<QLabel>("lblTitle")->text(), QStringLiteral("条码"));
    CObjBarCode* code = addCode(type, text);
    // Set on the object directly, past the page and the facade, so it leaves no record and the
    // page has to pick the level up when it is filled.
    QVariantMap level{{QLatin1String(KindKey::BarCodeOption1), 3}};
    code->setProperty(level, true);
    m_page->show();
    m_page->updateProperty(); // twice: each name still once

    QCOMPARE(find<QLabel>("lblTitle")->text(), title);
    QCOMPARE(comboItems(), names);
    QCOMPARE(find<QComboBox>("cmbBarType")->currentText(), current);
    QCOMPARE(shown("labelOption1"), levels);
    QCOMPARE(shown("btnOption1Level1"), levels);
    QCOMPARE(shown("btnOption1Level4"), levels);
    if (type == 58)
        QVERIFY(find<QRadioButton>("btnOption1Level3")->isChecked());
    QCOMPARE(editor()->toPlainText(), text);
    // Filling the list, the buttons and the editor changes widgets, and none of that may be taken
    // for an edit by the user.
    QVERIFY(m_f->maps.isEmpty());
}

void TestBarPage::typeChoice_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("to");
    QTest::addColumn<double>("width"); // of a 10 mm high code after the choice

    // The new width follows from the height of 10: UPC-A becomes twice as wide as high, 20, and
    // DATAMATRIX square, 10. The former 30 is given up in both rows.
    QTest::newRow("Code 128 to UPC-A") << 20 << "01234567890" << "UPC-A" << 34 << 20.0;
    QTest::newRow("QR to DATAMATRIX") << 58 << "DM-2" << "DATAMATRIX" << 71 << 10.0;
}

void TestBarPage::typeChoice()
{
    QFETCH(int, from);
    QFETCH(QString, text);
    QFETCH(QString, choice);
    QFETCH(int, to);
    QFETCH(double, width);

    CObjBarCode* code = addCode(from, text, 30, 10);
    m_page->show();
    auto* combo = find<QComboBox>("cmbBarType");
    combo->setCurrentText(choice);
    // textActivated is emitted for a choice by the user, not for setCurrentText(), so the test
    // sends it itself.
    emit combo->textActivated(choice);

    QCOMPARE(code->getProperty().value(QLatin1String(KindKey::BarCodeType)).toInt(), to);
    QCOMPARE(code->getProperty().value(QLatin1String(ObjKey::ObjectWidth)).toDouble(), width);
    QCOMPARE(m_f->maps.size(), 1);
    // Undo gets the width the code really had.
    const QVariantMap old = m_f->maps.first().value(UndoKey::SetPropertyOldPropList).toList().value(0).toMap();
    QCOMPARE(old.value(QLatin1String(ObjKey::ObjectWidth)).toDouble(), 30.0);
    QCOMPARE(old.value(QLatin1String(KindKey::BarCodeType)).toInt(), from);
    // The leading 0 marks the UPC-A row, whose decoded number has a check digit added. For
    // 01234567890 the sum is 3 x 20 + 25 = 85, and 5 brings it to 90.
    QCOMPARE(decodeObject(code), text.startsWith(QLatin1Char('0')) ? text + QLatin1Char('5') : text);
}

void TestBarPage::refusedTypeIsShownWithTheReason()
{
    // UPC-A cannot hold letters: the code takes the choice all the same (the
    // user's text and choice are kept), draws nothing, and the page says why.
    CObjBarCode* code = addCode(20, QStringLiteral("AB-1"), 30, 10);
    m_page->show();
    auto* combo = find<QComboBox>("cmbBarType");
    combo->setCurrentText(QStringLiteral("UPC-A"));
    emit combo->textActivated(QStringLiteral("UPC-A"));
    QCOMPARE(code->getProperty().value(QLatin1String(KindKey::BarCodeType)).toInt(), 34);
    QCOMPARE(code->getText(), QStringLiteral("AB-1"));
    QCOMPARE(combo->currentText(), QStringLiteral("UPC-A"));
    QVERIFY(shown("lblBarError"));
    // An empty outline is the sign of a refusal; the type and the text alone would look like a
    // success.
    QVERIFY(code->m_listPath.isEmpty());
    // One undo step, which brings the Code 128 back as it was.
    QCOMPARE(m_f->maps.size(), 1);
    const QVariantMap old = m_f->maps.first().value(UndoKey::SetPropertyOldPropList).toList().value(0).toMap();
    QCOMPARE(old.value(QLatin1String(KindKey::BarCodeType)).toInt(), 20);
    QCOMPARE(old.value(QLatin1String(ObjKey::ObjectWidth)).toDouble(), 30.0);
}

// The UPC-A check digit for 72527273070: the digits in odd places add up to 26, those in even
// places to 16, and 3 x 26 + 16 = 94 needs 6 to reach 100.
void TestBarPage::payloadsDecode_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("decoded");
    // UPC-A takes 11 digits and adds its check digit.
    QTest::newRow("UPC-A") << 34 << "72527273070" << "725272730706";
    QTest::newRow("DATAMATRIX") << 71 << "Beam Desk 2026" << "Beam Desk 2026";
    QTest::newRow("Code 128") << 20 << "AB-12/cd" << "AB-12/cd";
}

void TestBarPage::payloadsDecode()
{
    QFETCH(int, type);
    QFETCH(QString, typed);
    QFETCH(QString, decoded);
    // The code starts with a text that the types in the table accept, in a square for DATAMATRIX
    // and in a wide frame for the linear ones.
    CObjBarCode* code = addCode(type, QStringLiteral("1"), type == 71 ? 20 : 40, 20);
    m_page->show();
    retype(typed);
    QCOMPARE(code->getText(), typed);
    QCOMPARE(editor()->toPlainText(), typed);
    QVERIFY(!shown("lblBarError"));
    QCOMPARE(decodeObject(code), decoded);
}

// A longer text needs more bars, and reversing changes the drawing too, yet the width of 30 set by
// the user has to hold. Both recorded changes must also name 30 as the old width, or an undo would
// resize the code.
void TestBarPage::linearCodeKeepsItsWidth()
{
    CObjBarCode* code = addCode(20, QStringLiteral("12345"), 30, 10);
    m_page->show();
    QTest::keyClicks(editor(), QStringLiteral("6"));
    find<QCheckBox>("chkBarReverse")->click();
    QCOMPARE(code->getProperty().value(QLatin1String(ObjKey::ObjectWidth)).toDouble(), 30.0);
    QCOMPARE(code->getProperty().value(QLatin1String(ObjKey::ObjectHeight)).toDouble(), 10.0);
    QCOMPARE(m_f->maps.size(), 2);
    for (const QVariantMap& m : qAsConst(m_f->maps)) {
        const QVariantMap old = m.value(UndoKey::SetPropertyOldPropList).toList().value(0).toMap();
        QCOMPARE(old.value(QLatin1String(ObjKey::ObjectWidth)).toDouble(), 30.0);
    }
}

void TestBarPage::mixedSelectionEachFamilyItsOwn()
{
    CObjBarCode* qr = addCode(58, QStringLiteral("Q"));
    CObjBarCode* linear = addCode(20, QStringLiteral("L"), 30, 10);
    CObjBarCode* pdf = addCode(55, QStringLiteral("P"));
    // The linear code stands between the two others, so the change has to pass over it and still
    // go on to the PDF417 code behind it.
    m_f->select({qr, linear, pdf});
    m_page->show();
    auto* combo = find<QComboBox>("cmbBarType");
    combo->setCurrentText(QStringLiteral("DATAMATRIX"));
    emit combo->textActivated(QStringLiteral("DATAMATRIX"));
    QCOMPARE(qr->getProperty().value(QLatin1String(KindKey::BarCodeType)).toInt(), 71);
    QCOMPARE(linear->getProperty().value(QLatin1String(KindKey::BarCodeType)).toInt(), 20);
    QCOMPARE(pdf->getProperty().value(QLatin1String(KindKey::BarCodeType)).toInt(), 71);
    QCOMPARE(linear->getProperty().value(QLatin1String(ObjKey::ObjectWidth)).toDouble(), 30.0);
    // The whole selection makes one recorded change, although two codes were altered and one was
    // not.
    QCOMPARE(m_f->maps.size(), 1);
}

void TestBarPage::refusedTextIsShownWithTheReason()
{
    CObjBarCode* code = addCode(34, QStringLiteral("1"), 40, 20);
    m_page->show();
    // The new characters are to follow the text already there, wherever filling the editor has
    // left the cursor.
    editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor(), QStringLiteral("2"));
    QCOMPARE(code->getText(), QStringLiteral("12"));
    QVERIFY(!shown("lblBarError"));

    // UPC-A holds digits only: the letter is kept as typed, the code draws
    // nothing and the page says why.
    QTest::keyClicks(editor(), QStringLiteral("x"));
    QCOMPARE(code->getText(), QStringLiteral("12x"));
    QCOMPARE(editor()->toPlainText(), QStringLiteral("12x"));
    QVERIFY(code->m_listPath.isEmpty());
    QVERIFY(shown("lblBarError"));
    QCOMPARE(find<QLabel>("lblBarError")->text(), code->getLastError());
    QVERIFY(!code->getLastError().isEmpty());
    // One change for the "2" and one for the "x": refused text is recorded like accepted text, so
    // it can be undone as well.
    QCOMPARE(m_f->maps.size(), 2);
    // A refresh for the same code keeps the note.
    m_page->updateProperty();
    QVERIFY(shown("lblBarError"));

    // The next edit the encoder takes clears the note and draws the code.
    QTest::keyClick(editor(), Qt::Key_Backspace);
    QCOMPARE(code->getText(), QStringLiteral("12"));
    QVERIFY(!shown("lblBarError"));
    QVERIFY(!code->m_listPath.isEmpty());
    // The decoded number is longer than what was typed, since UPC-A adds at least its check digit,
    // so the text is looked for inside it.
    QVERIFY(decodeObject(code).contains(QStringLiteral("12")));

    // Another code shown drops the note about this one; shown again, the
    // refused code says why once more.
    QTest::keyClicks(editor(), QStringLiteral("y"));
    QVERIFY(shown("lblBarError"));
    // Adding a code also selects it, so the refresh that follows shows a different object and the
    // note about the first no longer applies.
    addCode(58, QStringLiteral("OTHER"));
    m_page->updateProperty();
    QVERIFY(!shown("lblBarError"));
    m_f->select({code});
    m_page->updateProperty();
    QVERIFY(shown("lblBarError"));
    QCOMPARE(editor()->toPlainText(), QStringLiteral("12y"));
}

// A refused code straight from a file: the page shows the kept text and the
// encoder's reason.
void TestBarPage::refusedCodeFromFileSaysWhy()
{
    // Begins as a valid Code 128 and is turned into a refused UPC-A on the object itself, because
    // this test is about a code that arrives that way and not about an edit on the page.
    CObjBarCode* code = addCode(20, QStringLiteral("FINE"), 30, 10);
    // As another version may have written it: letters for UPC-A.
    QVariantMap refused{{QLatin1String(KindKey::BarCodeType), 34}, {QLatin1String(KindKey::BarCodeText), QStringLiteral("LOT-9")}};
    code->setProperty(refused, false);
    const QString path = m_f->app.filePath(QStringLiteral("refused.bwf"));
    QVERIFY(m_f->view->saveFile(path, QString()));
    // A new job takes the place of the saved one, so the code seen below can come only from the
    // file.
    m_f->view->newJobFile(m_f->app.filePath(QStringLiteral("&.bwf")));

    QCOMPARE(m_f->view->openFile(path), OpenResult::Opened);
    // Opening the file leaves its code selected, which is what the page goes by when it is shown.
    QCOMPARE(m_f->sel()->GetCount(), 1);
    m_page->show();
    QCOMPARE(editor()->toPlainText(), QStringLiteral("LOT-9"));
    QCOMPARE(find<QComboBox>("cmbBarType")->currentText(), QStringLiteral("UPC-A"));
    QVERIFY(shown("lblBarError"));
    QVERIFY(!find<QLabel>("lblBarError")->text().isEmpty());
    // The reason on the page has to be the one the view gives for the refusal, not a text of the
    // page's own.
    QCOMPARE(find<QLabel>("lblBarError")->text(), m_f->view->getBarcodeRefusal());
    QVERIFY(m_f->maps.isEmpty());
}

void TestBarPage::changedTextIsShownAsDrawn()
{
    // Code 39 has no lower case: the code holds the text in upper case and
    // the page shows that.
    CObjBarCode* code = addCode(8, QStringLiteral("A"), 40, 20);
    m_page->show();
    editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor(), QStringLiteral("b"));
    QCOMPARE(code->getText(), QStringLiteral("AB"));
    QCOMPARE(editor()->toPlainText(), QStringLiteral("AB"));
    // The note appears here too, although the code is drawn and decodes: it tells the user that
    // the text was altered, not that it was refused.
    QVERIFY(shown("lblBarError"));
    QCOMPARE(decodeObject(code), QStringLiteral("AB"));
}

void TestBarPage::emptiedEditorIsRefilled()
{
    CObjBarCode* code = addCode(58, QStringLiteral("KEEP"));
    m_page->show();
    editor()->selectAll();
    QTest::keyClick(editor(), Qt::Key_Delete);
    // Emptying the editor does not reach the code. The page puts the code's own text back, and
    // neither the deletion nor the refill is recorded.
    QCOMPARE(editor()->toPlainText(), QStringLiteral("KEEP"));
    QCOMPARE(code->getText(), QStringLiteral("KEEP"));
    QVERIFY(m_f->maps.isEmpty());

    // With no bar code first in the selection the emptied editor stays empty.
    m_f->sel()->Clear();
    // The page has not been refreshed since the selection was cleared, so the editor still holds
    // the old text to delete.
    editor()->selectAll();
    QTest::keyClick(editor(), Qt::Key_Delete);
    QVERIFY(editor()->toPlainText().isEmpty());
    QVERIFY(m_f->maps.isEmpty());
}

// A stored level that has no button, such as 0, must not disturb the buttons: the last one checked
// stays checked.
void TestBarPage::optionOutsideTheButtonsLeavesThem()
{
    CObjBarCode* code = addCode(58, QStringLiteral("QR"));
    m_page->show();
    find<QRadioButton>("btnOption1Level4")->click();
    QCOMPARE(code->getProperty().value(QLatin1String(KindKey::BarCodeOption1)).toInt(), 4);
    QCOMPARE(m_f->maps.size(), 1);

    QVariantMap none{{QLatin1String(KindKey::BarCodeOption1), 0}};
    code->setProperty(none, true);
    m_page->updateProperty();
    QVERIFY(find<QRadioButton>("btnOption1Level4")->isChecked());
}

// Makes 4 + 4 + 4 + 3 = 15 rows, named by the code and the percentage for the level. Micro QR
// stops at three because its fourth level is refused, which refusedLevelIsShownWithTheReason
// covers.
void TestBarPage::levelsEncode_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("level"); // button id
    const struct {
        const char* name;
        int type;
        int levels;
    } codes[] = {{"QRCode", 58, 4}, {"DATAMATRIX", 71, 4}, {"PDF417", 55, 4}, {"MicroQRCode", 97, 3}};
    const char* shownAs[] = {"7%", "15%", "25%", "30%"};
    for (const auto& c : codes) {
        for (int level = 1; level <= c.levels; ++level)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(c.name, shownAs[level - 1]))) << c.type << level;
    }
}

// Each level the page offers a two-dimensional code is taken, kept and
// encoded: the code still reads back.
void TestBarPage::levelsEncode()
{
    QFETCH(int, type);
    QFETCH(int, level);
    CObjBarCode* code = addCode(type, QStringLiteral("L42"));
    // Start from another level, so that the click is a change.
    QVariantMap other{{QLatin1String(KindKey::BarCodeOption1), level % 3 + 1}};
    code->setProperty(other, true);
    m_page->show();
    m_page->updateProperty();
    auto* button = find<QRadioButton>(qPrintable(QStringLiteral("btnOption1Level%1").arg(level)));
    button->click();
    QCOMPARE(code->getProperty().value(QLatin1String(KindKey::BarCodeOption1)).toInt(), level);
    // On failure the encoder's own reason is printed, which tells a refused level from a page that
    // showed the note wrongly.
    QVERIFY2(!shown("lblBarError"), qPrintable(code->getLastError()));
    QVERIFY(button->isChecked());
    QCOMPARE(m_f->maps.size(), 1);
    QCOMPARE(decodeObject(code), QStringLiteral("L42"));
}

void TestBarPage::refusedLevelIsShownWithTheReason()
{
    // Micro QR has no level H: the choice is kept, the code draws nothing and
    // the page says why.
    CObjBarCode* code = addCode(97, QStringLiteral("MQ"));
    m_page->show();
    find<QRadioButton>("btnOption1Level4")->click();
    QCOMPARE(code->getProperty().value(QLatin1String(KindKey::BarCodeOption1)).toInt(), 4);
    QVERIFY(shown("lblBarError"));
    QVERIFY(find<QRadioButton>("btnOption1Level4")->isChecked());
    // The refused level counts as a change like any other, so an undo can take it back.
    QCOMPARE(m_f->maps.size(), 1);
    QVERIFY(code->m_listPath.isEmpty());
    // Back to a level it has: drawn again, the note gone.
    find<QRadioButton>("btnOption1Level2")->click();
    QVERIFY(!shown("lblBarError"));
    QCOMPARE(decodeObject(code), QStringLiteral("MQ"));
}

void TestBarPage::reverseAndMargins()
{
    CObjBarCode* code = addCode(58, QStringLiteral("QR"));
    m_page->show();
    // The margins matter only for a reversed code, so their group stays hidden until the box is
    // checked.
    QVERIFY(!shown("groupBoxBorder"));
    find<QCheckBox>("chkBarReverse")->click();
    QVERIFY(shown("groupBoxBorder"));
    QVERIFY(code->getProperty().value(QLatin1String(KindKey::BarCodeReverse)).toBool());

    auto* left = find<QDoubleSpinBox>("dspinBarBorderWidthLeft");
    left->selectAll();
    QTest::keyClicks(left, QStringLiteral("2.5"));
    QTest::keyClick(left, Qt::Key_Return);
    const QVariant value = code->getProperty().value(QLatin1String(KindKey::BarCodeBorderL));
    QCOMPARE(value.toDouble(), 2.5);
    // One change for reversing and one for the margin; the keys typed into the number box do not
    // count singly, in contrast to the text editor.
    QCOMPARE(m_f->maps.size(), 2);
    // Return signals the end of an edit again, but the value is still 2.5, so no further change
    // may be recorded.
    QTest::keyClick(left, Qt::Key_Return);
    QCOMPARE(m_f->maps.size(), 2);

    // Switched off on the object itself, so the group has to disappear through the refresh and not
    // through the check box.
    QVariantMap off{{QLatin1String(KindKey::BarCodeReverse), false}};
    code->setProperty(off, true);
    m_page->updateProperty();
    QVERIFY(!shown("groupBoxBorder"));
}

void TestBarPage::refreshRecordsNothing()
{
    addCode(20, QStringLiteral("C128"), 30, 10);
    m_page->show();
    for (int i = 0; i < 3; ++i)
        m_page->updateProperty();
    // With nothing selected a refresh leaves the page as it was: the title and the text of the
    // last code remain.
    m_f->sel()->Clear();
    m_page->updateProperty();
    QCOMPARE(find<QLabel>("lblTitle")->text(), QStringLiteral("条形码"));
    QCOMPARE(editor()->toPlainText(), QStringLiteral("C128"));
    QVERIFY(m_f->maps.isEmpty());
}

void TestBarPage::escapeKeepsThePage()
{
    addCode(58, QStringLiteral("QR"));
    m_page->show();
    QTest::keyClick(m_page.get(), Qt::Key_Escape);
    QVERIFY(m_page->isVisible());
}

void TestBarPage::typedCodeMarksAndDecodes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("width");
    QTest::newRow("QR") << 58 << "BEAMDESK-PAGE-7" << 30.0;
    QTest::newRow("Code 128") << 20 << "PAGE-128" << 60.0;
}

// The full way from typing to a readable mark: the code is typed into the page, sent to the
// simulated machine as a job, and the picture of what was burned is decoded.
void TestBarPage::typedCodeMarksAndDecodes()
{
    QFETCH(int, type);
    QFETCH(QString, typed);
    QFETCH(double, width);

    QVariantMap pen = PenFiles::defaults();
    pen.insert(QStringLiteral("power"), 80);
    pen.insert(QStringLiteral("markSpeed"), 2000);
    // The same settings go to all pens, so the result does not depend on which pen the code uses.
    for (int i = 0; i < Document::PEN_COUNT; ++i)
        m_f->doc.setPenParam(i, pen);
    CObjBarCode* code = addCode(type, QStringLiteral("0"), width, 30);
    // Applied while the new code is still selected and holds only "0". The fill has to survive the
    // encoding that each typed key brings, since the decoder needs solid dark areas.
    m_f->view->setFillPropery({{QLatin1String(ObjKey::FillMode), 3},
                               {QStringLiteral("FillSpace"), 0.05},
                               {QStringLiteral("FillAngle"), 0},
                               {QStringLiteral("FillType"), 1}});
    m_page->show();
    retype(typed);
    QCOMPARE(code->getText(), typed);
    m_f->sel()->Clear();

    MachineSim sim;
    QString why;
    QVERIFY2(sim.start(MachineSim::testOptions(), &why), qPrintable(why));
    QVERIFY(m_f->connectTo(sim));
    SerialControl* link = m_f->view->getSerialControl();
    // Lets what was queued on connecting go out first, so that marking starts on an idle link.
    QVERIFY(QTest::qWaitFor([&] { return link->getCurWaitSendData() == 0; }, 5000));
    // Watches from here on, so errors reported while connecting are not charged to the marking.
    QSignalSpy errors(m_f->view, &EditObjectView::devErrorChanged);
    QCOMPARE(m_f->view->startMark(0), 0);
    // Ends on a finished job or on the first error, so a failure is reported at once and not after
    // the full 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(sim.executor().jobsCompleted() == 1 || !errors.isEmpty(), 20000);
    QVERIFY2(errors.isEmpty(), qPrintable(GlobalCfg::getInstance()->m_strErrReason));

    // At this scale the 30 mm QR code covers 300 pixels and the 60 mm Code 128 covers 600.
    const QImage burned = sim.burnImage(1000); // 10 pixels per mm
    QCOMPARE(BarcodeDecode::decode(burned), typed);
}

QTEST_MAIN(TestBarPage)
#include "tst_barpage.moc"
