/*
 * Pins down the behaviour of the Utils helpers: input dialogs, comparing and merging of property
 * maps, updates of text edits and combo boxes, and conversion to locale bytes. The dialog helpers
 * block until their dialog closes, so those tests first arm whenModalShown with the user's actions
 * and then make the call. Most other cases are tables whose rows hold the input and the expected
 * result.
 */
#include <QtTest>
#include <QComboBox>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/services/utils.h"

#include <functional>

namespace {

// Runs `act` on the modal dialog once it is shown (dialogs run their own
// loop); a dialog that `act` left open is rejected so the test goes on.
void whenModalShown(std::function<void(QWidget*)> act)
{
    // Has to be armed before the blocking call. The timer fires inside the dialog's own event
    // loop, and polling every 10 ms covers the time until the dialog is up.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before act runs, so one arming serves one dialog even if act lets events be
            // processed.
            timer->stop();
            timer->deleteLater();
            act(modal);
            // A dialog that act closed is no longer visible and keeps its result. One still open,
            // for instance because the wanted button was not found, would otherwise block the test
            // for good.
            if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible())
                dialog->reject();
        }
    });
    timer->start();
}

// Matches the whole caption exactly and returns null when no button has it, so callers test the
// pointer before clicking.
QPushButton* buttonWithText(QWidget* dialog, const QString& text)
{
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

using VariantMap = QMap<QString, QVariant>;

} // namespace

class TestUtils : public QObject
{
    Q_OBJECT
private slots:
    void multiLineText_data();
    void multiLineText();
    void singleLineText_data();
    void singleLineText();
    void selectItem();
    void mergeQMap();
    void compareQMapSame_data();
    void compareQMapSame();
    void compareListQMapSame_data();
    void compareListQMapSame();
    void textEditKeepsCaret_data();
    void textEditKeepsCaret();
    void comboByData_data();
    void comboByData();
    void localeBytes();
};

void TestUtils::multiLineText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("ok");
    QTest::newRow("only spaces") << "   \n  " << "确定" << "" << false;
    // Outer white space goes, the line break between the words stays. In the row above nothing is
    // left after trimming, which counts as not ok even though the dialog was accepted.
    QTest::newRow("trimmed") << "  two\nlines \n" << "确定" << "two\nlines" << true;
    QTest::newRow("cancelled") << "text" << "取消" << "" << false;
}

void TestUtils::multiLineText()
{
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QString title, initial;
    // Starts as the opposite of what is expected, so the check below also fails if no dialog ever
    // appeared.
    bool helpButton = true;
    whenModalShown([&](QWidget* dialog) {
        title = dialog->windowTitle();
        helpButton = dialog->windowFlags() & Qt::WindowContextHelpButtonHint;
        if (auto* edit = dialog->findChild<QPlainTextEdit*>()) {
            initial = edit->toPlainText();
            edit->setPlainText(typed);
        }
        if (QPushButton* target = buttonWithText(dialog, button))
            target->click();
    });
    // Starts true so that the rows expecting false prove that the function sets it.
    bool ok = true;
    const QString result = Utils::inputDlgGetMultiLineText(nullptr, "添加文字", "请输入文本", "old", &ok);
    QCOMPARE(title, QStringLiteral("添加文字"));
    QCOMPARE(initial, QStringLiteral("old"));
    QVERIFY(!helpButton);
    // QTEST compares with the column of that name in the current row, so no QFETCH is needed for
    // it.
    QTEST(result, "result");
    QTEST(ok, "ok");
}

void TestUtils::singleLineText_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("ok");
    QTest::newRow("plain") << " dev-01 " << 32 << "" << "dev-01" << true;
    QTest::newRow("max length") << "abcdef" << 4 << "" << "abcd" << true;
    // The keys arrive one at a time, so the validator refuses "a" and "b" singly and lets 1, 2 and
    // 3 through, giving "123".
    QTest::newRow("validator drops letters") << "1a2b3" << 32 << "[0-9]*" << "123" << true;
    QTest::newRow("nothing left") << "abc" << 32 << "[0-9]*" << "" << false;
}

void TestUtils::singleLineText()
{
    QFETCH(QString, keys);
    QFETCH(int, maxLength);
    QFETCH(QString, pattern);
    whenModalShown([&](QWidget* dialog) {
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("lineEdit"))) {
            edit->clear();
            // Real key events are needed here: QLineEdit::setText would bypass the validator.
            QTest::keyClicks(edit, keys);
        }
        if (QPushButton* accept = buttonWithText(dialog, QStringLiteral("确定")))
            accept->click();
    });
    bool ok = false;
    const QString result = Utils::inputDlgGetSingleLineText(nullptr, "设备名称", "名称", "x", &ok, maxLength, true,
                                                            QRegExp(pattern));
    QTEST(result, "result");
    QTEST(ok, "ok");
}

void TestUtils::selectItem()
{
    whenModalShown([](QWidget* dialog) {
        if (auto* input = qobject_cast<QInputDialog*>(dialog))
            input->setTextValue(QStringLiteral("fiber"));
        if (QPushButton* accept = buttonWithText(dialog, QStringLiteral("确定")))
            accept->click();
    });
    bool ok = false;
    // The chosen item is neither the first nor the last, so a helper that returned an end of the
    // list would fail.
    QCOMPARE(Utils::inputDlgSelectItem(nullptr, "t", "l", {"co2", "fiber", "uv"}, &ok), QStringLiteral("fiber"));
    QVERIFY(ok);
}

// On a shared key the second map wins: the height goes from 20 to 25, the width stays and the
// rotation is added.
void TestUtils::mergeQMap()
{
    const VariantMap base{{"ObjectWidth", 10.0}, {"ObjectHeight", 20.0}};
    const VariantMap changes{{"ObjectHeight", 25.0}, {"ObjectRotate", 90.0}};
    const VariantMap merged = Utils::mergeQMap(base, changes);
    QCOMPARE(merged, (VariantMap{{"ObjectWidth", 10.0}, {"ObjectHeight", 25.0}, {"ObjectRotate", 90.0}}));
}

void TestUtils::compareQMapSame_data()
{
    QTest::addColumn<VariantMap>("a");
    QTest::addColumn<VariantMap>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("within 1e-6") << VariantMap{{"ObjectWidth", 10.0000001}} << VariantMap{{"ObjectWidth", 10.0}} << true;
    QTest::newRow("beyond 1e-6") << VariantMap{{"ObjectWidth", 10.00001}} << VariantMap{{"ObjectWidth", 10.0}} << false;
    // The values differ by just 1e-7, yet the expected answer is false: the tolerance is not meant
    // to cover an int against a double.
    QTest::newRow("int against double") << VariantMap{{"ObjectWidth", 10}} << VariantMap{{"ObjectWidth", 10.0000001}}
                                        << false;
    QTest::newRow("key missing in a") << VariantMap{{"ObjectWidth", 10.0}} << VariantMap{{"ObjectHeight", 10.0}}
                                      << false;
    // The comparison is one-sided: the keys of b decide, and what a has beyond them is ignored.
    // Swapping the arguments can change the answer, and an empty b matches any a.
    QTest::newRow("extra keys in a ignored") << VariantMap{{"ObjectWidth", 1.0}, {"Text", "x"}}
                                             << VariantMap{{"ObjectWidth", 1.0}} << true;
    QTest::newRow("empty b") << VariantMap{{"Text", "x"}} << VariantMap{} << true;
    QTest::newRow("texts differ") << VariantMap{{"Text", "a"}} << VariantMap{{"Text", "A"}} << false;
}

void TestUtils::compareQMapSame()
{
    QFETCH(VariantMap, a);
    QFETCH(VariantMap, b);
    QTEST(Utils::compareQMapSame(a, b), "same");
}

void TestUtils::compareListQMapSame_data()
{
    QTest::addColumn<QVariantList>("a");
    QTest::addColumn<QVariantList>("b");
    QTest::addColumn<bool>("same");
    const QVariant w10 = VariantMap{{"ObjectWidth", 10.0}};
    const QVariant w11 = VariantMap{{"ObjectWidth", 11.0}};
    QTest::newRow("both empty") << QVariantList{} << QVariantList{} << true;
    QTest::newRow("different length") << QVariantList{w10} << QVariantList{w10, w10} << false;
    QTest::newRow("pairs match") << QVariantList{w10, w11} << QVariantList{w10, w11} << true;
    // The first pair is equal, so a comparison that stopped after it would wrongly answer true.
    QTest::newRow("second pair differs") << QVariantList{w10, w11} << QVariantList{w10, w10} << false;
}

void TestUtils::compareListQMapSame()
{
    QFETCH(QVariantList, a);
    QFETCH(QVariantList, b);
    QTEST(Utils::compareListQMapSame(a, b), "same");
}

void TestUtils::textEditKeepsCaret_data()
{
    QTest::addColumn<QString>("newText");
    QTest::addColumn<int>("caret");
    QTest::newRow("long enough") << "ABCDEFGH" << 5;
    QTest::newRow("exactly five") << "ABCDE" << 5;
    // The old caret position 5 lies beyond the new text, so it is expected at the end, at 2.
    QTest::newRow("shorter") << "AB" << 2;
}

void TestUtils::textEditKeepsCaret()
{
    QFETCH(QString, newText);
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("0123456789"));
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(5);
    edit.setTextCursor(cursor);
    // QTextEdit::setPlainText alone would leave the caret at the start; the helper has to bring it
    // back from 5 as far as the new length allows.
    Utils::qTextEditSetText(&edit, newText);
    QCOMPARE(edit.toPlainText(), newText);
    QTEST(edit.textCursor().position(), "caret");
    // Has no result to check: the test passes if the call with a null edit returns.
    Utils::qTextEditSetText(nullptr, newText);
}

void TestUtils::comboByData_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<int>("current");
    QTest::newRow("found") << QVariant("uv") << 2;
    // "UV" is the label of the third item, but its data is "uv". The search goes by data and
    // letter case, so the selection stays at 1.
    QTest::newRow("letter case counts") << QVariant("UV") << 1;
    QTest::newRow("missing keeps current") << QVariant(7) << 1;
}

void TestUtils::comboByData()
{
    QFETCH(QVariant, data);
    QComboBox box;
    box.addItem("CO2", "co2");
    box.addItem("Fiber", "fiber");
    box.addItem("UV", "uv");
    // Item 1 is selected beforehand, so an unchanged selection can be told from a jump to the
    // first item or to none (-1).
    box.setCurrentIndex(1);
    Utils::cmbSetCurrentIndexByData(&box, data);
    QTEST(box.currentIndex(), "current");
    Utils::cmbSetCurrentIndexByData(nullptr, data);
}

void TestUtils::localeBytes()
{
    QTextCodec* saved = QTextCodec::codecForLocale();
    // The locale codec is global to the process. It is set to GB18030 so that the bytes do not
    // depend on the machine, and restored before the comparisons, because a failing QCOMPARE
    // leaves the function at once.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("GB18030"));
    const std::string gb = Utils::chineseQStringToStdString(QStringLiteral("标定"));
    QTextCodec::setCodecForLocale(saved);
    QCOMPARE(QByteArray::fromStdString(gb), QByteArray("\xb1\xea\xb6\xa8"));
    // The explicit length 3 keeps the null character in the QString; the expected result ends in
    // front of it.
    QCOMPARE(Utils::chineseQStringToStdString(QString::fromUtf8("a\0b", 3)), std::string("a"));
}

QTEST_MAIN(TestUtils)
#include "tst_utils.moc"
