#include <QtTest>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>

#include <memory>

#include "common/document_facadefixture.h"
#include "common/uipages_probe.h"
#include "common/uimain_fixture.h"
#include "document/facade/undokeys.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"
#include "ui/pages/editplane3d.h"

// The 3D engraving rows on a page of their own: splicing, the rows each 3D
// type shows, filling from the selection and what an edit sends.
class TestPlane3D : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void splicedBeforeTheSpacer();
    void spliceWithoutTheItemDoesNothing();
    void rowsOfEachType_data();
    void rowsOfEachType();
    void reliefOnlyOnTheImagePage();
    void offsetClampedToTheMaterialHeight();
    void glassShowsItsRowsAndSendsOnce();
    void unchangedFieldWritesNothing();
    void editReachesEverySelectedText();
    void antiMarkIsNotKeptByText();
    void emptySelectionKeepsTheRows();
    void zAxisButtonOpensTheDialog();

private:
    // A page stand-in: contents with a grid whose last row is a spacer.
    void build(CObjBase::TYPE owner);
    template <class T>
    T* find(const char* name) const
    {
        return PageProbe::find<T>(m_page.get(), name);
    }
    bool shown(const char* name) const { return PageProbe::shown(m_page.get(), name); }
    CObjBase* addText(const QString& text);
    // A glass-engraved text whose centre offset (35) lies beyond the
    // material height (20), the block filled from it.
    CObjBase* addTextBeyondMaterial();

    // Declared first and so destroyed last, because the block works on the view that the fixture
    // owns.
    std::unique_ptr<FacadeFixture> m_f;
    std::unique_ptr<QWidget> m_page;
    std::unique_ptr<EditPlane3D> m_block;
    // The grid and the spacer belong to the page, so both pointers are good only as long as m_page
    // is; build() sets them anew.
    QGridLayout* m_grid = nullptr;
    QSpacerItem* m_spacer = nullptr;
};

void TestPlane3D::init()
{
    m_f = std::make_unique<FacadeFixture>();
    // Some tests change these two values in the singleton, and each test has to start from no 3D
    // device and a material height of 50.
    GlobalCfg::getInstance()->m_bDevSupport3D = false;
    GlobalCfg::getInstance()->m_f3DMatZLen = 50.0;
}

void TestPlane3D::cleanup()
{
    // The block goes first, then the page that carries its widgets, and last the fixture whose
    // view the block uses.
    m_block.reset();
    m_page.reset();
    m_f.reset();
    GlobalCfg::getInstance()->m_bDevSupport3D = false;
    GlobalCfg::getInstance()->m_f3DMatZLen = 50.0;
}

void TestPlane3D::build(CObjBase::TYPE owner)
{
    m_block = std::make_unique<EditPlane3D>(m_f->view, owner, nullptr);
    m_page = std::make_unique<QWidget>();
    m_grid = new QGridLayout(m_page.get());
    m_grid->addWidget(new QLabel(QStringLiteral("row 0"), m_page.get()), 0, 0);
    m_grid->addWidget(new QLabel(QStringLiteral("row 0, second"), m_page.get()), 0, 1);
    m_spacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    // The spacer fills row 1 across both columns. Splicing in front of it should give the block
    // that place and push the spacer to row 2.
    m_grid->addItem(m_spacer, 1, 0, 1, 2);
    EditPlane3D::insertPlane3DBeforeItem(m_block->initPlane3D(m_page.get()), m_grid, m_spacer);
    m_page->resize(300, 600);
    m_page->show();
}

CObjBase* TestPlane3D::addText(const QString& text)
{
    m_f->view->createText(text);
    // The new text is read back from the select buffer, as creating it leaves it selected.
    // value(0) gives null if nothing is.
    CObjBase* obj = m_f->sel()->GetObjList().value(0);
    // Creating the text is an edit as well and would otherwise be counted with those under test.
    m_f->maps.clear();
    return obj;
}

CObjBase* TestPlane3D::addTextBeyondMaterial()
{
    CObjBase* text = addText(QStringLiteral("A"));
    m_f->view->setTextPropery({{QLatin1String(ObjKey::Type3D), 2}});
    m_f->view->setTextPropery({{QLatin1String(ObjKey::MatZLen3D), 20.0}});
    // The view stores 35 although the material is only 20 high. The limit is applied by the field
    // and not by the object, and several tests rely on that difference.
    m_f->view->setTextPropery({{QLatin1String(ObjKey::ObjZOffset3D), 35.0}});
    m_f->maps.clear();
    // After this fill the field shows 20 while the object still holds 35.
    m_block->updateProperty();
    return text;
}

void TestPlane3D::splicedBeforeTheSpacer()
{
    build(CObjBase::TYPE_TEXT);
    auto* grid3D = m_page->findChild<QGridLayout*>(QStringLiteral("gridLayout3D"));
    QVERIFY(grid3D);
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    const int at = m_grid->indexOf(grid3D);
    QVERIFY(at >= 0);
    m_grid->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
    // Row, column and both spans: the block has taken over the spacer's former cell and width.
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({1, 0, 1, 2}));
    m_grid->getItemPosition(m_grid->indexOf(m_spacer), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({2, 0, 1, 2}));
    // The roller direction is never offered.
    QVERIFY(!shown("lbl3DReverse"));
    QVERIFY(!shown("chk3DReverse"));
    QCOMPARE(find<QLabel>("label3DType")->text(), QStringLiteral("3D雕刻"));
}

void TestPlane3D::spliceWithoutTheItemDoesNothing()
{
    EditPlane3D block(m_f->view, CObjBase::TYPE_TEXT, nullptr);
    QWidget page;
    auto* grid = new QGridLayout(&page);
    grid->addWidget(new QLabel(&page), 0, 0);
    // Lives on the stack and is never added to the grid, so no layout takes ownership of it.
    QSpacerItem stranger(1, 1);
    QGridLayout* grid3D = block.initPlane3D(&page);
    EditPlane3D::insertPlane3DBeforeItem(grid3D, grid, &stranger);
    // Only the label from above is in the grid; the block was not appended at some other place
    // instead.
    QCOMPARE(grid->count(), 1);
    QCOMPARE(grid->indexOf(grid3D), -1);
    // The block's layout found no parent layout, so the test has to delete it.
    delete grid3D;
}

void TestPlane3D::rowsOfEachType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("device3D");
    QTest::addColumn<bool>("typeRow");
    QTest::addColumn<QStringList>("rows");

    const QStringList glass = {"dspin3DDotPitch", "dspin3DDeep", "dspin3DObjZOffset", "dspin3DMatZLen",
                               "dspin3DMatIOR", "btnZAxis"};
    const QStringList relief = {"dspin3DDotPitch", "dspin3DDeep", "dspin3DAngleStep", "dspin3DMatZLen",
                                "chk3DAntiMark", "btnZAxis"};
    const QStringList all = {"dspin3DDotPitch", "dspin3DDeep", "dspin3DObjZOffset", "dspin3DAngleStep",
                             "dspin3DMatZLen", "dspin3DMatIOR", "chk3DAntiMark", "btnZAxis"};
    QTest::newRow("off, no 3D device") << 0 << false << false << QStringList();
    // With type 0 the choice of type is offered only when the device supports 3D. An object that
    // already has a 3D type shows it on any device, as the rows below expect.
    QTest::newRow("off, 3D device") << 0 << true << true << QStringList();
    QTest::newRow("glass") << 2 << false << true << glass;
    QTest::newRow("relief") << 4 << false << true << relief;
    // For a type it does not know, the block hides nothing and shows all eight fields.
    QTest::newRow("unknown type") << 3 << false << true << all;
}

void TestPlane3D::rowsOfEachType()
{
    QFETCH(int, type);
    QFETCH(bool, device3D);
    QFETCH(bool, typeRow);
    QFETCH(QStringList, rows);

    build(CObjBase::TYPE_TEXT);
    addText(QStringLiteral("A"));
    m_f->view->setTextPropery({{QLatin1String(ObjKey::Type3D), type}});
    m_f->maps.clear();
    // The flag must be set before the fill, since that is when the block decides which rows to
    // show.
    GlobalCfg::getInstance()->m_bDevSupport3D = device3D;
    m_block->updateProperty();

    QCOMPARE(shown("label3DType"), typeRow);
    QCOMPARE(shown("radioBtn3DClose"), typeRow);
    QCOMPARE(shown("radioBtnGlass3DModel"), typeRow);
    if (type == 0 && device3D)
        QVERIFY(find<QRadioButton>("radioBtn3DClose")->isChecked());
    const QStringList every = {"dspin3DDotPitch", "dspin3DDeep", "dspin3DObjZOffset", "dspin3DAngleStep",
                               "dspin3DMatZLen", "dspin3DMatIOR", "chk3DAntiMark", "btnZAxis"};
    // Runs parallel to the list above, entry by entry. The button has no caption of its own, so it
    // stands in both lists.
    const QStringList captions = {"lbl3DotPitch", "lbl3DObjZLen", "lbl3DObjZOffset", "lbl3DAngleStep",
                                  "lbl3DMatZLen", "lbl3DMatIOR", "lbl3DAntiMark", "btnZAxis"};
    for (int i = 0; i < every.size(); ++i) {
        const bool want = rows.contains(every.at(i));
        QVERIFY2(shown(qPrintable(every.at(i))) == want, qPrintable(every.at(i)));
        QVERIFY2(shown(qPrintable(captions.at(i))) == want, qPrintable(captions.at(i)));
    }
    // Filling the fields from the object must not be taken for an edit by the user.
    QVERIFY(m_f->maps.isEmpty());
}

void TestPlane3D::reliefOnlyOnTheImagePage()
{
    build(CObjBase::TYPE_TEXT);
    addText(QStringLiteral("A"));
    m_f->view->setTextPropery({{QLatin1String(ObjKey::Type3D), 4}});
    m_block->updateProperty();
    // The text has the relief type and shows its rows, but the button for choosing that type is
    // missing on a text page.
    QVERIFY(!shown("radioBtnRilievoHeightImg"));
    QVERIFY(shown("chk3DAntiMark"));

    // The image page has the button; it is greyed unless the image is a
    // height map.
    EditPlane3D imageBlock(m_f->view, CObjBase::TYPE_IMAGE, nullptr);
    QWidget imagePage;
    auto* grid = new QGridLayout(&imagePage);
    auto* spacer = new QSpacerItem(1, 1);
    grid->addItem(spacer, 0, 0);
    EditPlane3D::insertPlane3DBeforeItem(imageBlock.initPlane3D(&imagePage), grid, spacer);
    imagePage.show();
    // No image is selected yet, so the rows are switched directly instead of through a fill.
    imageBlock.update3DTypeShow(4);
    auto* relief = imagePage.findChild<QRadioButton*>(QStringLiteral("radioBtnRilievoHeightImg"));
    QVERIFY(relief->isVisibleTo(&imagePage));

    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::black);
    const QString path = m_f->app.filePath(QStringLiteral("dark.png"));
    // createImage() takes a path, so the picture has to be written to disk first.
    QVERIFY(picture.save(path));
    QVERIFY(m_f->view->createImage(path));
    imageBlock.updateProperty();
    // The expected state is asked from the view, so the test checks that button and image agree,
    // whichever way the picture was classed.
    const bool heightMap = m_f->view->getImagePropery().value(QLatin1String(KindKey::Image3DIsHeightImg)).toBool();
    QCOMPARE(relief->isEnabled(), heightMap);
}

void TestPlane3D::offsetClampedToTheMaterialHeight()
{
    build(CObjBase::TYPE_TEXT);
    addTextBeyondMaterial();

    auto* offset = find<QDoubleSpinBox>("dspin3DObjZOffset");
    // The stored 35 is cut to the range of the field, which runs from minus to plus the material
    // height.
    QCOMPARE(offset->value(), 20.0);
    QCOMPARE(offset->minimum(), -20.0);
    QCOMPARE(offset->maximum(), 20.0);
    // Cutting the value for display has sent nothing to the object.
    QVERIFY(m_f->maps.isEmpty());

    // A new material height alone leaves the range until the next fill.
    auto* matZ = find<QDoubleSpinBox>("dspin3DMatZLen");
    matZ->setValue(30.0);
    // setValue() does not emit editingFinished(), so the signal that ends a user's edit is sent by
    // hand.
    emit matZ->editingFinished();
    QCOMPARE(GlobalCfg::getInstance()->m_f3DMatZLen, 30.0);
    QCOMPARE(offset->maximum(), 20.0);
    m_block->updateProperty();
    QCOMPARE(offset->maximum(), 30.0);
}

void TestPlane3D::glassShowsItsRowsAndSendsOnce()
{
    build(CObjBase::TYPE_TEXT);
    CObjBase* text = addText(QStringLiteral("A"));
    GlobalCfg::getInstance()->m_bDevSupport3D = true;
    m_block->updateProperty();
    // The device supports 3D but the text still has type 0, so the fields themselves stay hidden.
    QVERIFY(!shown("dspin3DDotPitch"));

    // One click does both jobs: it switches the visible rows and sends the new type to the text.
    find<QRadioButton>("radioBtnGlass3DModel")->click();
    QVERIFY(shown("dspin3DDotPitch"));
    QVERIFY(shown("dspin3DMatIOR"));
    QVERIFY(!shown("dspin3DAngleStep"));
    QVERIFY(!shown("chk3DAntiMark"));
    QCOMPARE(text->getProperty().value(QLatin1String(ObjKey::Type3D)).toInt(), 2);
    QCOMPARE(m_f->maps.size(), 1);

    // The same button again sends the same type: nothing changes.
    find<QRadioButton>("radioBtnGlass3DModel")->click();
    QCOMPARE(m_f->maps.size(), 1);
}

void TestPlane3D::unchangedFieldWritesNothing()
{
    build(CObjBase::TYPE_TEXT);
    CObjBase* text = addTextBeyondMaterial();

    // Enter (or leaving the field) without a change writes nothing, not
    // even the clamped value the field shows.
    auto* offset = find<QDoubleSpinBox>("dspin3DObjZOffset");
    QCOMPARE(offset->value(), 20.0);
    // Return ends the edit just as leaving the field does. Sending the shown value here would turn
    // the text's 35 into 20 without the user having changed anything.
    QTest::keyClick(offset, Qt::Key_Return);
    QCOMPARE(text->getProperty().value(QLatin1String(ObjKey::ObjZOffset3D)).toDouble(), 35.0);
    QCOMPARE(m_f->maps.size(), 0);

    auto* pitch = find<QDoubleSpinBox>("dspin3DDotPitch");
    const double before = pitch->value();
    QTest::keyClick(pitch, Qt::Key_Return);
    QCOMPARE(m_f->maps.size(), 0);

    // A typed value is sent once, on Enter.
    pitch->selectAll();
    QTest::keyClicks(pitch, QStringLiteral("0.5"));
    // Typing alone sends nothing; otherwise "0", "0." and "0.5" could each become an edit of their
    // own.
    QCOMPARE(m_f->maps.size(), 0);
    QTest::keyClick(pitch, Qt::Key_Return);
    QCOMPARE(m_f->maps.size(), 1);
    QCOMPARE(text->getProperty().value(QLatin1String(ObjKey::DotPitch3D)).toDouble(), 0.5);
    // Had the pitch been 0.5 from the start, the single map above would prove nothing.
    QVERIFY(before != 0.5);
    // The value has been sent already, so a second Return finds no change.
    QTest::keyClick(pitch, Qt::Key_Return);
    QCOMPARE(m_f->maps.size(), 1);
}

void TestPlane3D::editReachesEverySelectedText()
{
    build(CObjBase::TYPE_TEXT);
    CObjBase* a = addText(QStringLiteral("A"));
    CObjBase* b = addText(QStringLiteral("B"));
    // Selected together with the texts, to show that an object of another kind is left out of the
    // edit.
    CObjBase* rect = m_f->addRect(5, 5, 30, 30);
    m_f->select({a, b, rect});
    m_f->maps.clear();
    m_f->view->setTextPropery({{QLatin1String(ObjKey::Type3D), 2}});
    m_f->maps.clear();
    m_block->updateProperty();

    auto* height = find<QDoubleSpinBox>("dspin3DDeep");
    height->setValue(7.0);
    emit height->editingFinished();
    QCOMPARE(m_f->maps.size(), 1);
    // A single map carries both texts: three objects were selected and two were changed.
    QCOMPARE(m_f->maps.first().value(UndoKey::CommonObjList).toList().size(), 2);
    QCOMPARE(a->getProperty().value(QLatin1String(ObjKey::ObjZLen3D)).toDouble(), 7.0);
    QCOMPARE(b->getProperty().value(QLatin1String(ObjKey::ObjZLen3D)).toDouble(), 7.0);
}

void TestPlane3D::antiMarkIsNotKeptByText()
{
    build(CObjBase::TYPE_TEXT);
    addText(QStringLiteral("A"));
    m_f->view->setTextPropery({{QLatin1String(ObjKey::Type3D), 4}});
    m_f->maps.clear();
    m_block->updateProperty();
    auto* anti = find<QCheckBox>("chk3DAntiMark");
    anti->click();
    QVERIFY(anti->isChecked());
    // The fill reads the box from the text again. The text has not kept the tick, so the box goes
    // back to unchecked, and no map was sent for it at any point.
    m_block->updateProperty();
    QVERIFY(!anti->isChecked());
    QCOMPARE(m_f->maps.size(), 0);
}

void TestPlane3D::emptySelectionKeepsTheRows()
{
    build(CObjBase::TYPE_BARCODE);
    m_f->view->createBarcode(QStringLiteral("X"));
    m_f->view->setBarcodePropery({{QLatin1String(ObjKey::Type3D), 2}, {QLatin1String(ObjKey::DotPitch3D), 0.25}});
    m_block->updateProperty();
    QCOMPARE(find<QDoubleSpinBox>("dspin3DDotPitch")->value(), 0.25);

    // With nothing selected there is nothing to fill from. The block then leaves its values and
    // visible rows as they were, instead of clearing them.
    m_f->sel()->Clear();
    m_f->maps.clear();
    m_block->updateProperty();
    QCOMPARE(find<QDoubleSpinBox>("dspin3DDotPitch")->value(), 0.25);
    QVERIFY(shown("dspin3DDotPitch"));
    // An edit with nothing of the kind selected changes nothing.
    auto* pitch = find<QDoubleSpinBox>("dspin3DDotPitch");
    pitch->setValue(1.0);
    emit pitch->editingFinished();
    // The field accepted the new value, but no selected barcode was there to receive it.
    QVERIFY(m_f->maps.isEmpty());
}

void TestPlane3D::zAxisButtonOpensTheDialog()
{
    // Without a main window the button does nothing.
    build(CObjBase::TYPE_TEXT);
    // The button finds the main window through this application property, which reads as 0 while
    // there is none.
    QVERIFY(!qApp->property("mainwindow").toLongLong());
    find<QPushButton>("btnZAxis")->click();
    // The bare fixture is taken down before the main window's own is built, in the same order as
    // in cleanup(). When cleanup() runs later it finds empty pointers, and resetting those does
    // nothing.
    m_block.reset();
    m_page.reset();
    m_f.reset();

    MainWindowFixture w;
    w.top->show();
    GlobalCfg::getInstance()->m_bDevSupport3D = true;
    w.facade()->createText(QStringLiteral("Z"));
    w.facade()->setTextPropery({{QLatin1String(ObjKey::Type3D), 2}});
    // The window turns to the text page in its own time after the selection changes, so the page
    // is polled.
    QTRY_COMPARE(w.currentPage()->objectName(), QStringLiteral("EditTextWnd"));
    auto* button = w.currentPage()->findChild<QPushButton*>(QStringLiteral("btnZAxis"));
    QVERIFY(button);
    QTRY_VERIFY(button->isVisible());
    QWidget* dialog = w.child<QWidget>("CommonZAxisSet");
    // The dialog already exists, hidden, before the click, so the button shows it and does not
    // create it.
    QVERIFY(dialog && !dialog->isVisible());
    button->click();
    QVERIFY(dialog->isVisible());
    // Modal to its window, yet click() has returned, so showing the dialog does not block the
    // caller.
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
}

QTEST_MAIN(TestPlane3D)
#include "tst_plane3d.moc"
