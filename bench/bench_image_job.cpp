// A picture's job: an 8 x 8 black picture shown 100 mm wide, every pixel of
// its raster a dot, at 500, 1000 and 2000 dpi: records per second and the
// process's peak. Then the same picture 300 mm wide at 2000 dpi, whose 558
// million dots pass what the link can number: the time of its refusal and
// the memory it took.
// Usage: bench_image_job [dpi mm]   (without: every case, each in a process
// of its own, so that each peak is its own)
// Targets: the 2000 dpi, 100 mm job under 1 GB at its peak; the refusal
// under 100 ms and under 5 MB.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include "app/services/globalcfg.h"
#include "app/services/hugepages.h"
#include "app/startup.h"
#include "document/model/document.h"
#include "jobs/records/markdata.h"
#include "objects/cobjimage.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"

#include "benchprocess.h"
#include "benchverdict.h"

namespace {

using BenchProcess::statusKiB;

constexpr int kLensMm = 100;

// One case in this process; prints one line beginning "case".
int runCase(int dpi, double mm)
{
    GlobalCfg::getInstance()->Init(kLensMm, kLensMm, 10 * kLensMm, 10 * kLensMm);
    Document doc;
    doc.setRealSize(10 * kLensMm, 10 * kLensMm, 100 * kLensMm, 100 * kLensMm);
    doc.setDevSize(kLensMm, kLensMm);
    doc.setVirSize(65535, 65535);
    doc.setSelMark(false);
    QImage black(8, 8, QImage::Format_RGB32);
    black.fill(Qt::black);
    CObjImage* obj = doc.createObjImage();
    obj->setImage(black, true);
    QVariantMap map{{KindKey::ImageFinalMode, KindValue::ImageBlack},
                    {KindKey::ImageUserDpi, true},
                    {KindKey::ImageUserDpiX, dpi},
                    {KindKey::ImageUserDpiY, dpi},
                    {ObjKey::ObjectWidth, mm},
                    {ObjKey::ObjectHeight, mm}};
    obj->setProperty(map, true);
    doc.addObjItem(obj);
    obj->SetCenterPos(0, 0);
    const long before = statusKiB("VmHWM:");
    QElapsedTimer t;
    t.start();
    const MarkDataList job = doc.buildData(100, 1, 1);
    const qint64 ns = t.nsecsElapsed();
    const long peak = statusKiB("VmHWM:");
    const QString reason = GlobalCfg::getInstance()->m_strErrReason;
    std::printf("case %d %.0f %d %lld %ld %ld %s\n", dpi, mm, job.size(), static_cast<long long>(ns), before, peak,
                job.isEmpty() ? qPrintable(reason.isEmpty() ? QStringLiteral("(no reason)") : reason) : "-");
    return 0;
}

struct Result
{
    bool ok = false;
    int records = 0;
    double ms = 0;
    double beforeMb = 0;
    double peakMb = 0;
    QString reason;
};

Result runChild(const QString& self, int dpi, double mm)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(self, {QString::number(dpi), QString::number(mm)});
    Result r;
    if (!p.waitForFinished(600000))
        return r;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("case "))
            continue;
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 8)
            continue;
        r.ok = true;
        r.records = f.at(3).toInt();
        r.ms = f.at(4).toLongLong() / 1e6;
        r.beforeMb = f.at(5).toLong() / 1024.0;
        r.peakMb = f.at(6).toLong() / 1024.0;
        r.reason = QString::fromUtf8(f.mid(7).join(' '));
    }
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Startup::prepareProcess();
    HugePages::endHeapAhead();
    QApplication app(argc, argv);
    if (argc > 2)
        return runCase(std::atoi(argv[1]), std::atof(argv[2]));

    BenchVerdict verdict;
    const QString self = QCoreApplication::applicationFilePath();
    std::printf("load average %s\n", BenchProcess::loadAverage().constData());
    for (int dpi : {500, 1000, 2000}) {
        const Result r = runChild(self, dpi, 100);
        if (!r.ok || r.records == 0) {
            std::printf("%4d dpi over 100 mm: not built %s\n", dpi, qPrintable(r.reason));
            verdict.unmeasured("picture job");
            continue;
        }
        std::printf("%4d dpi over 100 mm: %9d records in %7.0f ms, %5.1f M records/s, peak %6.0f MB "
                    "(%5.0f MB before the job, %4.1f bytes a record over it)\n",
                    dpi, r.records, r.ms, r.records / r.ms / 1000.0, r.peakMb, r.beforeMb,
                    (r.peakMb - r.beforeMb) * 1024 * 1024 / r.records);
        if (dpi == 2000)
            verdict.below("2000 dpi, 100 mm: peak", r.peakMb, 1024, "MB");
    }
    const Result refused = runChild(self, 2000, 300);
    if (!refused.ok) {
        verdict.unmeasured("2000 dpi, 300 mm: refusal");
    } else {
        std::printf("2000 dpi over 300 mm: %d records in %.1f ms, %.1f MB taken (peak %.0f MB): %s\n",
                    refused.records, refused.ms, refused.peakMb - refused.beforeMb, refused.peakMb,
                    qPrintable(refused.reason));
        verdict.below("2000 dpi, 300 mm: refusal time", refused.records == 0 ? refused.ms : 1e9, 100, "ms");
        verdict.below("2000 dpi, 300 mm: memory taken", refused.peakMb - refused.beforeMb, 5, "MB");
    }
    std::printf("load average %s\n", BenchProcess::loadAverage().constData());
    return verdict.exitCode();
}
