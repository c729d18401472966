/*
 * Exercises a frameless dialog base class through its public interface: its answer to Escape and
 * Return, its size limit, the border it writes into its style sheet, its records of title widgets,
 * and its window flags. Every test creates a fresh dialog, so the tests do not depend on their
 * order. Those that send keys first wait until the window is exposed. The border tests give the
 * dialog an object name, because the rule selects the dialog by it.
 */
#include <QtTest>

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "app/widgets/cframelessdialog.h"

class TestFramelessDialog : public QObject
{
    Q_OBJECT
private slots:
    void escapeClosesOnlyWhenAllowed_data();
    void escapeClosesOnlyWhenAllowed();
    void returnStillTriggersDefaultButton();
    void neverLargerThanTheDesktop();
    void borderRule_data();
    void borderRule();
    void borderRuleReplacesTheLastOne();
    void subTitleWidgetsKeepOneEntry();
    void titleBarForgottenWhenDestroyed();
    void windowFlagsAndModality();
};

void TestFramelessDialog::escapeClosesOnlyWhenAllowed_data()
{
    QTest::addColumn<bool>("escForExit");
    QTest::addColumn<bool>("closed");
    QTest::newRow("default swallows Escape") << false << false;
    QTest::newRow("allowed") << true << true;
}

void TestFramelessDialog::escapeClosesOnlyWhenAllowed()
{
    QFETCH(bool, escForExit);
    QFETCH(bool, closed);

    CFramelessDialog dlg;
    // The first row leaves the setter uncalled, so it tests the default and not an explicit false.
    if (escForExit)
        dlg.setEscForExit(true);
    QSignalSpy rejected(&dlg, &QDialog::rejected);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    QTest::keyClick(&dlg, Qt::Key_Escape);
    // An allowed Escape goes through rejected exactly once; a swallowed one emits nothing and
    // leaves the dialog open.
    QCOMPARE(rejected.count(), closed ? 1 : 0);
    QCOMPARE(dlg.isVisible(), !closed);
}

// Guards the other side of the Escape handling: the key filter must let Return through to QDialog,
// which clicks the default button.
void TestFramelessDialog::returnStillTriggersDefaultButton()
{
    CFramelessDialog dlg;
    auto* ok = new QPushButton(QStringLiteral("OK"), &dlg);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QSignalSpy clicked(ok, &QPushButton::clicked);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    QTest::keyClick(&dlg, Qt::Key_Return);
    QCOMPARE(clicked.count(), 1);
}

void TestFramelessDialog::neverLargerThanTheDesktop()
{
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    CFramelessDialog dlg;
    QCOMPARE(dlg.maximumSize(), available);

    dlg.show();
    // Three times the desktop in both directions, so the size can only pass if it is clamped.
    dlg.resize(available.width() * 3, available.height() * 3);
    QVERIFY(dlg.width() <= available.width());
    QVERIFY(dlg.height() <= available.height());

    // A derived dialog that lifts the limit gets it back on the next resize.
    dlg.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Ten pixels below the limit makes this a real change of size. The dialog is visible, so the
    // resize event that restores the maximum arrives at once.
    dlg.resize(available.width() - 10, available.height() - 10);
    QCOMPARE(dlg.maximumSize(), available);
}

void TestFramelessDialog::borderRule_data()
{
    QTest::addColumn<QString>("ownSheet");
    QTest::addColumn<int>("width");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("margin");

    // The colour is written as hex in the order alpha, red, green, blue: opaque red is ff, ff, 00,
    // 00. The margin equals the border width, which keeps the contents off the line.
    QTest::newRow("2 px opaque red") << QString() << 2 << QColor(Qt::red)
                                     << QStringLiteral("#dlg{border:2px solid #ffff0000;}") << 2;
    QTest::newRow("width 0 removes") << QString() << 0 << QColor(Qt::red) << QStringLiteral("#dlg{border:none;}")
                                     << 0;
    // A negative width counts as 0: no border and no negative margins.
    QTest::newRow("negative width") << QString() << -3 << QColor(Qt::red) << QStringLiteral("#dlg{border:none;}")
                                    << 0;
    // The colour is printed as one number without padding, so alpha 0, red 0, green 0, blue 255
    // shrinks to "ff".
    QTest::newRow("no leading zeros") << QString() << 1 << QColor(0, 0, 255, 0)
                                      << QStringLiteral("#dlg{border:1px solid #ff;}") << 1;
    // The rule is appended, and the dialog's own sheet stays in front of it. The colour has no
    // alpha given, so it is opaque and begins with ff.
    QTest::newRow("after own sheet") << QStringLiteral("QLabel{color:red;}") << 3 << QColor(0x12, 0x2A, 0x88)
                                     << QStringLiteral("QLabel{color:red;}#dlg{border:3px solid #ff122a88;}") << 3;
}

void TestFramelessDialog::borderRule()
{
    QFETCH(QString, ownSheet);
    QFETCH(int, width);
    QFETCH(QColor, colour);
    QFETCH(QString, sheet);
    QFETCH(int, margin);

    CFramelessDialog dlg;
    dlg.setObjectName(QStringLiteral("dlg"));
    // Must come before setBorder(), because setStyleSheet() replaces the whole sheet and would
    // wipe the border rule.
    dlg.setStyleSheet(ownSheet);
    dlg.setBorder(width, colour);
    QCOMPARE(dlg.styleSheet(), sheet);
    QCOMPARE(dlg.contentsMargins(), QMargins(margin, margin, margin, margin));
}

void TestFramelessDialog::borderRuleReplacesTheLastOne()
{
    CFramelessDialog dlg;
    dlg.setObjectName(QStringLiteral("dlg"));
    dlg.setBorder(2, Qt::red);
    // Width 0 does not just delete the old rule; it puts an explicit border:none in its place.
    dlg.setBorder(0, Qt::red);
    QCOMPARE(dlg.styleSheet(), QStringLiteral("#dlg{border:none;}"));
    // Each call replaces the rule of the one before, so the sheet does not grow with repeated
    // calls.
    dlg.setBorder(1, Qt::black);
    QCOMPARE(dlg.styleSheet(), QStringLiteral("#dlg{border:1px solid #ff000000;}"));
}

void TestFramelessDialog::subTitleWidgetsKeepOneEntry()
{
    CFramelessDialog dlg;
    auto* caption = new QLabel(&dlg);
    auto* close = new QPushButton(&dlg);
    dlg.addSubTitleWidget(caption);
    dlg.addSubTitleWidget(close);
    // A repeated widget keeps its first place and a null is ignored, so four calls leave two
    // entries in the order they were first added.
    dlg.addSubTitleWidget(caption);
    dlg.addSubTitleWidget(nullptr);
    QCOMPARE(dlg.subTitleWidgets(), (QList<QWidget*>{caption, close}));
}

void TestFramelessDialog::titleBarForgottenWhenDestroyed()
{
    CFramelessDialog dlg;
    auto* first = new QLabel(&dlg);
    auto* second = new QLabel(&dlg);
    dlg.setTitleBar(first);
    dlg.setTitleBar(second);
    delete first;  // no longer the title bar: the record stays
    QCOMPARE(dlg.titleBar(), second);
    // Deleting the current title bar resets the record to null, so titleBar() does not return a
    // dangling pointer. A deleted child also leaves its parent, so the dialog does not delete it
    // again.
    delete second;
    QCOMPARE(dlg.titleBar(), nullptr);
}

void TestFramelessDialog::windowFlagsAndModality()
{
    // With a parent, a plain widget would be embedded in it; the dialog has to remain a window of
    // its own.
    QWidget owner;
    CFramelessDialog dlg(&owner);
    QVERIFY(dlg.isWindow());
    // The mask keeps only the window type bits. The type must be Qt::Window, which differs from
    // the Qt::Dialog a QDialog has by default.
    QCOMPARE(dlg.windowFlags() & Qt::WindowType_Mask, Qt::Window);
    QVERIFY(dlg.isResizeable());
    QVERIFY(dlg.isMoveable());
    QVERIFY(!dlg.isEscForExit());
    // This is the class's own overload without an argument: it blocks only the parent windows,
    // where QDialog::setModal(true) would block the whole application.
    dlg.setModal();
    QCOMPARE(dlg.windowModality(), Qt::WindowModal);
}

QTEST_MAIN(TestFramelessDialog)
#include "tst_framelessdialog.moc"
