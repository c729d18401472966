/*
 * Drives the about page of the settings dialog against a simulated machine, and compares what the
 * page shows with what the simulator received. The tests share the member rig, which cleanup()
 * drops after each one, so settings, connection and recorded writes do not carry over. Machine
 * state is usually prepared first, then the connection made, then the page opened. Answers to
 * dialogs and message boxes are armed before the click that brings them up. Firmware files are
 * built and enciphered here, written to the rig's application folder and handed to the page
 * through a hook in place of the file dialog.
 */
#include "tst_settings1_support.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

#include "common/testpaths.h"
#include "link/linkcodec.h"
#include "link/qaesencryption.h"
#include "ui/settings/settingaboutwnd.h"

using namespace SettingsTest;

namespace {

// A firmware file: L | N | "min;cur;info" | image, enciphered with the key.
QByteArray firmwareFile(const QByteArray& header, const QByteArray& image, quint32 declaredImage,
                        const QByteArray& key = LinkCodec::firmwareKey())
{
    // The declared image size is a parameter apart from the image itself, so a test can build a
    // file whose header claims more bytes than follow.
    QByteArray plain;
    // Two bytes, high byte first: the 19 characters of "SIM-0.9;SIM-1.1.0;x" give 00 13. A header
    // longer than 65535 bytes would not fit.
    plain.append(char(header.size() >> 8)).append(char(header.size() & 0xFF));
    // Four bytes, highest first: an image of 12001 bytes is declared as 00 00 2E E1.
    for (int shift = 24; shift >= 0; shift -= 8)
        plain.append(char((declaredImage >> shift) & 0xFF));
    plain += header + image;
    return QAESEncryption::Crypt(QAESEncryption::Aes128, QAESEncryption::Cbc, plain, key, LinkCodec::firmwareIv(),
                                 QAESEncryption::Pkcs7Pad);
}

// Byte i is (7i + 3) mod 256, so an image starts 3, 10, 17 and repeats only after 256 bytes. As
// the block size of 5000 is no multiple of 256, lost or swapped blocks change the result and fail
// the comparison.
QByteArray testImage(int size)
{
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 7 + 3) & 0xFF);
    return image;
}

} // namespace

// The about page against the simulated machine: versions, the licence
// texts, the special functions behind the access code, and the firmware
// upgrade, which reaches 100 % with a good image and refuses the others
// with a message before anything is sent.
class TestSettingsAbout : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, also when one has failed.
    void cleanup()
    {
        // The hook is static and outlives page and rig. Left in place, it would hand this test's
        // path to the next page.
        SettingAboutWnd::setFilePickHook({});
        rig.reset();
    }

    void notConnected();
    void versionWithoutSetting();
    void connectedLabels();
    void magicGroup_data();
    void magicGroup();
    void licenses();
    void shippedLicensesListEveryLibrary();
    void upgradeToHundred();
    void refusedImages_data();
    void refusedImages();
    void unreadableFile();
    void upgradeNotConfirmed();
    void stalledUpgradeTimesOut();
    void pollStopsWhenThePageChanges();
    void cancelledPickKeepsNothing();
    void deviceId_data();
    void deviceId();
    void stopFaultDetection_data();
    void stopFaultDetection();
    void changeModel();
    void modelTooLongForTheMachine();

private:
    SettingAboutWnd* page() { return rig->open<SettingAboutWnd>(SettingMain::WND_ABOUT); }
    template <class T>
    T* w(const char* name)
    {
        // Searched anew on each call, below the about page only. Both the object name and the type
        // T must match, so renaming a widget in the page means renaming it here.
        return rig->dialog()->page(SettingMain::WND_ABOUT)->findChild<T*>(QLatin1String(name));
    }
    QString text(const char* label) { return w<QLabel>(label)->text(); }
    // Returns the full path, or an empty string if the file cannot be opened, which pick() would
    // pass on like a cancelled choice. The local QFile closes on return, so the bytes are on disk
    // before the page reads them.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(rig->f.app.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(bytes);
        return file.fileName();
    }
    // The hook must be set before the click, since the click is what asks for the path. An empty
    // path stands for a cancelled file dialog.
    void pick(const QString& path)
    {
        SettingAboutWnd::setFilePickHook([path] { return path; });
        QTest::mouseClick(w<QPushButton>("btnOtaFirmwareInfo"), Qt::LeftButton);
    }
    // Counts the firmware blocks written to the machine so far; the refusal tests expect 0.
    int otaBlocks() const { return rig->sets("PARAM_OTA_DATA").size(); }
    // Most tests use this without creating anything, so the holder supplies a Rig on first access,
    // also after reset(). Tests that need seeded settings assign their own.
    RigHolder rig;
};

void TestSettingsAbout::notConnected()
{
    // Stored before the page opens, so that the page finds it when it fills its labels.
    rig->f.store()->setParam(QLatin1String("SYS/version"), QStringLiteral("1.2.3"));
    page();
    QCOMPARE(text("labelDevType"), QString::fromUtf8("当前设备型号:请连接设备"));
    QCOMPARE(text("labelDevID"), QString::fromUtf8("当前设备ID:"));
    QCOMPARE(text("labelFirmwareVersion"), QString::fromUtf8("当前固件版本:"));
    QCOMPARE(text("labelVersion"), QString::fromUtf8("当前软件版本:1.2.3"));
    QVERIFY(!w<QPushButton>("btnOtaFirmwareInfo")->isEnabled());
    QVERIFY(!w<QPushButton>("btnModifyDevID")->isVisible());
    for (const char* name : {"labelFirmwareInfo", "labelFirmwareInfo2", "btnOtaExec", "labelOtaProgress"})
        QVERIFY2(!w<QWidget>(name)->isVisible(), name);
}

// A settings file without "SYS/version" (every fresh one) still names the
// program's version.
void TestSettingsAbout::versionWithoutSetting()
{
    QVERIFY(!rig->f.store()->readParam(QLatin1String("SYS/version")).isValid());
    page();
    const QString caption = QString::fromUtf8("当前软件版本:");
    QVERIFY(text("labelVersion").startsWith(caption));
    // Only the shape is checked, three numbers with nothing after them, so the test need not
    // change with the program's version.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(text("labelVersion").mid(caption.size())).hasMatch(),
             qPrintable(text("labelVersion")));
}

void TestSettingsAbout::connectedLabels()
{
    // Set before connecting, so that the first reading of the machine already carries this ID.
    rig->sim.state().hwId = QStringLiteral("12345678");
    QVERIFY(rig->connect());
    page();
    const QVariantMap hw = rig->f.facade()->readParamMap(SerialControl::PARAM_HW_INFO);
    QCOMPARE(text("labelDevType"), QString::fromUtf8("当前设备型号:") + hw.value("devDisplay").toString());
    QCOMPARE(text("labelDevID"), QString::fromUtf8("当前设备ID:12345678"));
    QCOMPARE(text("labelFirmwareVersion"), QString::fromUtf8("当前固件版本:") + rig->sim.state().firmwareVersion);
    QVERIFY(w<QPushButton>("btnOtaFirmwareInfo")->isEnabled());
}

void TestSettingsAbout::magicGroup_data()
{
    QTest::addColumn<QVariant>("magic");
    QTest::addColumn<QVariant>("code");
    QTest::addColumn<bool>("shown");
    // An invalid QVariant means that the key is not written at all, which is a different case from
    // a key holding an empty string.
    QTest::newRow("missing") << QVariant() << QVariant() << false;
    QTest::newRow("empty") << QVariant("") << QVariant() << false;
    QTest::newRow("other letter case") << QVariant("WOPA584") << QVariant() << false;
    QTest::newRow("the default code") << QVariant("wopa584") << QVariant() << true;
    QTest::newRow("a code of its own") << QVariant("s3cret") << QVariant("s3cret") << true;
    QTest::newRow("the default no longer opens it") << QVariant("wopa584") << QVariant("s3cret") << false;
    QTest::newRow("an empty code opens nothing") << QVariant("") << QVariant("") << false;
}

void TestSettingsAbout::magicGroup()
{
    QFETCH(QVariant, magic);
    QFETCH(QVariant, code);
    QFETCH(bool, shown);
    QMap<QString, QVariant> seed;
    if (magic.isValid())
        seed.insert("SYS/Magic", magic);
    if (code.isValid())
        seed.insert("SYS/MagicCode", code);
    // The settings are given at construction, so a seeded test needs a new Rig. The old one goes
    // first; assignment alone would build the second while the first still lived.
    rig.reset();
    rig = std::make_unique<Rig>(seed);
    page();
    QCOMPARE(w<QGroupBox>("groupBoxMagic")->isVisible(), shown);
    // Says something only when the group is shown: it must then be disabled, as no machine is
    // connected yet. For a hidden group the check passes either way.
    QVERIFY(!w<QGroupBox>("groupBoxMagic")->isEnabled() || !shown);
    if (shown) {
        QVERIFY(rig->connect());
        // The connection was made after the page had opened, so the page is shown again before its
        // state is checked.
        Rig::reshow(rig->dialog()->page(SettingMain::WND_ABOUT));
        QVERIFY(w<QGroupBox>("groupBoxMagic")->isEnabled());
    }
}

void TestSettingsAbout::licenses()
{
    writeFile("LICENSES", "Qt: LGPL-3\nOpenCV: Apache-2.0 <b>not bold</b>\n");
    page();
    QString shownText;
    QString title;
    // Armed before the click, because the click comes back only once the dialog has closed. The
    // handler closes it, and by then title and text are filled in for the checks below.
    coreOnModal([&](QWidget* modal) {
        title = modal->windowTitle();
        shownText = modal->findChild<QPlainTextEdit*>("licenseText")->toPlainText();
        QCOMPARE(modal->size(), QSize(800, 500));
        modal->close();
    });
    QTest::mouseClick(w<QPushButton>("btnLicense"), Qt::LeftButton);
    QCOMPARE(title, QString::fromUtf8("许可协议"));
    // The bold tags must come back as literal characters, so the text has to be shown as plain
    // text and not as markup.
    QCOMPARE(shownText, QStringLiteral("Qt: LGPL-3\nOpenCV: Apache-2.0 <b>not bold</b>\n"));
    // A missing file shows an empty text.
    QFile::remove(rig->f.app.filePath("LICENSES"));
    coreOnModal([&](QWidget* modal) {
        shownText = modal->findChild<QPlainTextEdit*>("licenseText")->toPlainText();
        modal->close();
    });
    QTest::mouseClick(w<QPushButton>("btnLicense"), Qt::LeftButton);
    QCOMPARE(shownText, QString());
    // Two dialogs have been opened and closed by now; closed ones must not pile up as children of
    // the button.
    QCOMPARE(w<QPushButton>("btnLicense")->findChildren<QDialog*>().size(), 0);
}

void TestSettingsAbout::shippedLicensesListEveryLibrary()
{
    // The file the application folder ships, shown as the user sees it.
    QFile shipped(QString(BEAMDESK_APP_DIR) + "/LICENSES");
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    const QByteArray text = shipped.readAll();
    // The leading line break ties each name to the start of a line and the suffix ties it to the
    // end of the name, so a name inside a longer word does not count.
    for (const char* library : {"qtbase-opensource-src", "qtsvg-opensource-src", "qtserialport-opensource-src",
                                "opencv", "zint", "dxflib", "libpolyclipping", "eigen3"})
        QVERIFY2(text.contains(QByteArray("\n") + library + " (package "), library);
    writeFile("LICENSES", text);
    page();
    QElapsedTimer clock;
    qint64 shownAfter = -1;
    coreOnModal([&](QWidget* modal) {
        shownAfter = clock.elapsed();
        QCOMPARE(modal->findChild<QPlainTextEdit*>("licenseText")->toPlainText().toUtf8(), text);
        modal->close();
    });
    // Started after the handler is armed and right before the click, so the time covers only
    // opening the dialog and filling in the text.
    clock.start();
    QTest::mouseClick(w<QPushButton>("btnLicense"), Qt::LeftButton);
    // Still -1 if the handler never ran, which tells a dialog that did not open from one that was
    // slow.
    QVERIFY(shownAfter >= 0);
    QVERIFY2(shownAfter < 1000, qPrintable(QString::number(shownAfter)));
}

void TestSettingsAbout::upgradeToHundred()
{
    QVERIFY(rig->connect());
    page();
    const QByteArray image = testImage(12001);
    pick(writeFile("good.bin", firmwareFile("SIM-0.9;SIM-1.1.0;faster marking", image, image.size())));
    QCOMPARE(text("labelFirmwareInfo"), QString::fromUtf8("固件信息:faster marking"));
    QCOMPARE(text("labelFirmwareInfo2"), QString::fromUtf8("可升级固件版本为SIM-1.1.0,要求当前固件版本不低于SIM-0.9"));
    QVERIFY(w<QPushButton>("btnOtaExec")->isVisible());

    QStringList texts;
    answerBoxes({QMessageBox::Yes}, &texts);
    QTest::mouseClick(w<QPushButton>("btnOtaExec"), Qt::LeftButton);
    // One text means that only the confirmation came up, with no error box behind it.
    QCOMPARE(texts.size(), 1);
    QVERIFY(w<QLabel>("labelOtaProgress")->isVisible());
    QVERIFY(!w<QPushButton>("btnOtaExec")->isEnabled());
    QVERIFY(QTest::qWaitFor([this] { return text("labelOtaProgress") == QString::fromUtf8("升级进度:100%"); }, 10000));
    QVERIFY(w<QPushButton>("btnOtaExec")->isEnabled());
    QVERIFY(w<QPushButton>("btnOtaFirmwareInfo")->isEnabled());
    // The simulator's copy must match byte for byte, so the numbers and closing bytes around the
    // blocks may not end up in the image.
    QCOMPARE(rig->sim.firmwareImage(), image);
    // Three blocks of 5000, 5000 and 2001 bytes, each numbered and closed by FF.
    QCOMPARE(otaBlocks(), 3);
    // Two bytes for the block number, 2001 of data and one closing byte make 2004.
    QCOMPARE(rig->sets("PARAM_OTA_DATA").last().value("length").toInt(), 2 + 2001 + 1);
}

void TestSettingsAbout::refusedImages_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    const QByteArray image = testImage(6000);
    // The header declares 9000 bytes, but only 6000 follow.
    QTest::newRow("truncated") << firmwareFile("SIM-0.9;SIM-1.1.0;x", image, 9000)
                               << QString::fromUtf8("固件文件不完整!");
    // The file asks for at least SIM-2.0, while the simulated machine reports SIM-1.0.0.
    QTest::newRow("too new") << firmwareFile("SIM-2.0;SIM-2.1;x", image, image.size())
                             << QString::fromUtf8("该固件要求当前固件版本不低于SIM-2.0,设备固件版本为SIM-1.0.0,无法升级!");
    // Declared and actual size agree at 0, so the file is not incomplete and gets a message of its
    // own.
    QTest::newRow("no image") << firmwareFile("SIM-0.9;SIM-1.1.0;x", QByteArray(), 0)
                              << QString::fromUtf8("固件文件无效!");
}

void TestSettingsAbout::refusedImages()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QVERIFY(rig->connect());
    page();
    pick(writeFile("refused.bin", file));
    // These files have a readable header, so picking them succeeds. The refusal comes after the
    // confirmation: texts 0 is the question, texts 1 the reason.
    QVERIFY(w<QPushButton>("btnOtaExec")->isVisible());
    QStringList texts;
    answerBoxes({QMessageBox::Yes, QMessageBox::Ok}, &texts);
    QTest::mouseClick(w<QPushButton>("btnOtaExec"), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return texts.size() == 2; }));
    QCOMPARE(texts.at(1), message);
    // Nothing signals that a block was not sent, so the test allows time for a late one before it
    // counts.
    QTest::qWait(200);
    QCOMPARE(otaBlocks(), 0);
    QVERIFY(w<QPushButton>("btnOtaExec")->isEnabled());
    QVERIFY(w<QPushButton>("btnOtaFirmwareInfo")->isEnabled());
    QVERIFY(!w<QLabel>("labelOtaProgress")->isVisible());
}

void TestSettingsAbout::unreadableFile()
{
    QVERIFY(rig->connect());
    page();
    // Enciphered for another machine: its header does not read.
    QByteArray otherKey = LinkCodec::firmwareKey();
    // XOR with a nonzero value changes the byte whatever it holds, so this key is sure to differ.
    otherKey[0] = char(otherKey.at(0) ^ 0x5A);
    const QString path = writeFile("other.bin", firmwareFile("SIM-0.9;SIM-1.1.0;x", testImage(100), 100, otherKey));
    QString message;
    // Armed before pick(), because the message appears while the file is being picked, not at a
    // later upgrade.
    answerNextBox(QMessageBox::Ok, &message);
    pick(path);
    QCOMPARE(message, QString::fromUtf8("无法读取固件文件信息!"));
    QVERIFY(!w<QPushButton>("btnOtaExec")->isVisible());
    QVERIFY(!w<QLabel>("labelFirmwareInfo")->isVisible());
}

void TestSettingsAbout::upgradeNotConfirmed()
{
    QVERIFY(rig->connect());
    page();
    pick(writeFile("good.bin", firmwareFile("SIM-0.9;SIM-1.1.0;x", testImage(100), 100)));
    answerNextBox(QMessageBox::No);
    QTest::mouseClick(w<QPushButton>("btnOtaExec"), Qt::LeftButton);
    QTest::qWait(200);
    QCOMPARE(otaBlocks(), 0);
    QVERIFY(!w<QLabel>("labelOtaProgress")->isVisible());
}

void TestSettingsAbout::stalledUpgradeTimesOut()
{
    QVERIFY(rig->connect());
    SettingAboutWnd* p = page();
    // Has to run out well within the 10000 ms waited for below.
    p->setStallTimeout(600);
    pick(writeFile("good.bin", firmwareFile("SIM-0.9;SIM-1.1.0;x", testImage(12001), 12001)));
    // The machine stops answering once the upgrade begins.
    rig->sim.faults().silentAfter = 0;
    answerNextBox(QMessageBox::Yes);
    QTest::mouseClick(w<QPushButton>("btnOtaExec"), Qt::LeftButton);
    QVERIFY(!w<QPushButton>("btnOtaExec")->isEnabled());
    QString message;
    // The click has returned, so the confirmation is already answered and this answer is left for
    // the timeout message.
    answerNextBox(QMessageBox::Ok, &message);
    QVERIFY(QTest::qWaitFor([&] { return !message.isEmpty(); }, 10000));
    QCOMPARE(message, QString::fromUtf8("固件升级超时,请检查设备连接后重试!"));
    QVERIFY(w<QPushButton>("btnOtaExec")->isEnabled());
    QVERIFY(w<QPushButton>("btnOtaFirmwareInfo")->isEnabled());
    rig->sim.faults().clear();
}

void TestSettingsAbout::pollStopsWhenThePageChanges()
{
    QVERIFY(rig->connect());
    SettingAboutWnd* p = page();
    // Long enough that no timeout message cuts in while the progress is held.
    p->setStallTimeout(60000);
    rig->sim.setTimeScale(1.0); // the machine flashes for a while after the last block
    const QByteArray image = testImage(12001);
    pick(writeFile("good.bin", firmwareFile("SIM-0.9;SIM-1.1.0;x", image, image.size())));
    answerNextBox(QMessageBox::Yes);
    QTest::mouseClick(w<QPushButton>("btnOtaExec"), Qt::LeftButton);
    // The progress may be set only after the whole image has arrived; before that, the share for
    // acknowledged blocks would still be below 60.
    QVERIFY(QTest::qWaitFor([this, &image] { return rig->sim.firmwareImage() == image; }, 10000));
    // The machine holds at 30 %: all blocks acknowledged (60) plus 30 x 0.4.
    rig->sim.setFirmwareProgress(30);
    QVERIFY2(QTest::qWaitFor([this] { return text("labelOtaProgress") == QString::fromUtf8("升级进度:72%"); }, 5000),
             qPrintable(text("labelOtaProgress")));
    rig->dialog()->openSettingWnd(SettingMain::WND_COMMON);
    QVERIFY(p->isHidden());
    // A poll still running would now read 100 and turn the label into 60 + 40 = 100 %.
    rig->sim.setFirmwareProgress(100);
    QTest::qWait(1500); // three polls' time
    QCOMPARE(text("labelOtaProgress"), QString::fromUtf8("升级进度:72%"));
    // With the polling stopped at 72 %, the page has not seen the upgrade end, so the button stays
    // disabled.
    QVERIFY(!w<QPushButton>("btnOtaExec")->isEnabled());
    rig->sim.setTimeScale(MachineSim::testOptions().timeScale);
}

void TestSettingsAbout::cancelledPickKeepsNothing()
{
    QVERIFY(rig->connect());
    page();
    pick(writeFile("good.bin", firmwareFile("SIM-0.9;SIM-1.1.0;x", testImage(100), 100)));
    // The second, cancelled pick must also discard the file chosen by the first.
    pick(QString());
    // The button may still show, but without a file it does nothing.
    QVERIFY(w<QPushButton>("btnOtaExec")->isVisible());
    QTest::mouseClick(w<QPushButton>("btnOtaExec"), Qt::LeftButton);
    QTest::qWait(100);
    QVERIFY(!shownBox());
    QVERIFY(!w<QLabel>("labelOtaProgress")->isVisible());
    QCOMPARE(otaBlocks(), 0);
}

void TestSettingsAbout::deviceId_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent"); // empty: refused with the message
    QTest::newRow("eight digits") << QStringLiteral("12345678") << QStringLiteral("12345678");
    QTest::newRow("seven digits refused") << QStringLiteral("1234567") << QString();
    // The letters a and b are dropped while typing, which leaves exactly eight digits.
    QTest::newRow("letters never typed") << QStringLiteral("12a3456b78") << QStringLiteral("12345678");
}

void TestSettingsAbout::deviceId()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QVERIFY(rig->connect());
    page();
    // Outlives the function: a box answerer armed for a refusal that never
    // comes must not write into a finished test's stack.
    static QStringList texts;
    // Being static, the list still holds the texts of the previous row.
    texts.clear();
    QString shown;
    coreOnModal([&](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>("lineEdit");
        edit->clear();
        // Sent as key presses because setText() would bypass the input check that keeps letters
        // out.
        QTest::keyClicks(edit, typed);
        shown = edit->text();
        // Armed inside the handler, since the message comes up during the click on the confirm
        // button below. Rows that expect success arm nothing, as no box would come to use up the
        // answer.
        if (sent.isEmpty())
            answerBoxes({QMessageBox::Ok}, &texts);
        for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
            if (b->text() == QString::fromUtf8("确定"))
                b->click();
    });
    w<QPushButton>("btnModifyDevID")->click();
    if (sent.isEmpty()) {
        QVERIFY(QTest::qWaitFor([&] { return texts.size() == 1; }));
        QCOMPARE(texts.first(), QString::fromUtf8("设备ID长度必须为8"));
        QTest::qWait(200);
        QCOMPARE(rig->sets("PARAM_DEV_ID").size(), 0);
    } else {
        QCOMPARE(shown, sent);
        QVERIFY(rig->waitSets("PARAM_DEV_ID", 1));
        QCOMPARE(rig->sim.state().devId, sent);
        QVERIFY(!shownBox());
    }
}

void TestSettingsAbout::stopFaultDetection_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<quint32>("word");
    QTest::newRow("confirmed") << QMessageBox::Yes << quint32(0);
    // The machine starts with 11, so an unchanged 11 shows that nothing was written, while 0 means
    // the checks are off.
    QTest::newRow("declined") << QMessageBox::No << quint32(11);
}

void TestSettingsAbout::stopFaultDetection()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(quint32, word);
    rig.reset();
    // Seeded with the default access code, without which the special functions stay hidden.
    rig = std::make_unique<Rig>(QMap<QString, QVariant>{{"SYS/Magic", "wopa584"}});
    rig->sim.state().errorStop = 11;
    QVERIFY(rig->connect());
    SettingAboutWnd* p = page();
    QVERIFY(!w<QLabel>("labelFaultChecksOff")->isVisible());
    answerNextBox(answer);
    QTest::mouseClick(w<QPushButton>("btnStopFault"), Qt::LeftButton);
    // A confirmed answer can be waited for by its write. A declined one leaves nothing to wait
    // for, so a fixed time has to do.
    if (word == 0)
        QVERIFY(rig->waitSets("PARAM_ERROR_STOP", 1));
    else
        QTest::qWait(200);
    QCOMPARE(rig->sim.state().errorStop, word);
    QCOMPARE(w<QLabel>("labelFaultChecksOff")->isVisible(), word == 0);
    // The warning stands on the next showing while the checks stay off.
    QVERIFY(rig->refreshFaults());
    Rig::reshow(p);
    QCOMPARE(w<QLabel>("labelFaultChecksOff")->isVisible(), word == 0);
}

void TestSettingsAbout::changeModel()
{
    rig.reset();
    rig = std::make_unique<Rig>(QMap<QString, QVariant>{{"SYS/Magic", "wopa584"}});
    rig->sim.state().model = QStringLiteral("M1");
    QVERIFY(rig->connect());
    page();
    QString preset;
    coreOnModal([&](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>("lineEdit");
        preset = edit->text();
        // This limit counts characters, while the machine's counts bytes;
        // modelTooLongForTheMachine() covers the gap between them.
        QCOMPARE(edit->maxLength(), 20);
        // The blanks around the name must be trimmed: the machine is expected to store just K9.
        edit->setText(QStringLiteral("  K9  "));
        for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
            if (b->text() == QString::fromUtf8("确定"))
                b->click();
    });
    QTest::mouseClick(w<QPushButton>("btnModifyDev"), Qt::LeftButton);
    QCOMPARE(preset, QStringLiteral("M1"));
    QVERIFY(rig->waitSets("PARAM_DEV_INFO", 1));
    const QJsonObject set = rig->sets("PARAM_DEV_INFO").first();
    // The length is 20 even for the two characters of K9, so the name goes out in a field of fixed
    // size.
    QCOMPARE(set.value("length").toInt(), 20);
    QCOMPARE(rig->sim.state().devInfoName, QStringLiteral("K9"));
    // The label follows only after the write has gone through, so it is waited for and not read at
    // once.
    QVERIFY2(QTest::qWaitFor([this] { return text("labelDevType") == QString::fromUtf8("当前设备型号:K9"); }, 5000),
             qPrintable(text("labelDevType")));
}

// A name can fit the input field's 20 characters and still exceed 20 bytes. It must then be
// refused with a message and not sent cut off, possibly in the middle of a character.
void TestSettingsAbout::modelTooLongForTheMachine()
{
    rig.reset();
    rig = std::make_unique<Rig>(QMap<QString, QVariant>{{"SYS/Magic", "wopa584"}});
    QVERIFY(rig->connect());
    page();
    QStringList texts;
    coreOnModal([&](QWidget* modal) {
        // Eleven characters, 33 bytes in UTF-8.
        modal->findChild<QLineEdit*>("lineEdit")->setText(QString::fromUtf8("激光打标机型号示例名称"));
        // Armed before the confirm button is clicked, because that click brings up the message.
        answerBoxes({QMessageBox::Ok}, &texts);
        for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
            if (b->text() == QString::fromUtf8("确定"))
                b->click();
    });
    QTest::mouseClick(w<QPushButton>("btnModifyDev"), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return texts.size() == 1; }));
    QCOMPARE(texts.first(), QString::fromUtf8("设备型号不能超过20个字节!"));
    QTest::qWait(200);
    QCOMPARE(rig->sets("PARAM_DEV_INFO").size(), 0);
}

QTEST_MAIN(TestSettingsAbout)
#include "tst_settings1_about.moc"
