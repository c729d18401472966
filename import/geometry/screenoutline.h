#pragma once

#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

// A large outline as the canvas draws it, for the screen only: marking,
// saving and editing read the outline itself. The points are held in runs
// (parts) of about the same number, so that helpers can share the drawing,
// each point as the step from the one before in 1/16 of a virtual unit,
// two 16-bit words; a run of lines starts (and a step too long for a word
// goes) on a whole float position. Along a curve the steps change little:
// a row of steps each within a byte of the one before is held as those
// changes, one word a point (about half the memory of a drawing of arcs;
// the positions are the same, all in whole steps). Decoded, a part is float x, y pairs in
// the item's virtual units, a pair with a NaN x lifting the pen before the
// next one, as the screen copies of the outline are held.
class ScreenOutline
{
public:
    // A copy of one piece made apart (see append) needs no part sized for
    // a whole drawing.
    explicit ScreenOutline(bool sizedParts = true)
        : m_sizedParts(sizedParts)
    {
    }

    // Points are added before the mapping is known (a drawing's frame is
    // set once all of it is read); decode applies it.
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    // lineTo for each of n points in turn.
    void linesTo(const QPointF* points, size_t n);
    // Points for lineTo gathered and handed on a run at a time (at a move,
    // when full and when it goes): for a caller that makes them one by one.
    class Lines;
    // A copy made apart that is about to get about this many points: its
    // words are sized for them at once instead of growing to them.
    void expect(size_t points) { m_expected = points; }
    // A piece made apart (on another thread), added whole: its points go on
    // as if they had been added here.
    void append(const ScreenOutline& piece);
    // Done adding: the mapping applied on decoding (it only scales and
    // translates), and the bounds of each part and of the whole taken.
    void finish(const QTransform& map);

    size_t partCount() const { return m_parts.size(); }
    // Part k as float pairs (out is replaced).
    void decode(size_t part, std::vector<float>& out) const;
    // Part k point by point, mapped, without a copy: to(x, y, lifted), the
    // float positions decode gives.
    template<typename To>
    void walk(size_t part, const To& to) const;
    // The same mapped once more, by a scale and translation (onto a
    // device), in double: to(x, y, lifted).
    template<typename To>
    void walkOnto(size_t part, double sx, double sy, double tx, double ty, const To& to) const;
    // The same for a device area [0, width) x [0, height), but of a run of
    // lines wholly beside it on one side only the last is given: none of
    // them draws on it. Zoomed in, most of a drawing lies beside the area.
    template<typename To>
    void walkOnto(size_t part, double sx, double sy, double tx, double ty, double width, double height,
                  const To& to) const;
    // Part k point by point as the caller asks for them: the float
    // positions walk gives, for a caller that reads several parts in turn.
    class PartReader;
    const QRectF& partBounds(size_t part) const { return m_partBounds[part]; }
    const QRectF& bounds() const { return m_bounds; }
    long long pairs() const { return m_pairs; }

    // The step's unit, virtual units: a power of two, so that adding steps
    // is exact and the decoded point never strays more than half of it.
    static constexpr double kQuantum = 1.0 / 16;
    // Word markers in the x word of a step: a move (the pen lifted) or a
    // line to a whole position, each followed by the position as two floats
    // (the step before either counts as none); or a row of changes: its
    // count, then per point the change of the step, x in the low byte and y
    // in the high one, each signed.
    static constexpr std::int16_t kMove = -32768;
    static constexpr std::int16_t kAbsolute = -32767;
    static constexpr std::int16_t kChanges = -32766;

private:
    static float floatAt(const std::int16_t* w)
    {
        float v;
        std::memcpy(&v, w, sizeof(v));
        return v;
    }
    // A part read point by point: the step added (in full or as its
    // change) or a whole position taken; false at the part's end.
    struct Cursor
    {
        enum Kind { Step, Move, Absolute };
        size_t i = 0;
        int stepX = 0, stepY = 0, changes = 0;
        double x = 0, y = 0;
        bool next(const std::vector<std::int16_t>& part, Kind& kind)
        {
            while (i < part.size()) {
                const std::int16_t w = part[i];
                if (changes > 0) {
                    stepX += std::int8_t(std::uint16_t(w) & 0xFF);
                    stepY += std::int8_t(std::uint16_t(w) >> 8);
                    ++i;
                    --changes;
                } else if (i + 1 >= part.size()) {
                    return false;
                } else if (w == kChanges) {
                    changes = part[i + 1];
                    i += 2;
                    continue;
                } else if (w == kMove || w == kAbsolute) {
                    x = floatAt(&part[i + 1]);
                    y = floatAt(&part[i + 3]);
                    stepX = stepY = 0;
                    i += 5;
                    kind = w == kMove ? Move : Absolute;
                    return true;
                } else {
                    stepX = part[i];
                    stepY = part[i + 1];
                    i += 2;
                }
                x += stepX * kQuantum;
                y += stepY * kQuantum;
                kind = Step;
                return true;
            }
            return false;
        }
    };
    void absolute(std::int16_t marker, double x, double y);
    size_t nextPartWords() const;
    void newPart();
    // The change of a step as one word: x in the low byte, y in the high.
    static std::int16_t change(int dx, int dy)
    {
        const auto low = std::uint16_t(std::uint8_t(std::int8_t(dx)));
        const auto high = std::uint16_t(std::uint8_t(std::int8_t(dy)) << 8);
        return std::int16_t(low | high);
    }

    void take(double x, double y);

    // A list that holds its first element in place: a piece made apart is
    // most often one part, and then its lists cost no allocation of their
    // own (a drawing has a piece for every entity, each four allocations
    // with lists of its own).
    template<typename T>
    class FirstInPlace
    {
    public:
        size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        T& operator[](size_t k) { return k == 0 ? m_first : m_rest[k - 1]; }
        const T& operator[](size_t k) const { return k == 0 ? m_first : m_rest[k - 1]; }
        T& back() { return (*this)[m_size - 1]; }
        const T& back() const { return (*this)[m_size - 1]; }
        void push_back(T value)
        {
            if (m_size == 0)
                m_first = std::move(value);
            else
                m_rest.push_back(std::move(value));
            ++m_size;
        }
        void clear()
        {
            m_first = T();
            m_rest.clear();
            m_size = 0;
        }
        void shrink_to_fit() { m_rest.shrink_to_fit(); }

    private:
        T m_first{};
        std::vector<T> m_rest;
        size_t m_size = 0;
    };

    FirstInPlace<std::vector<std::int16_t>> m_parts;
    // Per part, the words it would take at two a step: a part is closed
    // after the same points however its steps are held.
    FirstInPlace<size_t> m_plainWords;
    // The last step in quanta (none after a whole position), the row of
    // changes being added to (its count's word) and the full step just
    // before that could start one (its first word); npos: none.
    static constexpr size_t kNone = size_t(-1);
    int m_stepX = 0, m_stepY = 0;
    size_t m_changesAt = kNone;
    size_t m_candidateAt = kNone;
    std::int16_t m_candidate = 0;
    // Per part while points are added: the extremes of the points as
    // decoding finds them, before the mapping.
    struct Extremes
    {
        double minX, minY, maxX, maxY;
    };
    FirstInPlace<Extremes> m_extremes;
    std::vector<QRectF> m_partBounds;
    QRectF m_bounds;
    long long m_pairs = 0;   // decoded, pen lifts included
    bool m_sizedParts = true;
    size_t m_expected = 0;
    double m_x = 0, m_y = 0; // the last point as decoding will find it
    QTransform m_map;
};

class ScreenOutline::Lines
{
public:
    explicit Lines(ScreenOutline& outline)
        : m_outline(outline)
    {
    }
    ~Lines() { flush(); }
    Lines(const Lines&) = delete;
    Lines& operator=(const Lines&) = delete;
    void moveTo(double x, double y)
    {
        flush();
        m_outline.moveTo(x, y);
    }
    void lineTo(double x, double y)
    {
        if (m_count == kHeld)
            flush();
        m_points[m_count++] = QPointF(x, y);
    }
    void flush()
    {
        m_outline.linesTo(m_points, m_count);
        m_count = 0;
    }

private:
    static constexpr size_t kHeld = 256;
    ScreenOutline& m_outline;
    // Left as it is until written: made for every entity, cleared it
    // would cost more than the points.
    union
    {
        QPointF m_points[kHeld];
    };
    size_t m_count = 0;
};

class ScreenOutline::PartReader
{
public:
    PartReader(const ScreenOutline& outline, size_t k)
        : m_part(&outline.m_parts[k])
        // As walk maps them, in the same steps.
        , m_m11(outline.m_map.m11() * 1.0)
        , m_m22(outline.m_map.m22() * 1.0)
        , m_dx(outline.m_map.dx() * 1.0 + 0.0)
        , m_dy(outline.m_map.dy() * 1.0 + 0.0)
    {
    }
    // The next point; false at the part's end.
    bool next(float& x, float& y, bool& lifted)
    {
        Cursor::Kind kind;
        if (!m_cursor.next(*m_part, kind))
            return false;
        x = float(m_m11 * m_cursor.x + m_dx);
        y = float(m_m22 * m_cursor.y + m_dy);
        lifted = kind == Cursor::Move;
        return true;
    }

private:
    const std::vector<std::int16_t>* m_part;
    double m_m11, m_m22, m_dx, m_dy;
    Cursor m_cursor;
};

template<typename To>
void ScreenOutline::walk(size_t k, const To& to) const
{
    walkOnto(k, 1, 1, 0, 0, [&to](double x, double y, bool lifted) { to(float(x), float(y), lifted); });
}

template<typename To>
void ScreenOutline::walkOnto(size_t k, double sx, double sy, double tx, double ty, const To& to) const
{
    const std::vector<std::int16_t>& part = m_parts[k];
    const double m11 = m_map.m11() * sx, m22 = m_map.m22() * sy;
    const double dx = m_map.dx() * sx + tx, dy = m_map.dy() * sy + ty;
    Cursor c;
    Cursor::Kind kind;
    while (c.next(part, kind))
        to(m11 * c.x + dx, m22 * c.y + dy, kind == Cursor::Move);
}

template<typename To>
void ScreenOutline::walkOnto(size_t k, double sx, double sy, double tx, double ty, double width, double height,
                             const To& to) const
{
    const std::vector<std::int16_t>& part = m_parts[k];
    const double m11 = m_map.m11() * sx, m22 = m_map.m22() * sy;
    const double dx = m_map.dx() * sx + tx, dy = m_map.dy() * sy + ty;
    // The positions (before mapping) beside each side of the area, with a
    // margin far beyond the rounding of the mapping; none where the mapping
    // is no scale.
    constexpr double kMargin = 1e-3; // device pixels
    constexpr double kAll = HUGE_VAL;
    const bool scales = m11 != 0 && m22 != 0;
    double beforeX = (-kMargin - dx) / m11, afterX = (width + kMargin - dx) / m11;
    double beforeY = (-kMargin - dy) / m22, afterY = (height + kMargin - dy) / m22;
    // Left of the area: x < leftX, and so on (a flipped mapping swaps them).
    const double leftX = m11 > 0 ? beforeX : afterX, rightX = m11 > 0 ? afterX : beforeX;
    const double topY = m22 > 0 ? beforeY : afterY, bottomY = m22 > 0 ? afterY : beforeY;
    // The side of the last point given, as the positions beside it
    // (none: lo > hi), and the last point left out since, if any.
    double loX = 1, hiX = 0, loY = 1, hiY = 0;
    double leftOutX = 0, leftOutY = 0;
    bool leftOut = false;
    const auto give = [&](double px, double py, bool lifted) {
        const double devX = m11 * px + dx, devY = m22 * py + dy;
        to(devX, devY, lifted);
        loX = loY = 1;
        hiX = hiY = 0;
        if (!scales)
            return;
        if (px < leftX || px > rightX) {
            loY = -kAll;
            hiY = kAll;
            loX = px < leftX ? -kAll : rightX;
            hiX = px < leftX ? leftX : kAll;
        } else if (py < topY || py > bottomY) {
            loX = -kAll;
            hiX = kAll;
            loY = py < topY ? -kAll : bottomY;
            hiY = py < topY ? topY : kAll;
        }
    };
    Cursor c;
    Cursor::Kind kind;
    while (c.next(part, kind)) {
        if (kind != Cursor::Step) {
            if (leftOut)
                give(leftOutX, leftOutY, false);
            leftOut = false;
            give(c.x, c.y, kind == Cursor::Move);
            continue;
        }
        const double x = c.x, y = c.y;
        if (x > loX && x < hiX && y > loY && y < hiY) {
            leftOutX = x;
            leftOutY = y;
            leftOut = true;
            continue;
        }
        if (leftOut)
            give(leftOutX, leftOutY, false);
        leftOut = false;
        give(x, y, false);
    }
    if (leftOut)
        give(leftOutX, leftOutY, false);
}
