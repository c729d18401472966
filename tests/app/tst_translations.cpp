/*
 * Checks that the Chinese texts of the program have English entries and that a Chinese font is
 * there to draw them. The core is missingEnglish: it runs lupdate over source folders, reads the
 * resulting .ts file and the English ones with readTs, and lists texts whose key has no usable
 * entry. The checker test runs it on small made-up sources with known answers, and
 * programHasEnglish then runs the same function on the real source tree. The duplicate check needs
 * only readTs, and the font test stands apart from both.
 */
#include <QtTest>

#include <QFontInfo>
#include <QLibraryInfo>
#include <QXmlStreamReader>

#include "app/startup.h"
#include "common/testpaths.h"

namespace {

// The folders whose sources make up the program (the engine and the windows).
const QStringList kProgramDirs = {"app", "objects", "document", "link", "jobs", "import", "camera", "ui"};

// Tests UTF-16 units one by one, and a single hit is enough. The ranges take in CJK punctuation
// and full-width forms as well as ideographs, so "：" (U+FF1A) counts while "..." does not.
// Characters stored as surrogate pairs fall outside them.
bool hasCjk(const QString& text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 0x3000 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF)
            || (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

struct Message {
    QString context;
    QString source;
    QString comment;    // disambiguation: part of the look-up key
    QString translation;
    bool unfinished = false;
    // Joins the parts with the control character U+0004, so that texts cannot run together:
    // context "ab" with source "c" gives another key than "a" with "bc".
    QString key() const { return context + QChar(4) + source + QChar(4) + comment; }
};

// Streams through the file and returns its messages in file order. A file that cannot be opened
// gives an empty list, and malformed XML ends the loop with the messages read so far, so callers
// that need entries have to check for them.
QList<Message> readTs(const QString& path)
{
    QList<Message> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&file);
    QString context;
    Message msg;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringRef name = xml.name();
            if (name == QLatin1String("name")) {
                // Stands once per context, ahead of its messages, so the value is kept and copied
                // into each message that follows.
                context = xml.readElementText();
            } else if (name == QLatin1String("message")) {
                msg = Message();
                msg.context = context;
            } else if (name == QLatin1String("source")) {
                msg.source = xml.readElementText();
            } else if (name == QLatin1String("comment")) {
                msg.comment = xml.readElementText();
            } else if (name == QLatin1String("translation")) {
                // The attribute has to be read first: readElementText moves the reader on to the
                // end tag, where the attributes are gone. IncludeChildElements joins the text of
                // nested elements, such as plural forms, instead of raising an error.
                msg.unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
                msg.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            out.append(msg);
            msg = Message();
        }
    }
    return out;
}

// Prefers the lupdate of the Qt in use over one found on the PATH. The result is empty when
// neither exists; the process then fails to start and missingEnglish reports that through its
// error text.
QString lupdatePath()
{
    const QString beside = QLibraryInfo::location(QLibraryInfo::BinariesPath) + QStringLiteral("/lupdate");
    return QFileInfo::exists(beside) ? beside : QStandardPaths::findExecutable(QStringLiteral("lupdate"));
}

// Every translatable text of the sources under root/dirs (tr, translate,
// QT_TR_NOOP/QT_TRANSLATE_NOOP and form texts, with the context Qt looks them
// up by) that has no usable English entry in the given .ts files. A text
// without CJK characters is shown as it is and needs no entry; an entry counts
// when its translation is not empty and not itself Chinese.
QStringList missingEnglish(const QString& root, const QStringList& dirs, const QStringList& tsFiles, QString* error)
{
    QTemporaryDir work;
    const QString extracted = work.filePath(QStringLiteral("extracted.ts"));
    QStringList args = {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                        QStringLiteral("-I"), root};
    for (const QString& dir : dirs)
        args << QDir(root).filePath(dir);
    args << QStringLiteral("-ts") << extracted;
    QProcess lupdate;
    // Puts what lupdate writes to stderr into readAll as well, so the error text below holds its
    // messages.
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(lupdatePath(), args);
    // waitForFinished is false both after 60 seconds and when the program never started. The empty
    // list returned here looks the same as "nothing missing", so a caller must test error before
    // trusting the result.
    if (!lupdate.waitForFinished(60000) || lupdate.exitCode() != 0 || !QFileInfo::exists(extracted)) {
        *error = QStringLiteral("lupdate failed: ") + QString::fromLocal8Bit(lupdate.readAll()) + lupdate.errorString();
        return {};
    }

    // Keys from all the files go into one set, so a usable entry in any of them is enough.
    QSet<QString> english;
    for (const QString& ts : tsFiles) {
        for (const Message& m : readTs(ts)) {
            if (!m.translation.trimmed().isEmpty() && !hasCjk(m.translation))
                english.insert(m.key());
        }
    }
    QStringList missing;
    // The extracted file goes through the same reader as the English ones, so both sides build
    // their keys alike. A text with a disambiguation comment therefore needs an entry with that
    // same comment.
    for (const Message& m : readTs(extracted)) {
        if (hasCjk(m.source) && !english.contains(m.key()))
            missing.append(m.context + QStringLiteral(": ") + m.source
                           + (m.comment.isEmpty() ? QString() : QStringLiteral(" (") + m.comment + QLatin1Char(')')));
    }
    // Sorted so that the result does not depend on the order in which lupdate meets the texts,
    // which lets checker compare whole lists.
    missing.sort();
    missing.removeDuplicates();
    return missing;
}

// Builds a .ts file with a single message. The arguments go in as raw XML, so source must not hold
// characters such as "<" or "&". The three-argument arg() replaces all markers in one pass, so a
// "%1" inside a text stays as it is.
QString tsText(const QString& context, const QString& source, const QString& translationElement)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                          "<TS version=\"2.1\" language=\"en_US\" sourcelanguage=\"zh_CN\">\n"
                          "<context>\n    <name>%1</name>\n    <message>\n        <source>%2</source>\n"
                          "        %3\n    </message>\n</context>\n</TS>\n")
        .arg(context, source, translationElement);
}

// The file is closed, and so flushed, when the function returns, which has to happen before
// lupdate reads it.
void write(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void checker_data();
    void checker();
    void programHasEnglish();
    void programHasOneEntryPerText();
    void chineseFont();
};

void TestTranslations::checker_data()
{
    QTest::addColumn<QString>("source");     // a .cpp, or a .ui form when it starts with "<"
    QTest::addColumn<QString>("ts");         // the English file, empty for none
    QTest::addColumn<QStringList>("missing");

    // The Q_OBJECT class gives tr() its context: lupdate files the text under "Panel", which is
    // what the expected lists name.
    const QString cls = QStringLiteral("#include <QObject>\nclass Panel : public QObject {\n    Q_OBJECT\n"
                                       "    void f() { tr(\"%1\"); }\n};\n");
    const QString done = QStringLiteral("<translation>Hello</translation>");
    QTest::newRow("entry in the class's context")
        << cls.arg("你好") << tsText("Panel", "你好", done) << QStringList();
    // Same text, but the key starts with "QObject" instead of "Panel", so the entry does not
    // match.
    QTest::newRow("entry under another context")
        << cls.arg("你好") << tsText("QObject", "你好", done) << QStringList{"Panel: 你好"};
    QTest::newRow("unfinished, empty")
        << cls.arg("你好") << tsText("Panel", "你好", "<translation type=\"unfinished\"></translation>")
        << QStringList{"Panel: 你好"};
    QTest::newRow("Chinese copied as translation")
        << cls.arg("你好") << tsText("Panel", "你好", "<translation>你好</translation>") << QStringList{"Panel: 你好"};
    QTest::newRow("ASCII text needs no entry") << cls.arg("...") << QString() << QStringList();
    QTest::newRow("full-width punctuation counts as Chinese")
        << cls.arg("：") << QString() << QStringList{"Panel: ："};
    QTest::newRow("translate with its own context")
        << QStringLiteral("#include <QCoreApplication>\nQString f() { return QCoreApplication::translate(\"Job\", \"关闭\"); }\n")
        << tsText("Job", "关闭", "<translation>Close</translation>") << QStringList();
    QTest::newRow("no-op marker without entry")
        << QStringLiteral("#include <QObject>\nconst char* t = QT_TRANSLATE_NOOP(\"MessageBox\", \"是\");\n")
        << QString() << QStringList{"MessageBox: 是"};
    // The text marked notr="true" is skipped by lupdate, so it is not expected as missing although
    // it has no entry.
    QTest::newRow("form text under the form's class")
        << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n <class>PenPanel</class>\n"
                          " <widget class=\"QWidget\" name=\"PenPanel\">\n  <property name=\"windowTitle\">\n"
                          "   <string>图层</string>\n  </property>\n  <property name=\"toolTip\">\n"
                          "   <string notr=\"true\">不译</string>\n  </property>\n </widget>\n</ui>\n")
        << tsText("PenPanel", "图层", "<translation>Pen</translation>") << QStringList();
    QTest::newRow("form text without entry")
        << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n <class>PenPanel</class>\n"
                          " <widget class=\"QWidget\" name=\"PenPanel\">\n  <property name=\"windowTitle\">\n"
                          "   <string>图层</string>\n  </property>\n </widget>\n</ui>\n")
        << QString() << QStringList{"PenPanel: 图层"};
}

void TestTranslations::checker()
{
    QFETCH(QString, source);
    QFETCH(QString, ts);
    QFETCH(QStringList, missing);

    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath("src"));
    // lupdate chooses its parser by the file extension, so a form has to be saved as .ui.
    write(root.filePath(source.startsWith('<') ? "src/panel.ui" : "src/panel.cpp"), source);
    QStringList tsFiles;
    if (!ts.isEmpty()) {
        write(root.filePath("EN_US.ts"), ts);
        tsFiles << root.filePath("EN_US.ts");
    }
    QString error;
    const QStringList found = missingEnglish(root.path(), {"src"}, tsFiles, &error);
    // Comes before the comparison, because a failed run returns an empty list and would satisfy
    // the rows that expect nothing missing.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(found, missing);
}

void TestTranslations::programHasEnglish()
{
    const QString root = QString::fromUtf8(BEAMDESK_SOURCE_DIR);
    QStringList tsFiles;
    const QFileInfoList files = QDir(root + "/language/EN_US").entryInfoList({"*.ts"}, QDir::Files, QDir::Name);
    for (const QFileInfo& info : files)
        tsFiles << info.absoluteFilePath();
    // With no files at all, each Chinese text would be reported; this stops earlier, at the real
    // cause.
    QVERIFY(!tsFiles.isEmpty());

    QString error;
    const QStringList missing = missingEnglish(root, kProgramDirs, tsFiles, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Each text gets its own line in the log, since the failure message below carries only the
    // number.
    for (const QString& text : missing)
        qWarning().noquote() << "no English for" << text;
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 texts without English (listed above)").arg(missing.size())));
}

// lrelease keeps one of two entries with the same context and source (and
// says so on every build); which one depends on the order it reads the files.
void TestTranslations::programHasOneEntryPerText()
{
    const QString root = QString::fromUtf8(BEAMDESK_SOURCE_DIR);
    // Maps each key to the file that had it first. Further entries are reported against that file,
    // also when the repeat is in the same one.
    QHash<QString, QString> firstFile;
    QStringList twice;
    const QFileInfoList files = QDir(root + "/language/EN_US").entryInfoList({"*.ts"}, QDir::Files, QDir::Name);
    for (const QFileInfo& info : files) {
        for (const Message& m : readTs(info.absoluteFilePath())) {
            const auto seen = firstFile.constFind(m.key());
            if (seen != firstFile.constEnd())
                twice << m.context + QStringLiteral(": ") + m.source + QStringLiteral(" in ") + *seen
                             + QStringLiteral(" and ") + info.fileName();
            else
                firstFile.insert(m.key(), info.fileName());
        }
    }
    // Without this, a missing or empty folder would pass as free of duplicates.
    QVERIFY(!firstFile.isEmpty());
    QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QLatin1Char('\n'))));
}

void TestTranslations::chineseFont()
{
    // The forms name "微软雅黑"; with the substitutes a CJK face the set-up
    // installs draws it, with every glyph of the Chinese texts.
    Startup::installFontSubstitutes();
    const QFont font(QStringLiteral("微软雅黑"));
    // QFontInfo tells the family really used for drawing, whereas QFont::family() would just
    // repeat the requested name.
    const QString family = QFontInfo(font).family();
    QVERIFY2(family == QLatin1String("WenQuanYi Micro Hei") || family == QLatin1String("Noto Sans CJK SC"),
             qPrintable("drawn with " + family));
    const QFontMetrics metrics(font);
    for (const QChar c : QStringLiteral("当前打开文件对象属性设备请等待"))
        QVERIFY2(metrics.inFont(c), qPrintable(QString(c)));
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
