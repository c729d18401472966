// Effect modes on a 4000 x 3000 photo-like picture; target under 300 ms each
// (best of five rounds, the machine may be shared).
// One verdict line per mode; exits 1 when a mode is over its target.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QRadialGradient>

#include <cstdio>
#include <functional>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "app/services/hugepages.h"
#include "app/startup.h"
#include "benchverdict.h"
#include "import/image/qimageapi.h"

int main(int argc, char** argv)
{
    Startup::prepareProcess();   // as the application starts
    HugePages::endHeapAhead();   // and its start-up is over
    QGuiApplication app(argc, argv);
    // CI machines have 2 cores: OpenCV's own workers are held to that here.
    // BEAMDESK_BENCH_CV_THREADS overrides.
    cv::setNumThreads(qEnvironmentVariableIsSet("BEAMDESK_BENCH_CV_THREADS")
                          ? qEnvironmentVariableIntValue("BEAMDESK_BENCH_CV_THREADS")
                          : 2);
    QImage photo(4000, 3000, QImage::Format_RGB32);
    QPainter p(&photo);
    QRadialGradient g(2000, 1500, 2200);
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, QColor(30, 60, 90));
    p.fillRect(photo.rect(), g);
    for (int i = 0; i < 400; ++i) {
        p.setBrush(QColor((i * 37) % 255, (i * 91) % 255, (i * 13) % 255));
        p.drawEllipse(QPoint((i * 733) % 4000, (i * 547) % 3000), 40 + i % 90, 30 + i % 70);
    }
    p.end();
    const QImage grey = QImageAPI::gray(photo, false);

    const struct {
        const char* name;
        std::function<QImage()> run;
    } modes[] = {
        {"1 grey", [&] { return QImageAPI::gray(grey, 10, 120, false, false); }},
        {"1 grey dithered", [&] { return QImageAPI::gray(grey, 10, 120, false, true); }},
        {"2 black", [&] { return QImageAPI::black(grey, false); }},
        {"3 sketch", [&] { return QImageAPI::sketch(grey, false, false); }},
        {"3 sketch dithered", [&] { return QImageAPI::sketch(grey, false, true); }},
        {"4 woodcut", [&] { return QImageAPI::woodcut(grey, 0, 0, false); }},
        {"5 cartoon", [&] { return QImageAPI::manhua(grey, false, false); }},
        {"5 cartoon dithered", [&] { return QImageAPI::manhua(grey, false, true); }},
        {"6 cartoon 2", [&] { return QImageAPI::manhua2(grey, false, false); }},
        {"6 cartoon 2 dithered", [&] { return QImageAPI::manhua2(grey, false, true); }},
    };
    BenchVerdict verdict;
    for (const auto& m : modes) {
        qint64 best = -1;
        qint64 first = -1;
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer t;
            t.start();
            const QImage out = m.run();
            const qint64 ms = t.elapsed();
            if (out.isNull())
                return 2;
            best = best < 0 ? ms : std::min(best, ms);
            if (first < 0)
                first = ms;
        }
        // The first round of a mode may take fresh memory for its images;
        // later rounds reuse what the one before freed.
        std::printf("%-22s %5lld ms (first round %lld ms)\n", m.name, static_cast<long long>(best),
                    static_cast<long long>(first));
        verdict.below(m.name, double(best), 300, "ms");
    }
    // OpenCV's share of the cartoon modes: the blur and the edge search alone.
    const cv::Mat greyMat = QImageAPI::QImage2cvMat(grey);
    const struct {
        const char* name;
        int blur;
        double low, high;
        int aperture;
    } edgeSteps[] = {{"5 blur 3 + Canny 3", 3, 50, 150, 3}, {"6 blur 5 + Canny 5", 5, 30, 90, 5}};
    for (const auto& e : edgeSteps) {
        qint64 best = -1;
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer t;
            t.start();
            cv::Mat blurred, edges;
            cv::GaussianBlur(greyMat, blurred, cv::Size(e.blur, e.blur), 0);
            cv::Canny(blurred, edges, e.low, e.high, e.aperture, false);
            const qint64 ms = t.elapsed();
            best = best < 0 ? ms : std::min(best, ms);
        }
        std::printf("  (OpenCV %-18s %5lld ms)\n", e.name, static_cast<long long>(best));
    }
    return verdict.exitCode();
}
