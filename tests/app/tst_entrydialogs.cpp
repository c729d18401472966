/*
 * Drives a text dialog and a number dialog with simulated clicks and key presses, and checks what
 * they return, signal and show. Widgets are looked up by object name, so renaming one in a dialog
 * breaks these tests. Each test function builds its own dialog, and a function ending in _data
 * supplies the rows for the test of the same name. The application style and style sheet are the
 * state they share, set once before the first test.
 */
#include <QtTest>

#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

#include "app/widgets/myinputtextdialog.h"
#include "app/widgets/numinputdialog.h"
#include "common/core_gui.h"

namespace {

// The warning puts the missing name in the log, since the null result alone would not tell which
// widget was absent.
template <typename T>
T* child(QWidget* w, const char* name)
{
    T* found = w->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

// A QTextEdit takes mouse events on its viewport but keys on itself, hence the two targets. The
// click also moves the caret, so the text goes in where the click lands; in an empty edit that is
// the start.
void typeInto(QTextEdit* edit, const QString& text)
{
    QTest::mouseClick(edit->viewport(), Qt::LeftButton);
    QTest::keyClicks(edit, text);
}

} // namespace

class TestEntryDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void textKeepsOnlyWhatOkConfirmed();
    void myexecReturnsHowEverTheEntryEnds_data();
    void myexecReturnsHowEverTheEntryEnds();
    void caretButtons_data();
    void caretButtons();
    void textDialogFillsTheScreen();
    void numberDialogButtons();
    void numberEntryIsWholeAndInRange_data();
    void numberEntryIsWholeAndInRange();
};

void TestEntryDialogs::initTestCase()
{
    // Fusion is built into Qt, so the dialogs do not take on the style of the desktop the test
    // runs on.
    QApplication::setStyle(QStringLiteral("Fusion"));
    coreInstallStyleSheet();
}

void TestEntryDialogs::textKeepsOnlyWhatOkConfirmed()
{
    MyInputTextDialog dlg;
    // An arbitrary tag: inputFinished must hand the same 7 back as its first argument.
    dlg.setInputType(7);
    QSignalSpy finished(&dlg, &MyInputTextDialog::finished);
    QSignalSpy inputFinished(&dlg, &MyInputTextDialog::inputFinished);
    auto* edit = child<QTextEdit>(&dlg, "textEdit");

    dlg.setTitle(QStringLiteral("模板名称输入"));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(child<QLabel>(&dlg, "lblPageTitle")->text(), QStringLiteral("模板名称输入"));
    typeInto(edit, QStringLiteral("first"));
    QTest::mouseClick(child<QPushButton>(&dlg, "btnOk"), Qt::LeftButton);
    QCOMPARE(dlg.text(), QStringLiteral("first"));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(inputFinished.count(), 1);
    QCOMPARE(inputFinished.at(0).at(0).toInt(), 7);
    QVERIFY(!dlg.isVisible());

    // A new entry starts empty; the last OK stays until it ends.
    dlg.setTitle(QStringLiteral("模板名称输入"));
    QVERIFY(edit->toPlainText().isEmpty());
    QCOMPARE(dlg.text(), QStringLiteral("first"));
    dlg.show();
    typeInto(edit, QStringLiteral("typed then cancelled"));
    QTest::mouseClick(child<QPushButton>(&dlg, "btnCancel"), Qt::LeftButton);
    // Cancel does not fall back to the last confirmed "first"; it leaves the result empty.
    QCOMPARE(dlg.text(), QString());
    // finished counts both endings, OK and Cancel, while inputFinished stays at the one OK.
    QCOMPARE(finished.count(), 2);
    QCOMPARE(inputFinished.count(), 1);

    dlg.setTitle(QStringLiteral("模板名称输入"));
    dlg.show();
    typeInto(edit, QStringLiteral("line 1"));
    // Return must break the line here, not press OK. The trailing space typed next shows that the
    // result is not trimmed.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, QStringLiteral("line 2 "));
    QTest::mouseClick(child<QPushButton>(&dlg, "btnOk"), Qt::LeftButton);
    QCOMPARE(dlg.text(), QStringLiteral("line 1\nline 2 "));
}

void TestEntryDialogs::myexecReturnsHowEverTheEntryEnds_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("text");
    QTest::newRow("OK") << QStringLiteral("ok") << QStringLiteral("abc");
    QTest::newRow("Cancel") << QStringLiteral("cancel") << QString();
    QTest::newRow("Escape") << QStringLiteral("escape") << QString();
    QTest::newRow("window closed") << QStringLiteral("close") << QString();
}

void TestEntryDialogs::myexecReturnsHowEverTheEntryEnds()
{
    QFETCH(QString, ending);
    QFETCH(QString, text);

    MyInputTextDialog dlg;
    // Confirms a text beforehand, so that a result left over from the last entry would show up as
    // "previous" in the Cancel, Escape and close rows.
    dlg.setText(QStringLiteral("previous"));
    QTest::mouseClick(child<QPushButton>(&dlg, "btnOk"), Qt::LeftButton);
    QCOMPARE(dlg.text(), QStringLiteral("previous"));

    dlg.setTitle(QStringLiteral("文本"));
    bool ended = false;
    // A zero timer fires only once an event loop runs, and here that is the one inside myexec().
    // The ending is therefore played while the call is still waiting.
    QTimer::singleShot(0, &dlg, [&]() {
        QVERIFY(dlg.isVisible());
        dlg.setText(QStringLiteral("abc"));
        if (ending == QLatin1String("ok"))
            QTest::mouseClick(child<QPushButton>(&dlg, "btnOk"), Qt::LeftButton);
        else if (ending == QLatin1String("cancel"))
            QTest::mouseClick(child<QPushButton>(&dlg, "btnCancel"), Qt::LeftButton);
        else if (ending == QLatin1String("escape"))
            QTest::keyClick(&dlg, Qt::Key_Escape);
        else
            dlg.close();
        // A failed QVERIFY in the lambda leaves only the lambda, not the test. This flag then
        // stays false, and the check after myexec() catches it.
        ended = true;
    });
    bool hung = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, &dlg, [&]() {
        hung = true;
        emit dlg.finished();  // lets myexec() return so the test can fail
    });
    // Started before the blocking call, because nothing after myexec() runs until it returns.
    watchdog.start(5000);
    dlg.myexec();
    watchdog.stop();

    QVERIFY2(!hung, "myexec() did not return");
    QVERIFY(ended);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.text(), text);
}

void TestEntryDialogs::caretButtons_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("position");

    // "abc\ndef": line 2 starts at 4.
    QTest::newRow("right") << 1 << QStringLiteral("btnMoveRight") << 2;
    QTest::newRow("left") << 1 << QStringLiteral("btnMoveLeft") << 0;
    // The column is kept between lines: position 1 is column 1, so down gives 4 + 1 = 5. In the
    // next row 6 is column 2 of the second line, so up gives 2.
    QTest::newRow("down") << 1 << QStringLiteral("btnMoveDown") << 5;
    QTest::newRow("up") << 6 << QStringLiteral("btnMoveUp") << 2;
    QTest::newRow("left at start stays") << 0 << QStringLiteral("btnMoveLeft") << 0;
}

void TestEntryDialogs::caretButtons()
{
    QFETCH(int, start);
    QFETCH(QString, button);
    QFETCH(int, position);

    MyInputTextDialog dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* edit = child<QTextEdit>(&dlg, "textEdit");
    dlg.setText(QStringLiteral("abc\ndef"));
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(start);
    // textCursor() returns a copy, so the moved cursor has to be set back to take effect.
    edit->setTextCursor(cursor);

    QTest::mouseClick(dlg.findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(edit->textCursor().position(), position);
    // The buttons move the caret without selecting, and the edit keeps the focus, so typing can go
    // on straight after a click.
    QVERIFY(!edit->textCursor().hasSelection());
    QCOMPARE(dlg.focusWidget(), edit);
    if (button == QLatin1String("btnMoveDown"))
        coreGrab(&dlg, QStringLiteral("myinputtextdialog"));
}

void TestEntryDialogs::textDialogFillsTheScreen()
{
    MyInputTextDialog dlg;
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // Minimum and maximum are both the available screen area, which fixes the size.
    QCOMPARE(dlg.minimumSize(), screen);
    QCOMPARE(dlg.maximumSize(), screen);
    QCOMPARE(dlg.windowModality(), Qt::WindowModal);
    // With NoFocus a click on these buttons leaves the keyboard focus in the edit, which
    // caretButtons() relies on.
    for (const char* name : {"btnOk", "btnCancel", "btnMoveUp", "btnMoveDown", "btnMoveLeft", "btnMoveRight"})
        QCOMPARE(child<QPushButton>(&dlg, name)->focusPolicy(), Qt::NoFocus);
    QVERIFY(!child<QPushButton>(&dlg, "btnMoveUp")->icon().isNull());
}

void TestEntryDialogs::numberDialogButtons()
{
    NumInputDialog dlg;
    QVERIFY(dlg.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
    dlg.setTitleNameUnit(QStringLiteral("每转脉冲测量"), QStringLiteral("距离"), QStringLiteral("mm"));
    QCOMPARE(child<QLabel>(&dlg, "lblName")->text(), QStringLiteral("距离"));
    QSignalSpy finished(&dlg, &NumInputDialog::finished);

    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    coreGrab(&dlg, QStringLiteral("numinputdialog"));
    QTest::mouseClick(child<QPushButton>(&dlg, "btnCancel"), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    // Unlike the text dialog, this one does not emit finished on Cancel.
    QCOMPARE(finished.count(), 0);

    dlg.show();
    QTest::mouseClick(child<QPushButton>(&dlg, "btnOK"), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(finished.count(), 1);
    // Nothing was typed, so this is the value the dialog starts with, unchanged by the earlier
    // Cancel.
    QCOMPARE(dlg.value(), 1000.0f);
}

void TestEntryDialogs::numberEntryIsWholeAndInRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<float>("value");
    QTest::newRow("in range") << QStringLiteral("2500") << 2500.0f;
    // If only the point were refused, the digits would run together as 125; the 5 after it has to
    // go as well.
    QTest::newRow("decimals dropped") << QStringLiteral("12.5") << 12.0f;
    // Keys are judged one by one: 10000 is accepted, the final 1 would make 100001, so that key is
    // refused and 10000 remains.
    QTest::newRow("above the maximum refused") << QStringLiteral("100001") << 10000.0f;
    QTest::newRow("maximum") << QStringLiteral("100000") << 100000.0f;
    QTest::newRow("minus refused") << QStringLiteral("-5") << 5.0f;
}

void TestEntryDialogs::numberEntryIsWholeAndInRange()
{
    QFETCH(QString, typed);
    QFETCH(float, value);

    NumInputDialog dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* spin = child<QDoubleSpinBox>(&dlg, "dspinValue");
    QTest::mouseClick(spin, Qt::LeftButton);
    // With the old value selected, the first accepted key replaces it instead of adding to it.
    spin->selectAll();
    QTest::keyClicks(spin, typed);
    QTest::keyClick(spin, Qt::Key_Enter);
    QCOMPARE(dlg.value(), value);
}

// Supplies main() with an application object. The .moc include below is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestEntryDialogs)
#include "tst_entrydialogs.moc"
