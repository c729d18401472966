#include <QtTest>
#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QCheckBox>
#include <QToolButton>
#include <QUndoStack>

#include "common/import_images.h"
#include "common/uimain_fixture.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "objects/cobjbase.h"
#include "objects/kindkeys.h"
#include "objects/selectbuffer.h"
#include "ui/main/qwmainwindow.h"
#include "ui/pages/editimagewnd.h"

namespace {

// The whole program with n images placed and all of them selected, the image
// page on screen.
struct ImagePage {
    explicit ImagePage(int images = 1)
    {
        f.top->show();
        f.top->initShow();
        QVERIFY(QTest::qWaitForWindowExposed(f.top.get()));
        const QString path = f.app.filePath("pic.png");
        QVERIFY(ImportImages::uniformGrey(40, 30, 128).save(path));
        for (int i = 0; i < images; ++i)
            QVERIFY(f.facade()->createImage(path));
        objs = f.doc()->getObjList(1);
        selectAll();
        page = f.child<EditImageWnd>("EditImageWnd");
        QVERIFY(page);
        QTRY_VERIFY(page->isVisible());
        f.window->undoStack()->clear();
    }

    void selectAll()
    {
        SelectBuffer* sel = f.doc()->getSelectBuffer();
        sel->Clear();
        for (CObjBase* obj : objs)
            sel->Append(obj);
        QCoreApplication::processEvents();
    }

    template <class T>
    T* w(const char* name) const
    {
        T* widget = page->findChild<T*>(QLatin1String(name));
        if (!widget)
            qWarning("no widget %s", name);
        return widget;
    }

    QVariant key(const char* name, int i = 0) const { return objs.at(i)->getProperty().value(QLatin1String(name)); }
    int undoSteps() const { return f.window->undoStack()->count(); }

    // Replaces the field's text as a user does and presses Enter.
    void type(const char* field, const QString& text)
    {
        auto* spin = w<QDoubleSpinBox>(field);
        spin->setFocus();
        spin->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(spin, text);
        QTest::keyClick(spin, Qt::Key_Return);
    }

    MainWindowFixture f;
    QList<CObjBase*> objs;
    EditImageWnd* page = nullptr;
};

} // namespace

class TestImagePage : public QObject
{
    Q_OBJECT
private slots:
    void newImageShown();
    void typedBrightness_data();
    void typedBrightness();
    void contrastSlider();
    void outOfRangeContrastAndFocusLoss();
    void sliderDragSteps();
    void modeButtons();
    void otherKindLeavesPage();
    void escapeKeepsPage();
};

void TestImagePage::newImageShown()
{
    ImagePage p;
    // A freshly placed image: grey levels, neutral brightness and contrast.
    QCOMPARE(p.key(KindKey::ImageFinalMode).toInt(), 1);
    QCOMPARE(p.key(KindKey::ImageLight).toInt(), 0);
    QCOMPARE(p.key(KindKey::ImageContrast).toInt(), 100);
    const int dpi = p.key(KindKey::ImageUserDpiX).toInt();
    p.page->updateProperty();
    QVERIFY(p.w<QToolButton>("toolBtnModeGray")->isChecked());
    QCOMPARE(p.w<QDoubleSpinBox>("dspinBrightness")->value(), 0.0);
    QCOMPARE(p.w<QDoubleSpinBox>("dspinContrast")->value(), 0.0);
    QCOMPARE(p.w<QDoubleSpinBox>("dspinDPI")->value(), double(dpi));
    QCOMPARE(p.w<QSlider>("sliderDPI")->value(), dpi);
    QVERIFY(!p.w<QCheckBox>("chkNegative")->isChecked());
    QCOMPARE(p.w<QLabel>("lblTitle")->text(), QStringLiteral("图片"));
    // Refreshing moves sliders and fields but records nothing.
    QCOMPARE(p.undoSteps(), 0);

    // The 3D engraving rows sit above the closing spacer, with the relief
    // choice that only image pages carry.
    auto* grid = p.page->findChild<QGridLayout*>(QStringLiteral("gridLayout"));
    QVERIFY(grid->itemAt(grid->count() - 1)->spacerItem());
    QVERIFY(p.w<QDoubleSpinBox>("dspin3DDotPitch"));
    QVERIFY(p.w<QWidget>("radioBtnRilievoHeightImg"));
}

void TestImagePage::typedBrightness_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("light");
    // x 100 is not a whole number in binary for these.
    QTest::newRow("0.29") << "0.29" << 29;
    QTest::newRow("0.57") << "0.57" << 57;
    QTest::newRow("0.58") << "0.58" << 58;
    QTest::newRow("-0.29") << "-0.29" << -29;
    QTest::newRow("-0.57") << "-0.57" << -57;
    QTest::newRow("-0.58") << "-0.58" << -58;
}

void TestImagePage::typedBrightness()
{
    QFETCH(QString, typed);
    QFETCH(int, light);
    ImagePage p(2);
    p.type("dspinBrightness", typed);
    QCOMPARE(p.w<QDoubleSpinBox>("dspinBrightness")->text(), typed);
    QCOMPARE(p.w<QSlider>("sliderBrightness")->value(), light);
    QCOMPARE(p.key(KindKey::ImageLight, 0).toInt(), light);
    QCOMPARE(p.key(KindKey::ImageLight, 1).toInt(), light);
    // Enter after the last keystroke sends nothing new.
    const int steps = p.undoSteps();
    QVERIFY(steps >= 1);
    QTest::keyClick(p.w<QDoubleSpinBox>("dspinBrightness"), Qt::Key_Return);
    QCOMPARE(p.undoSteps(), steps);
    // Every step undoes both images together.
    while (p.f.window->undoStack()->canUndo())
        p.f.window->undoStack()->undo();
    QCOMPARE(p.key(KindKey::ImageLight, 0).toInt(), 0);
    QCOMPARE(p.key(KindKey::ImageLight, 1).toInt(), 0);
}

void TestImagePage::contrastSlider()
{
    ImagePage p;
    p.w<QSlider>("sliderContrast")->setValue(50);
    QCOMPARE(p.w<QDoubleSpinBox>("dspinContrast")->value(), 0.5);
    QCOMPARE(p.key(KindKey::ImageContrast).toInt(), 150);
    // Slider and field each see the change; one step is recorded.
    QCOMPARE(p.undoSteps(), 1);

    // And back: an image at 150 shows 0.50 with its slider at 50.
    p.w<QSlider>("sliderContrast")->setValue(-20);
    p.f.facade()->setImagePropery({{QLatin1String(KindKey::ImageContrast), 150.0}});
    p.page->updateProperty();
    QCOMPARE(p.w<QDoubleSpinBox>("dspinContrast")->value(), 0.5);
    QCOMPARE(p.w<QSlider>("sliderContrast")->value(), 50);
}

void TestImagePage::outOfRangeContrastAndFocusLoss()
{
    ImagePage p;
    p.f.facade()->setImagePropery({{QLatin1String(KindKey::ImageContrast), 300.0}});
    p.page->updateProperty();
    auto* contrast = p.w<QDoubleSpinBox>("dspinContrast");
    QCOMPARE(contrast->value(), 1.0);
    const int steps = p.undoSteps();
    // Leaving the field without a change writes nothing back: the image keeps
    // 300, which the field cannot show.
    contrast->setFocus();
    emit contrast->editingFinished();
    p.w<QDoubleSpinBox>("dspinDPI")->setFocus();
    emit p.w<QDoubleSpinBox>("dspinDPI")->editingFinished();
    emit p.w<QDoubleSpinBox>("dspinBrightness")->editingFinished();
    QCOMPARE(p.key(KindKey::ImageContrast).toInt(), 300);
    QCOMPARE(p.undoSteps(), steps);
    // A stale field (the image changed behind the page) is not written back
    // either when the user only passes through it.
    p.f.facade()->setImagePropery({{QLatin1String(KindKey::ImageUserDpiX), 600.0}});
    emit p.w<QDoubleSpinBox>("dspinDPI")->editingFinished();
    QCOMPARE(p.key(KindKey::ImageUserDpiX).toInt(), 600);
    // A real change is sent.
    p.type("dspinContrast", "0.2");
    QCOMPARE(p.key(KindKey::ImageContrast).toInt(), 120);
}

void TestImagePage::sliderDragSteps()
{
    ImagePage p;
    auto* slider = p.w<QSlider>("sliderDPI");
    const int start = slider->value();
    // Each position differs from the image's value: one step each.
    for (int v : {start + 10, start + 20, start + 30})
        slider->setValue(v);
    QCOMPARE(p.key(KindKey::ImageUserDpiX).toInt(), start + 30);
    QCOMPARE(p.w<QDoubleSpinBox>("dspinDPI")->value(), double(start + 30));
    QCOMPARE(p.undoSteps(), 3);
}

void TestImagePage::modeButtons()
{
    ImagePage p(2);
    p.w<QToolButton>("toolBtnModeSketch")->click();
    QCOMPARE(p.key(KindKey::ImageFinalMode, 0).toInt(), 3);
    QCOMPARE(p.key(KindKey::ImageFinalMode, 1).toInt(), 3);
    QCOMPARE(p.undoSteps(), 1);
    // The checked button again: sent, nothing changes, nothing recorded.
    p.w<QToolButton>("toolBtnModeSketch")->click();
    QCOMPARE(p.undoSteps(), 1);
    p.f.window->undoStack()->undo();
    QCOMPARE(p.key(KindKey::ImageFinalMode, 0).toInt(), 1);
    QCOMPARE(p.key(KindKey::ImageFinalMode, 1).toInt(), 1);

    // The negative switch sends on click.
    p.w<QCheckBox>("chkNegative")->click();
    QVERIFY(p.key(KindKey::ImageInverse, 0).toBool());
    QVERIFY(p.key(KindKey::ImageInverse, 1).toBool());
}

void TestImagePage::otherKindLeavesPage()
{
    ImagePage p;
    p.w<QSlider>("sliderBrightness")->setValue(40);
    p.f.facade()->createText(QStringLiteral("AB"));
    QCoreApplication::processEvents();
    // The text is selected now; the image page keeps what it showed.
    p.page->updateProperty();
    QCOMPARE(p.w<QDoubleSpinBox>("dspinBrightness")->value(), 0.4);
    QVERIFY(p.w<QToolButton>("toolBtnModeGray")->isChecked());
    // And sends go nowhere: no image is selected.
    const int steps = p.undoSteps();
    p.w<QToolButton>("toolBtnModeBin")->click();
    QCOMPARE(p.undoSteps(), steps);
    QCOMPARE(p.key(KindKey::ImageFinalMode).toInt(), 1);
}

void TestImagePage::escapeKeepsPage()
{
    ImagePage p;
    p.page->setFocus();
    QTest::keyClick(p.page, Qt::Key_Escape);
    QVERIFY(p.page->isVisible());
}

QTEST_MAIN(TestImagePage)
#include "tst_imagepage.moc"
