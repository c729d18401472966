// From startMark to the first mark-data block on the wire, against the
// simulated machine over loopback TCP, for four documents on a 100 mm field:
// a text page, a 100 mm square hatched at 0.01 mm, a 50 x 50 mm photo at
// 254 dpi and 10,000 objects. Target: under 200 ms each.
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include "app/services/appproperties.h"
#include "app/services/globalcfg.h"
#include "app/services/hugepages.h"
#include "app/startup.h"
#include "app/services/linkkeys.h"
#include "app/services/parammanage.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "jobs/pens/penfiles.h"
#include "link/linkids.h"
#include "link/serialcontrol.h"
#include "objects/cobjvector.h"
#include "objects/selectbuffer.h"
#include "tools/machine-sim/machinesim.h"

#include "benchmachine.h"
#include "benchprocess.h"
#include "benchverdict.h"

namespace {

// The calls after createText name no object, so they rely on it leaving the new text as the one
// they act on. Each line is therefore finished before the next is created.
void textPage(EditObjectView& view)
{
    // Five lines of eight glyphs, hatched at 0.02 mm.
    const QVariantMap hatch{{QStringLiteral("FillMode"), 3}, {QStringLiteral("FillSpace"), 0.02}};
    for (int line = 0; line < 5; ++line) {
        view.createText(QStringLiteral("BEAMDESK"));
        // The whole property map is read and written back with the height alone replaced, so the
        // text keeps its other settings.
        QVariantMap text = view.getTextPropery();
        text.insert(QStringLiteral("TextFontHeight"), 8.0);
        view.setTextPropery(text);
        view.setFillPropery(hatch);
        // The y values are 30, 15, 0, -15 and -30, which puts the third line in the middle of the
        // field; the 15 mm pitch leaves room for the 8 mm height.
        view.setObjectsPos(0, 30 - line * 15);
    }
}

// As wide and high as the field main sets with setDevSize. At 0.01 mm, 100 mm of height takes
// about 10,000 hatch lines in one direction, so this case weighs on the hatching rather than on
// the number of objects.
void square(EditObjectView& view)
{
    view.createRect();
    view.setObjectsWH(100, 100, 0);
    view.setFillPropery({{QStringLiteral("FillMode"), 3}, {QStringLiteral("FillSpace"), 0.01}});
    view.setObjectsPos(0, 0);
}

// The image goes through a PNG in dir because createImage is given a path. The folder is main's
// QTemporaryDir, which lasts until all cases have run.
void photo(EditObjectView& view, const QString& dir)
{
    // 500 x 500 pixels of shading: 50 mm at 254 dpi.
    QImage image(500, 500, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Both ramps run from 0 to 255 over pixels 0 to 499, and half their sum stays in that
            // range: 0 at the top left, 127 at the other two ends of the edges from there, 255 at
            // the bottom right.
            const int g = (x * 255 / 499 + y * 255 / 499) / 2;
            image.setPixel(x, y, qRgb(g, g, g));
        }
    const QString path = dir + QStringLiteral("/photo.png");
    image.save(path);
    view.createImage(path);
    view.setObjectsWH(50, 50, 0);
    view.setObjectsPos(0, 0);
}

// Fills the document directly, without the view, as a grid of 100 columns and 100 rows. Object 205
// is column 5, row 2, at -40.5, -43.2; the last is at 44.1, 44.1. The 0.9 mm pitch leaves 0.4 mm
// between the 0.5 mm squares.
void manyObjects(Document& doc)
{
    for (int i = 0; i < 10000; ++i) {
        CObjVector* obj = doc.createObjVector();
        obj->AppendRectangle(0.5f, 0.5f, -45.0f + (i % 100) * 0.9f, -45.0f + (i / 100) * 0.9f);
        doc.addObjItem(obj);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the QApplication, which picks its platform plugin while it is
    // constructed; with offscreen no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Startup::prepareProcess();   // as the application starts
    HugePages::endHeapAhead();   // and its start-up is over
    QApplication app(argc, argv);
    QTemporaryDir dir;
    app.setProperty(AppProperty::ClientParamPath, dir.path() + QLatin1Char('/'));
    ParamManage pm;
    MachineSim sim;
    BenchVerdict verdict;
    if (!BenchMachine::start(sim, pm, dir, MachineSim::testOptions(), true)) {
        verdict.unmeasured("jobs against the simulated machine");
        return verdict.exitCode();
    }
    GlobalCfg::getInstance()->Init(100, 100, 1000, 1000);

    struct Case
    {
        const char* name;
        // Takes both the document and the view, as three cases are built through the view and the
        // last straight into the document.
        std::function<void(Document&, EditObjectView&)> make;
    };
    const QString folder = dir.path();
    const QList<Case> cases = {
        {"text page, 40 glyphs at 0.02 mm", [](Document&, EditObjectView& v) { textPage(v); }},
        {"100 mm square at 0.01 mm", [](Document&, EditObjectView& v) { square(v); }},
        {"50 x 50 mm photo at 254 dpi", [folder](Document&, EditObjectView& v) { photo(v, folder); }},
        {"10,000 objects", [](Document& d, EditObjectView&) { manyObjects(d); }},
    };
    // An argument picks the cases whose name starts with it.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    for (const Case& c : cases) {
        // The match is case-sensitive and may pick several: "10" runs both the 100 mm square and
        // the 10,000 objects, "100" the square alone.
        if (!only.isEmpty() && !QString::fromLatin1(c.name).startsWith(only))
            continue;
        // Document, view and link are new for each case, so nothing kept by an earlier job
        // shortens the next; only the simulator and the parameters are shared.
        Document doc;
        doc.setRealSize(1000, 1000, 10000, 10000);
        doc.setDevSize(100, 100);
        doc.setVirSize(65535, 65535);
        EditObjectView view(&doc, &pm);
        for (int i = 0; i < Document::PEN_COUNT; ++i)
            doc.setPenParam(i, PenFiles::defaults());
        c.make(doc, view);
        // Every case starts its job with nothing selected, however its objects were made.
        doc.getSelectBuffer()->Clear();
        SerialControl* link = view.getSerialControl();
        link->setCommniType(SerialControl::COMMNI_TCP);
        view.setCurDev(sim.name(), QStringLiteral("127.0.0.1"));
        // An empty queue is asked for as well as the connection, so that no frame still waiting
        // from connecting goes out ahead of the job and counts in its time. A failure here ends
        // the whole run, not this case alone.
        if (!BenchProcess::waitFor([&] { return link->getStatus() == 1 && link->getCurWaitSendData() == 0; }, 5000)) {
            std::printf("%-36s  not connected\n", c.name);
            verdict.unmeasured(c.name);
            return verdict.exitCode();
        }
        bool seen = false;
        bool refused = false;
        qint64 firstBlockMs = -1;
        double cpuAtStart = 0;
        double firstBlockCpuMs = -1;
        QElapsedTimer clock;
        // The connection names no receiver, so the lambda runs directly where the signal is
        // emitted and the clock is read as the frame is written, not at a later turn of the event
        // loop. The size is tested before the bytes are looked at, and seen keeps later blocks
        // from moving the figure.
        QObject::connect(link, &SerialControl::frameWritten, [&](QByteArray p) {
            if (!seen && p.size() > 7 && uchar(p.at(0)) == LinkIds::CLASS_SET_PARAM
                && uchar(p.at(1)) == LinkIds::PARAM_MARK_DATA) {
                seen = true;
                firstBlockMs = clock.elapsed();
                firstBlockCpuMs = BenchProcess::threadCpuMs() - cpuAtStart;
            }
        });
        // Ends the wait below at once when the job is refused, instead of after 30 s.
        QObject::connect(&view, &EditObjectView::devErrorChanged, [&](int, int) { refused = true; });
        cpuAtStart = BenchProcess::threadCpuMs();
        // Started before startMark, so whatever that call does before it returns counts in the
        // time to the first block.
        clock.start();
        const int started = view.startMark(0);
        BenchProcess::waitFor([&] { return seen || refused; }, 30000);
        // The count as it stands when the wait ends, not at the end of the job.
        const int records = view.getJobRunner()->m_iSendDataCount;
        if (started != 0 || !seen) {
            std::printf("%-36s  no data block (start %d, %s)\n", c.name, started,
                        qPrintable(GlobalCfg::getInstance()->m_strErrReason));
            verdict.unmeasured(c.name);
        } else {
            std::printf("%-36s  %6lld ms to the first block (GUI thread CPU %6.1f ms)  %9d records\n", c.name,
                        static_cast<long long>(firstBlockMs), firstBlockCpuMs, records);
            verdict.below(c.name, double(firstBlockMs), 200, "ms");
        }
        // The rest of the job is not measured. The queue is drained before disconnecting, because
        // the next case connects a link of its own to the same simulator.
        view.stopMark();
        BenchProcess::waitFor([&] { return link->getCurWaitSendData() == 0; }, 60000);
        link->disconnectDev();
        // Where the time goes: the job build and the preview build, timed
        // after the start so that the start met the document as it was made.
        // Objects keep what an unchanged object needs not make again, so
        // these are the figures of a repeated job.
        QElapsedTimer part;
        part.start();
        const int jobRecords = view.buildMarkList().size();
        // restart returns the time so far and begins again from zero, so the preview figure does
        // not include the job build. Neither figure enters the verdict.
        const qint64 buildMs = part.restart();
        const int previewRecords = view.buildPreviewList().size();
        const qint64 previewMs = part.elapsed();
        std::printf("%-36s  again: job build %lld ms (%d records), preview build %lld ms (%d records)\n", "",
                    static_cast<long long>(buildMs), jobRecords, static_cast<long long>(previewMs),
                    previewRecords);
    }
    return verdict.exitCode();
}
