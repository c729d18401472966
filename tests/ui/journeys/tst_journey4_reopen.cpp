#include <QtTest>
#include <QCheckBox>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QUndoStack>

#include "common/uimain_boxanswers.h"
#include "common/uijourney_program.h"
#include "common/uijourney_steps.h"
#include "document/model/document.h"
#include "objects/cobjbase.h"
#include "objects/objkeys.h"
#include "ui/main/mainframeless.h"
#include "ui/main/qwmainwindow.h"
#include "ui/settings/settingmain.h"

namespace {

// Each object as the document holds it, top first: its kind, centre and
// whole property map (its own address left out).
QList<QVariantMap> contents(QWMainWindow* window)
{
    QList<QVariantMap> list;
    for (CObjBase* obj : window->document()->getObjList(1)) {
        QVariantMap map = obj->getProperty();
        map.remove(QLatin1String(ObjKey::ObjectSelfPtr));
        float x = 0;
        float y = 0;
        obj->GetCenterPos(x, y);
        map.insert(QStringLiteral("~type"), obj->getType());
        map.insert(QStringLiteral("~centre"), QPointF(x, y));
        list.append(map);
    }
    return list;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The top window's open button pops up the file menu; the entry is clicked.
bool fileMenu(mainframeless& top, const char* entry)
{
    auto* open = top.findChild<QToolButton*>("toolBtnOpen");
    if (!open || !open->isVisible())
        return false;
    UserSteps steps;
    steps.pickMenuEntry(entry);
    QTest::mouseClick(open, Qt::LeftButton);
    return QTest::qWaitFor([&steps] { return steps.allDone(); }, 5000);
}

} // namespace

// Save, quit, start again: with "open the last file" switched on in the
// settings, the next start opens the saved document exactly as it was.
class TestJourneyReopen : public QObject
{
    Q_OBJECT
private slots:
    void reopen();
};

void TestJourneyReopen::reopen()
{
    JourneyProgram program;
    QVERIFY(QDir().mkpath(program.filePath("work")));
    const QString saved = program.filePath("work/part.bwf");
    const QString again = program.filePath("work/again.bwf");
    QStringList captions;
    QString answer;
    QWMainWindow::setFileDialogHook([&](QWMainWindow::FileDialogKind, const QString& caption) {
        captions << caption;
        return answer;
    });

    QList<QVariantMap> composed;
    QByteArray savedBytes;
    int exitCode = program.start([&](mainframeless& top) {
        QWMainWindow* window = top.mainWindow();
        // Settings, common page: open the last file at start-up.
        SettingMain* settings = JourneyProgram::openSettings(top);
        QVERIFY(settings);
        auto* openLast = settings->findChild<QCheckBox*>("chkOpenLastFile");
        QTRY_VERIFY(openLast && openLast->isVisible());
        QVERIFY(!openLast->isChecked());
        openLast->click();
        JourneyProgram::closeSettings(settings);
        QVERIFY(!settings->isVisible());

        {
            UserSteps steps;
            steps.typeAndConfirm(QStringLiteral("kept\nas it was"));
            QVERIFY(UserSteps::trigger(window, "actText"));
            steps.pickMenuEntry("actQRCode").typeAndConfirm(QStringLiteral("J4-0001"));
            QVERIFY(UserSteps::trigger(window, "actCode"));
            steps.pickMenuEntry("actCircle");
            QVERIFY(UserSteps::trigger(window, "actShape"));
            QTRY_VERIFY(steps.allDone());
        }
        window->penButtons().at(5)->click();
        QVERIFY(UserSteps::trigger(window, "actFill"));
        window->findChild<QCheckBox*>("chkEnableFill")->click();
        composed = contents(window);
        QCOMPARE(composed.size(), 3);

        answer = program.filePath("work/part");
        QVERIFY(fileMenu(top, "actFileSave"));
        QCOMPARE(window->curFile(), saved);
        QVERIFY(!window->isDocChanged());
        savedBytes = fileBytes(saved);
        QVERIFY(!savedBytes.isEmpty());

        // Saved: quitting (the window frame's close button) asks nothing.
        BoxAnswers boxes(QMessageBox::Cancel);
        QVERIFY(top.close());
        QVERIFY(!top.isVisible());
        QVERIFY(boxes.texts.isEmpty());
    });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(exitCode, 0);
    QCOMPARE(captions, QStringList{QStringLiteral("Save as")});
    {
        QSettings ini(program.filePath("config.ini"), QSettings::IniFormat);
        QCOMPARE(ini.value("FILE/openLastFile").toInt(), 1);
        QCOMPARE(ini.value("FILE/strName").toString(), saved);
    }

    exitCode = program.start([&](mainframeless& top) {
        QWMainWindow* window = top.mainWindow();
        QCOMPARE(window->curFile(), saved);
        QCOMPARE(top.getTitleText(), QStringLiteral("part"));
        QVERIFY(!window->isDocChanged());
        QCOMPARE(window->undoStack()->count(), 0);
        const QList<QVariantMap> reopened = contents(window);
        QCOMPARE(reopened.size(), composed.size());
        for (int i = 0; i < composed.size(); ++i) {
            QVariantMap now = reopened.at(i);
            QVariantMap then = composed.at(i);
            // The centre is worked out again from the geometry: the same to
            // far below a virtual unit (1/655 mm), not to the last bit.
            const QPointF moved = now.take(QStringLiteral("~centre")).toPointF()
                                  - then.take(QStringLiteral("~centre")).toPointF();
            QVERIFY2(qAbs(moved.x()) < 1e-4 && qAbs(moved.y()) < 1e-4, qPrintable(QString::number(i)));
            QCOMPARE(now, then);
        }

        // Saved once more under another name it holds as much. (Not the same
        // bytes: the name counter runs on over the objects the reader made,
        // and the centres are worked out again.)
        answer = program.filePath("work/again");
        QVERIFY(fileMenu(top, "actFileSaveAs"));
        QCOMPARE(window->curFile(), again);
        BoxAnswers boxes(QMessageBox::Cancel);
        QVERIFY(top.close());
        QVERIFY(boxes.texts.isEmpty());
    });
    QWMainWindow::setFileDialogHook({});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(exitCode, 0);
    // Opening and quitting left the saved file alone.
    QCOMPARE(fileBytes(saved), savedBytes);
    QCOMPARE(fileBytes(again).size(), savedBytes.size());
}

QTEST_MAIN(TestJourneyReopen)
#include "tst_journey4_reopen.moc"
