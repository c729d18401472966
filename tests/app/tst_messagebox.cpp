/*
 * Checks a message box in two ways. Some tests build a MessageBox directly and look at its
 * captions, default button, window flags and size; others go through the show functions, which
 * wait for an answer, so the reply is arranged beforehand with coreOnModal. The tests reach the
 * inner widgets by object name (buttonBox, lblIcon, lblTitle, lblText, scrollText), so renaming
 * one in the form breaks them here. Expected captions are mostly Chinese, because no translator is
 * installed except in the last test.
 */
#include <QtTest>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "app/services/settingsfilecheck.h"
#include "app/widgets/messagebox.h"
#include "common/core_gui.h"
#include "common/testpaths.h"

using ShowFunction = QMessageBox::StandardButton (*)(QWidget*, const QString&, const QString&,
                                                     QMessageBox::StandardButtons, QMessageBox::StandardButton);
// Test data cells are stored by metatype, so the function pointer and the two QMessageBox types
// have to be declared before addColumn and QFETCH can carry them.
Q_DECLARE_METATYPE(ShowFunction)
Q_DECLARE_METATYPE(QMessageBox::StandardButtons)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

namespace {

// Collects the captions of the box's button row. The row is not checked for null, so the box must
// contain a child named buttonBox.
QStringList captions(const MessageBox& box)
{
    QStringList texts;
    const auto* row = box.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    for (QAbstractButton* button : row->buttons())
        texts << button->text();
    // The button row places its buttons by the platform's layout rules, so the order is not fixed.
    // Sorting makes the lists comparable, and expected lists must be written in the same code
    // order: 否 (U+5426) before 是 (U+662F), 取 (U+53D6) before 确 (U+786E).
    texts.sort();
    return texts;
}

} // namespace

// QtTest runs the slots in the order they are declared; a slot ending in _data fills the rows for
// the slot of the same name, which then runs once for each row.
class TestMessageBox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void captions_data();
    void captions();
    void defaultButtonHasFocus_data();
    void defaultButtonHasFocus();
    void answers_data();
    void answers();
    void windowAndTexts();
    void shownAtFormSize();
    void growsWithText_data();
    void growsWithText();
    void captionsFollowTheLanguage();
};

// Runs once, before the other tests. Fixing the style keeps measurements from depending on the
// desktop's default one, and the program's style sheet is put on top of it before a box is built.
void TestMessageBox::initTestCase()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    coreInstallStyleSheet();
}

void TestMessageBox::captions_data()
{
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("yes no") << QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No)
                            << QStringList{QStringLiteral("否"), QStringLiteral("是")};
    QTest::newRow("ok") << QMessageBox::StandardButtons(QMessageBox::Ok) << QStringList{QStringLiteral("确定")};
    QTest::newRow("ok cancel") << QMessageBox::StandardButtons(QMessageBox::Ok | QMessageBox::Cancel)
                               << QStringList{QStringLiteral("取消"), QStringLiteral("确定")};
    // Others keep the toolkit's caption.
    QDialogButtonBox plain(QDialogButtonBox::Save);
    // The expected caption is read from a plain button row at run time, so this row holds whatever
    // wording the toolkit uses.
    QTest::newRow("save") << QMessageBox::StandardButtons(QMessageBox::Save)
                          << QStringList{plain.button(QDialogButtonBox::Save)->text()};
}

void TestMessageBox::captions()
{
    QFETCH(QMessageBox::StandardButtons, buttons);
    QFETCH(QStringList, texts);

    MessageBox box(nullptr, QStringLiteral("提示"), QStringLiteral("text"), buttons, QMessageBox::NoButton);
    // The leading :: is needed: inside this method the bare name means the test slot itself and
    // not the helper above.
    QCOMPARE(::captions(box), texts);
    const auto* row = box.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    for (QAbstractButton* button : row->buttons())
        QCOMPARE(button->styleSheet(), QStringLiteral("width:100px;height:30px"));
}

void TestMessageBox::defaultButtonHasFocus_data()
{
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    QTest::addColumn<QMessageBox::StandardButton>("defaultButton");
    QTest::addColumn<QMessageBox::StandardButton>("focused");

    QTest::newRow("yes of yes no") << QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No)
                                   << QMessageBox::Yes << QMessageBox::Yes;
    QTest::newRow("no of yes no") << QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No)
                                  << QMessageBox::No << QMessageBox::No;
    // Cancel is not among the buttons of this box. NoButton in the focused column means that no
    // button at all may be the default.
    QTest::newRow("absent default ignored") << QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No)
                                            << QMessageBox::Cancel << QMessageBox::NoButton;
}

void TestMessageBox::defaultButtonHasFocus()
{
    QFETCH(QMessageBox::StandardButtons, buttons);
    QFETCH(QMessageBox::StandardButton, defaultButton);
    QFETCH(QMessageBox::StandardButton, focused);

    MessageBox box(nullptr, QStringLiteral("提示"), QStringLiteral("text"), buttons, defaultButton);
    const auto* row = box.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    // This case is judged before the box is shown, because on showing QDialogButtonBox makes its
    // first accept-role button the default if none has been set. Showing first would hide whether
    // the absent default was ignored.
    if (focused == QMessageBox::NoButton) {
        for (QAbstractButton* button : row->buttons())
            QVERIFY(!static_cast<QPushButton*>(button)->isDefault());
        return;
    }
    // The two enums give a standard button the same value, so one can be turned into the other
    // through int.
    QPushButton* expected = row->button(QDialogButtonBox::StandardButton(int(focused)));
    QVERIFY(expected->isDefault());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // focusWidget() tells which child holds the focus within this window, so the check does not
    // need the window to be the active one.
    QCOMPARE(box.focusWidget(), expected);
}

void TestMessageBox::answers_data()
{
    QTest::addColumn<ShowFunction>("show");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    QTest::addColumn<QMessageBox::StandardButton>("defaultButton");
    QTest::addColumn<QString>("action");  // a button's caption, "Escape" or "Return"
    QTest::addColumn<QMessageBox::StandardButton>("result");

    const auto yesNo = QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No);
    const auto ok = QMessageBox::StandardButtons(QMessageBox::Ok);
    // A cell must have exactly the type of its column, hence the explicit ShowFunction around the
    // function's name in each row.
    QTest::newRow("question: click 否") << ShowFunction(showQuestion) << ":/images/common/question.png" << yesNo
                                        << QMessageBox::Yes << QStringLiteral("否") << QMessageBox::No;
    QTest::newRow("information: Return takes the default")
        << ShowFunction(showInformation) << ":/images/common/information.png" << yesNo << QMessageBox::Yes
        << QStringLiteral("Return") << QMessageBox::Yes;
    // QMessageBox would answer Escape with a lone OK button. Here closing by Escape must stay
    // distinguishable from a click on OK, so the result is NoButton.
    QTest::newRow("information: Escape gives no button")
        << ShowFunction(showInformation) << ":/images/common/information.png" << ok << QMessageBox::Ok
        << QStringLiteral("Escape") << QMessageBox::NoButton;
    QTest::newRow("error: click 确定") << ShowFunction(showError) << ":/images/common/error.png" << ok
                                       << QMessageBox::Ok << QStringLiteral("确定") << QMessageBox::Ok;
    QTest::newRow("success") << ShowFunction(showSuccess) << ":/images/common/success.png" << ok << QMessageBox::Ok
                             << QStringLiteral("确定") << QMessageBox::Ok;
    // Even a Cancel button is not taken as the answer to Escape: callers get Cancel only when it
    // was really chosen, and must handle NoButton as well.
    QTest::newRow("warning: Escape with cancel present")
        << ShowFunction(showWarning) << ":/images/common/warning.png"
        << QMessageBox::StandardButtons(QMessageBox::Ok | QMessageBox::Cancel) << QMessageBox::Ok
        << QStringLiteral("Escape") << QMessageBox::NoButton;
    // showCritical is expected to show the same picture as showWarning, so the two cannot be told
    // apart by icon.
    QTest::newRow("critical: click 取消") << ShowFunction(showCritical) << ":/images/common/warning.png"
                                          << QMessageBox::StandardButtons(QMessageBox::Ok | QMessageBox::Cancel)
                                          << QMessageBox::Ok << QStringLiteral("取消") << QMessageBox::Cancel;
}

void TestMessageBox::answers()
{
    QFETCH(ShowFunction, show);
    QFETCH(QString, icon);
    QFETCH(QMessageBox::StandardButtons, buttons);
    QFETCH(QMessageBox::StandardButton, defaultButton);
    QFETCH(QString, action);
    QFETCH(QMessageBox::StandardButton, result);

    // Set inside the callback, so a function that returned the expected value without a box having
    // been answered would still fail the test.
    bool answered = false;
    QImage shownIcon;
    // The show function returns only after the box has been answered, so the reply must be set up
    // before the call. The icon is copied out here, while the box still exists; the locals
    // captured by reference outlive the call.
    coreOnModal([&](QWidget* modal) {
        answered = true;
        shownIcon = modal->findChild<QLabel*>(QStringLiteral("lblIcon"))->pixmap(Qt::ReturnByValue).toImage();
        if (action == QLatin1String("Escape")) {
            QTest::keyClick(modal, Qt::Key_Escape);
        } else if (action == QLatin1String("Return")) {
            // The key goes to the box and not to a button, so it is the default button that has to
            // answer it.
            QTest::keyClick(modal, Qt::Key_Return);
        } else {
            // An action that matches no caption clicks nothing and leaves the box waiting, so a
            // row must spell the caption exactly as the button shows it.
            const auto* row = modal->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            for (QAbstractButton* button : row->buttons())
                if (button->text() == action)
                    QTest::mouseClick(button, Qt::LeftButton);
        }
    });
    QCOMPARE(show(nullptr, QStringLiteral("提示"), QStringLiteral("message"), buttons, defaultButton), result);
    QVERIFY(answered);
    QVERIFY(!shownIcon.isNull());
    // Passing through a QPixmap can change the pixel format, so the picture from the resources is
    // converted to the shown one's format first. Images of different size are unequal, so this
    // also requires the icon to be shown unscaled.
    QCOMPARE(shownIcon, QImage(icon).convertToFormat(shownIcon.format()));

    // The box is gone once the function has returned.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<MessageBox*>(w));
}

void TestMessageBox::windowAndTexts()
{
    QWidget owner;
    MessageBox box(&owner, QStringLiteral("标题"), QStringLiteral("内容"), QMessageBox::Ok, QMessageBox::Ok);
    // A box with a parent is still a window of its own.
    QVERIFY(box.isWindow());
    QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(box.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(box.windowModality(), Qt::ApplicationModal);
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("lblTitle"))->text(), QStringLiteral("标题"));
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("lblText"))->text(), QStringLiteral("内容"));

    // A picture that cannot be found must leave the icon label empty and must not keep the box
    // from working.
    box.setIcon(QStringLiteral(":/images/common/no-such-picture.png"));
    const QPixmap pixmap = box.findChild<QLabel*>(QStringLiteral("lblIcon"))->pixmap(Qt::ReturnByValue);
    QVERIFY(pixmap.isNull());
}

void TestMessageBox::shownAtFormSize()
{
    MessageBox box(nullptr, QStringLiteral("提示"), QStringLiteral("是否保存当前文档?"),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    box.setIcon(QStringLiteral(":/images/common/question.png"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // A text that fits leaves the box at exactly this size; growsWithText uses the same two
    // figures as the lower bound for longer texts.
    QCOMPARE(box.size(), QSize(420, 230));
    coreGrab(&box, QStringLiteral("messagebox"));
}

void TestMessageBox::growsWithText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("scrolls");

    // The notice of a "config.ini" saved as UTF-16, set aside at start-up.
    QTemporaryDir dir;
    // The deep folder makes for a long path, and its last part is not ASCII.
    const QString folder = dir.filePath(QStringLiteral("home/operator/.local/share/BeamDesk/参数"));
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/config.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The length is given because the data contains NUL bytes, at which a plain C string would
    // end: two leading bytes and six characters of two bytes each make 14.
    file.write(QByteArray("\xff\xfe[\0M\0A\0R\0K\0]\0", 14));
    file.close();
    // The text comes from the function that composes the notice, so the row follows its real
    // wording. The check on the ending keeps the row from running with some other message.
    const QString notice = SettingsFileCheck::setAsideIfUnreadable(file.fileName(), 1024).message();
    QVERIFY(notice.endsWith(QStringLiteral("本次使用默认设置。")));
    QTest::newRow("settings file set aside") << notice << false;
    // Forty-five letters in a row offer no place to break the line, so the box has to become wider
    // than its 420 pixels; growsWithText checks that for this row.
    QTest::newRow("one long path") << QStringLiteral("无法读取 /") + QString(45, QLatin1Char('x')) << false;
    // Taller than the form, within the screen, each line wrapping: the box
    // is sized for the wrapped text and shows it without a bar.
    // A document's out-of-range values as the English box lists them.
    const QString wrapped = QStringLiteral(
        "Mark parameters out of range in the file /tmp/tst_zzshots-GkAoNU/odd.bwf were replaced by the defaults:\n"
        "Parameters of pen 1: freq = 3000 is out of range (5 to 100); the default 80 is used instead\n"
        "Parameters of pen 1: markSpeed = 0.001 is too small: it would be sent as 0; the default 1500 is used instead");
    QTest::newRow("wrapped lines, taller than the form") << wrapped << false;
    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines << QStringLiteral("第 %1 行").arg(i);
    // Far more lines than the screen has room for: the one row in which the scroll bar must
    // appear.
    QTest::newRow("200 lines") << lines.join(QLatin1Char('\n')) << true;
}

// The whole text shows, within the screen; beyond it, the text scrolls.
void TestMessageBox::growsWithText()
{
    QFETCH(QString, text);
    QFETCH(bool, scrolls);
    MessageBox box(nullptr, QStringLiteral("提示"), text, QMessageBox::Ok, QMessageBox::Ok);
    box.setIcon(QStringLiteral(":/images/common/information.png"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // The available geometry leaves out the space reserved by panels and task bars, so the box may
    // not lie under those either.
    const QRect room = box.screen()->availableGeometry();
    QVERIFY(room.contains(box.frameGeometry()));
    QVERIFY(box.width() >= 420 && box.height() >= 230);
    // The check is tied to the row by its name: renaming the row without changing this line would
    // silently drop the check.
    if (QTest::currentDataTag() == QByteArray("one long path"))
        QVERIFY(box.width() > 420);

    auto* label = box.findChild<QLabel*>(QStringLiteral("lblText"));
    auto* area = box.findChild<QScrollArea*>(QStringLiteral("scrollText"));
    QCOMPARE(label->text(), text);
    // Every line of the text, at its full width, lies in the label.
    QVERIFY(label->width() >= label->minimumSizeHint().width());
    // heightForWidth gives the height the text needs once wrapped at the width the label really
    // got. A label lower than that would cut off its last lines.
    QVERIFY2(label->height() >= label->heightForWidth(label->width()),
             qPrintable(QStringLiteral("%1 < %2").arg(label->height()).arg(label->heightForWidth(label->width()))));
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    QCOMPARE(area->verticalScrollBar()->isVisible(), scrolls);
    // Scrolling is the last resort: the box must have taken the whole available height before a
    // bar is accepted. Without a bar, the label's rectangle, moved into the viewport's
    // coordinates, must lie entirely within the viewport.
    if (scrolls) {
        QCOMPARE(box.height(), room.height());
    } else {
        // Nothing cut off: the label shows in full in the box.
        QVERIFY(area->viewport()->rect().contains(QRect(label->mapTo(area->viewport(), QPoint(0, 0)), label->size())));
    }
    // Blanks in the row name become dashes, so the row "200 lines" gives the name
    // messagebox-200-lines.
    coreGrab(&box, QStringLiteral("messagebox-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
}

void TestMessageBox::captionsFollowTheLanguage()
{
    QTranslator english;
    QVERIFY(english.load(QString::fromLocal8Bit(BEAMDESK_APP_DIR) + QStringLiteral("/language/EN_US/EN_US.qm")));
    // The translator has to be in place while the box is built, for that is when the captions are
    // looked up. It is removed again before they are compared, so the English wording must already
    // be held by the buttons.
    QCoreApplication::installTranslator(&english);
    MessageBox box(nullptr, QStringLiteral("Notice"), QStringLiteral("Save the current document?"),
                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Yes);
    box.setIcon(QStringLiteral(":/images/common/question.png"));
    QCoreApplication::removeTranslator(&english);

    // The extra parentheses keep the commas of the braced list from being read as further
    // arguments of the macro. The list is in sorted order, as the helper returns it.
    QCOMPARE(::captions(box), (QStringList{QStringLiteral("Cancel"), QStringLiteral("No"), QStringLiteral("OK"),
                                           QStringLiteral("Yes")}));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    coreGrab(&box, QStringLiteral("messagebox-en"));
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
