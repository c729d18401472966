// Job build time against the machine's own marking time of the same job, and
// the peak memory of a job of ten million records.
// Usage: bench_jobs_build [case [MB]]   cases: text square photo objects big
// dxf (default all; dxf takes the drawing's size, 5 MB unless given; with
// BENCH_JOB_PARTS set in the environment it also times the drawing's paths
// made and joined on their own, before the job)
// Targets: each job built in under a thousandth of its marking time; the job
// of ten million records in under 400 MB over the document; the 5 MB
// drawing's job within 1 s and its whole run (import, job, save) under
// 600 MB; a larger drawing within 22 MB per MB of file over its records'
// own 20 bytes.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "app/services/globalcfg.h"
#include "app/services/hugepages.h"
#include "app/startup.h"
#include "document/model/document.h"
#include "import/dxf/dxfcfg.h"
#include "jobs/records/markdata.h"
#include "jobs/builders/marktimeestimate.h"
#include "objects/cobjimage.h"
#include "objects/cobjimageoutline.h"
#include "objects/cobjtext.h"
#include "objects/cobjvector.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"

#include "benchdxf.h"
#include "benchprocess.h"
#include "benchverdict.h"

namespace {

using BenchProcess::statusKiB;

constexpr int kLensMm = 100;

void setUp(Document& doc)
{
    GlobalCfg::getInstance()->Init(kLensMm, kLensMm, 10 * kLensMm, 10 * kLensMm);
    doc.setRealSize(10 * kLensMm, 10 * kLensMm, 100 * kLensMm, 100 * kLensMm);
    doc.setDevSize(kLensMm, kLensMm);
    doc.setVirSize(65535, 65535);
    doc.setSelMark(false);
}

// Builds the job, estimates its marking time and prints both with the ratio.
// Times are the best of three runs: the machine is shared, and the first run
// also pays for fresh pages.
void report(const char* name, Document& doc, BenchVerdict& verdict)
{
    constexpr int kRuns = 3;
    QElapsedTimer t;
    qint64 dataUs = -1, buildUs = -1;
    MarkDataList job;
    for (int run = 0; run < kRuns; ++run) {
        // The objects' own share: their marking data (hatch, text layout,
        // image effects), which the build asks for again.
        t.start();
        for (CObjBase* obj : doc.getMarkObjList())
            obj->getAllData();
        const qint64 d = t.nsecsElapsed() / 1000;
        dataUs = dataUs < 0 ? d : qMin(dataUs, d);
        job.clear();
        t.start();
        job = doc.buildData(100, 1, 1);
        const qint64 b = t.nsecsElapsed() / 1000;
        buildUs = buildUs < 0 ? b : qMin(buildUs, b);
    }
    const qint64 markUs = MarkTimeEstimate::calculate(job, kLensMm, MarkTimeEstimate::Timing());
    const double ratio = markUs > 0 ? double(buildUs) / double(markUs) : 1.0;
    std::printf("%-38s %8d records  build %7.1f ms (object data alone %7.1f ms)  marking %7.1f s  ratio 1/%-6.0f\n",
                name, job.size(), buildUs / 1000.0, dataUs / 1000.0, markUs / 1e6, ratio > 0 ? 1.0 / ratio : 0.0);
    // The target is a thousandth of the machine's marking time of the job.
    verdict.below(name, buildUs / 1000.0, markUs / 1e6, "ms");
}

void textPage(BenchVerdict& verdict)
{
    Document doc;
    setUp(doc);
    CObjText* t = doc.createObjText();
    QVariantMap map{{ObjKey::FillMode, 3},
                    {ObjKey::FillSpace, 0.02},
                    {KindKey::TextFontName, QStringLiteral("Liberation Sans")},
                    {KindKey::TextFontHeight, 8.0},
                    {KindKey::Text, QStringLiteral("ABCDEFGHIJ\nKLMNOPQRST\nUVWXYZabcd\nefghijklmn")}};
    t->setProperty(map, true);
    doc.addObjItem(t);
    t->SetCenterPos(0, 0);
    report("text page, 40 glyphs, 0.02 mm hatch", doc, verdict);
}

void hatchedSquare(BenchVerdict& verdict)
{
    Document doc;
    setUp(doc);
    CObjVector* v = doc.createObjVector();
    v->AppendRectangle(100, 100, 0, 0);
    v->setType(CObjBase::TYPE_RECT);
    QVariantMap map{{ObjKey::FillMode, 3}, {ObjKey::FillSpace, 0.01}};
    v->setProperty(map, true);
    doc.addObjItem(v);
    report("100 mm square, 0.01 mm hatch", doc, verdict);
}

void photo(BenchVerdict& verdict)
{
    Document doc;
    setUp(doc);
    // A photo-like grey image: smooth gradients with some texture.
    QImage img(1000, 1000, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int g = int(127.5 + 100 * std::sin(x * 0.013) * std::cos(y * 0.017) + 27 * std::sin((x + y) * 0.31));
            line[x] = qRgb(g, g, g);
        }
    }
    CObjImage* obj = doc.createObjImage();
    obj->setImage(img, true);
    QVariantMap map{{KindKey::ImageFinalMode, KindValue::ImageGray},
                    {KindKey::ImageUserDpi, true},
                    {KindKey::ImageUserDpiX, 254},
                    {KindKey::ImageUserDpiY, 254},
                    {ObjKey::ObjectWidth, 50.0},
                    {ObjKey::ObjectHeight, 50.0}};
    obj->setProperty(map, true);
    doc.addObjItem(obj);
    obj->SetCenterPos(0, 0);
    const QVariantMap data = obj->getAllData();
    const auto* mark = static_cast<const QImage*>(data.value(DataKey::DataFill).value<void*>());
    std::printf("  photo raster %d x %d pixels, %.3f mm per pixel\n", mark->width(), mark->height(),
                double(data.value(DataKey::ImageByteScal).toFloat()));
    report("50 x 50 mm photo, 254 dpi, dithered", doc, verdict);
}

void manyObjects(BenchVerdict& verdict)
{
    Document doc;
    setUp(doc);
    for (int i = 0; i < 10000; ++i) {
        const float x = float(i % 100) - 49.5f;
        const float y = float(i / 100) - 49.5f;
        if (i % 2 == 0) {
            CObjText* t = doc.createObjText();
            QVariantMap map{{ObjKey::FillMode, 1},
                            {KindKey::TextFontName, QStringLiteral("Liberation Sans")},
                            {KindKey::TextFontHeight, 0.6},
                            {KindKey::Text, QStringLiteral("A%1").arg(i % 10)}};
            t->setProperty(map, true);
            doc.addObjItem(t);
            t->SetCenterPos(x, y);
        } else {
            CObjVector* v = doc.createObjVector();
            v->AppendRectangle(0.6f, 0.6f, x, y);
            v->setType(CObjBase::TYPE_RECT);
            doc.addObjItem(v);
        }
    }
    report("10,000 objects (text, rectangles)", doc, verdict);
}

void bigJob(BenchVerdict& verdict)
{
    Document doc;
    setUp(doc);
    // A relief of 3163 x 3163 pixels: one record per pixel, ten million.
    const int side = 3163;
    auto* obj = new CObjImageOutline;
    obj->setDevSize(kLensMm, kLensMm);
    obj->setVirSize(65535, 65535);
    obj->setRealSize(10 * kLensMm, 10 * kLensMm);
    obj->m_imgOutline = QImage(side, side, QImage::Format_Grayscale8);
    for (int y = 0; y < side; ++y)
        std::memset(obj->m_imgOutline.scanLine(y), y % 256, size_t(side));
    obj->m_n3DType = KindValue::Image3DTypeRelief;
    obj->m_d3DDotPitch = 0.1;
    obj->m_d3DObjZLen = 10.0;
    doc.addObjItem(obj);
    const long before = statusKiB("VmRSS:");
    QElapsedTimer t;
    t.start();
    const MarkDataList job = doc.buildData(100, 1, 1);
    const qint64 ms = t.elapsed();
    const long peak = statusKiB("VmHWM:");
    std::printf("%-34s %9d records  build %9lld ms  peak %6.1f MB over the document (%6.1f MB in all)\n",
                "ten million records (relief)", job.size(), ms, (peak - before) / 1024.0, peak / 1024.0);
    std::printf("  sizeof(MarkData) = %zu bytes\n", sizeof(MarkData));
    if (job.size() >= 10000000)
        verdict.below("ten million records (relief), memory", (peak - before) / 1024.0, 400, "MB");
    else
        verdict.unmeasured("ten million records (relief), memory");
}

// The drawing of the DXF benchmarks: imported, its job built as Start
// builds it (Document::buildData, JobInput::take and the builder), then the
// document saved. Run alone: the peak is the process's.
void drawingJob(BenchVerdict& verdict, int megabytes)
{
    Document doc;
    setUp(doc);
    GlobalCfg::getInstance()->Init(150, 150, 1000, 1000);
    doc.setDevSize(150, 150);
    DxfCfg::getInstance()->m_fArcTolerance = 19.66f; // 0.03 mm on a 100 mm field
    DxfCfg::getInstance()->m_bHatchToPath = true;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.dxf"));
    int entities = 0;
    qint64 bytes = 0;
    if (!BenchDxf::writeDrawing(path, megabytes, entities, bytes)) {
        verdict.unmeasured("drawing's job");
        return;
    }
    const double fileMb = bytes / (1024.0 * 1024.0);
    QElapsedTimer t;
    t.start();
    CObjVector* drawing = doc.createObjVector();
    if (!drawing->LoadFile(path, 0)) {
        verdict.unmeasured("drawing's job");
        return;
    }
    QVariantMap outline{{ObjKey::FillMode, 1}, {ObjKey::FillType, 1}};
    drawing->setProperty(outline, true);
    doc.addObjItem(drawing);
    const qint64 importMs = t.elapsed();
    const long afterImport = statusKiB("VmHWM:");
    std::printf("  %s, %lld elements\n", drawing->outlineDeferred() ? "held as read" : "paths made at import",
                static_cast<long long>(drawing->outlineElementCount()));
    if (qEnvironmentVariableIsSet("BENCH_JOB_PARTS")) {
        // Where the job's time goes: the drawing's paths made, the object's
        // joined path, the walk.
        t.start();
        const double c0 = BenchProcess::processCpuMs(), m0 = BenchProcess::threadCpuMs();
        drawing->getAllData();
        const qint64 first = t.elapsed();
        std::printf("  parts: outline made: CPU %.0f ms, of it this thread %.0f ms\n",
                    BenchProcess::processCpuMs() - c0, BenchProcess::threadCpuMs() - m0);
        t.start();
        drawing->getAllData();
        std::printf("  parts: outline made and joined %lld ms, joined again %lld ms\n",
                    static_cast<long long>(first), static_cast<long long>(t.elapsed()));
    }
    t.start();
    const double cpu0 = BenchProcess::processCpuMs();
    MarkDataList job = doc.buildData(100, 1, 1);
    const qint64 jobMs = t.elapsed();
    const double jobCpu = BenchProcess::processCpuMs() - cpu0;
    const long afterJob = statusKiB("VmHWM:");
    const int records = job.size();
    if (job.isEmpty())
        std::printf("  job refused: %s\n", qPrintable(GlobalCfg::getInstance()->m_strErrReason));
    t.start();
    const bool saved = doc.save(dir.filePath(QStringLiteral("big.bwf")), QVariantMap());
    const qint64 saveMs = t.elapsed();
    const long peak = statusKiB("VmHWM:");
    std::printf("%.1f MB DXF (%d entities): import %lld ms (peak %.0f MB), job %d records in %lld ms (CPU %.0f ms, "
                "peak %.0f MB), save %s %lld ms, peak of the whole run %.0f MB; load average %s\n",
                fileMb, entities, static_cast<long long>(importMs), afterImport / 1024.0, records,
                static_cast<long long>(jobMs), jobCpu, afterJob / 1024.0, saved ? "" : "FAILED",
                static_cast<long long>(saveMs), peak / 1024.0, BenchProcess::loadAverage().constData());
    // The records' fingerprint, to hold against another build of the program.
    quint64 fnv = 1469598103934665603ull;
    for (const MarkData& r : job) {
        for (qint32 v : {r.nCmd, r.nHigh, r.nLow}) {
            fnv ^= quint32(v);
            fnv *= 1099511628211ull;
        }
    }
    std::printf("  records' fingerprint %016llx\n", static_cast<unsigned long long>(fnv));
    const double overRecords = (peak / 1024.0 - records * 20.0 / (1024.0 * 1024.0)) / fileMb;
    std::printf("  %.1f MB per MB of DXF over the records' 20 bytes\n", overRecords);
    if (megabytes == 5) {
        verdict.below("5 MB drawing: job", double(jobMs), 1000, "ms");
        verdict.below("5 MB drawing: whole run, peak", peak / 1024.0, 600, "MB");
    } else {
        verdict.below("drawing: peak per MB over the records", overRecords, 22, "MB");
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    Startup::prepareProcess();   // as the application starts
    HugePages::endHeapAhead();   // and its start-up is over
    QApplication app(argc, argv);
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    BenchVerdict verdict;
    if (only == "dxf") {
        drawingJob(verdict, argc > 2 ? std::max(1, atoi(argv[2])) : 5);
        return verdict.exitCode();
    }
    if (only.isEmpty() || only == "big")
        bigJob(verdict); // first, so the peak is the job's own
    if (only.isEmpty() || only == "text")
        textPage(verdict);
    if (only.isEmpty() || only == "square")
        hatchedSquare(verdict);
    if (only.isEmpty() || only == "photo")
        photo(verdict);
    if (only.isEmpty() || only == "objects")
        manyObjects(verdict);
    return verdict.exitCode();
}
