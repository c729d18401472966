// The relief image (height map) of a 100 x 100 mm model at marking
// resolution (0.04 mm a pixel: 2500 x 2500).
// Usage: bench_3d_relief [triangles]   (default 200000)
// Target: under 1 s.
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

// Writes a dome to a temporary STL file, loads it as a model, sets its size and pitch, then times
// the generation of the relief image alone. A failed write or load returns 1 before anything is
// measured.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // Text that is not a number reads as 0 and ends up at the minimum of 4 rings. The default
    // 200000 gives 447 rings and 894 segments, about 199,800 triangles.
    const long wanted = argc > 1 ? std::atol(argv[1]) : 200000;
    // A dome of rings / 2 rings of 2 x rings segments: about 2 x rings^2 / 2.
    const int rings = std::max(4, int(std::sqrt(double(wanted))));
    QTemporaryDir dir;
    const QString path = dir.filePath("dome.stl");
    if (!MeshFiles::write(path, MeshFiles::binaryStl(MeshFiles::sphere(50, rings, 2 * rings, true)))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    GlobalCfg::getInstance()->Init(200, 200, 2000, 2000);
    CObj3D obj;
    obj.setDevSize(200, 200);
    obj.setVirSize(65535, 65535);
    obj.setRealSize(2000, 2000);
    if (!obj.LoadFile(path)) {
        std::fprintf(stderr, "%s\n", qPrintable(GlobalCfg::getInstance()->m_strErrReason));
        return 1;
    }
    QVariantMap keys{{ObjKey::ObjXLen3D, 100.0}, {ObjKey::ObjYLen3D, 100.0}, {ObjKey::ObjZLen3D, 5.0},
                     {ObjKey::Type3D, 3}, {ObjKey::DotPitch3D, 0.04}};
    obj.setProperty(keys, true);
    // Started only now, so that reading the file and applying the properties stay out of the
    // figure.
    QElapsedTimer t;
    t.start();
    obj.preGenData();
    const qint64 ms = t.elapsed();
    const QImage& img = obj.dataImage();
    std::printf("model: %zu triangles\n", obj.mesh().triangles().size());
    std::printf("relief image %d x %d: %5lld ms\n", img.width(), img.height(), ms);
    // The peak covers the whole process so far, including building and writing the dome.
    std::printf("peak memory: %ld MiB\n", BenchProcess::statusKiB("VmHWM:") / 1024);
    BenchVerdict verdict;
    verdict.below("relief image, 100 x 100 mm at 0.04 mm", double(ms), 1000, "ms");
    return verdict.exitCode();
}
