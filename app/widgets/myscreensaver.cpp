/*
 * Runs the idle saver with two timers. An event filter on the application passes mouse and key
 * input to wake(), which restarts the idle timer; when that runs out, timer_timeout() checks the
 * conditions and showSaver() dims the panel, starts the move timer and shows the window. The
 * running move timer also marks the saver as on: setSaverFlag() and eventFilter() test it. Its
 * ticks move the text and change the slide or, without slides, step the black and white cycle.
 */
#include "myscreensaver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLabel>
#include <QPixmap>
#include <QRandomGenerator>
#include <QScreen>
#include <QTime>
#include <QTimer>

#include <cstdio>

#include "app/services/appproperties.h"
#include "app/services/dispbacklightdevice.h"
#include "app/services/parammanage.h"
#include "app/services/screensaverdefs.h"
#include "app/services/settingkeys.h"
#include "app/services/settingstable.h"

namespace {

constexpr Qt::WindowFlags kSaverFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

} // namespace

MyScreenSaver::MyScreenSaver(QWidget* parent)
    : QWidget(parent)
    , m_pBacklight(std::make_unique<DispBacklightDevice>(QString::fromLatin1(ScreenSaverDefs::kDispDevicePath)))
{
    setWindowFlags(kSaverFlags);

    m_pIdleTimer = new QTimer(this);
    m_pIdleTimer->setObjectName(QStringLiteral("idleTimer"));
    connect(m_pIdleTimer, &QTimer::timeout, this, &MyScreenSaver::timer_timeout);
    m_pIdleTimer->start(m_nTimeSec * 1000);

    m_pMoveTimer = new QTimer(this);
    m_pMoveTimer->setObjectName(QStringLiteral("moveTimer"));
    m_pMoveTimer->setInterval(m_nSpaceTime * 1000);
    connect(m_pMoveTimer, &QTimer::timeout, this, &MyScreenSaver::labelMoveTimer_timeout);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        setFixedSize(area.size());
        move(area.topLeft());
    }

    m_pBackLabel = new QLabel(this);
    m_pBackLabel->setObjectName(QStringLiteral("backLabel"));
    m_pBackLabel->setScaledContents(true);
    m_pBackLabel->resize(size());
    m_pTextLabel = new QLabel(m_pBackLabel);
    m_pTextLabel->setObjectName(QStringLiteral("textLabel"));

    setFontSize(16);
    QCoreApplication::instance()->installEventFilter(this);
}

// Defined here because the header only declares BacklightDevice, and unique_ptr needs the full
// type to delete it.
MyScreenSaver::~MyScreenSaver() = default;

// Takes ownership and drops the former device. With a null pointer setBacklight() just prints its
// failure line.
void MyScreenSaver::setBacklightDevice(std::unique_ptr<BacklightDevice> device)
{
    m_pBacklight = std::move(device);
}

void MyScreenSaver::setTimeSec(int s)
{
    m_nTimeSec = qMax(s, ScreenSaverDefs::kTimeSecMinimum);
    m_pIdleTimer->start(m_nTimeSec * 1000);
}

void MyScreenSaver::setSpaceTime(int s)
{
    // 0, 1 and negative values all give one second.
    m_nSpaceTime = s < 2 ? 1 : s;
    m_pMoveTimer->setInterval(m_nSpaceTime * 1000);
}

void MyScreenSaver::setWhiteStyle()
{
    m_pBackLabel->setStyleSheet(QStringLiteral("background-color:white;"));
    m_pTextLabel->setStyleSheet(QStringLiteral("color:black;font-size:%1px").arg(m_nFontSize));
}

void MyScreenSaver::centreText()
{
    m_pTextLabel->adjustSize();
    m_pTextLabel->move((width() - m_pTextLabel->width()) / 2, (height() - m_pTextLabel->height()) / 2);
}

void MyScreenSaver::setFontSize(int px)
{
    m_nFontSize = px;
    QFont font = m_pTextLabel->font();
    font.setPixelSize(px);
    font.setWeight(QFont::Bold);
    m_pTextLabel->setFont(font);
    m_nTick = 0;
    setWhiteStyle();
    centreText();
}

void MyScreenSaver::setText(const QString& text)
{
    m_pTextLabel->setText(text);
    centreText();
}

void MyScreenSaver::setImageEnable(bool enable)
{
    m_bImageEnable = enable;
    m_nTick = 0;
    setWhiteStyle();
}

void MyScreenSaver::setImageList(const QStringList& list)
{
    m_listImage = list;
}

void MyScreenSaver::setNormalLight(int percent)
{
    m_nNormalLight = percent;
    setBacklight(percent);
}

void MyScreenSaver::setSaverLight(int percent)
{
    m_nSaverLight = percent;
}

void MyScreenSaver::setBacklight(int percent)
{
    // Driver levels run 0..255; level 0 would switch the panel dark.
    int level = int(percent * 2.55);
    // 50 percent gives 127 (127.5 cut off); 0 and negative percents end at level 1.
    if (level < 2)
        level = 1;
    const BacklightDevice::Args args = {ScreenSaverDefs::kDispScreen, std::uint64_t(level), 0};
    if (!m_pBacklight || !m_pBacklight->request(ScreenSaverDefs::kDispLcdSetBrightness, args)) {
        std::fputs("Open backlight fail\n", stdout);
        std::fflush(stdout);
    }
}

// Either value restarts the idle count and ends a running saver. False keeps timer_timeout() from
// starting one, but not startScreenSaver().
void MyScreenSaver::setSaverFlag(bool flag)
{
    m_bSaverFlag = flag;
    m_pIdleTimer->start(m_nTimeSec * 1000);
    if (m_pMoveTimer->isActive())
        wake();
}

void MyScreenSaver::showSlide(const QString& name)
{
    // A missing file gives a null pixmap: an empty background.
    m_pBackLabel->setPixmap(QPixmap(QString::fromLatin1(ScreenSaverDefs::kSaverImageFolder) + name));
    // This sheet replaces the one from setWhiteStyle(), so the font size is repeated; the
    // transparent background lets the slide show behind the text.
    m_pTextLabel->setStyleSheet(QStringLiteral("background:transparent;font-size:%1px").arg(m_nFontSize));
}

void MyScreenSaver::showSaver()
{
    if (m_bImageEnable && !m_listImage.isEmpty()) {
        showSlide(m_listImage.first());
        // The first slide is already up, so the next tick goes on with the second: three images
        // run 0, 1, 2, 0.
        if (m_listImage.size() > 1)
            m_nImageIndex = 1;
    } else {
        m_pBackLabel->clear();
    }
    QGuiApplication::inputMethod()->hide();
    setBacklight(m_nSaverLight);
    m_pMoveTimer->start();
    setWindowFlags(kSaverFlags);
    show();
}

// A non-empty configured name takes the place of the table's fallback; the result is compared with
// the CurUser property of the application.
bool MyScreenSaver::isSuperAdmin() const
{
    QString admin = SettingsTable::fallback(SettingKeys::SysSuperAdmin).toString();
    if (const ParamManage* params = ParamManage::getParamManage()) {
        const QString configured = params->readParam(QString::fromLatin1(SettingKeys::SysSuperAdmin)).toString();
        if (!configured.isEmpty())
            admin = configured;
    }
    return QCoreApplication::instance()->property(AppProperty::CurUser).toString() == admin;
}

void MyScreenSaver::timer_timeout()
{
    if (!m_bSaverFlag)
        return;
    // The idle timer repeats, so without the isVisible() test each further timeout would start the
    // slide show over.
    if (isSuperAdmin() || m_nTimeSec == ScreenSaverDefs::kTimeSecNever || isVisible())
        return;
    showSaver();
}

// Starts at once, without the flag, user and time checks of timer_timeout(), and from a white
// screen. An idle start instead goes on with the tick count left by the last run.
void MyScreenSaver::startScreenSaver()
{
    m_nTick = 0;
    setWhiteStyle();
    showSaver();
}

void MyScreenSaver::labelMoveTimer_timeout()
{
    const QTime now = QTime::currentTime();
    QRandomGenerator random(quint32(now.msec() + 1000 * now.second()));
    const quint32 u = random.generate();
    const quint32 v = random.generate();
    // The remainder keeps the label on the screen: a width of 800 with a text of 200 leaves 600,
    // so x is 0 to 599. A text as wide as the screen or wider stays at 0.
    const int freeW = width() - m_pTextLabel->width();
    const int freeH = height() - m_pTextLabel->height();
    m_pTextLabel->move(freeW > 0 ? int(u % quint32(freeW)) : 0, freeH > 0 ? int(v % quint32(freeH)) : 0);

    if (m_bImageEnable && !m_listImage.isEmpty()) {
        if (m_nImageIndex >= m_listImage.size())
            m_nImageIndex = 0;
        showSlide(m_listImage.at(m_nImageIndex));
        ++m_nImageIndex;
        return;
    }

    // Text mode: the screen turns black after 13 ticks and white after 25,
    // so the panel does not burn in.
    m_pBackLabel->clear();
    // The old value is tested: the 13th tick sees 12, the 25th sees 24 and starts the count again.
    const int before = m_nTick++;
    if (before == 12) {
        m_pBackLabel->setStyleSheet(QStringLiteral("background-color:black;"));
        m_pTextLabel->setStyleSheet(QStringLiteral("color:white;font-size:%1px").arg(m_nFontSize));
    } else if (before >= 24) {
        m_nTick = 0;
        setWhiteStyle();
    }
}

// Also runs for input while the saver is off, so the idle count restarts and the normal level is
// sent each time.
void MyScreenSaver::wake()
{
    m_pIdleTimer->start(m_nTimeSec * 1000);
    setBacklight(m_nNormalLight);
    m_pMoveTimer->stop();
    hide();
}

bool MyScreenSaver::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Read before wake(), which stops the timer this test relies on.
        const bool wasShowing = m_pMoveTimer->isActive();
        wake();
        if (wasShowing)
            return true;  // the waking input only wakes
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void MyScreenSaver::resizeEvent(QResizeEvent* event)
{
    m_pBackLabel->resize(size());
    QWidget::resizeEvent(event);
}

void MyScreenSaver::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
}

void MyScreenSaver::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
}
