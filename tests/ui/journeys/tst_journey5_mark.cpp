#include <QtTest>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "common/jobs_burncompare.h"
#include "common/objects_barcodedecode.h"
#include "common/uijourney_connect.h"
#include "common/uijourney_machine.h"
#include "common/uijourney_program.h"
#include "common/uijourney_steps.h"
#include "document/model/document.h"
#include "document/canvas/mygraphicsview.h"
#include "objects/selectbuffer.h"
#include "ui/main/mainframeless.h"
#include "ui/main/positionwnd.h"
#include "ui/main/qwmainwindow.h"

namespace {

constexpr int kFieldPx = 1000; // the machine's burn picture across the 100 mm field
const char kCodeText[] = "J5-0001";

// Adds an object through a tool-bar command and its questions, then puts
// its centre where the position panel is told (device mm, Y up).
bool add(QWMainWindow* window, const char* action, UserSteps& steps, double x, double y)
{
    if (!UserSteps::trigger(window, action) || !QTest::qWaitFor([&steps] { return steps.allDone(); }, 5000))
        return false;
    UserSteps::typeInto(window->positionWnd()->dspinPosX(), QString::number(x));
    UserSteps::typeInto(window->positionWnd()->dspinPosY(), QString::number(y));
    return true;
}

// A click on the canvas where nothing lies, (x, y) in device mm: nothing is
// selected afterwards, so the whole document is marked (with a selection,
// only the selected objects are).
void clickEmptyCanvas(QWMainWindow* window, double x, double y)
{
    MyGraphicsView* view = window->document()->getView();
    // Scene units: the field spans 0..1000, origin top-left, Y down.
    const QPointF scene((50.0 + x) * 10.0, (50.0 - y) * 10.0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(scene));
}

} // namespace

// The red light shows the job's frame, then the job is marked: the progress
// runs to 100, the machine burns what the canvas shows, and the QR code reads
// back from the burned picture.
class TestJourneyMark : public QObject
{
    Q_OBJECT
private slots:
    void previewThenMark();
};

void TestJourneyMark::previewThenMark()
{
    JourneyMachine machine;
    QVERIFY(machine.start({QStringLiteral("--pty")}));
    JourneyProgram program;
    program.start([&](mainframeless& top) {
        QWMainWindow* window = top.mainWindow();
        QVERIFY(JourneyConnect::byUsb(top, machine));

        // A text in the upper left quarter, the QR code in the lower right.
        {
            UserSteps steps;
            steps.typeAndConfirm(QStringLiteral("BD"));
            QVERIFY(add(window, "actText", steps, -25, 25));
        }
        {
            UserSteps steps;
            steps.pickMenuEntry("actQRCode").typeAndConfirm(QString::fromLatin1(kCodeText));
            QVERIFY(add(window, "actCode", steps, 25, -25));
        }
        QCOMPARE(window->document()->getObjList(1).size(), 2);
        clickEmptyCanvas(window, -30, -30);
        QTRY_COMPARE(window->document()->getSelectBuffer()->GetCount(), 0);

        auto* preview = window->findChild<QPushButton*>("btnPreview");
        auto* mark = window->findChild<QPushButton*>("btnMark");
        auto* progress = window->findChild<QProgressBar*>("progressBar");
        QTRY_VERIFY(preview->isEnabled() && mark->isEnabled());

        // The red light frames the job until it is stopped.
        QTest::mouseClick(preview, Qt::LeftButton);
        QCOMPARE(preview->text(), QStringLiteral("Stop preview"));
        QTRY_VERIFY(!machine.commands("control", "CONTROL_START_PREVIEW").isEmpty());
        QVERIFY(!machine.commands("set", "PARAM_PREVIEW_DATA").isEmpty());
        QTest::mouseClick(preview, Qt::LeftButton);
        QCOMPARE(preview->text(), QStringLiteral("Frame preview"));
        QTRY_VERIFY(!machine.commands("control", "CONTROL_STOP_PREVIEW").isEmpty());
        // Framing burns nothing.
        QCOMPARE(BurnCompare::markedCount(machine.burn()), 0);

        QTest::mouseClick(mark, Qt::LeftButton);
        QCOMPARE(mark->text(), QStringLiteral("Stop marking"));
        QTRY_COMPARE_WITH_TIMEOUT(progress->value(), 100, 20000);
        QTRY_COMPARE(mark->text(), QStringLiteral("Start marking"));
        QVERIFY(window->findChild<QLabel*>("lblTime")->text().startsWith(QStringLiteral("Mark time:")));

        const QImage burned = machine.burn();
        QCOMPARE(burned.width(), kFieldPx);
        const QImage drawn = BurnCompare::renderDocument(*window->document(), kFieldPx);
        QVERIFY(BurnCompare::markedCount(burned) > 5000);
        const double burnedOnDrawn = BurnCompare::overlap(burned, drawn, 2);
        const double drawnOnBurned = BurnCompare::overlap(drawn, burned, 2);
        QVERIFY2(burnedOnDrawn >= 0.97 && drawnOnBurned >= 0.97,
                 qPrintable(QStringLiteral("burned on drawn %1, drawn on burned %2").arg(burnedOnDrawn).arg(drawnOnBurned)));
        const QImage code = burned.copy(QRect(kFieldPx / 2, kFieldPx / 2, kFieldPx / 2, kFieldPx / 2));
        QCOMPARE(BarcodeDecode::decode(code), QString::fromLatin1(kCodeText));
    });
}

QTEST_MAIN(TestJourneyMark)
#include "tst_journey5_mark.moc"
