/*
 * Hands the facade's job calls to a JobRunner built here and answers smaller questions beside the
 * jobs, such as object counts, field size, the extent of the drawing, the log text and the
 * machine's run state. initJobRunner has to run before the calls that go through m_pJobRunner,
 * because they use the pointer without a check. The runner's signals come out again as the
 * facade's own. Job progress is asked of the runner, whereas isMarking and isPreviewing read the
 * status parameter of the machine.
 */
#include "document/facade/editobjectview.h"

#include <QNetworkInterface>

#include <climits>

#include "app/services/globalcfg.h"
#include "app/services/logmanager.h"
#include "document/model/document.h"
#include "document/model/documentjobadapter.h"
#include "import/dxf/dxfcfg.h"
#include "jobs/runner/jobrunner.h"
#include "link/serialcontrol.h"

namespace {

// Values of PARAM_STATUS that isMarking and isPreviewing compare with.
constexpr quint32 kRunMarking = 1;
constexpr quint32 kRunPreviewing = 2;

} // namespace

void EditObjectView::initJobRunner()
{
    m_pJobRunner = new JobRunner(std::make_unique<DocumentJobAdapter>(m_pDocument), m_pSerialControl, m_pParamManage, this);
    // Passed as a callback so that Z is read at the moment the runner asks for it, not fixed when
    // the runner is built.
    m_pJobRunner->setZPositionReader([this] { return getParamZMM(); });
    // The runner's signals leave through the facade's; the facade's own
    // queued connections then bring the work back to the runner.
    connect(m_pJobRunner, &JobRunner::sendMarkDataSig, this, &EditObjectView::sendMarkDataSig);
    connect(m_pJobRunner, &JobRunner::sendPreviewSig, this, &EditObjectView::sendPreviewSig);
    connect(m_pJobRunner, &JobRunner::devErrorChanged, this, &EditObjectView::devErrorChanged);
    // A job built off the GUI thread is estimated when it is queued.
    connect(m_pJobRunner, &JobRunner::jobQueued, this, [this] {
        // An estimate of 2,500,000 is stored as 2500. The limit is applied in 64 bits before the
        // cast, so a very long job is capped at INT_MAX instead of wrapping to a wrong or negative
        // time.
        m_nCalculateMarkTime = int(qMin<qint64>(m_pJobRunner->m_iEstimatedUs / 1000, INT_MAX));
    });
}

// ---- job control and progress: the runner does the work ------------------

int EditObjectView::startMark(int mode)
{
    return m_pJobRunner->startMark(mode);
}

void EditObjectView::bootMark()
{
    m_pJobRunner->bootMark();
}

void EditObjectView::stopMark()
{
    m_pJobRunner->stopMark();
}

void EditObjectView::markPause(bool pause)
{
    m_pJobRunner->markPause(pause);
}

int EditObjectView::getMarkProgress()
{
    return m_pJobRunner->getMarkProgress();
}

int EditObjectView::getSendProgress()
{
    return m_pJobRunner->getSendProgress();
}

int EditObjectView::getMarkSendPos()
{
    return m_pJobRunner->getMarkSendPos();
}

int EditObjectView::getDataSendTime()
{
    return m_pJobRunner->getDataSendTime();
}

bool EditObjectView::isJobRunning() const
{
    return m_pJobRunner->isJobRunning();
}

bool EditObjectView::isJobFailed() const
{
    return m_pJobRunner->isJobFailed();
}

bool EditObjectView::isMark3DObjects()
{
    return m_pJobRunner->isMark3DObjects();
}

int EditObjectView::preBuildData()
{
    return m_pJobRunner->preBuildData();
}

unsigned EditObjectView::getDevType()
{
    // Static on the runner, so this one call works without a runner object.
    return JobRunner::getDevType();
}

// ---- facade queries beside the jobs ----------------------------------------

int EditObjectView::getObjCount(int kind)
{
    return m_pDocument->getObjList(kind).size();
}

int EditObjectView::getDevWidth()
{
    return GlobalCfg::getInstance()->m_nDevWidth;
}

int EditObjectView::getDevHeight()
{
    return GlobalCfg::getInstance()->m_nDevHeight;
}

float EditObjectView::getAllObjectWidth()
{
    NM_RECT box;
    m_pDocument->getBoundingBox(box);
    return box.fRight - box.fLeft;
}

float EditObjectView::getAllObjectHeight()
{
    NM_RECT box;
    m_pDocument->getBoundingBox(box);
    // The y axis points up here, so the top edge is the larger value and is the one subtracted
    // from.
    return box.fTop - box.fBottom;
}

void EditObjectView::setLensSize(int n)
{
    GlobalCfg* cfg = GlobalCfg::getInstance();
    // With n = 100 this passes 100 and 1000 to the configuration, and the document below gets 1000
    // and 10000 as its real size. Init comes first because the arc tolerance and the virtual size
    // are read back from the configuration after it.
    cfg->Init(n, n, 10 * n, 10 * n);
    DxfCfg::getInstance()->m_fArcTolerance = cfg->m_fMinMarkDistance;
    m_pDocument->setRealSize(10.0f * n, 10.0f * n, 100.0f * n, 100.0f * n);
    m_pDocument->setDevSize(n, n);
    m_pDocument->setVirSize(cfg->m_nScreenVirWidth, cfg->m_nScreenVirWidth);
    m_pDocument->updateItemsSize();
    repaint();
}

bool EditObjectView::checkBluePower()
{
    return true;
}

void EditObjectView::checkWifiPower()
{
    bool online = false;
    for (const QNetworkInterface& itf : QNetworkInterface::allInterfaces()) {
        const auto flags = itf.flags();
        if ((flags & QNetworkInterface::IsUp) && (flags & QNetworkInterface::IsRunning)
            && !(flags & QNetworkInterface::IsLoopBack))
            online = true;
    }
    Q_UNUSED(online)
}

QString EditObjectView::getLog()
{
    return LogManager::getInstance()->getText();
}

void EditObjectView::clearLog()
{
    LogManager::getInstance()->clearText();
}

// Tells what the machine last reported, which can differ from isJobRunning, since that asks the
// runner.
bool EditObjectView::isMarking()
{
    return getData(SerialControl::PARAM_STATUS) == kRunMarking;
}

bool EditObjectView::isPreviewing()
{
    return getData(SerialControl::PARAM_STATUS) == kRunPreviewing;
}
