// Point cloud of a large model for inner engraving, and the relief image
// of a large model.
// Usage: bench_3d_pointcloud [triangles]   (default 1000000)
// Targets: a model of a million triangles at 0.04 mm pitch streams its
// first batch within 500 ms of the start, and the process never holds more
// than 500 MB however many points the whole cloud has.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

#include "app/services/globalcfg.h"
#include "benchprocess.h"
#include "benchverdict.h"
#include "objects/cobj3d.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"
#include "tests/common/meshfiles.h"

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const long wanted = argc > 1 ? std::atol(argv[1]) : 1000000;
    // A UV sphere has about 2 x rings x segments triangles.
    const int rings = std::max(4, int(std::sqrt(double(wanted) / 4)));
    const int segments = 2 * rings;
    QTemporaryDir dir;
    const QString path = dir.filePath("ball.stl");
    // The file is written before anything is measured and its bytes let go.
    if (!MeshFiles::write(path, MeshFiles::binaryStl(MeshFiles::sphere(25, rings, segments)))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }

    GlobalCfg::getInstance()->Init(100, 100, 1000, 1000);
    CObj3D obj;
    obj.setDevSize(100, 100);
    obj.setVirSize(65535, 65535);
    obj.setRealSize(1000, 1000);
    QElapsedTimer t;
    t.start();
    if (!obj.LoadFile(path)) {
        std::fprintf(stderr, "%s\n", qPrintable(GlobalCfg::getInstance()->m_strErrReason));
        return 1;
    }
    std::printf("model: %zu triangles read in %lld ms\n", obj.mesh().triangles().size(), t.elapsed());
    QVariantMap keys{{ObjKey::ObjXLen3D, 50.0}, {ObjKey::ObjYLen3D, 50.0}, {ObjKey::ObjZLen3D, 50.0},
                     {ObjKey::DotPitch3D, 0.04}, {KindKey::Obj3DDensity, 25.0}};
    obj.setProperty(keys, true);

    t.restart();
    obj.preGenData();
    QVariantMap batch = obj.getAsyncData();
    const qint64 firstMs = t.elapsed();
    long long points = 0;
    int batches = 0;
    while (!batch.value(DataKey::AsyncDataIsEnd).toBool()) {
        points += qint64(obj.pointCloud().size());
        ++batches;
        batch = obj.getAsyncData();
    }
    const qint64 allMs = t.elapsed();
    const long peakMiB = BenchProcess::statusKiB("VmHWM:") / 1024;
    std::printf("first batch:  %6lld ms\n", firstMs);
    std::printf("whole cloud:  %6lld ms   %lld points in %d layers\n", allMs, points, batches);
    std::printf("peak memory:  %6ld MiB\n", peakMiB);
    BenchVerdict verdict;
    verdict.below("first batch of the cloud", double(firstMs), 500, "ms");
    verdict.below("peak memory", peakMiB * 1.048576, 500, "MB");
    return verdict.exitCode();
}
