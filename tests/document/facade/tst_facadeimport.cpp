/*
 * Follows the reason of a refused import from the place it arises to GlobalCfg and the
 * devErrorChanged signal. The vector task hands its reason back in an OpResult, importVectorFile()
 * and createImage() store it before they signal, and setErrReason() called on a worker reaches the
 * store through the GUI thread's event loop. GlobalCfg is shared by the whole process, so the
 * tests put a marker text in it before they act. When the event loop runs matters here: several
 * checks depend on it not having run yet.
 */
#include <QtTest>

#include <QFile>
#include <QThread>

#include "common/document_facadefixture.h"
#include "common/import_images.h"

// The import's last error reason: the worker-thread task returns it, the GUI
// thread alone stores it in GlobalCfg.
class TestFacadeImport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a function with its _data function by name and runs it once for each row, so
    // the two must be renamed together.
    void taskOnWorkerLeavesTheReasonAlone_data();
    void taskOnWorkerLeavesTheReasonAlone();
    void importStoresTheReasonOnTheGuiThread();
    void reasonSetOnAWorkerArrivesOnTheGuiThread();
    void refusedPictureIsTold_data();
    void refusedPictureIsTold();
};

namespace {

// A marker rather than an empty text, because a successful import stores an empty reason: this way
// "not written" and "written empty" can be told apart.
const QString kUntouched = QStringLiteral("untouched");

// Returns the full path, or an empty string when the file can't be opened. The local QFile closes
// on return, so the bytes are on disk before the caller hands the path on.
QString writeFile(FacadeFixture& f, const QString& name, const QByteArray& bytes)
{
    const QString path = f.app.path() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return path;
}

// Runs the import task on a thread of its own and waits for it, without
// letting the GUI thread's event loop run.
OpResult taskOnWorker(const QString& path, CObjVector* obj, QThread** ran)
{
    OpResult result;
    QThread* worker = QThread::create([&] {
        *ran = QThread::currentThread();
        result = EditObjectView::importVectorTask(path, obj);
    });
    // The GUI thread is blocked in wait(), so calls queued to it stay pending until the caller
    // processes events. The join also makes it valid to read result and *ran, which the worker
    // writes by reference.
    worker->start();
    worker->wait();
    // QThread::create() leaves ownership with the caller, and a QThread may be deleted only once
    // it has finished.
    delete worker;
    return result;
}

} // namespace

void TestFacadeImport::taskOnWorkerLeavesTheReasonAlone_data()
{
    // Two columns double as switches: an empty name means that no file is written, and an empty
    // reason means that any non-empty text will do.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // The vector object's own refusal, and one from the DXF reader beneath it.
    QTest::newRow("unsupported type") << "drawing.txt" << QByteArray("x") << QStringLiteral("不支持的文件类型");
    // Group code 10 of the LINE must be followed by a number, so the reader fails inside an
    // otherwise known file type.
    QTest::newRow("broken DXF") << "broken.dxf" << QByteArray("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot-a-number\n")
                                << QString();
    // The file named, with the reason.
    QTest::newRow("missing file") << "" << QByteArray() << QStringLiteral("文件不存在");
}

void TestFacadeImport::taskOnWorkerLeavesTheReasonAlone()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    FacadeFixture f;
    const QString path = name.isEmpty() ? f.app.path() + QStringLiteral("/gone.svg") : writeFile(f, name, bytes);
    QVERIFY(!path.isEmpty());
    std::unique_ptr<CObjVector> obj(f.doc.createObjVector());
    // The unique_ptr deletes the object at the end of the test, so the selection must not keep a
    // pointer to it. As obj is declared after f, it goes while the document still exists.
    f.sel()->Remove(obj.get());

    GlobalCfg::getInstance()->m_strErrReason = kUntouched;
    QThread* ran = nullptr;
    const OpResult result = taskOnWorker(path, obj.get(), &ran);
    QVERIFY(ran && ran != QThread::currentThread());
    QVERIFY(!result);
    if (reason.isEmpty())
        QVERIFY(!result.reason.isEmpty());
    else if (name.isEmpty())
        QCOMPARE(result.reason, QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason);
    else
        QCOMPARE(result.reason, reason);
    // Neither written by the worker nor handed to the GUI thread for later.
    QCOMPARE(GlobalCfg::getInstance()->m_strErrReason, kUntouched);
    // Runs whatever the worker may have queued for this thread; without this step a delayed write
    // would go unnoticed.
    QCoreApplication::processEvents();
    QCOMPARE(GlobalCfg::getInstance()->m_strErrReason, kUntouched);
}

void TestFacadeImport::importStoresTheReasonOnTheGuiThread()
{
    FacadeFixture f;
    const QString bad = writeFile(f, QStringLiteral("drawing.txt"), "x");
    // Stays null if the expected fault is never signalled, which makes the thread comparison below
    // fail.
    QThread* signalled = nullptr;
    QString reasonAtSignal;
    connect(f.view, &EditObjectView::devErrorChanged, this, [&](int type, int error) {
        if (type == 2 && error == 5) {
            signalled = QThread::currentThread();
            // Read inside the slot, so the reason must already be stored when the signal is sent,
            // not just by the time the import returns.
            reasonAtSignal = GlobalCfg::getInstance()->m_strErrReason;
        }
    });
    GlobalCfg::getInstance()->m_strErrReason = kUntouched;
    f.view->importVectorFile(bad, false);
    QCOMPARE(signalled, QThread::currentThread());
    QCOMPARE(reasonAtSignal, QStringLiteral("不支持的文件类型"));

    // A good import empties the reason the failed one left.
    const QString svg = writeFile(f, QStringLiteral("shape.svg"),
                                  "<svg xmlns='http://www.w3.org/2000/svg' width='20mm' height='10mm' "
                                  "viewBox='0 0 20 10'><rect width='20' height='10' fill='none' stroke='black'/></svg>");
    f.view->importVectorFile(svg, false);
    // One map after two imports: the refused file added none.
    QCOMPARE(f.maps.size(), 1);
    QCOMPARE(GlobalCfg::getInstance()->m_strErrReason, QString());
}

void TestFacadeImport::reasonSetOnAWorkerArrivesOnTheGuiThread()
{
    GlobalCfg::getInstance()->m_strErrReason = kUntouched;
    QThread* worker = QThread::create([] { GlobalCfg::setErrReason(QStringLiteral("from the worker")); });
    worker->start();
    worker->wait();
    delete worker;
    // The worker has finished, but its text is still queued because this thread has not run its
    // event loop since. QTRY_COMPARE then runs the loop until the text arrives.
    QCOMPARE(GlobalCfg::getInstance()->m_strErrReason, kUntouched);
    QTRY_COMPARE(GlobalCfg::getInstance()->m_strErrReason, QStringLiteral("from the worker"));
}

void TestFacadeImport::refusedPictureIsTold_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size"); // a blank PNG of this size; none: the bytes below
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason"); // how it begins; empty: taken
    QTest::newRow("a picture") << "small.png" << QSize(40, 30) << QByteArray() << QString();
    QTest::newRow("not a picture") << "words.png" << QSize() << QByteArray("no picture in here") << "无法读取图片:";
    // QByteArray("") is empty but not null, so a file of zero bytes is written; the null
    // QByteArray() of the next row writes none.
    QTest::newRow("empty file") << "empty.jpg" << QSize() << QByteArray("") << "无法读取图片:";
    QTest::newRow("no such file") << "gone.png" << QSize() << QByteArray() << "无法读取图片:";
    QTest::newRow("30000 x 30000") << "huge.png" << QSize(30000, 30000) << QByteArray() << "图片过大（30000 x 30000 像素）";
    // Just 20000 pixels in total, so it is the length of a side that is refused here, not the
    // area; the next row shows that a side of 16384 is still taken.
    QTest::newRow("20000 x 1 side") << "wide.png" << QSize(20000, 1) << QByteArray() << "图片过大（20000 x 1 像素）";
    QTest::newRow("16384 x 100") << "longest.png" << QSize(16384, 100) << QByteArray() << QString();
}

void TestFacadeImport::refusedPictureIsTold()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    FacadeFixture f;
    const QString path = f.app.path() + QLatin1Char('/') + name;
    // A default QSize is -1 x -1 and so not valid, which sends the row on to its bytes.
    if (size.isValid())
        QVERIFY(ImportImages::writeBlankPng(path, size.width(), size.height()));
    else if (!bytes.isNull())
        QVERIFY(!writeFile(f, name, bytes).isEmpty());

    QList<QPair<int, int>> faults;
    QString reasonAtSignal;
    connect(f.view, &EditObjectView::devErrorChanged, this, [&](int type, int code) {
        faults.append({type, code});
        reasonAtSignal = GlobalCfg::getInstance()->m_strErrReason;
    });
    GlobalCfg::getInstance()->m_strErrReason = kUntouched;
    const bool taken = f.view->createImage(path);
    QCOMPARE(taken, reason.isEmpty());
    QCOMPARE(f.scene()->items().size(), taken ? 1 : 0);
    if (taken) {
        QVERIFY(faults.isEmpty());
        return;
    }
    // The whole list is compared, so a second fault for the same picture would fail as well.
    QCOMPARE(faults, (QList<QPair<int, int>>{{DevFault::Program, DevFault::ImportFailed}}));
    // Only the beginning is compared, since the text may go on with details such as the path.
    QVERIFY2(reasonAtSignal.startsWith(reason), qPrintable(reasonAtSignal));
}

QTEST_MAIN(TestFacadeImport)
#include "tst_facadeimport.moc"
