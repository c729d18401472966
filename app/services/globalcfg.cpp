/*
 * Keeps the process-wide field geometry and the last error reason. Init derives the ratios and DPI
 * values from the field and scene sizes, so it has to run again whenever either changes.
 * setErrReason picks where a reason goes: the calling thread's innermost capture, else the
 * singleton, directly or through a queued call. Captures form a stack per thread, linked by their
 * outer pointers, with t_capture as its top.
 */
#include "globalcfg.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <cmath>

#include "app/services/virtualfield.h"

namespace {
thread_local ErrReasonCapture* t_capture = nullptr;

// The sizes whose ratios were written to the log last: the benchmarks and
// the pages call Init many times with the same field, and the log takes
// the sixteen lines only when something changed.
struct LoggedSizes {
    // False until the first log, so the first Init logs whatever its sizes are.
    bool any = false;
    int devW = 0, devH = 0, virW = 0, virH = 0, realW = 0, realH = 0;
};
// Not locked, like the geometry members Init writes, so two Init calls must not overlap.
LoggedSizes g_logged;
}

GlobalCfg* GlobalCfg::getInstance()
{
    static GlobalCfg instance;
    return &instance;
}

void GlobalCfg::setErrReason(const QString& reason)
{
    if (t_capture) {
        t_capture->m_strReason = reason;
        return;
    }
    // Without an application object there is no event loop to queue to, so the reason is stored
    // directly on whatever thread this is.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        getInstance()->m_strErrReason = reason;
        return;
    }
    // The lambda holds its own copy of the reason because it runs after this call has returned;
    // until then m_strErrReason still reads as before.
    QMetaObject::invokeMethod(app, [reason] { getInstance()->m_strErrReason = reason; }, Qt::QueuedConnection);
}

ErrReasonCapture::ErrReasonCapture()
    : m_pOuter(t_capture)
{
    t_capture = this;
}

ErrReasonCapture::~ErrReasonCapture()
{
    // Captures must end in reverse order on the thread that made them, or t_capture would be left
    // pointing at a dead one.
    t_capture = m_pOuter;
}

void GlobalCfg::Init(int devW, int devH, int realW, int realH)
{
    m_nDevWidth = devW;
    m_nDevHeight = devH;
    m_nScreenVirWidth = VirtualField::kSpan;
    m_nScreenVirHeight = VirtualField::kSpan;

    // One nonzero size is enough to take both from the caller; both must then be nonzero, as the
    // ratios below divide by them.
    if (realW != 0 || realH != 0) {
        m_nScreenRealWidth = realW;
        m_nScreenRealHeight = realH;
    } else {
        QRect geometry;
        if (QScreen* screen = QGuiApplication::primaryScreen())
            geometry = screen->geometry();
        // The shorter screen side becomes the scene width, and the height follows the field's
        // proportions in whole units: side 1080 with a 300 x 200 field gives 1080 * 200 / 300 =
        // 720.
        const int side = qMin(geometry.width(), geometry.height());
        m_nScreenRealWidth = side;
        m_nScreenRealHeight = devW != 0 ? side * devH / devW : side;
        qDebug() << "screen->geometry:" << geometry;
    }

    // Ratios are computed in double from the integer sizes, then stored as float.
    const double vw = m_nScreenVirWidth, vh = m_nScreenVirHeight;
    const double rw = m_nScreenRealWidth, rh = m_nScreenRealHeight;
    const double dw = m_nDevWidth, dh = m_nDevHeight;
    m_fScreenReal2ScreenVirRatioX = float(vw / rw);
    m_fScreenReal2ScreenVirRatioY = float(vh / rh);
    m_fScreenVir2ScreenRealRatioX = float(rw / vw);
    m_fScreenVir2ScreenRealRatioY = float(rh / vh);
    m_fDev2ScreenRealRatioX = float(rw / dw);
    m_fDev2ScreenRealRatioY = float(rh / dh);
    m_fDev2ScreenVirRatioX = float(vw / dw);
    m_fDev2ScreenVirRatioY = float(vh / dh);

    // vw / dw is virtual units per millimetre, and 25.4 mm make an inch: 1000 units over 100 mm
    // would give 254.
    const double dpi = vw * 25.4 / dw;
    m_fDpi = float(dpi);
    m_fDevDpiX = float(std::floor(dpi));
    m_fDevDpiY = float(std::floor(vh * 25.4 / dh));

    // The smallest step the job builders keep: 0.03 mm in virtual units.
    m_fMinMarkDistance = float(double(m_fDev2ScreenVirRatioX) * 0.03);

    const LoggedSizes sizes{true, m_nDevWidth, m_nDevHeight, m_nScreenVirWidth, m_nScreenVirHeight,
                            m_nScreenRealWidth, m_nScreenRealHeight};
    if (g_logged.any && sizes.devW == g_logged.devW && sizes.devH == g_logged.devH && sizes.virW == g_logged.virW
        && sizes.virH == g_logged.virH && sizes.realW == g_logged.realW && sizes.realH == g_logged.realH)
        return;
    g_logged = sizes;
    qDebug() << "m_nDevWidth:" << m_nDevWidth << "\n m_nDevHeight" << m_nDevHeight
             << "\n m_nScreenVirWidth:" << m_nScreenVirWidth << "\n m_nScreenVirHeight:" << m_nScreenVirHeight
             << "\n m_nScreenRealWidth:" << m_nScreenRealWidth << "\n m_nScreenRealHeight:" << m_nScreenRealHeight
             << "\n m_fScreenReal2ScreenVirRatioX:" << m_fScreenReal2ScreenVirRatioX
             << "\n m_fScreenReal2ScreenVirRatioY:" << m_fScreenReal2ScreenVirRatioY
             << "\n m_fScreenVir2ScreenRealRatioX:" << m_fScreenVir2ScreenRealRatioX
             << "\n m_fScreenVir2ScreenRealRatioY:" << m_fScreenVir2ScreenRealRatioY
             << "\n m_fDev2ScreenRealRatioX:" << m_fDev2ScreenRealRatioX
             << "\n m_fDev2ScreenRealRatioY:" << m_fDev2ScreenRealRatioY
             << "\n m_fDev2ScreenVirRatioX:" << m_fDev2ScreenVirRatioX
             << "\n m_fDev2ScreenVirRatioY:" << m_fDev2ScreenVirRatioY
             << "\n m_fDpi:" << m_fDpi << "\n m_fMinMarkDistance:" << m_fMinMarkDistance;
}
