/*
 * Drives the 3D model page inside the running program, finding its widgets by object name. A test
 * builds its own Page3DFixture, imports a box-shaped model through makeModel() and then clicks or
 * types as a user would. The result is read from up to three places that have to agree: the
 * widget, the property map of the selected object, and the record of changes (the undo stack and
 * cmdObjSignal). The material height lives in the global configuration, which outlasts a single
 * test, so the fixture sets it anew. Tests that provoke a message box need a NoticeCloser running
 * beforehand.
 */
#include <QtTest>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <QUndoStack>

#include "app/services/globalcfg.h"
#include "app/widgets/messagebox.h"
#include "app/widgets/waitdialog.h"
#include "common/meshfiles.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "document/canvas/mygraphicsscene.h"
#include "objects/cobjbase.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"
#include "ui/main/qwmainwindow.h"
#include "ui/pages/edit3dwnd.h"
#include "ui/pages/pagefixture.h"

namespace {

// Answers the program's message boxes and counts them; other modal windows
// (the wait dialog) are left alone.
class NoticeCloser : public QObject
{
public:
    // Has to exist before the action that raises a box: a modal box with its own event loop holds
    // the test inside that action, and only something already running, such as this timer, can
    // still answer it.
    NoticeCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this]() {
            auto* box = qobject_cast<MessageBox*>(QApplication::activeModalWidget());
            // A box already closed by done() is hidden but may not be destroyed yet; skipping it
            // keeps one notice from being counted twice.
            if (!box || !box->isVisible())
                return;
            texts.append(box->findChild<QLabel*>(QStringLiteral("lblText"))->text());
            box->done(QMessageBox::Ok);
        });
        m_timer.start(20);
    }
    // One entry per box answered, in order of appearance, so the size is the number of notices.
    QStringList texts;

private:
    QTimer m_timer;
};

struct Page3DFixture : PageFixture {
    // The configuration is a singleton and materialPullsOffset changes this height, so without the
    // reset the result of a test would depend on which one ran before it.
    Page3DFixture() { GlobalCfg::getInstance()->m_f3DMatZLen = 50; }
    Edit3DWnd* page() const { return child<Edit3DWnd>("Edit3DWnd"); }
    template <class T = QWidget>
    T* w(const char* name) const
    {
        return page()->findChild<T*>(QLatin1String(name));
    }
    QDoubleSpinBox* box(const char* name) const { return w<QDoubleSpinBox>(name); }
    // Reads the first selected object and so needs a selection. A key missing from the map comes
    // back as 0.0, not as an error.
    double value(const char* key) const { return selected()->getProperty().value(key).toDouble(); }
    // A new model standing on the field, selected; its page in front. The
    // box gives the reference lengths 20, 20, 50.
    void makeModel(const QString& name = QStringLiteral("model.stl")) const
    {
        const QString path = app.filePath(name);
        // QVERIFY leaves by a plain return, which is why this helper is void. A failure ends the
        // helper and is recorded against the running test.
        QVERIFY(MeshFiles::write(path, MeshFiles::binaryStl(MeshFiles::box(20, 20, 50))));
        facade()->import3DFile(path, false);
        // Steps left by the import are dropped, so the undo counts in the tests start from 0 with
        // the model already there. Pending events are then delivered before a test looks at the
        // page.
        undo()->clear();
        QCoreApplication::processEvents();
    }
};


} // namespace

class Test3DPage : public QObject
{
    Q_OBJECT
private slots:
    void newGlassModel();
    void reliefRows();
    void heightRule_data();
    void heightRule();
    void lockChain();
    void materialPullsOffset();
    void contrastScale();
    void trialLeavesSceneAlone_data();
    void trialLeavesSceneAlone();
    void twoModelsOneStep();
    void refreshRecordsNothing();
};

// A fresh model comes up as glass: the texture controls are disabled and at their defaults, and
// the lock ties length, width and height. Filling the page must leave no undo step.
void Test3DPage::newGlassModel()
{
    Page3DFixture f;
    f.makeModel();
    QCOMPARE(f.selected()->getType(), int(CObjBase::TYPE_3D));
    QVERIFY(f.page()->isVisible());
    QVERIFY(f.w<QRadioButton>("radioBtnGlass3DModel")->isChecked());
    QVERIFY(!f.w("chk3DTextureEnable")->isEnabled());
    QVERIFY(!f.w("dspin3DTextureContrast")->isEnabled());
    QVERIFY(!f.w("chk3DTextureInverse")->isEnabled());
    QVERIFY(!f.w<QCheckBox>("chk3DTextureEnable")->isChecked());
    QVERIFY(!f.w<QCheckBox>("chk3DTextureInverse")->isChecked());
    QCOMPARE(f.box("dspin3DTextureContrast")->value(), 1.0);
    QCOMPARE(f.w<QLabel>("lbl3DObjLockXYZ")->text(), QStringLiteral("锁定长宽高比例"));
    QVERIFY(f.w("dspin3DObjZOffset")->isVisible());
    QVERIFY(!f.w("dspin3DAngleStep")->isVisible());
    QVERIFY(!f.w("dspin3DDensity")->isVisible());
    QCOMPARE(f.undo()->count(), 0);
}

void Test3DPage::reliefRows()
{
    Page3DFixture f;
    f.makeModel();
    // By default QTest clicks the middle of a widget, which in a wide button can lie beyond its
    // indicator and text, the part that reacts. A point near the left edge hits it.
    QTest::mouseClick(f.w("radioBtnRilievo3DModel"), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.selected()->getProperty().value(ObjKey::Type3D).toInt(), 3);
    QCOMPARE(f.undo()->count(), 1);
    QCOMPARE(f.w<QLabel>("lbl3DTextureInverse")->text(), QStringLiteral("反雕"));
    QVERIFY(f.w("chk3DTextureInverse")->isEnabled());
    QVERIFY(f.w<QCheckBox>("chk3DTextureInverse")->isChecked());
    QVERIFY(f.w("dspin3DAngleStep")->isVisible());
    for (const char* gone : {"dspin3DObjZOffset", "dspin3DMatIOR", "chk3DTextureEnable", "dspin3DTextureContrast"})
        QVERIFY2(!f.w(gone)->isVisible(), gone);
    // In relief mode the lock label names length and width, no longer the height.
    QCOMPARE(f.w<QLabel>("lbl3DObjLockXYZ")->text(), QStringLiteral("锁定长宽比例"));
}

// The limit is the material height of 50 set by the fixture. 60 exceeds it and becomes 45, nine
// tenths of the material, with one notice; 50 is not above the limit and stays.
void Test3DPage::heightRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("notices");
    QTest::newRow("above the material") << "60" << 45.0 << 1;
    QTest::newRow("equal passes") << "50" << 50.0 << 0;
}

void Test3DPage::heightRule()
{
    QFETCH(QString, typed);
    QFETCH(double, height);
    QFETCH(int, notices);
    Page3DFixture f;
    f.makeModel();
    // Lock off: the height goes alone.
    QTest::mouseClick(f.w("chk3DObjLockXYZ"), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!f.w<QCheckBox>("chk3DObjLockXYZ")->isChecked());
    NoticeCloser closer;
    typeInto(f.box("dspin3DObjZLen"), typed);
    QCOMPARE(f.box("dspin3DObjZLen")->value(), height);
    QCOMPARE(f.value(ObjKey::ObjZLen3D), height);
    // With the lock off the cut must not spread: the length keeps its 20 although the height
    // changed.
    QCOMPARE(f.value(ObjKey::ObjXLen3D), 20.0);
    QCOMPARE(closer.texts.size(), notices);
    if (notices)
        QVERIFY(closer.texts.first().contains(QStringLiteral("标刻高度不能大于材料高度")));
}

void Test3DPage::lockChain()
{
    Page3DFixture f;
    f.makeModel();
    QVERIFY(f.w<QCheckBox>("chk3DObjLockXYZ")->isChecked());
    NoticeCloser closer;
    // 30 x 30 x 75 by the reference lengths 20, 20, 50; the height is then
    // cut to 45, which brings the footprint to 18 x 18.
    typeInto(f.box("dspin3DObjXLen"), QStringLiteral("30"));
    // 30 / 20 gives a factor of 1.5 and a height of 75. The cut to 45 is a factor of 45 / 50 = 0.9
    // on the reference lengths, and 20 x 0.9 = 18.
    QCOMPARE(f.value(ObjKey::ObjXLen3D), 18.0);
    QCOMPARE(f.value(ObjKey::ObjYLen3D), 18.0);
    QCOMPARE(f.value(ObjKey::ObjZLen3D), 45.0);
    QCOMPARE(f.box("dspin3DObjXLen")->value(), 18.0);
    QCOMPARE(f.box("dspin3DObjYLen")->value(), 18.0);
    QCOMPARE(f.box("dspin3DObjZLen")->value(), 45.0);
    QCOMPARE(closer.texts.size(), 1);
    // The typed length and the cut that follows are separate steps. The first undo therefore shows
    // the uncut height of 75, the second the model as imported.
    QCOMPARE(f.undo()->count(), 2);
    f.undo()->undo();
    QCOMPARE(f.value(ObjKey::ObjZLen3D), 75.0);
    f.undo()->undo();
    QCOMPARE(f.value(ObjKey::ObjXLen3D), 20.0);
}

void Test3DPage::materialPullsOffset()
{
    Page3DFixture f;
    f.makeModel();
    QTest::mouseClick(f.w("chk3DObjLockXYZ"), Qt::LeftButton, {}, QPoint(5, 5));
    typeInto(f.box("dspin3DObjZOffset"), QStringLiteral("20"));
    QCOMPARE(f.value(ObjKey::ObjZOffset3D), 20.0);
    // Drops the steps of the preparation, so that the count below belongs to the material change
    // alone.
    f.undo()->clear();

    QSignalSpy sent(f.facade(), &EditObjectView::cmdObjSignal);
    typeInto(f.box("dspin3DMatZLen"), QStringLiteral("10"));
    QCOMPARE(f.box("dspin3DObjZOffset")->minimum(), -10.0);
    QCOMPARE(f.box("dspin3DObjZOffset")->maximum(), 10.0);
    // The old offset of 20 no longer fits a material of 10. It goes to 5, half the new height, and
    // not to the nearest limit, which would be 10.
    QCOMPARE(f.value(ObjKey::ObjZOffset3D), 5.0);
    QCOMPARE(GlobalCfg::getInstance()->m_f3DMatZLen, 10.0);
    QCOMPARE(sent.count(), 1); // both keys, one step
    QCOMPARE(f.undo()->count(), 1);

    typeInto(f.box("dspin3DMatZLen"), QStringLiteral("30"));
    QCOMPARE(f.value(ObjKey::ObjZOffset3D), 5.0);
    // Raising the material to 30 leaves the offset alone, and the box keeps its old limit of 10
    // until updateProperty() fills the page again.
    QCOMPARE(f.box("dspin3DObjZOffset")->maximum(), 10.0);
    QCOMPARE(f.undo()->count(), 2);
    f.page()->updateProperty();
    QCOMPARE(f.box("dspin3DObjZOffset")->maximum(), 30.0);
}

void Test3DPage::contrastScale()
{
    Page3DFixture f;
    f.makeModel();
    QDoubleSpinBox* contrast = f.box("dspin3DTextureContrast");
    contrast->setValue(-0.5);
    // setValue() does not emit editingFinished, so the end of the edit is signalled by hand. One
    // point of the scale is checked: -0.5 in the box is stored as 50.
    emit contrast->editingFinished();
    QCOMPARE(f.selected()->getProperty().value(KindKey::ImageContrast).toInt(), 50);
    // Untouched again: nothing more.
    emit contrast->editingFinished();
    QCOMPARE(f.undo()->count(), 1);
}

void Test3DPage::trialLeavesSceneAlone_data()
{
    QTest::addColumn<bool>("withModel");
    QTest::newRow("model selected") << true;
    QTest::newRow("nothing selected") << false;
}

// A trial run may show its wait dialog but must leave no trace in the scene, the selection, the
// undo stack or the model's properties, whether or not a model is selected.
void Test3DPage::trialLeavesSceneAlone()
{
    QFETCH(bool, withModel);
    Page3DFixture f;
    f.makeModel();
    // Read while the model is still selected; after Clear() there would be no first object to ask.
    const QVariantMap before = f.selected()->getProperty();
    if (!withModel) {
        f.doc()->getSelectBuffer()->Clear();
        QCoreApplication::processEvents();
        f.page()->show();
    }
    // Counted before the copies are taken, so a copy that ended up in the scene or the selection
    // would show in the comparison at the end.
    const int items = f.doc()->getScene()->items().size();
    const int count = f.doc()->getSelectBuffer()->GetCount();
    // The worker gets copies taken here, standing in no scene or selection.
    const QList<CObjBase*> copies = f.facade()->take3DTrialCopies();
    QCOMPARE(copies.size(), withModel ? 1 : 0);
    for (CObjBase* copy : copies) {
        QVERIFY(!copy->scene());
        QVERIFY(!f.doc()->getSelectBuffer()->GetObjList().contains(copy));
        QCOMPARE(copy->getProperty().value(ObjKey::ObjXLen3D), before.value(ObjKey::ObjXLen3D));
    }
    // The copies belong to the caller, who has to delete them.
    qDeleteAll(copies);
    QSignalSpy sent(f.facade(), &EditObjectView::cmdObjSignal);
    bool sawWait = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&sawWait]() {
        // Once seen, the dialog stays noted. It is gone again when click() returns, so a look
        // afterwards would come too late.
        sawWait = sawWait || qobject_cast<WaitDialog*>(QApplication::activeModalWidget());
    });
    poll.start(20);
    QElapsedTimer clock;
    clock.start();
    f.page()->findChild<QAbstractButton*>("btnTest")->click();
    // click() returns after the run is over, so the time measured covers the whole of it.
    QVERIFY(clock.elapsed() >= 500);
    QVERIFY(sawWait);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(sent.count(), 0);
    QCOMPARE(f.undo()->count(), 0);
    QCOMPARE(f.doc()->getScene()->items().size(), items);
    QCOMPARE(f.doc()->getSelectBuffer()->GetCount(), count);
    if (withModel)
        QCOMPARE(f.selected()->getProperty(), before);
}

void Test3DPage::twoModelsOneStep()
{
    Page3DFixture f;
    f.makeModel(QStringLiteral("a.stl"));
    f.makeModel(QStringLiteral("b.stl"));
    f.facade()->selectAll();
    QCOMPARE(f.doc()->getSelectBuffer()->GetCount(), 2);
    f.undo()->clear();
    f.page()->updateProperty();
    QSignalSpy sent(f.facade(), &EditObjectView::cmdObjSignal);
    typeInto(f.box("dspin3DDotPitch"), QStringLiteral("0.1"));
    QCOMPARE(sent.count(), 1);
    // The single signal carries a list with an entry for each model, which lets one undo put both
    // back to 0.04.
    QCOMPARE(sent.first().first().toMap().value("CommonObjList").toList().size(), 2);
    for (int i = 1; i <= 2; ++i)
        QCOMPARE(f.selected(i)->getProperty().value(ObjKey::DotPitch3D).toDouble(), 0.1);
    f.undo()->undo();
    for (int i = 1; i <= 2; ++i)
        QCOMPARE(f.selected(i)->getProperty().value(ObjKey::DotPitch3D).toDouble(), 0.04);
}

void Test3DPage::refreshRecordsNothing()
{
    Page3DFixture f;
    f.makeModel();
    // Attached after the import, so only what the refreshing sends would be counted.
    QSignalSpy sent(f.facade(), &EditObjectView::cmdObjSignal);
    for (int i = 0; i < 3; ++i) {
        f.page()->updateProperty();
        f.page()->hide();
        f.page()->show();
    }
    // Untouched editors losing the focus write nothing either.
    for (const char* name : {"dspin3DDotPitch", "dspin3DObjXLen", "dspin3DObjZLen", "dspin3DMatZLen",
                             "dspin3DObjZOffset", "dspin3DMatIOR"})
        emit f.box(name)->editingFinished();
    QCOMPARE(sent.count(), 0);
    QCOMPARE(f.undo()->count(), 0);
    // Esc leaves the page open.
    QTest::keyClick(f.page(), Qt::Key_Escape);
    QVERIFY(f.page()->isVisible());
}

QTEST_MAIN(Test3DPage)
#include "tst_3dpage.moc"
