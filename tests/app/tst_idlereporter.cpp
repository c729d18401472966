#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include "app/idlereporter.h"

namespace {

// The monotonic clock's time when a widget's paint event was delivered.
class PaintClock : public QObject
{
public:
    explicit PaintClock(QWidget* widget) { widget->installEventFilter(this); }
    qint64 lastMs = -1;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            QElapsedTimer now;
            now.start();
            lastMs = now.msecsSinceReference();
            ++paints;
        }
        return false;
    }
};

} // namespace

class TestIdleReporter : public QObject
{
    Q_OBJECT
private slots:
    void settlesAfterTheLastPaint_data();
    void settlesAfterTheLastPaint();
};

void TestIdleReporter::settlesAfterTheLastPaint_data()
{
    QTest::addColumn<int>("panelRepaintMs");
    QTest::addColumn<bool>("panelChanges");
    QTest::addColumn<int>("canvasShownMs");
    // A panel changed after a delay of its own, as the device panel is.
    QTest::newRow("a late panel change") << 500 << true << 0;
    // Painted again, every pixel as it was: nothing changed on the screen.
    QTest::newRow("a late repaint of the same") << 500 << false << 0;
    // The canvas comes on screen after a while: nothing counts as settled before.
    QTest::newRow("canvas shown late") << 0 << false << 900;
    QTest::newRow("nothing late") << 0 << false << 0;
}

// The reported time is that of the last paint that changed the window,
// whichever widget painted, and not before the canvas has been drawn; the
// top window is closed.
void TestIdleReporter::settlesAfterTheLastPaint()
{
    QFETCH(int, panelRepaintMs);
    QFETCH(bool, panelChanges);
    QFETCH(int, canvasShownMs);

    QWidget top;
    top.resize(300, 200);
    auto* panel = new QWidget(&top);
    panel->setGeometry(0, 0, 100, 200);
    auto* canvas = new QWidget(&top);
    canvas->setGeometry(100, 0, 200, 200);
    canvas->setAutoFillBackground(true);
    panel->setAutoFillBackground(true);
    if (canvasShownMs > 0)
        canvas->hide();
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    QTest::qWait(50);

    PaintClock panelClock(panel);
    PaintClock canvasClock(canvas);
    auto* reporter = new IdleReporter(&top, canvas);
    qint64 reported = -1;
    reporter->setReport([&reported](qint64 ms) { reported = ms; });
    QElapsedTimer waited;
    waited.start();
    reporter->start();
    if (panelRepaintMs > 0) {
        QTimer::singleShot(panelRepaintMs, panel, [panel, panelChanges] {
            if (panelChanges) {
                QPalette p = panel->palette();
                p.setColor(QPalette::Window, Qt::darkGreen);
                panel->setPalette(p);
            }
            panel->update();
        });
    }
    if (canvasShownMs > 0)
        QTimer::singleShot(canvasShownMs, canvas, [canvas] { canvas->show(); });
    else
        canvas->update();

    QTRY_VERIFY_WITH_TIMEOUT(reported >= 0, 10000);
    QVERIFY(!top.isVisible());
    QVERIFY(canvasClock.paints > 0);
    // Not before the last paint that changed pixels, and only the settling
    // time after it.
    const qint64 last = qMax(panelChanges ? panelClock.lastMs : -1, canvasClock.lastMs);
    QVERIFY2(reported >= last && reported - last < IdleReporter::kSettleMs,
             qPrintable(QStringLiteral("reported %1, last change %2").arg(reported).arg(last)));
    if (panelRepaintMs > 0) {
        QVERIFY(panelClock.paints > 0);
        if (!panelChanges)
            QVERIFY(reported < panelClock.lastMs);
    }
    QVERIFY(waited.elapsed() >= (panelChanges ? panelRepaintMs : 0) + IdleReporter::kSettleMs);
}

QTEST_MAIN(TestIdleReporter)
#include "tst_idlereporter.moc"
