/*
 * Writes documents through the facade or directly through the document, opens them again and
 * checks what the open did to the objects, the current file path and the job parameters. An open
 * ends in one of three ways here: Opened, Kept when the user's document stays, or Incomplete when
 * the file's document took over with a part missing. Tests that need a special header save through
 * f.doc with a header of their own, and the resolution test writes the byte stream by hand.
 * Parameters live in f.params and its ini file, and failure reasons in the GlobalCfg singleton.
 */
#include <QtTest>

#include <QFile>
#include <QSettings>

#include "common/document_facadefixture.h"
#include "document/model/bwfformat.h"
#include "objects/cobj3d.h"
#include "objects/cobjimage.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"

// Saving and opening documents through the facade: the job parameters that
// travel in the header, and opens that must not cost the user anything.
class TestFacadeFiles : public QObject
{
    Q_OBJECT

private:
    // Gives an empty array when the file cannot be opened, so a missing file and an empty one look
    // alike; failedOpenCostsNothing therefore checks existence separately.
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A failing QVERIFY marks the test as failed but returns only from this helper, so the calling
    // test runs on. The file is closed, and its data written out, when the QFile goes out of
    // scope.
    static void writeAll(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void markParametersTravelWithTheDocument()
    {
        FacadeFixture f;
        f.params.setParam(QStringLiteral("MARK_PARAM/power"), 80.0);
        f.params.setParam(QStringLiteral("MARK_PARAM/markCount"), 3.0);
        f.view->createText(QStringLiteral("A"));
        const QString path = f.app.filePath(QStringLiteral("job.bwf"));
        QVERIFY(f.view->saveFile(path, QStringLiteral("00:01:00")));
        QCOMPARE(f.view->getCurFile(), path);

        QVariantMap header;
        // A second document reads the file, so the header can be inspected without touching the
        // facade's parameters.
        Document other;
        QVERIFY(other.open(path, header));
        QCOMPARE(header.value(QStringLiteral("MARK_PARAM/power")).toDouble(), 80.0);
        QCOMPARE(header.value(QStringLiteral("markTime")).toString(), QStringLiteral("00:01:00"));

        // The value must differ from the saved 80, otherwise the check after the open would pass
        // even if nothing had been restored.
        f.params.setParam(QStringLiteral("MARK_PARAM/power"), 20.0);
        QCOMPARE(f.view->openFile(path), OpenResult::Opened);
        QCOMPARE(f.params.readParam(QStringLiteral("MARK_PARAM/power")).toDouble(), 80.0);
        // The restored value has to reach the ini file as well as the value that readParam
        // returns.
        QSettings ini(f.params.configFilePath(), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("MARK_PARAM/power")).toDouble(), 80.0);
        QCOMPARE(f.doc.getObjList(0).size(), 1);
    }

    // Each row is one header entry that an open must ignore: a wrong group, an unknown key, a
    // value out of range or one of the wrong type. The value column is a QVariant so that each row
    // can carry its own type.
    void foreignHeaderEntriesStayOut_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("another group") << "SYS/lang" << QVariant(QStringLiteral("XX"));
        QTest::newRow("unknown mark key") << "MARK_PARAM/script" << QVariant(QStringLiteral("rm"));
        QTest::newRow("power above 100") << "MARK_PARAM/power" << QVariant(150.0);
        QTest::newRow("fractional count") << "MARK_PARAM/markCount" << QVariant(2.5);
        QTest::newRow("text for a number") << "MARK_PARAM/freq" << QVariant(QStringLiteral("fast"));
        QTest::newRow("not a number") << "MARK_PARAM/markSpeed" << QVariant(qQNaN());
        QTest::newRow("list") << "MARK_PARAM/jumpSpeed" << QVariant(QVariantList{1, 2});
    }

    void foreignHeaderEntriesStayOut()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        FacadeFixture f;
        // Gives the known keys valid values first, so a foreign entry that got through would show
        // as a change. MARK_PARAM/script is left unset and is compared with whatever readParam
        // returned for it before.
        f.params.setParam(QStringLiteral("MARK_PARAM/power"), 40.0);
        f.params.setParam(QStringLiteral("MARK_PARAM/markCount"), 1.0);
        f.params.setParam(QStringLiteral("MARK_PARAM/freq"), 30.0);
        f.params.setParam(QStringLiteral("MARK_PARAM/markSpeed"), 500.0);
        f.params.setParam(QStringLiteral("MARK_PARAM/jumpSpeed"), 2000.0);
        f.params.setParam(QStringLiteral("SYS/lang"), QStringLiteral("EN_US"));
        const QVariant before = f.params.readParam(key);
        // Comparing the raw bytes also catches an entry that is written to the ini file under some
        // other key.
        const QByteArray iniBefore = readAll(f.params.configFilePath());

        f.view->createText(QStringLiteral("A"));
        const QString path = f.app.filePath(QStringLiteral("foreign.bwf"));
        // Saved through the document, because here the caller supplies the header and can put in
        // an entry of its choice.
        QVERIFY(f.doc.save(path, {{key, value}, {QStringLiteral("markTime"), QStringLiteral("x")}}));
        // A bad entry is skipped and does not fail the open: the document itself is still taken.
        QCOMPARE(f.view->openFile(path), OpenResult::Opened);
        QCOMPARE(f.params.readParam(key), before);
        QCOMPARE(readAll(f.params.configFilePath()), iniBefore);
    }

    // In the first row the file does not exist, in the second it has the right length but
    // meaningless content, and in the third it breaks off halfway.
    void failedOpenCostsNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("garbage") << "garbage";
        QTest::newRow("truncated") << "truncated";
    }

    void failedOpenCostsNothing()
    {
        QFETCH(QString, kind);
        FacadeFixture f;
        f.params.setParam(QStringLiteral("MARK_PARAM/power"), 40.0);
        f.view->createText(QStringLiteral("mine"));
        const QString mine = f.app.filePath(QStringLiteral("mine.bwf"));
        QVERIFY(f.view->saveFile(mine, QString()));

        // The broken file: a good document with other parameters, damaged.
        const QString broken = f.app.filePath(QStringLiteral("broken.bwf"));
        if (kind != QLatin1String("missing")) {
            // The damaged file carries power 90 while the user's value is 40, so a parameter taken
            // over from a failed open would be visible.
            f.params.setParam(QStringLiteral("MARK_PARAM/power"), 90.0);
            QVERIFY(f.doc.save(broken, {{QStringLiteral("MARK_PARAM/power"), 90.0}}));
            f.params.setParam(QStringLiteral("MARK_PARAM/power"), 40.0);
            const QByteArray good = readAll(broken);
            // The header stands at the start of the stream, so half a file may still offer a
            // readable power of 90. Parameters must therefore not be applied before the whole file
            // has been read.
            writeAll(broken, kind == QLatin1String("garbage") ? QByteArray(good.size(), '\xA5') : good.left(good.size() / 2));
        }
        const QByteArray brokenBytes = readAll(broken);

        QCOMPARE(f.view->openFile(broken), OpenResult::Kept);
        QCOMPARE(f.view->getCurFile(), mine);
        QCOMPARE(f.doc.getObjList(0).size(), 1);
        QCOMPARE(f.params.readParam(QStringLiteral("MARK_PARAM/power")).toDouble(), 40.0);
        QVERIFY(!GlobalCfg::getInstance()->m_strErrReason.isEmpty());

        // Saving afterwards goes to the user's file, never over the broken one.
        QVERIFY(f.view->saveFile(QString(), QString()));
        QCOMPARE(readAll(broken), brokenBytes);
        // For the missing file both byte arrays are empty, so only this check notices if the open
        // or the save had created it.
        QCOMPARE(QFileInfo::exists(broken), kind != QLatin1String("missing"));
    }

    // A file that replaced the document but lost a 3D model is told apart
    // from one that left the document as it was: the caller must not take it
    // for either a success or a document still the user's.
    void lostModelIsToldApart()
    {
        FacadeFixture f;
        f.params.setParam(QStringLiteral("MARK_PARAM/power"), 40.0);
        const QString model = f.app.filePath(QStringLiteral("part.stl"));
        // A single triangle in ASCII STL form is enough for a model that loads.
        writeAll(model, "solid p\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                        "vertex 0 1 0\nendloop\nendfacet\nendsolid p\n");
        // Created first, so it gets the number 0 and the name 3D-0 that the error text must
        // mention.
        CObj3D* obj = f.doc.createObj3D();
        QVERIFY(obj->LoadFile(model));
        f.doc.addObjItem(obj);
        f.view->createText(QStringLiteral("kept"));
        const QString path = f.app.filePath(QStringLiteral("model.bwf"));
        QVERIFY(f.doc.save(path, {{QStringLiteral("MARK_PARAM/power"), 70.0}}));
        // Empties the document, so the text created next stands for the user's work that the open
        // replaces.
        f.view->newJobFile(f.app.filePath(QStringLiteral("&.bwf")));
        f.view->createText(QStringLiteral("mine"));
        // "temp" is a file: the model cannot be put back.
        writeAll(f.app.filePath(QStringLiteral("temp")), QByteArray());

        // The text must come from this open and not from an earlier test in the same process.
        GlobalCfg::getInstance()->m_strErrReason.clear();
        QCOMPARE(f.view->openFile(path), OpenResult::Incomplete);
        QVERIFY(GlobalCfg::getInstance()->m_strErrReason.contains(QStringLiteral("3D-0")));
        // The file's document, less the model, is the one open now.
        QCOMPARE(f.view->getCurFile(), path);
        // Two objects were saved, the model and a text; only the text comes back, and the
        // parameters are taken from the file, 70 in place of 40.
        QCOMPARE(f.doc.getObjList(0).size(), 1);
        QCOMPARE(f.doc.getObjList(0).first()->getType(), int(CObjBase::TYPE_TEXT));
        QCOMPARE(f.params.readParam(QStringLiteral("MARK_PARAM/power")).toDouble(), 70.0);
    }

    // A document's picture resolutions: the marking image is that many
    // pixels an inch, so a value beyond what the image page offers (50 to
    // 2000) asks gigabytes of the job. Taken to the nearest bound, a value
    // that is no number as a new picture's 254, and each one listed in the
    // notice the open gives; what the picture then marks with is that value.
    void pictureResolutionOnOpen_data()
    {
        QTest::addColumn<QVariant>("storedX");
        QTest::addColumn<QVariant>("storedY");
        QTest::addColumn<int>("usedX");
        QTest::addColumn<int>("usedY");
        QTest::addColumn<QStringList>("notice"); // lines of the open's notice; empty: none
        const QString x = QStringLiteral("图片 picture: ImageUserDpiX = ");
        const QString y = QStringLiteral("图片 picture: ImageUserDpiY = ");
        const QString over = QStringLiteral(" 超出范围（50 至 2000），已改用 ");
        for (int v : {5000, 100000, -5, 0, 49, 2001}) {
            // Values above 2000 go down to 2000 and the rest of this list goes up to 50: 5000
            // gives 2000, 49 gives 50, -5 gives 50.
            const int used = v > 2000 ? 2000 : 50;
            QTest::addRow("%d", v) << QVariant(v) << QVariant(v) << used << used
                                   << QStringList{x + QString::number(v) + over + QString::number(used),
                                                  y + QString::number(v) + over + QString::number(used)};
        }
        // The bounds themselves are allowed, so they stay as they are and give no notice.
        for (int v : {50, 2000})
            QTest::addRow("%d", v) << QVariant(v) << QVariant(v) << v << v << QStringList();
        QTest::newRow("a text") << QVariant(QStringLiteral("fine")) << QVariant(QStringLiteral("fine")) << 254 << 254
                                << QStringList{x + QStringLiteral("fine 不是数值，已改用 254"),
                                               y + QStringLiteral("fine 不是数值，已改用 254")};
        // Text that reads as a number counts as one, surrounding blanks included.
        QTest::newRow("a number as text") << QVariant(QStringLiteral(" 300 ")) << QVariant(300) << 300 << 300
                                          << QStringList();
        // Rounding comes before the range check. Taken unrounded, 2000.4 and 49.5 would both be
        // out of range and would produce a notice.
        QTest::newRow("a fraction, rounded") << QVariant(2000.4) << QVariant(49.5) << 2000 << 50 << QStringList();
        // The axes are judged separately: X stays at 300 and only Y is replaced and listed.
        QTest::newRow("Y alone beyond") << QVariant(300) << QVariant(5000.0) << 300 << 2000
                                        << QStringList{y + QStringLiteral("5000") + over + QStringLiteral("2000")};
    }

    // Builds the file by hand so that the stored resolutions reach the reader exactly as the row
    // gives them, whatever their type.
    void pictureResolutionOnOpen()
    {
        QFETCH(QVariant, storedX);
        QFETCH(QVariant, storedY);
        QFETCH(int, usedX);
        QFETCH(int, usedY);
        QFETCH(QStringList, notice);
        FacadeFixture f;
        // An 8 x 8 black picture 20 mm wide, its values as a file holds them.
        QImage black(8, 8, QImage::Format_RGB32);
        black.fill(Qt::black);
        // This object serves only to obtain a complete property map; it is never added to the
        // document, so the test deletes it.
        CObjImage* made = f.doc.createObjImage();
        made->setImage(black, true);
        QVariantMap size{{QLatin1String(ObjKey::ObjectWidth), 20.0}, {QLatin1String(ObjKey::ObjectHeight), 20.0}};
        made->setProperty(size, true);
        QVariantMap props = made->getProperty();
        delete made;
        // The entry refers to the object just deleted and would mean nothing in a file.
        props.remove(QLatin1String(ObjKey::ObjectSelfPtr));
        props.insert(QLatin1String(KindKey::ImageUserDpiX), storedX);
        props.insert(QLatin1String(KindKey::ImageUserDpiY), storedY);
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            // QDataStream encodes some types differently from version to version, so the writer
            // must use the version of the format.
            out.setVersion(BwfFormat::StreamVersion);
            const QVariantMap header{{QLatin1String(BwfFormat::KeyGroup), true},
                                     {QLatin1String(BwfFormat::KeyRawImage), true}};
            out << header << qint32(1);
            for (int i = 0; i < BwfFormat::PenCount; ++i)
                out << QVariantMap();
            // The stream carries no field names, so order and integer widths must match what the
            // reader expects; the qint32 casts fix the width. A change to the format has to be
            // repeated here.
            out << qint32(1) << qint32(CObjBase::TYPE_IMAGE) << QStringLiteral("picture") << props << black
                << QTransform() << QTransform() << QPointF(0, 0) << false << qint32(0);
        }
        const QString path = f.app.filePath(QStringLiteral("picture.bwf"));
        writeAll(path, bytes);

        // Replacing a resolution still counts as a full open; the user learns of it only through
        // the notice.
        QCOMPARE(f.view->openFile(path), OpenResult::Opened);
        QCOMPARE(f.doc.getObjList(0).size(), 1);
        CObjImage* img = qobject_cast<CObjImage*>(f.doc.getObjList(0).first());
        QVERIFY(img);
        const QVariantMap taken = img->getProperty();
        QCOMPARE(taken.value(QLatin1String(KindKey::ImageUserDpiX)).toInt(), usedX);
        QCOMPARE(taken.value(QLatin1String(KindKey::ImageUserDpiY)).toInt(), usedY);
        const QString told = f.view->openReplacedValues();
        if (notice.isEmpty()) {
            QVERIFY2(told.isEmpty(), qPrintable(told));
        } else {
            QVERIFY2(told.contains(QStringLiteral("图片分辨率超出范围")), qPrintable(told));
            // Whole lines are compared, so a line must match completely, with its key, the stored
            // value and the value used.
            const QStringList lines = told.split(QLatin1Char('\n'));
            for (const QString& line : notice)
                QVERIFY2(lines.contains(line), qPrintable(told + QStringLiteral("\nwants: ") + line));
        }
        // The marking image is made at the value taken, X for both axes.
        const QVariantMap data = img->getAllData();
        // The image travels as a void pointer in a variant. value() gives null if the entry is
        // missing or holds another type, hence the check before it is used.
        const QImage* mark = static_cast<const QImage*>(data.value(QStringLiteral("DataFill")).value<void*>());
        QVERIFY(mark);
        // Pixels are dots per inch times 20 mm over 25.4, cut to a whole number: 300 gives 236,
        // 2000 gives 1574. In the row with X 300 and Y 2000 the height is 236 as well.
        QCOMPARE(mark->width(), int(usedX * 20.0 / 25.4));
        QCOMPARE(mark->height(), int(usedX * 20.0 / 25.4));
    }

    // The file is saved before the text is created, so a file without objects must count as a
    // success and remove the text.
    void emptyDocumentOpens()
    {
        FacadeFixture f;
        const QString path = f.app.filePath(QStringLiteral("empty.bwf"));
        QVERIFY(f.view->saveFile(path, QString()));
        f.view->createText(QStringLiteral("A"));
        QCOMPARE(f.view->openFile(path), OpenResult::Opened);
        QVERIFY(f.doc.getObjList(0).isEmpty());
        QCOMPARE(f.view->getCurFile(), path);
    }

    void saveReportsFailure()
    {
        FacadeFixture f;
        f.view->createText(QStringLiteral("A"));
        const QString good = f.app.filePath(QStringLiteral("a.bwf"));
        QVERIFY(f.view->saveFile(good, QString()));
        // The folder does not exist, so the save fails, and the current path must stay on the last
        // file that was really saved.
        QVERIFY(!f.view->saveFile(f.app.filePath(QStringLiteral("no/such/folder/b.bwf")), QString()));
        QCOMPARE(f.view->getCurFile(), good);

        FacadeFixture fresh;
        QVERIFY(!fresh.view->saveFile(QString(), QString())); // no path yet
    }

    // Starting a new job empties the document and takes the given path as the current one, the &
    // in the name unchanged.
    void newJobFileClears()
    {
        FacadeFixture f;
        f.view->createText(QStringLiteral("A"));
        f.view->newJobFile(f.app.filePath(QStringLiteral("&.bwf")));
        QVERIFY(f.doc.getObjList(0).isEmpty());
        QCOMPARE(f.view->getCurFile(), f.app.filePath(QStringLiteral("&.bwf")));
    }

    void fileLists()
    {
        FacadeFixture f;
        QDir(f.app.path()).mkpath(QStringLiteral("lib/sub"));
        // An hour back, so that the times set below all lie in the past.
        const QDateTime base = QDateTime::currentDateTime().addSecs(-3600);
        const QStringList names{QStringLiteral("lib/a.plt"), QStringLiteral("lib/sub/b.plt"),
                                QStringLiteral("lib/c.plt")};
        const QList<int> hours{10, 12, 11};
        for (int i = 0; i < names.size(); ++i) {
            QFile file(f.app.filePath(names.at(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
            // Without the flush the buffered byte would be written on closing, after setFileTime,
            // and would set the modification time to now.
            file.flush();
            // The list entries are multiplied by 60 seconds, so the files lie minutes apart: 10,
            // 12 and 11 minutes after base.
            file.setFileTime(base.addSecs(hours.at(i) * 60), QFileDevice::FileModificationTime);
        }
        const QStringList newest = f.view->getFileNames(f.app.filePath(QStringLiteral("lib")), QStringLiteral("*.plt"));
        // The newest comes first, so minutes 12, 11, 10 give b, c, a, with b found in the
        // subfolder. The extra parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(newest, (QStringList{f.app.filePath(names.at(1)), f.app.filePath(names.at(2)),
                                      f.app.filePath(names.at(0))}));
        QCOMPARE(f.view->getSourceFileNames(f.app.filePath(QStringLiteral("lib"))).size(), 3);
        QVERIFY(!f.view->delFont(QStringLiteral("No Such Family")));
        QVERIFY(f.view->delFile(f.app.filePath(names.at(0))));
        // The same file again: it is already gone, so the second deletion must report failure.
        QVERIFY(!f.view->delFile(f.app.filePath(names.at(0))));
    }
};

QTEST_MAIN(TestFacadeFiles)
#include "tst_facadefiles.moc"
