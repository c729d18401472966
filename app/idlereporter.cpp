#include "idlereporter.h"

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QWidget>

#include <cstdio>

#include "objects/itempaintcache.h"

namespace {

// The monotonic clock as QElapsedTimer reads it, in ms from its reference.
qint64 monotonicMs()
{
    QElapsedTimer now;
    now.start();
    return now.msecsSinceReference();
}

// What the window shows now, as its backing store holds it; 0 where that
// cannot be read (every paint then counts as a change).
uint shownPixels(QWidget* top)
{
    QBackingStore* store = top->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return 0;
    const auto* image = static_cast<const QImage*>(device);
    return image->isNull() ? 0 : qHashBits(image->constBits(), size_t(image->sizeInBytes()), 1) | 1u;
}

} // namespace

IdleReporter::IdleReporter(QWidget* top, QWidget* canvas)
    : QObject(top)
    , m_top(top)
    , m_canvas(canvas)
{
    m_pass.setSingleShot(true);
    m_pass.setInterval(0);
    QObject::connect(&m_pass, &QTimer::timeout, this, &IdleReporter::passDone);
}

void IdleReporter::setReport(std::function<void(qint64)> report)
{
    m_report = std::move(report);
}

void IdleReporter::start()
{
    qApp->installEventFilter(this);
    m_since.start();
    m_quietFrom = 0;
    m_lastChangeMs = monotonicMs();
    m_pass.start();
}

bool IdleReporter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        m_painted = true;
        if (watched == m_canvas)
            m_canvasPainted = true;
        // The next pass, right after this round of paints, marks its time.
        m_pass.start(0);
    }
    return false;
}

void IdleReporter::passDone()
{
    // This pass runs after the paints delivered before it, and after the
    // window's contents went to the screen with them.
    if (m_painted) {
        m_painted = false;
        // A repaint that leaves every pixel as it was (a layout pass that
        // moved nothing) changes nothing on the screen.
        const uint shown = shownPixels(m_top);
        if (shown == 0 || shown != m_shown) {
            m_shown = shown;
            m_lastChangeMs = monotonicMs();
            m_quietFrom = m_since.elapsed();
        }
    }
    const bool settled = (m_canvasPainted || !m_canvas) && ItemPaintCache::pendingRefreshes() == 0
                         && m_since.elapsed() - m_quietFrom >= kSettleMs;
    if (!settled && m_since.elapsed() < kGiveUpMs) {
        // In between the loop sleeps until an event or this timer.
        m_pass.start(kPollMs);
        return;
    }
    qApp->removeEventFilter(this);
    if (m_report) {
        m_report(m_lastChangeMs);
    } else {
        std::printf("beamdesk settled %lld\nbeamdesk idle\n", static_cast<long long>(m_lastChangeMs));
        std::fflush(stdout);
    }
    m_top->close();
}
