/*
 * Checks the scale factors that the process-wide GlobalCfg works out from a device size in mm and
 * a screen size in pixels. All tests use the one instance from getInstance(), so the values set by
 * one test are still there in the next, and the order of the slots matters. The last test swaps
 * Qt's message handler to count log lines.
 */
#include <QtTest>
#include <QScreen>

#include "app/services/globalcfg.h"

class TestGlobalCfg : public QObject
{
    Q_OBJECT
private slots:
    void initialValues();
    void initGeometry_data();
    void initGeometry();
    void realSizeFromScreen();
    void ratiosLoggedWhenTheyChange();
};

namespace {
// Global because a Qt message handler is a plain function pointer and cannot capture a local list.
QStringList g_messages;
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_messages.append(text);
}
} // namespace

// Must run first: nothing has called Init yet in this process.
void TestGlobalCfg::initialValues()
{
    GlobalCfg* cfg = GlobalCfg::getInstance();
    QCOMPARE(cfg->m_fDev2ScreenVirRatioX, 1.0f);
    QCOMPARE(cfg->m_fScreenReal2ScreenVirRatioY, 1.0f);
    QCOMPARE(cfg->m_fDpi, 254.0f);
    QCOMPARE(cfg->m_nScreenVirWidth, 1000);
    QCOMPARE(cfg->m_nHandleSize, 30);
    QCOMPARE(cfg->m_nGrayMax, 255);
}

void TestGlobalCfg::initGeometry_data()
{
    QTest::addColumn<int>("dev");
    QTest::addColumn<int>("real");
    QTest::addColumn<double>("virPerMm");
    QTest::addColumn<double>("realPerMm");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("devDpi");
    QTest::addColumn<double>("minMark");

    // The columns hang together: 65535 / 100 = 655.35 units per mm, 1000 / 100 = 10 pixels per mm,
    // 655.35 * 25.4 = 16645.89 dpi, cut to 16645 for the device, and 655.35 * 0.03 = 19.6605.
    QTest::newRow("100 mm") << 100 << 1000 << 655.35 << 10.0 << 16645.89 << 16645.0 << 19.6605;
    QTest::newRow("110 mm") << 110 << 1100 << 595.7727 << 10.0 << 15132.63 << 15132.0 << 17.8732;
    QTest::newRow("300 mm") << 300 << 1000 << 218.45 << 3.3333 << 5548.63 << 5548.0 << 6.5535;
}

void TestGlobalCfg::initGeometry()
{
    QFETCH(int, dev);
    QFETCH(int, real);
    GlobalCfg* cfg = GlobalCfg::getInstance();
    cfg->Init(dev, dev, real, real);

    QCOMPARE(cfg->m_nScreenVirWidth, 65535);
    QCOMPARE(cfg->m_nScreenRealHeight, real);
    QFETCH(double, virPerMm);
    QFETCH(double, realPerMm);
    QFETCH(double, dpi);
    QFETCH(double, devDpi);
    QFETCH(double, minMark);
    QVERIFY(qAbs(cfg->m_fDev2ScreenVirRatioX - virPerMm) < 1e-3);
    QVERIFY(qAbs(cfg->m_fDev2ScreenRealRatioY - realPerMm) < 1e-3);
    // The two ratios are inverses of each other, so their product is 1 up to float rounding.
    QVERIFY(qAbs(cfg->m_fScreenReal2ScreenVirRatioX * cfg->m_fScreenVir2ScreenRealRatioX - 1.0) < 1e-6);
    QVERIFY(qAbs(cfg->m_fDpi - dpi) < 0.01);
    QCOMPARE(double(cfg->m_fDevDpiX), devDpi);
    QCOMPARE(double(cfg->m_fDevDpiY), devDpi);
    // The device value is cut down, not rounded, so it may not exceed the exact one.
    QVERIFY(cfg->m_fDevDpiX <= cfg->m_fDpi);
    QVERIFY(qAbs(cfg->m_fMinMarkDistance - minMark) < 1e-3);
}

// Real sizes 0,0: the smaller screen side becomes the real width, the height
// follows the lens aspect in integer arithmetic.
void TestGlobalCfg::realSizeFromScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const int side = qMin(screen->geometry().width(), screen->geometry().height());
    GlobalCfg* cfg = GlobalCfg::getInstance();
    // Has to be set up before Init(): the test also fails if an announced message never comes.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^screen->geometry:"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^m_nDevWidth:"));
    cfg->Init(100, 50, 0, 0);
    QCOMPARE(cfg->m_nScreenRealWidth, side);
    // Multiplied before dividing: a side of 1081 gives 54050 / 100 = 540, while 50 / 100 first
    // would give 0.
    QCOMPARE(cfg->m_nScreenRealHeight, side * 50 / 100);
    QCOMPARE(cfg->m_nDevHeight, 50);
    QVERIFY(qAbs(cfg->m_fDev2ScreenVirRatioY - 65535.0 / 50) < 1e-2);
}

// The ratios go to the log once per field, not at every call.
void TestGlobalCfg::ratiosLoggedWhenTheyChange()
{
    const auto logged = [](int dev, int real) {
        g_messages.clear();
        const QtMessageHandler before = qInstallMessageHandler(keepMessage);
        GlobalCfg::getInstance()->Init(dev, dev, real, real);
        // The old handler goes back in at once, so later messages reach the test log again.
        qInstallMessageHandler(before);
        return g_messages.filter(QStringLiteral("m_fDev2ScreenVirRatioX")).size();
    };
    // Only sets a known starting point. Its count is not checked, as it depends on what earlier
    // tests left in the instance.
    logged(150, 1500);
    QCOMPARE(logged(150, 1500), 0);
    QCOMPARE(logged(150, 1500), 0);
    QCOMPARE(logged(100, 1500), 1);
    QCOMPARE(logged(100, 1000), 1);
    QCOMPARE(logged(100, 1000), 0);
    // Logged again although this pair was used before: the comparison is with the last values, not
    // with all those seen.
    QCOMPARE(logged(150, 1500), 1);
}

QTEST_MAIN(TestGlobalCfg)
#include "tst_globalcfg.moc"
