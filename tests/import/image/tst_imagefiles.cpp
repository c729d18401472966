#include <QtTest>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <atomic>
#include <thread>

#include <opencv2/imgcodecs.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bench/benchpictures.h"
#include "camera/cameramanager.h"
#include "app/services/opencvio.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "common/document_facadefixture.h"
#include "common/import_images.h"
#include "common/uimain_boxanswers.h"
#include "common/uimain_fixture.h"
#include "ui/main/qwmainwindow.h"
#include "document/model/openresult.h"
#include "import/image/qimageapi.h"
#include "objects/cobjimage.h"
#include "objects/kindkeys.h"

// Picture files a broken download, a lying header or a pipe under a
// picture's name leave: every road that decodes one (the import, the grey
// base, a document's cropped picture) refuses it with its reason, and the
// program goes on with everything the user made.
class TestImageFiles : public QObject
{
    Q_OBJECT

private slots:
    void decodersRefuseDamage_data();
    void decodersRefuseDamage();
    void importRefusesDamage_data();
    void importRefusesDamage();
    void documentOpensWithoutTheFile_data();
    void documentOpensWithoutTheFile();
    void startupSaysWhyTheLastDocumentWaits();
    void largePictureDecodesBehindTheWaitSign();
};

namespace {

enum class Damage {
    None,         // a good 300 x 300 picture
    RgbaCutShort, // a 300 x 300 RGBA PNG cut in half
    RgbCutShort,
    GreyCutShort,
    BmpCutShort,  // a BMP cut in half: Qt decodes what there is, OpenCV refuses it
    HeaderLies,   // a PNG of a few hundred bytes whose header says 8000 x 8000 RGBA
    Fifo,         // a named pipe under the picture's name
    Folder,
    Missing,
};

// Noise, so that half the file is half the rows; RGBA with every alpha
// value, so that Qt writes colour type 6.
QImage noise(QImage::Format format)
{
    QImage img(300, 300, format);
    QRandomGenerator rng(7);
    for (int y = 0; y < img.height(); ++y) {
        uchar* line = img.scanLine(y);
        for (int i = 0; i < img.bytesPerLine(); ++i)
            line[i] = uchar(rng.bounded(256));
    }
    return img;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool cutShort(const QString& path, QImage::Format format, const char* type = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !noise(format).save(&buffer, type))
        return false;
    return writeBytes(path, bytes.left(bytes.size() / 2));
}

// Puts the picture of the given damage at path, in place of what is there.
bool makePicture(Damage damage, const QString& path)
{
    QFile::remove(path);
    QDir(path).removeRecursively();
    switch (damage) {
    case Damage::None:
        return noise(QImage::Format_RGB32).save(path, "PNG");
    case Damage::RgbaCutShort:
        return cutShort(path, QImage::Format_ARGB32);
    case Damage::RgbCutShort:
        return cutShort(path, QImage::Format_RGB32);
    case Damage::GreyCutShort:
        return cutShort(path, QImage::Format_Grayscale8);
    case Damage::BmpCutShort:
        return cutShort(path, QImage::Format_RGB32, "BMP");
    case Damage::HeaderLies:
        return BenchPictures::writePng(path, 8000, 8000, BenchPictures::PngRgba, 8, 1)
               && QFileInfo(path).size() < 1000;
    case Damage::Fifo:
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case Damage::Folder:
        return QDir().mkpath(path);
    case Damage::Missing:
        return !QFileInfo::exists(path);
    }
    return false;
}

// Opens the pipe for writing once the call under test has had seconds to
// return: a reader blocked in open() is let go, and the test sees the time
// it waited instead of hanging.
class PipeRelease
{
public:
    explicit PipeRelease(const QString& path)
        : m_name(QFile::encodeName(path))
    {
        m_thread = std::thread([this] {
            for (int waited = 0; waited < kReleaseAfterMs && !m_stop; waited += 10)
                QThread::msleep(10);
            while (!m_stop) {
                const int fd = ::open(m_name.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
                QThread::msleep(10);
            }
        });
    }
    ~PipeRelease()
    {
        m_stop = true;
        m_thread.join();
    }
    static constexpr int kReleaseAfterMs = 3000;

private:
    QByteArray m_name;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void damageRows()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("reason"); // what the reason holds beyond "无法读取图片:"
    const QString damaged = QStringLiteral("图片数据已损坏或不完整");
    QTest::newRow("RGBA cut short") << Damage::RgbaCutShort << damaged;
    QTest::newRow("RGB cut short") << Damage::RgbCutShort << damaged;
    QTest::newRow("grey cut short") << Damage::GreyCutShort << damaged;
    QTest::newRow("BMP cut short") << Damage::BmpCutShort << damaged;
    QTest::newRow("header says 8000 x 8000") << Damage::HeaderLies << damaged;
    QTest::newRow("named pipe") << Damage::Fifo << QStringLiteral("不是普通文件");
    QTest::newRow("folder") << Damage::Folder << QStringLiteral("不是普通文件");
}

const QString kPictureReason = QStringLiteral("无法读取图片:");

} // namespace

Q_DECLARE_METATYPE(Damage)

void TestImageFiles::decodersRefuseDamage_data()
{
    damageRows();
}

void TestImageFiles::decodersRefuseDamage()
{
    QFETCH(Damage, damage);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pic.png"));
    QVERIFY(makePicture(damage, path));
    const PipeRelease release(path);
    QElapsedTimer t;
    t.start();
    for (bool crop : {false, true})
        QVERIFY(QImageAPI::gray(path, crop).isNull());
    if (damage == Damage::Fifo || damage == Damage::Folder)
        QVERIFY(!QImageAPI::pngHasAlpha(path));
    // Every OpenCV read of a file goes this way; the camera's calibration
    // pictures are read so.
    QVERIFY(OpenCvIo::imread(QFile::encodeName(path).toStdString(), cv::IMREAD_UNCHANGED).empty());
    QVERIFY(!CameraManager::getInstance()->findImageCorners(path, false));
    QVERIFY2(t.elapsed() < PipeRelease::kReleaseAfterMs, "waited for the pipe's writer");
}

void TestImageFiles::importRefusesDamage_data()
{
    damageRows();
}

void TestImageFiles::importRefusesDamage()
{
    QFETCH(Damage, damage);
    QFETCH(QString, reason);
    FacadeFixture f;
    const QString path = f.app.filePath(QStringLiteral("pic.png"));
    QVERIFY(makePicture(damage, path));
    QList<QPair<int, int>> faults;
    QString told;
    connect(f.view, &EditObjectView::devErrorChanged, this, [&](int type, int code) {
        faults.append({type, code});
        told = GlobalCfg::getInstance()->m_strErrReason;
    });
    const PipeRelease release(path);
    QElapsedTimer t;
    t.start();
    QVERIFY(!f.view->createImage(path));
    QVERIFY2(t.elapsed() < PipeRelease::kReleaseAfterMs, "waited for the pipe's writer");
    QCOMPARE(f.scene()->items().size(), 0);
    QVERIFY(f.maps.isEmpty());
    QCOMPARE(faults, (QList<QPair<int, int>>{{DevFault::Program, DevFault::ImportFailed}}));
    QVERIFY2(told.startsWith(kPictureReason) && told.size() > kPictureReason.size(), qPrintable(told));
    QVERIFY2(told.contains(reason), qPrintable(told));
}

void TestImageFiles::documentOpensWithoutTheFile_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("reason"); // empty: opened whole
    QTest::newRow("file intact") << Damage::None << QString();
    const QString damaged = QStringLiteral("图片数据已损坏或不完整");
    QTest::newRow("RGBA cut short") << Damage::RgbaCutShort << damaged;
    QTest::newRow("RGB cut short") << Damage::RgbCutShort << damaged;
    QTest::newRow("header says 8000 x 8000") << Damage::HeaderLies << damaged;
    QTest::newRow("named pipe") << Damage::Fifo << QStringLiteral("不是普通文件");
    QTest::newRow("a folder in its place") << Damage::Folder << QStringLiteral("不是普通文件");
    QTest::newRow("file gone") << Damage::Missing << QStringLiteral("文件不存在");
}

void TestImageFiles::documentOpensWithoutTheFile()
{
    QFETCH(Damage, damage);
    QFETCH(QString, reason);
    FacadeFixture f;
    const QString path = f.app.filePath(QStringLiteral("pic.png"));
    const QString doc = f.app.filePath(QStringLiteral("job.bwf"));
    QVERIFY(makePicture(Damage::None, path));
    QVERIFY(f.view->createImage(path));
    auto* img = static_cast<CObjImage*>(f.scene()->items().first());
    QVariantMap crop{{KindKey::ImageMinRect, true}};
    img->setProperty(crop, true);
    const QSize shown = img->getShowImage().size();
    QVERIFY(!shown.isEmpty());
    QVERIFY(f.view->saveFile(doc, QString()));
    f.doc.clear();

    QVERIFY(makePicture(damage, path));
    const PipeRelease release(path);
    QElapsedTimer t;
    t.start();
    const OpenResult result = f.view->openFile(doc);
    QVERIFY2(t.elapsed() < PipeRelease::kReleaseAfterMs, "waited for the pipe's writer");
    QCOMPARE(result, reason.isEmpty() ? OpenResult::Opened : OpenResult::Incomplete);
    // The picture the document holds is what the user made: it stays, as it
    // was shown, and the file that could not be read is named.
    QCOMPARE(f.scene()->items().size(), 1);
    img = static_cast<CObjImage*>(f.scene()->items().first());
    QCOMPARE(img->getShowImage().size(), shown);
    if (reason.isEmpty())
        return;
    const QString told = GlobalCfg::getInstance()->m_strErrReason;
    QVERIFY2(told.contains(path) && told.contains(reason), qPrintable(told));
}

void TestImageFiles::startupSaysWhyTheLastDocumentWaits()
{
    // The last document's cropped picture is now a pipe: the start neither
    // hangs nor passes over it, and the document file stays as it was.
    MainWindowFixture f;
    f.facade()->setLensSize(100);
    const QString path = f.app.filePath(QStringLiteral("pic.png"));
    const QString doc = f.app.filePath(QStringLiteral("last.bwf"));
    QVERIFY(makePicture(Damage::None, path));
    QVERIFY(f.facade()->createImage(path));
    QVariantMap crop{{KindKey::ImageMinRect, true}};
    f.facade()->setImagePropery(crop);
    QVERIFY(f.facade()->saveFile(doc, QString()));
    f.facade()->newJobFile(f.app.filePath(QStringLiteral("jobs/&.bwf")));
    QFile saved(doc);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    saved.close();
    QVERIFY(makePicture(Damage::Fifo, path));
    f.store()->setParam(QLatin1String(SettingKeys::FileOpenLastFile), 1.0);
    f.store()->setParam(QLatin1String(SettingKeys::FileStrName), doc);

    BoxAnswers boxes(QMessageBox::Ok);
    const PipeRelease release(path);
    QElapsedTimer t;
    t.start();
    f.window->initShow();
    QTRY_COMPARE(boxes.texts.size(), 1);
    QVERIFY2(t.elapsed() < PipeRelease::kReleaseAfterMs, "waited for the pipe's writer");
    QVERIFY2(boxes.texts.first().contains(path) && boxes.texts.first().contains(QStringLiteral("不是普通文件")),
             qPrintable(boxes.texts.first()));
    QCOMPARE(f.window->curFile(), f.app.filePath(QStringLiteral("jobs/&.bwf")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), bytes);
}

void TestImageFiles::largePictureDecodesBehindTheWaitSign()
{
    // 16000 x 4000 at 1 bit a pixel takes half a second and more to become
    // a grey base: the window's event loop keeps running meanwhile, under
    // the wait dialog.
    FacadeFixture f;
    const QString path = f.app.filePath(QStringLiteral("large.png"));
    QVERIFY(ImportImages::writeBlankPng(path, 16000, 4000));
    bool sawWaitSign = false;
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] {
        ++ticks;
        for (QWidget* w : QApplication::topLevelWidgets())
            sawWaitSign = sawWaitSign || (w->objectName() == QLatin1String("WaitDialog") && w->isVisible());
    });
    tick.start(5);
    QVERIFY(f.view->createImage(path));
    tick.stop();
    QVERIFY(ticks > 0);
    QVERIFY(sawWaitSign);
    QCOMPARE(f.scene()->items().size(), 1);
}

QTEST_MAIN(TestImageFiles)
#include "tst_imagefiles.moc"
