#include <QtTest>
#include <QAbstractButton>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>
#include <QUndoStack>

#include "app/widgets/objtreeviewdelegate.h"
#include "common/testpaths.h"
#include "common/uijourney_program.h"
#include "common/uijourney_steps.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "objects/cobjbase.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"
#include "ui/main/mainframeless.h"
#include "ui/main/objeditwnd.h"
#include "ui/main/positionwnd.h"
#include "ui/main/qwmainwindow.h"

namespace {

QList<CObjBase*> objects(QWMainWindow* window)
{
    return window->document()->getObjList(1);
}

int countOf(QWMainWindow* window, int type)
{
    int n = 0;
    for (CObjBase* obj : objects(window))
        n += obj->getType() == type;
    return n;
}

CObjBase* selectedOne(QWMainWindow* window)
{
    const QList<CObjBase*> sel = window->document()->getSelectBuffer()->GetObjList();
    return sel.size() == 1 ? sel.first() : nullptr;
}

QPointF centreOf(CObjBase* obj)
{
    float x = 0;
    float y = 0;
    obj->GetCenterPos(x, y);
    return QPointF(x, y);
}

// Within a hundredth of a millimetre: positions go through the virtual
// units (655.35 to the millimetre on a 100 mm field).
bool near(const QPointF& a, const QPointF& b)
{
    return qAbs(a.x() - b.x()) < 0.01 && qAbs(a.y() - b.y()) < 0.01;
}

// Clicks the object's row in the object list, as a user picks one object
// out of a pile on the canvas.
bool clickInObjectList(QWMainWindow* window, CObjBase* obj)
{
    auto* tree = window->findChild<QWidget*>("ObjListViewForm")->findChild<QTreeView*>("treeView");
    if (!tree || !tree->isVisible())
        return false;
    QAbstractItemModel* model = tree->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex row = model->index(r, 0);
        const QVariantMap map = row.data(ObjTreeViewDelegate::ItemMapRole).toMap();
        if (map.value(QStringLiteral("lObj")).toULongLong() != qulonglong(quintptr(obj)))
            continue;
        tree->scrollTo(row);
        const QRect rect = tree->visualRect(row);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() + 20, rect.center().y()));
        QCoreApplication::processEvents();
        return true;
    }
    return false;
}

// Runs a command that pops up one question after the other, answered by
// steps, and waits until every step was taken.
bool runCommand(QWMainWindow* window, const char* action, UserSteps& steps)
{
    if (!UserSteps::trigger(window, action))
        return false;
    return QTest::qWaitFor([&steps] { return steps.allDone(); }, 5000);
}

QString writeGradient(const QString& path)
{
    QImage image(120, 80, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 2, x * 2, (x + y) % 255));
    image.save(path);
    return path;
}

} // namespace

// A job composed the way a user does it, from the tool bars, their pop-up
// menus, the property pages, the pen buttons, the position panel and the
// array dialog, and taken back and forth through undo and redo.
class TestJourneyCompose : public QObject
{
    Q_OBJECT
private slots:
    void compose();
};

void TestJourneyCompose::compose()
{
    JourneyProgram program;
    const QString dxf = QString::fromUtf8(BEAMDESK_TEST_DATA) + QStringLiteral("/import/drawing.dxf");
    const QString svg = QString::fromUtf8(BEAMDESK_TEST_DATA) + QStringLiteral("/import/shapes.svg");
    const QString png = writeGradient(program.filePath("gradient.png"));
    QStringList asked;
    QString nextImport;
    QWMainWindow::setImportFileAsker([&](QWidget*, const QString& caption, const QString&) {
        asked << caption;
        return nextImport;
    });

    program.start([&](mainframeless& top) {
        QWMainWindow* window = top.mainWindow();
        QUndoStack* undo = window->undoStack();

        // Text.
        {
            UserSteps steps;
            steps.typeAndConfirm(QStringLiteral("BeamDesk"));
            QVERIFY(runCommand(window, "actText", steps));
        }
        CObjBase* text = selectedOne(window);
        QVERIFY(text);
        QCOMPARE(text->getType(), int(CObjBase::TYPE_TEXT));
        QCOMPARE(text->getProperty().value(KindKey::Text).toString(), QStringLiteral("BeamDesk"));
        QCOMPARE(window->objEditWnd()->tabWidget()->currentWidget()->objectName(), QStringLiteral("EditTextWnd"));

        // QR code, from the code button's menu.
        {
            UserSteps steps;
            steps.pickMenuEntry("actQRCode").typeAndConfirm(QStringLiteral("https://example.com/j3"));
            QVERIFY(runCommand(window, "actCode", steps));
        }
        CObjBase* qr = selectedOne(window);
        QVERIFY(qr);
        QCOMPARE(qr->getType(), int(CObjBase::TYPE_BARCODE));
        QCOMPARE(qr->getProperty().value(KindKey::BarCodeText).toString(), QStringLiteral("https://example.com/j3"));
        QCOMPARE(qr->getProperty().value(KindKey::BarCodeType).toInt(), 58);

        // A rectangle from the shape menu, hatched on the fill page, given
        // pen 3 and moved through the position panel.
        {
            UserSteps steps;
            steps.pickMenuEntry("actRect");
            QVERIFY(runCommand(window, "actShape", steps));
        }
        CObjBase* rect = selectedOne(window);
        QVERIFY(rect);
        QCOMPARE(rect->getType(), int(CObjBase::TYPE_RECT));
        QVERIFY(UserSteps::trigger(window, "actFill"));
        auto* enableFill = window->findChild<QCheckBox*>("chkEnableFill");
        QVERIFY(enableFill && enableFill->isVisible());
        const bool filledBefore = rect->getProperty().value(ObjKey::FillMode).toInt() & FillModeBit::Hatch;
        QVERIFY(!filledBefore);
        enableFill->click();
        QVERIFY(rect->getProperty().value(ObjKey::FillMode).toInt() & FillModeBit::Hatch);

        window->penButtons().at(3)->click();
        QCOMPARE(rect->getProperty().value(ObjKey::MarkPenNumber).toInt(), 3);

        PositionWnd* position = window->positionWnd();
        QVERIFY(position->isEnabled());
        UserSteps::typeInto(position->dspinPosX(), QStringLiteral("-30"));
        UserSteps::typeInto(position->dspinPosY(), QStringLiteral("25"));
        QVERIFY(near(centreOf(rect), QPointF(-30, 25)));
        const int stepsBeforeArray = undo->count();

        // Drawings: a DXF and an SVG file through the vector command.
        int before = objects(window).size();
        nextImport = dxf;
        QVERIFY(UserSteps::trigger(window, "actVector"));
        QTRY_VERIFY(objects(window).size() > before);
        before = objects(window).size();
        nextImport = svg;
        QVERIFY(UserSteps::trigger(window, "actVector"));
        QTRY_VERIFY(objects(window).size() > before);

        // An image in the sketch mode, which dithers its grey values.
        nextImport = png;
        QVERIFY(UserSteps::trigger(window, "actImage"));
        CObjBase* image = selectedOne(window);
        QVERIFY(image);
        QCOMPARE(image->getType(), int(CObjBase::TYPE_IMAGE));
        auto* sketch = window->findChild<QToolButton*>("toolBtnModeSketch");
        QVERIFY(sketch && sketch->isVisible());
        sketch->click();
        QCOMPARE(image->getProperty().value(KindKey::ImageFinalMode).toInt(), int(KindValue::ImageSketch));
        QCOMPARE(asked.size(), 3);

        // A 2 x 3 array of the rectangle, 12 mm apart.
        QVERIFY(clickInObjectList(window, rect));
        QCOMPARE(selectedOne(window), rect);
        const int beforeArray = objects(window).size();
        const int stepsBefore = undo->count();
        {
            UserSteps steps;
            steps.pickMenuEntry("actRectArray");
            QVERIFY(runCommand(window, "actArray", steps));
        }
        QWidget* arrayDialog = window->findChild<QWidget*>("RectArrayWnd");
        QTRY_VERIFY(arrayDialog->isVisible());
        UserSteps::typeInto(arrayDialog->findChild<QSpinBox*>("spinRowNum"), QStringLiteral("2"));
        UserSteps::typeInto(arrayDialog->findChild<QDoubleSpinBox*>("spinRowSpace"), QStringLiteral("12"));
        UserSteps::typeInto(arrayDialog->findChild<QSpinBox*>("spinColumnNum"), QStringLiteral("3"));
        UserSteps::typeInto(arrayDialog->findChild<QDoubleSpinBox*>("spinColumnSpace"), QStringLiteral("12"));
        arrayDialog->findChild<QPushButton*>("btnOK")->click();
        QTRY_VERIFY(!arrayDialog->isVisible());
        QCOMPARE(countOf(window, CObjBase::TYPE_RECT), 6);
        QCOMPARE(objects(window).size(), beforeArray + 5);
        // The copies keep the pen and the hatch.
        for (CObjBase* obj : objects(window)) {
            if (obj->getType() != CObjBase::TYPE_RECT)
                continue;
            QCOMPARE(obj->getProperty().value(ObjKey::MarkPenNumber).toInt(), 3);
            QVERIFY(obj->getProperty().value(ObjKey::FillMode).toInt() & FillModeBit::Hatch);
        }
        QCOMPARE(undo->count(), stepsBefore + 1);

        // Undo takes the array back, then the image, the drawings and
        // everything down to the rectangle's move; redo brings all back.
        const QList<CObjBase*> composed = objects(window);
        QVERIFY(UserSteps::trigger(window, "actStackUndo"));
        QCOMPARE(countOf(window, CObjBase::TYPE_RECT), 1);
        QCOMPARE(objects(window).size(), beforeArray);
        while (undo->index() > stepsBeforeArray)
            QVERIFY(UserSteps::trigger(window, "actStackUndo"));
        QCOMPARE(objects(window).size(), 3);
        QVERIFY(near(centreOf(rect), QPointF(-30, 25)));
        QVERIFY(UserSteps::trigger(window, "actStackUndo")); // the Y move
        QVERIFY(UserSteps::trigger(window, "actStackUndo")); // the X move
        QVERIFY(!near(centreOf(rect), QPointF(-30, 25)));
        while (undo->canRedo())
            QVERIFY(UserSteps::trigger(window, "actStackRedo"));
        QCOMPARE(objects(window).size(), composed.size());
        QCOMPARE(countOf(window, CObjBase::TYPE_RECT), 6);
        QCOMPARE(countOf(window, CObjBase::TYPE_TEXT), 1);
        QCOMPARE(countOf(window, CObjBase::TYPE_BARCODE), 1);
        QCOMPARE(countOf(window, CObjBase::TYPE_IMAGE), 1);
        QVERIFY(near(centreOf(rect), QPointF(-30, 25)));
        QVERIFY(window->isDocChanged());
    });
    QWMainWindow::setImportFileAsker({});
}

QTEST_MAIN(TestJourneyCompose)
#include "tst_journey3_compose.moc"
