// libFuzzer target: the reader of pen files and parameter templates, and the
// template rewrite, on arbitrary file bytes. Findings besides crashes:
//   - a value handed to a pen that is outside its range (PenLimits);
//   - a rewrite that changes a key or value it was not asked to change, or
//     does not hold the values it wrote.
// The first byte chooses the values written and the laser kind.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdlib>

#include "app/services/parammanage.h"
#include "jobs/pens/penfiles.h"
#include "jobs/pens/penlimits.h"
#include "ui/mark/paramtemplatefile.h"

namespace {

struct Env
{
    Env()
    {
        static int argc = 1;
        static char name[] = "fuzz_penfile";
        static char* argv[] = {name, nullptr};
        app = new QCoreApplication(argc, argv);
        store = new ParamManage;
        file = dir.filePath(QStringLiteral("default"));
    }
    QCoreApplication* app;
    ParamManage* store;
    QTemporaryDir dir;
    QString file;
};

Env& env()
{
    static Env e;
    return e;
}

QMap<QString, QVariant> parse(const QByteArray& bytes)
{
    QMap<QString, QVariant> out;
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/fuzz-penfile-XXXXXX"));
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        std::abort();
    file.close();
    QSettings settings(file.fileName(), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    for (const QString& key : settings.allKeys())
        out.insert(key, settings.value(key));
    return out;
}

void mustPass(const QVariantMap& map, int laserType)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!PenLimits::check(it.key(), it.value(), laserType).isEmpty())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Env& e = env();
    if (size < 1 || size > 64 * 1024)
        return 0;
    const uint8_t mode = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));
    const int laserType = mode % 6;
    e.store->setTmpParam(QStringLiteral("LASER/iLaserType"), laserType);

    {
        QFile f(e.file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            std::abort();
    }
    // The reader: what reaches a pen is always inside its range.
    QString refusal;
    mustPass(PenFiles::readPen(e.file, &refusal), laserType);
    QMap<QString, double> defaults;
    for (const QString& key : ParamTemplateFile::keys())
        defaults.insert(key, 1);
    const QMap<QString, double> read = ParamTemplateFile::read(e.file, defaults, &refusal);
    for (auto it = read.cbegin(); it != read.cend(); ++it) {
        if (!PenLimits::check(it.key(), it.value(), laserType).isEmpty())
            std::abort();
    }

    // The rewrite: every other key as before, the written ones as given.
    ParamTemplateFile::Values values;
    int i = 0;
    for (const QString& key : ParamTemplateFile::keys()) {
        if ((mode >> 3) & 1 || i % 2 == 0)
            values.append({key, double(i * 10 + (mode >> 4))});
        ++i;
    }
    QByteArray out;
    if (!ParamTemplateFile::rewrite(bytes, values, out))
        return 0;
    QMap<QString, QVariant> before = parse(bytes);
    QMap<QString, QVariant> after = parse(out);
    for (const auto& kv : values) {
        const QString full = QStringLiteral("PARAM/") + kv.first;
        if (after.take(full).toDouble() != kv.second)
            std::abort();
        before.remove(full);
    }
    if (before != after)
        std::abort();
    return 0;
}
