// The canvas picture (top view) of 3D models up to the face cap, with this
// process bound to one core: from handing the object its model to the
// picture made, and the longest the GUI thread goes without handling an
// event meanwhile (a 10 ms timer beats on it). Models: the 640 KB OBJ of
// 80,000 faces over 4 vertices, then at the cap (5,000,000 faces) the same
// four vertices, random large faces over the whole box, and a fine dome.
// Usage: bench_3d_preview [runs]   (default 3)
// Targets: each picture under 2000 ms; the GUI thread never waits 100 ms.
// The steps run the way the program runs them: through the editing facade's
// long-step runner (its wait dialog's worker), so that the wait measured is
// the window's, not the step's.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sched.h>

#include "app/appcontext.h"
#include "app/services/appproperties.h"
#include "app/services/globalcfg.h"
#include "benchprocess.h"
#include "benchverdict.h"
#include "objects/cobj3d.h"
#include "objects/objkeys.h"
#include "tests/common/meshfiles.h"
#include "tests/common/meshmodels.h"

namespace {

struct Figures
{
    qint64 ms = 0;
    qint64 longestGapMs = 0;
    double cpuMs = 0; // all threads: on a shared core the wall time runs high
};

// Runs step while a timer beats on this thread; the step's wall time and
// the longest time between two beats (or from the last beat to the end).
Figures timed(const std::function<void()>& step)
{
    QElapsedTimer sinceBeat;
    qint64 longest = 0;
    QTimer beat;
    beat.setInterval(10);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceBeat.restart());
    });
    beat.start();
    QElapsedTimer t;
    t.start();
    sinceBeat.start();
    const double cpu = BenchProcess::processCpuMs();
    step();
    const qint64 ms = t.elapsed();
    longest = std::max(longest, sinceBeat.elapsed());
    return {ms, longest, BenchProcess::processCpuMs() - cpu};
}

MeshModel fromTris(const std::vector<MeshFiles::Tri>& tris)
{
    std::vector<QVector3D> v;
    std::vector<MeshModel::Triangle> t;
    v.reserve(tris.size() * 3);
    for (const MeshFiles::Tri& f : tris) {
        const unsigned i = unsigned(v.size());
        v.push_back(f[0]);
        v.push_back(f[1]);
        v.push_back(f[2]);
        t.push_back({i, i + 1, i + 2});
    }
    MeshModel m;
    m.setMesh(std::move(v), std::move(t));
    return m;
}

void report(const QString& what, size_t faces, const QList<Figures>& runs, const CObj3D& obj, BenchVerdict& verdict)
{
    QList<qint64> ms, gaps, cpu;
    for (const Figures& f : runs) {
        ms.append(f.ms);
        gaps.append(f.longestGapMs);
        cpu.append(qint64(f.cpuMs));
    }
    std::sort(ms.begin(), ms.end());
    std::sort(gaps.begin(), gaps.end());
    std::sort(cpu.begin(), cpu.end());
    const QImage& img = obj.previewImage();
    std::printf("%-26s %7zu faces  picture %3d x %3d  min/median/max %4lld/%4lld/%4lld ms (cpu %4lld/%4lld/%4lld) "
                " GUI longest wait %3lld ms\n",
                qPrintable(what), faces, img.width(), img.height(), ms.first(), ms.at(ms.size() / 2), ms.last(),
                cpu.first(), cpu.at(cpu.size() / 2), cpu.last(), gaps.last());
    const QString name = what.trimmed();
    verdict.below(qPrintable(name + QStringLiteral(": picture")), double(ms.last()), 2000, "ms");
    verdict.below(qPrintable(name + QStringLiteral(": GUI longest wait")), double(gaps.last()), 100, "ms");
}

// Hands the object a fresh copy of mesh runs times (each a new model, so
// each draws its picture), then changes its proportions once per run.
void measure(const QString& what, const MeshModel& mesh, int runs, BenchVerdict& verdict)
{
    CObj3D obj;
    obj.setDevSize(200, 200);
    obj.setVirSize(65535, 65535);
    obj.setRealSize(2000, 2000);
    QVariantMap size{{ObjKey::ObjXLen3D, 40.0}, {ObjKey::ObjYLen3D, 40.0}, {ObjKey::ObjZLen3D, 10.0}};
    obj.setProperty(size, true);
    QList<Figures> loads, resizes;
    for (int r = 0; r < runs; ++r) {
        MeshModel copy = mesh;
        loads.append(timed([&] { obj.takeModel(QStringLiteral("bench.obj"), std::move(copy)); }));
        QVariantMap wider{{ObjKey::ObjXLen3D, 40.0 + 10 * (r + 1)}, {ObjKey::ObjYLen3D, 40.0},
                          {ObjKey::ObjZLen3D, 10.0}};
        resizes.append(timed([&] { obj.setProperty(wider, true); }));
    }
    report(what, mesh.triangles().size(), loads, obj, verdict);
    report(QStringLiteral("  ") + what + QStringLiteral(", resized"), mesh.triangles().size(), resizes, obj, verdict);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // One core: the one this started on.
    const int cpu = sched_getcpu();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (sched_setaffinity(0, sizeof(one), &one) != 0) {
        std::fprintf(stderr, "cannot bind to one core\n");
        return 1;
    }
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    // The facade installs the runner of the objects' long steps.
    QTemporaryDir settings;
    app.setProperty(AppProperty::ClientParamPath, settings.path() + QLatin1Char('/'));
    AppContext context;
    GlobalCfg::getInstance()->Init(200, 200, 2000, 2000);
    BenchVerdict verdict;
    std::printf("bound to core %d; load average %s\n", cpu, BenchProcess::loadAverage().constData());

    // The file as a user would open it: "f 1 2 3" lines, 8 bytes a face.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("repeated.obj"));
    QByteArray text = "v 0 0 0\nv 40 0 0\nv 0 40 0\nv 10 10 30\n";
    const char* sides[4] = {"f 1 3 2\n", "f 1 2 4\n", "f 2 3 4\n", "f 3 1 4\n"};
    for (int i = 0; i < 80000; ++i)
        text += sides[i % 4];
    MeshModel file;
    QString why;
    if (!MeshFiles::write(path, text) || !CObj3D::readModel(path, file, &why)) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(path), qPrintable(why));
        return 1;
    }
    std::printf("OBJ file of %lld KB\n", qint64(text.size()) / 1024);
    measure(QStringLiteral("OBJ, 4 vertices"), file, runs, verdict);
    file = MeshModel();

    constexpr size_t kCap = size_t(MeshModel::kMaxTriangles);
    measure(QStringLiteral("cap, 4 vertices"), MeshModels::repeatedTetrahedron(kCap), runs, verdict);
    measure(QStringLiteral("cap, random large faces"), MeshModels::randomFaces(kCap, 3000, 10), runs, verdict);
    // Rings / 2 rings of 2 x rings segments, two faces a quad: 2 x rings^2.
    const int rings = int(std::sqrt(double(kCap) / 2));
    measure(QStringLiteral("cap, fine dome"), fromTris(MeshFiles::sphere(20, rings, 2 * rings, true)), runs, verdict);
    std::printf("load average %s\n", BenchProcess::loadAverage().constData());
    return verdict.exitCode();
}
