/*
 * Drives the facade through f.view, with a new FacadeFixture built in each test function. A stored
 * connection type has to pass through initParam() to both the view and its serial link, and a font
 * file has to become a listed name that can be deleted again. The discovery test swaps in a
 * scanner of its own and sends it real datagrams over loopback, so it needs the event loop to run
 * between sends.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QUdpSocket>

#include "common/document_facadefixture.h"
#include "link/devscanner.h"
#include "link/serialcontrol.h"
#include "objects/longstep.h"

// The facade's frame: connection type, font registration, the machine it
// names, the discovery it relays and where the objects' long steps run.
class TestFacadeFrame : public QObject
{
    Q_OBJECT

private slots:
    // Once the facade exists, an object's long step (a picture read, a model
    // turned) runs on the wait dialog's worker; the window's thread waits.
    void longStepsLeaveTheWindowThread()
    {
        FacadeFixture f;
        QThread* ran = nullptr;
        // The lambda writes to a local by reference and ran is read on the next line, so this
        // relies on run() returning after the step has finished.
        LongStep::run([&ran] { ran = QThread::currentThread(); });
        QVERIFY(ran);
        QVERIFY(ran != QThread::currentThread());
    }

    void connectionType_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("type");
        QTest::newRow("network") << QVariant(3) << 3;
        QTest::newRow("serial") << QVariant(2) << 2;
        QTest::newRow("0") << QVariant(0) << 2;
        QTest::newRow("1") << QVariant(1) << 2;
        QTest::newRow("4") << QVariant(4) << 2;
        // An invalid QVariant stands for a key that is not stored at all; like 0, 1 and 4 it must
        // end as type 2.
        QTest::newRow("missing") << QVariant() << 2;
    }

    void connectionType()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, type);
        FacadeFixture f;
        if (stored.isValid())
            f.params.setParam(QStringLiteral("MAIN/connectType"), stored.toDouble());
        f.view->initParam();
        QCOMPARE(f.view->getConnectType(), type);
        QCOMPARE(f.view->getSerialControl()->getCommniType(), type);
    }

    void fontFiles()
    {
        FacadeFixture f;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(f.app.path()));
        QDir().mkpath(QStringLiteral("fonts/ttf"));
        const QString good = QDir::current().absoluteFilePath(QStringLiteral("fonts/ttf/a.ttf"));
        QVERIFY(QFile::copy(QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf"), good));
        QFile bad(QStringLiteral("fonts/ttf/b.ttf"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a font");
        bad.close();

        const QStringList names = f.view->getFontNames();
        QVERIFY(!names.isEmpty());
        QCOMPARE(names.first(), QStringLiteral("Liberation Mono"));
        // The file's own family comes first, then the whole font database; a name taken from b.ttf
        // would shift this remainder and fail the comparison.
        QCOMPARE(names.mid(1), QFontDatabase().families());
        // Deletion goes by family name, yet the file behind that name must vanish.
        QVERIFY(f.view->delFont(QStringLiteral("Liberation Mono")));
        QVERIFY(!QFile::exists(good));
        QDir::setCurrent(previous);
    }

    void currentMachine()
    {
        FacadeFixture f;
        f.view->setCurDev(QStringLiteral("Laser-A"), QString());
        QCOMPARE(f.view->m_strCurDev, QStringLiteral("Laser-A"));
        QCOMPARE(f.view->getSerialControl()->getStatus(), 0);
        QCOMPARE(f.view->getCurConnectDev(), QString()); // not connected
    }

    void discoveryRepliesOnlyDuringAScan()
    {
        FacadeFixture f;
        f.params.setParam(QStringLiteral("MAIN/connectType"), 3.0);
        f.view->initParam();
        // Port 0 lets the system pick a free port, which reply() asks for through boundPort().
        auto* scanner = new DevScanner(f.view->getSerialControl(), nullptr, QHostAddress::LocalHost, 0);
        scanner->setEntryProvider([] { return QList<QNetworkAddressEntry>{}; });
        f.view->setDevScanner(scanner);
        QUdpSocket machine;
        QVERIFY(machine.bind(QHostAddress(QHostAddress::LocalHost), 0));
        const auto reply = [&](const QByteArray& text) {
            machine.writeDatagram(text, QHostAddress::LocalHost, scanner->boundPort());
            // qWait() runs the event loop; without it the scanner would get no chance to read the
            // datagram.
            QTest::qWait(100);
        };

        reply("DEVINFO;Laser-A;127.0.0.1");
        QVERIFY(f.view->getDevInfo().isEmpty());

        f.view->startScanDev();
        reply("DEVINFO;Laser-A;127.0.0.1");
        reply("DEVINFO;Laser-B;10.0.0.7");   // names a host it is not
        reply("DEVINFO;Laser-C");
        // The explicit length of 30 (25 characters, the NUL, 4 of junk) is needed because
        // QByteArray would otherwise stop at the NUL.
        reply(QByteArray("DEVINFO;Laser-A;127.0.0.1\0junk", 30));
        // The machine's second answer is the same machine.
        QCOMPARE(f.view->getDevInfo(), QStringList{QStringLiteral("Laser-A,127.0.0.1")});
        f.view->stopScanDev();
    }
};

QTEST_MAIN(TestFacadeFrame)
#include "tst_facadeframe.moc"
