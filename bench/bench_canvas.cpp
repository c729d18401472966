// Canvas repaint and rubber-band selection with many text objects.
// Usage: bench_canvas [objects] [repaints]   (default 10000 objects, 3 repaints)
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <ctime>

#include "app/globalcfg.h"
#include "document/document.h"
#include "document/mygraphicsscene.h"
#include "document/mygraphicsview.h"
#include "objects/cobjtext.h"
#include "objects/selectbuffer.h"

#include "benchprocess.h"

namespace {

using BenchProcess::statusKiB;
using BenchProcess::threadCpuMs;

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? atoi(argv[1]) : 10000;
    const int repaints = argc > 2 ? atoi(argv[2]) : 3;

    GlobalCfg::getInstance()->Init(100, 100, 1000, 1000);
    Document doc;
    doc.setRealSize(1000, 1000, 10000, 10000);
    doc.setDevSize(100, 100);
    doc.setVirSize(65535, 65535);
    doc.resize(1000, 1000);
    doc.show();
    MyGraphicsView* view = doc.getView();
    view->fitInView(QRectF(-25, -25, 1050, 1050), Qt::KeepAspectRatio);

    QElapsedTimer t;
    t.start();
    const int side = int(std::ceil(std::sqrt(double(count))));
    for (int i = 0; i < count; ++i) {
        CObjText* obj = doc.createObjText();
        QVariantMap map;
        map.insert("TextFontHeight", 0.5);
        map.insert("Text", QString::number(i));
        obj->setProperty(map, true);
        doc.addObjItem(obj);
        SelectBuffer* sel = doc.getSelectBuffer();
        float cx = 0, cy = 0;
        sel->GetCenterPos(cx, cy);
        sel->Offset(-48 + 96.0f * (i % side) / side - cx, 48 - 96.0f * (i / side) / side - cy);
    }
    doc.getSelectBuffer()->Clear();
    doc.getScene()->clearSelection();
    std::printf("built %d text objects in %lld ms\n", count, (long long)t.elapsed());

    QImage img(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (int round = 0; round < repaints; ++round) {
        QPainter p(&img);
        t.restart();
        const double cpu = threadCpuMs();
        view->render(&p);
        p.end();
        std::printf("full repaint %d: %lld ms (cpu %.0f ms) (target < 30)\n", round, (long long)t.elapsed(),
                    threadCpuMs() - cpu);
    }

    // Zooming changes every item's size on screen: the first repaint after a
    // zoom step redraws each item, the next ones reuse that.
    view->scale(1.1, 1.1);
    for (int round = 0; round < 2; ++round) {
        QPainter p(&img);
        t.restart();
        const double cpu = threadCpuMs();
        view->render(&p);
        p.end();
        std::printf("repaint %d after zoom step: %lld ms (cpu %.0f ms)\n", round, (long long)t.elapsed(),
                    threadCpuMs() - cpu);
    }
    view->scale(1 / 1.1, 1 / 1.1);

    // Rubber band over the whole field.
    QWidget* vp = view->viewport();
    const QPoint a = view->mapFromScene(QPointF(-20, -20));
    const QPoint b = view->mapFromScene(QPointF(1020, 1020));
    t.restart();
    QMouseEvent press(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &press);
    QMouseEvent move(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &release);
    std::printf("rubber band: %d selected in %lld ms (target < 100)\n",
                int(doc.getScene()->selectedItems().size()), (long long)t.elapsed());
    std::printf("memory VmRSS %ld KiB   VmHWM %ld KiB\n", statusKiB("VmRSS:"), statusKiB("VmHWM:"));
    return 0;
}
