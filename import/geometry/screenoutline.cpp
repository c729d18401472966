#include "import/geometry/screenoutline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
// Points of one part, about: helpers draw a part each.
constexpr size_t kPointsPerPart = 65536;
// Steps beyond this go to a whole position: the three smallest words are
// the markers.
constexpr double kMaxStep = 32765;
// A part's words, sized once: a part of curves (a word and a little more a
// point) fits; a part of lines grows once, to about twice that.
constexpr size_t kPartWords = kPointsPerPart * 5 / 4 + 4096;
// A row of changes holds at most this many points.
constexpr std::int16_t kMaxChanges = 32767;
// What a part of lines (two words a point) grows to at once: the most it
// holds before the next piece opens another, and a little over. Grown by
// doubling instead, such a part would end at about twice its words and be
// copied into less once the drawing is read.
constexpr size_t kLineWords = 2 * kPointsPerPart + 4096;

// Room for extra words more in a part of a whole drawing: straight to
// kLineWords, then (a piece of very many points) by doubling.
void makeRoom(std::vector<std::int16_t>& part, size_t extra)
{
    const size_t needed = part.size() + extra;
    if (needed <= part.capacity())
        return;
    part.reserve(std::max(needed, part.capacity() < kLineWords ? kLineWords : 2 * part.capacity()));
}

// std::nearbyint in the default rounding mode (ties to even), without the
// library call made for every point: a magnitude below 2^52 plus 2^52 lies
// where the doubles are whole numbers, so the sum is rounded to one and
// taking 2^52 away again is exact. Larger magnitudes are whole already.
inline double wholeNumber(double v)
{
    constexpr double kTwo52 = 4503599627370496.0;
    const double a = std::fabs(v);
    if (!(a < kTwo52))
        return v;
    return std::copysign((a + kTwo52) - kTwo52, v);
}

void putFloat(std::vector<std::int16_t>& out, float v)
{
    std::int16_t w[2];
    std::memcpy(w, &v, sizeof(v));
    out.push_back(w[0]);
    out.push_back(w[1]);
}
} // namespace

void ScreenOutline::absolute(std::int16_t marker, double x, double y)
{
    std::vector<std::int16_t>& part = m_parts.back();
    part.push_back(marker);
    const float fx = float(x), fy = float(y);
    putFloat(part, fx);
    putFloat(part, fy);
    m_plainWords.back() += 5;
    m_stepX = m_stepY = 0;
    m_changesAt = m_candidateAt = kNone;
    m_x = fx;
    m_y = fy;
    take(m_x, m_y);
    ++m_pairs;
    if (marker == kMove)
        ++m_pairs;
}

inline void ScreenOutline::take(double x, double y)
{
    Extremes& e = m_extremes.back();
    e.minX = std::min(e.minX, x);
    e.maxX = std::max(e.maxX, x);
    e.minY = std::min(e.minY, y);
    e.maxY = std::max(e.maxY, y);
}

// A part of a whole drawing is sized for about the words of the one before
// (a drawing's parts are much alike): one sized for curves alone would
// grow in a drawing of lines, and in a drawing of arcs stay a little larger
// than its words and be copied into less by finish.
size_t ScreenOutline::nextPartWords() const
{
    if (m_parts.empty())
        return kPartWords;
    const size_t last = m_parts.back().size();
    return std::min(last + last / 16 + 4096, kLineWords);
}

void ScreenOutline::newPart()
{
    m_parts.push_back(std::vector<std::int16_t>());
    m_plainWords.push_back(0);
    m_extremes.push_back(Extremes{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL});
    m_changesAt = m_candidateAt = kNone;
}

void ScreenOutline::moveTo(double x, double y)
{
    if (m_parts.empty() || m_plainWords.back() >= 2 * kPointsPerPart) {
        const size_t words = nextPartWords();
        newPart();
        if (m_sizedParts)
            m_parts.back().reserve(words);
        else if (m_expected > 0)
            // Two words a point at most: a piece is let go once it is
            // appended, and one grown on the way costs more than the room.
            m_parts.back().reserve(std::min(2 * m_expected + 16, kLineWords));
    }
    absolute(kMove, x, y);
}

void ScreenOutline::append(const ScreenOutline& piece)
{
    // Each of the piece's parts starts on a move, as a part here does.
    for (size_t k = 0; k < piece.m_parts.size(); ++k) {
        if (m_parts.empty() || m_plainWords.back() >= 2 * kPointsPerPart) {
            const size_t sized = nextPartWords();
            newPart();
            if (m_sizedParts)
                m_parts.back().reserve(sized);
        }
        const std::vector<std::int16_t>& words = piece.m_parts[k];
        if (m_sizedParts)
            makeRoom(m_parts.back(), words.size());
        m_parts.back().insert(m_parts.back().end(), words.begin(), words.end());
        m_plainWords.back() += piece.m_plainWords[k];
        const Extremes& e = piece.m_extremes[k];
        if (e.minX <= e.maxX) {
            take(e.minX, e.minY);
            take(e.maxX, e.maxY);
        }
    }
    m_pairs += piece.m_pairs;
    if (!piece.m_parts.empty()) {
        m_x = piece.m_x;
        m_y = piece.m_y;
        // The next step follows the piece's last; a row of changes is
        // started afresh.
        m_stepX = piece.m_stepX;
        m_stepY = piece.m_stepY;
        m_changesAt = m_candidateAt = kNone;
    }
}

void ScreenOutline::lineTo(double x, double y)
{
    const QPointF p(x, y);
    linesTo(&p, 1);
}

// lineTo for each point, with what it carries from one point to the next
// held here instead of in the members: the one call a run of points.
[[gnu::flatten]] void ScreenOutline::linesTo(const QPointF* points, size_t n)
{
    size_t i = 0;
    if (n > 0 && m_parts.empty()) {
        moveTo(points[0].x(), points[0].y());
        i = 1;
    }
    while (i < n) {
        std::vector<std::int16_t>& part = m_parts.back();
        // A step takes two words at most (a whole position is added apart).
        if (m_sizedParts)
            makeRoom(part, 2 * (n - i));
        size_t plain = m_plainWords.back();
        Extremes e = m_extremes.back();
        int stepX = m_stepX, stepY = m_stepY;
        size_t changesAt = m_changesAt, candidateAt = m_candidateAt;
        std::int16_t candidate = m_candidate;
        double at_x = m_x, at_y = m_y;
        long long pairs = m_pairs;
        bool far = false;
        for (; i < n; ++i) {
            const double sx = wholeNumber((points[i].x() - at_x) * (1 / kQuantum));
            const double sy = wholeNumber((points[i].y() - at_y) * (1 / kQuantum));
            if (!(std::fabs(sx) <= kMaxStep) || !(std::fabs(sy) <= kMaxStep)) {
                far = true;
                break;
            }
            // A step of (sx, sy) quanta: a change of the step before where
            // it fits a byte each, in the row being added to or one started
            // from the full step before (the same words as two full steps);
            // else a full step.
            plain += 2;
            const int qx = int(sx), qy = int(sy);
            const int dx = qx - stepX, dy = qy - stepY;
            stepX = qx;
            stepY = qy;
            bool full = true;
            if (dx >= -128 && dx <= 127 && dy >= -128 && dy <= 127) {
                if (changesAt != kNone && part[changesAt] < kMaxChanges) {
                    ++part[changesAt];
                    part.push_back(change(dx, dy));
                    full = false;
                } else if (changesAt == kNone && candidateAt != kNone) {
                    part.resize(candidateAt);
                    part.push_back(kChanges);
                    changesAt = part.size();
                    part.push_back(2);
                    part.push_back(candidate);
                    part.push_back(change(dx, dy));
                    candidateAt = kNone;
                    full = false;
                } else {
                    changesAt = kNone;
                    candidateAt = part.size();
                    candidate = change(dx, dy);
                }
            } else {
                changesAt = candidateAt = kNone;
            }
            if (full) {
                part.push_back(std::int16_t(qx));
                part.push_back(std::int16_t(qy));
            }
            at_x += sx * kQuantum;
            at_y += sy * kQuantum;
            e.minX = std::min(e.minX, at_x);
            e.maxX = std::max(e.maxX, at_x);
            e.minY = std::min(e.minY, at_y);
            e.maxY = std::max(e.maxY, at_y);
            ++pairs;
        }
        m_plainWords.back() = plain;
        m_extremes.back() = e;
        m_stepX = stepX;
        m_stepY = stepY;
        m_changesAt = changesAt;
        m_candidateAt = candidateAt;
        m_candidate = candidate;
        m_x = at_x;
        m_y = at_y;
        m_pairs = pairs;
        if (far) {
            // Too long a step: the point goes as a whole position.
            absolute(kAbsolute, points[i].x(), points[i].y());
            ++i;
        }
    }
}

void ScreenOutline::decode(size_t k, std::vector<float>& out) const
{
    out.clear();
    out.reserve(m_plainWords[k]);
    walk(k, [&out](float x, float y, bool lifted) {
        if (lifted) {
            out.push_back(std::numeric_limits<float>::quiet_NaN());
            out.push_back(0);
        }
        out.push_back(x);
        out.push_back(y);
    });
}

void ScreenOutline::finish(const QTransform& map)
{
    m_map = map;
    m_partBounds.clear();
    m_bounds = QRectF();
    for (size_t k = 0; k < m_parts.size(); ++k) {
        // A part is sized for its points (see nextPartWords); only one left
        // much larger than its words is copied into less, since a copy of
        // each would leave the heap full of the holes of the old ones.
        if (m_parts[k].capacity() > m_parts[k].size() + m_parts[k].size() / 4)
            m_parts[k].shrink_to_fit();
        // The extremes mapped, and widened by the float rounding of the
        // decoded points: the box holds every one of them.
        const Extremes& e = m_extremes[k];
        QRectF b;
        if (e.minX <= e.maxX) {
            b = map.mapRect(QRectF(QPointF(e.minX, e.minY), QPointF(e.maxX, e.maxY)));
            const double far = std::max({std::fabs(b.left()), std::fabs(b.right()), std::fabs(b.top()),
                                         std::fabs(b.bottom())});
            const double slack = far * 1e-6 + 1e-6;
            b.adjust(-slack, -slack, slack, slack);
        }
        m_partBounds.push_back(b);
        if (!b.isNull())
            m_bounds = m_bounds.isNull() ? b : m_bounds.united(b);
    }
    m_extremes.clear();
    m_extremes.shrink_to_fit();
}
