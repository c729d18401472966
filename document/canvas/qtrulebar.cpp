/*
 * Draws a ruler whose ticks follow the visible scene range while its labels show device positions.
 * The setters supply the range and the two size pairs, ticks() turns them and the widget size into
 * a tick list, and painting draws that list and then a line at the last pointer position. Only
 * updatePosition schedules a repaint; the other setters just store values.
 */
#include "document/canvas/qtrulebar.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

// Must stay ascending: ticks() takes the first entry that is wide enough.
const double QtRuleBar::s_scales[16] = {1,    2,    5,    10,    25,    50,    100,   250,
                                        500,  1000, 2500, 5000, 10000, 25000, 50000, 100000};
// The index is the tick level, and a level's step is the scale divided by this entry.
const int QtRuleBar::s_subdivisions[5] = {1, 5, 10, 50, 100};

namespace {
constexpr int kMinTickSpacing = 5; // pixels; closer ticks are not drawn
}

QtRuleBar::QtRuleBar(Qt::Orientation orientation, QGraphicsView* view, QWidget* parent)
    : QWidget(parent)
    , m_nOrientation(orientation)
    , m_pView(view)
{
    QFont f = font();
    f.setWeight(QFont::Normal);
    f.setPixelSize(10);
    setFont(f);
}

void QtRuleBar::setRealSize(float w, float h)
{
    m_fRealWidth = w;
    m_fRealHeight = h;
}

void QtRuleBar::setDevSize(float w, float h)
{
    m_fDevWidth = w;
    m_fDevHeight = h;
}

void QtRuleBar::setRange(double lower, double upper, double maxSize)
{
    m_dLower = lower;
    m_dUpper = upper;
    m_dMaxSize = maxSize;
}

void QtRuleBar::updatePosition(const QPoint& p)
{
    m_ptPos = p;
    update();
}

// With a real width of 1000 and a device width of 100, x = 750 gives 75 - 50 = 25. The real width
// must not be zero.
float QtRuleBar::getDevXFromRealX(float x) const
{
    return x * m_fDevWidth / m_fRealWidth - m_fDevWidth / 2;
}

float QtRuleBar::getDevYFromRealY(float y) const
{
    return m_fDevHeight / 2 - y * m_fDevHeight / m_fRealHeight;
}

QString QtRuleBar::labelText(int value)
{
    // 3000 becomes "3k" and -3000 becomes "-3k", while 1000 and 2500 are written in full.
    if (std::abs(value) >= 2000 && value % 1000 == 0)
        return QString::asprintf("%dk", value / 1000);
    return QString::asprintf("%d", value);
}

QList<QtRuleBar::Tick> QtRuleBar::ticks() const
{
    QList<Tick> out;
    // An empty range would divide by zero below.
    if (m_dUpper == m_dLower)
        return out;
    const bool horizontal = m_nOrientation == Qt::Horizontal;
    const int len = horizontal ? width() : height();
    const int thick = horizontal ? height() : width();
    const double increment = len / (m_dUpper - m_dLower); // pixels per scene unit
    const double absInc = std::fabs(increment);

    const QFontMetrics fm(font());
    const int h = fm.height();
    const int n = QString::asprintf("%d", int(std::ceil(m_dMaxSize))).length();
    // Room wanted between labelled ticks, from the digits of the largest size: a maximum of 1000
    // and a font height of 12 give 2 * 4 * 12 + 2 = 98 pixels.
    const int textSize = 2 * n * h + 2;

    int s = 15;
    for (int i = 0; i < 16; ++i) {
        // At one pixel per unit and 98 pixels wanted, scale 100 is chosen. If none fits, the
        // largest stays in use.
        if (s_scales[i] * absInc > textSize) {
            s = i;
            break;
        }
    }

    // The range may run backwards, which makes increment negative; the loop needs ordered ends.
    const double lo = std::min(m_dLower, m_dUpper);
    const double hi = std::max(m_dLower, m_dUpper);
    int prevLength = 0;
    // Finest level first. Scale 100 at one pixel per unit gives steps 1, 2, 10, 20 and 100, of
    // which 1 and 2 are too dense and skipped.
    for (int i = 4; i >= 0; --i) {
        double step = s_scales[s] / s_subdivisions[i];
        // Scale 2 divided by 5 would give 0.4; whole units are used instead.
        if (s == 1 && i == 1)
            step = 1;
        if (step * absInc <= kMinTickSpacing)
            continue;
        // Coarser ticks are always longer, even on a thin ruler. A thickness of 20 gives 5, 9 and
        // 19 for levels 2, 1 and 0.
        const int length = std::max(prevLength + 1, thick / (i + 1) - 1);
        prevLength = length;

        // Rounding outwards includes the tick just before the range, whose label may reach into
        // view.
        const double first = std::floor(lo / step);
        const double last = std::ceil(hi / step);
        const double d = std::fabs(s_scales[s] * increment);
        for (double m = first; m <= last; m += 1) {
            const int k = int(m - first);
            const double v = m * step;
            Tick t;
            t.value = v;
            t.pixel = int(std::lround((v - m_dLower) * increment + 1e-12));
            t.length = length;
            t.level = i;
            if (i == 0) {
                bool labelled;
                // Labels thin out as the spacing shrinks: at font height 12, all above 72 pixels,
                // every second above 36, otherwise every fourth. Zero keeps its label.
                if (d > 6 * h)
                    labelled = true;
                else if (d > 3 * h)
                    labelled = (k % 2 == 0) || v == 0;
                else
                    labelled = (k % 4 == 0) || v == 0;
                if (labelled) {
                    const double dev = horizontal
                        ? m_fDevWidth * -0.5 + v / (m_fRealWidth / m_fDevWidth)
                        : m_fDevHeight * 0.5 - v / (m_fRealHeight / m_fDevHeight);
                    // The cast drops the fraction, so 12.5 is labelled 12.
                    t.label = labelText(int(dev));
                }
            }
            out.append(t);
        }
    }
    return out;
}

void QtRuleBar::drawTicker(QPainter* painter)
{
    const bool horizontal = m_nOrientation == Qt::Horizontal;
    const int thick = horizontal ? height() : width();
    const QFontMetrics fm(font());
    const QList<Tick> all = ticks();
    for (const Tick& t : all) {
        if (horizontal)
            painter->drawLine(t.pixel, thick - t.length, t.pixel, thick - 1);
        else
            painter->drawLine(thick - t.length, t.pixel, thick - 1, t.pixel);
        if (t.label.isEmpty())
            continue;
        const int w = fm.horizontalAdvance(t.label);
        if (horizontal) {
            painter->drawText(QRect(QPoint(t.pixel + 2, 0), QPoint(t.pixel + w + 1, 15)),
                              Qt::AlignLeft | Qt::AlignTop, t.label);
        } else {
            // The label is turned to read downwards beside its tick; restoring the painter keeps
            // the shift and rotation from adding up over later ticks.
            painter->save();
            painter->translate(4.0, t.pixel + w / 2 + 2);
            painter->rotate(90);
            painter->drawText(QRect(-w / 2, -8, w, 16), Qt::AlignRight, t.label);
            painter->restore();
        }
    }
}

void QtRuleBar::drawPos(QPainter* painter)
{
    if (m_nOrientation == Qt::Horizontal)
        painter->drawLine(m_ptPos.x(), 0, m_ptPos.x(), height());
    else
        painter->drawLine(0, m_ptPos.y(), height(), m_ptPos.y());
}

void QtRuleBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // ticks() measures with the widget font, so the painter must use the same one.
    painter.setFont(font());
    const int w = width();
    const int h = height();
    painter.fillRect(QRect(0, 0, w, h), m_colorBackground);
    if (m_nOrientation == Qt::Horizontal)
        painter.drawLine(0, h - 1, w - 1, h - 1);
    else
        painter.drawLine(w - 1, 0, w - 1, h - 1);
    drawTicker(&painter);
    drawPos(&painter);
}
