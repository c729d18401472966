/*
 * Brings a facade and a simulated machine together over the serial link and records what is sent.
 */
#include "common/jobs_linkfixture.h"

#include <QtTest>

#include "jobs/runner/jobrunner.h"
#include "jobs/pens/penfiles.h"
#include "link/serialcontrol.h"
#include "objects/selectbuffer.h"

JobLinkFixture::JobLinkFixture()
{
    for (int i = 0; i < Document::PEN_COUNT; ++i)
        f.doc.setPenParam(i, PenFiles::defaults());
}

bool JobLinkFixture::connectSim()
{
    if (!f.startAndConnect(sim, true))
        return false;
    // Waits before connecting the recorder, so that the traffic of coming up stays out of frames.
    waitIdle();
    connect(f.view->getSerialControl(), &SerialControl::frameWritten, this,
            [this](QByteArray p) { frames.append(p); });
    return true;
}

void JobLinkFixture::waitIdle()
{
    SerialControl* link = f.view->getSerialControl();
    JobRunner* runner = f.view->getJobRunner();
    if (!QTest::qWaitFor([&] { return !runner->isBuilding() && link->getCurWaitSendData() == 0; }, 20000))
        qWarning() << "link still busy";
}

void JobLinkFixture::addRectangles(int n)
{
    {
        Document::Batch batch(&f.doc);
        // Fills 100 columns, then the next row: i = 250 is column 50, row 2, at (0, -43.2). From
        // 10000 on the places repeat.
        for (int i = 0; i < n; ++i)
            f.addRect(0.5f, 0.5f, -45.0f + (i % 100) * 0.9f, -45.0f + (i / 100 % 100) * 0.9f);
    }
    f.sel()->Clear();
}
