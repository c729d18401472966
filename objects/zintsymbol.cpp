/*
 * Drives libzint from one object's settings to check a text, write a file, paint, or give the dark
 * modules as painter paths. Each operation borrows a symbol from createSymbol and must hand it
 * back through releaseSymbol on every way out, because the thread's kept symbol stays marked busy
 * until then. Outlines can be encoded ahead by prepareOutlines on several threads into a table
 * shared by the process; outlinePaths looks there first and encodes on a miss, and takePrepared
 * empties the table.
 */
#include "zintsymbol.h"

#include <QHash>
#include <QVector>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QPainter>
#include <QPainterPath>

#include <zint.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/services/cpucores.h"

namespace {

// libzint takes colours as "RRGGBB" or "RRGGBBAA" hexadecimal text.
void putColour(char* dst, const QColor& c)
{
    const QByteArray hex = QString::asprintf("%02x%02x%02x%02x", c.red(), c.green(), c.blue(), c.alpha())
                               .toLatin1();
    std::memcpy(dst, hex.constData(), 8);
    dst[8] = '\0';
}

// A value as the vector file writes it ("%.2f") and the SVG reader takes it back.
double asWritten(float v)
{
    // Module edges are mostly whole hundredths already: then the printed
    // and re-read value is the correctly rounded k / 100, which the division
    // gives as well. Anything else goes through the text.
    const double hundredths = double(v) * 100.0;
    // 2.5 is 250 whole hundredths and takes this way; 0.333 is not whole, prints as 0.33 and is
    // read back from that.
    if (std::fabs(hundredths) < 1e9 && hundredths == std::floor(hundredths))
        return hundredths / 100.0;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", double(v));
    return std::strtod(text, nullptr);
}

// Single precision, as the SVG reader keeps its points.
void keep(std::vector<float>& pts, const QPointF& p)
{
    pts.push_back(static_cast<float>(p.x()));
    pts.push_back(static_cast<float>(p.y()));
}

// libzint's symbol structure is some 30 KB. Made and freed once per bar
// code, thousands in a row (opening a document) scatter it over the heap
// between the small blocks each encoding leaves: one per thread is kept and
// set back to a freshly created one for every call instead.
struct SymbolSlot
{
    zint_symbol* fresh = nullptr; // as ZBarcode_Create made it, never encoded
    zint_symbol* work = nullptr;
    // Set while work is handed out; a nested createSymbol on the same thread then gets a symbol of
    // its own from ZBarcode_Create.
    bool busy = false;
    ~SymbolSlot()
    {
        ZBarcode_Delete(work);
        ZBarcode_Delete(fresh);
    }
};

// One slot per thread needs no lock, but a symbol must be released on the thread that created it,
// where releaseSymbol can recognise it.
thread_local SymbolSlot t_slot;

} // namespace

zint_symbol* ZintSymbol::createSymbol() const
{
    zint_symbol* symbol = nullptr;
    if (!t_slot.busy) {
        if (!t_slot.fresh)
            t_slot.fresh = ZBarcode_Create();
        if (t_slot.fresh && !t_slot.work)
            t_slot.work = ZBarcode_Create();
        if (t_slot.work) {
            symbol = t_slot.work;
            // Overwrites the pointers in work too; nothing is lost, because releaseSymbol has
            // already freed what they held through ZBarcode_Clear.
            std::memcpy(symbol, t_slot.fresh, sizeof *symbol);
            // The colour aliases point into the structure itself.
            symbol->fgcolor = symbol->fgcolour;
            symbol->bgcolor = symbol->bgcolour;
            t_slot.busy = true;
        }
    }
    if (!symbol)
        symbol = ZBarcode_Create();
    if (!symbol)
        return nullptr;
    symbol->symbology = m_nSymbol;
    symbol->option_1 = m_nOption1;
    symbol->option_2 = m_nOption2;
    symbol->option_3 = m_nOption3;
    symbol->show_hrt = m_bShowText ? 1 : 0;
    // The text is UTF-8; libzint converts it to what each symbology carries.
    symbol->input_mode = UNICODE_MODE;
    putColour(symbol->fgcolour, m_fgColor);
    putColour(symbol->bgcolour, m_bgColor);
    return symbol;
}

void ZintSymbol::releaseSymbol(zint_symbol* symbol)
{
    if (symbol && symbol == t_slot.work) {
        // Frees what the encoding and output added (bitmap, alpha map,
        // vector), as ZBarcode_Delete would, and keeps the structure.
        ZBarcode_Clear(symbol);
        t_slot.busy = false;
        return;
    }
    ZBarcode_Delete(symbol);
}

int ZintSymbol::finish(zint_symbol* symbol, int result)
{
    // Has to run before releaseSymbol, since errtxt lies inside the symbol. Warnings leave a
    // message too, but hasErrors stays false for them.
    m_nError = result;
    m_strError = result ? QString::fromUtf8(symbol->errtxt) : QString();
    return result;
}

bool ZintSymbol::encode()
{
    zint_symbol* symbol = createSymbol();
    if (!symbol) {
        m_nError = ZINT_ERROR_MEMORY;
        m_strError = QStringLiteral("out of memory");
        return false;
    }
    // Kept in a variable because libzint reads through constData during the call. The length
    // passed is in UTF-8 bytes, not characters.
    const QByteArray data = m_strText.toUtf8();
    finish(symbol, ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(data.constData()),
                                   data.size()));
    releaseSymbol(symbol);
    return !hasErrors();
}

bool ZintSymbol::save_to_file(const QString& fileName)
{
    const QByteArray name = QFile::encodeName(fileName);
    zint_symbol* symbol = createSymbol();
    if (!symbol) {
        m_nError = ZINT_ERROR_MEMORY;
        m_strError = QStringLiteral("out of memory");
        return false;
    }
    // outfile is a fixed array inside the symbol: the encoded name and its ending null byte must
    // both fit, hence >= here and the size + 1 copied below.
    if (name.isEmpty() || name.size() >= int(sizeof(symbol->outfile))) {
        releaseSymbol(symbol);
        m_nError = ZINT_ERROR_FILE_ACCESS;
        m_strError = QStringLiteral("output file name empty or too long");
        return false;
    }
    std::memcpy(symbol->outfile, name.constData(), size_t(name.size()) + 1);
    const QByteArray data = m_strText.toUtf8();
    finish(symbol, ZBarcode_Encode_and_Print(symbol, reinterpret_cast<const unsigned char*>(data.constData()),
                                             data.size(), 0));
    releaseSymbol(symbol);
    return !hasErrors();
}

bool ZintSymbol::render(QPainter& painter, const QRectF& rect, bool keepAspect)
{
    zint_symbol* symbol = createSymbol();
    if (!symbol) {
        m_nError = ZINT_ERROR_MEMORY;
        m_strError = QStringLiteral("out of memory");
        return false;
    }
    const QByteArray data = m_strText.toUtf8();
    finish(symbol, ZBarcode_Encode_and_Buffer_Vector(
                       symbol, reinterpret_cast<const unsigned char*>(data.constData()), data.size(), 0));
    if (hasErrors() || !symbol->vector || symbol->vector->width <= 0 || symbol->vector->height <= 0) {
        releaseSymbol(symbol);
        return false;
    }

    // vec belongs to symbol, which is therefore released only after the last shape is painted.
    const zint_vector* vec = symbol->vector;
    double sx = rect.width() / vec->width;
    double sy = rect.height() / vec->height;
    double dx = rect.left();
    double dy = rect.top();
    // A 100 x 50 vector in a 300 x 100 rect gives scales 3 and 2; both become 2 and dx moves in by
    // (300 - 200) / 2 = 50.
    if (keepAspect) {
        sx = sy = qMin(sx, sy);
        dx += (rect.width() - vec->width * sx) / 2.0;
        dy += (rect.height() - vec->height * sy) / 2.0;
    }

    painter.save();
    painter.translate(dx, dy);
    painter.scale(sx, sy);
    painter.setPen(Qt::NoPen);
    if (m_bgColor.alpha() > 0)
        painter.fillRect(QRectF(0, 0, vec->width, vec->height), m_bgColor);

    QPainterPath dark;
    // Where rectangles overlap, the winding rule keeps them filled; the default odd-even rule
    // would leave a hole.
    dark.setFillRule(Qt::WindingFill);
    for (const zint_vector_rect* r = vec->rectangles; r; r = r->next)
        dark.addRect(QRectF(r->x, r->y, r->width, r->height));
    for (const zint_vector_hexagon* h = vec->hexagons; h; h = h->next) {
        // Pointy-top hexagon of the given circumscribed diameter.
        const double rad = h->diameter / 2.0;
        QPolygonF poly;
        for (int i = 0; i < 6; ++i) {
            const double a = (60.0 * i + 90.0 + h->rotation) * M_PI / 180.0;
            poly << QPointF(h->x + rad * std::cos(a), h->y + rad * std::sin(a));
        }
        poly << poly.first();
        dark.addPolygon(poly);
    }
    painter.fillPath(dark, m_fgColor);
    // Circles are painted one by one in list order, after the other shapes, so that a light circle
    // covers what lies under it.
    for (const zint_vector_circle* c = vec->circles; c; c = c->next) {
        const QColor colour = c->colour ? (m_bgColor.alpha() ? m_bgColor : QColor(Qt::white)) : m_fgColor;
        const double rad = c->diameter / 2.0;
        if (c->width > 0) {
            painter.setPen(QPen(colour, c->width));
            painter.setBrush(Qt::NoBrush);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
        }
        painter.drawEllipse(QPointF(c->x, c->y), rad, rad);
    }
    painter.restore();
    releaseSymbol(symbol);
    return true;
}

struct ZintSymbol::Prepared
{
    struct Outline
    {
        ZintSymbol::OutlineResult result = ZintSymbol::OutlineRefused;
        QList<QPainterPath> paths;
        float width = 0;
        float height = 0;
        int error = 0;
        QString errorText;
    };
    QHash<QString, Outline> outlines;
};

namespace {

using PreparedOutline = ZintSymbol::Prepared::Outline;

std::mutex s_preparedLock;
QHash<QString, PreparedOutline> s_prepared;
// Lets outlinePaths skip the key and the lock while nothing is prepared. It is only a hint; the
// table itself is read and changed under s_preparedLock.
std::atomic<bool> s_anyPrepared{false};

} // namespace

QString ZintSymbol::preparedKey() const
{
    // The text goes last and is joined with + instead of arg: a %1 in it is then not taken for a
    // placeholder, and a | in it cannot shift the other fields.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|").arg(m_nSymbol).arg(m_nOption1).arg(m_nOption2).arg(m_nOption3)
               .arg(int(m_bShowText)).arg(m_fgColor.rgba()).arg(m_bgColor.rgba())
           + m_strText;
}

void ZintSymbol::prepareOutlines(const QList<ZintSymbol>& symbols)
{
    if (symbols.size() < 2)
        return;
    // Distinct settings only; each worker takes every n-th.
    QHash<QString, int> firstOf;
    QVector<int> work;
    for (int i = 0; i < symbols.size(); ++i) {
        const QString key = symbols.at(i).preparedKey();
        if (!firstOf.contains(key)) {
            firstOf.insert(key, i);
            work.append(i);
        }
    }
    // Sized before the threads start and not resized while they run; each entry is written by one
    // worker, so no lock is needed.
    QVector<PreparedOutline> done(work.size());
    const int workers = qBound(1, CpuCores::usable(), 8);
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            // With 3 workers and 7 entries, worker 0 takes 0, 3 and 6, worker 1 takes 1 and 4,
            // worker 2 takes 2 and 5.
            for (int k = w; k < work.size(); k += workers) {
                // A copy, because encodeOutline records its error in the object and symbols is
                // shared by the workers.
                ZintSymbol zint = symbols.at(work.at(k));
                PreparedOutline& out = done[k];
                out.result = zint.encodeOutline(out.paths, out.width, out.height);
                out.error = zint.m_nError;
                out.errorText = zint.m_strError;
            }
        });
    }
    // The workers hold references to work, done and symbols, so they must end before done is read
    // and before this function returns.
    for (std::thread& t : threads)
        t.join();
    std::lock_guard<std::mutex> lock(s_preparedLock);
    for (int k = 0; k < work.size(); ++k)
        s_prepared.insert(symbols.at(work.at(k)).preparedKey(), std::move(done[k]));
    s_anyPrepared = !s_prepared.isEmpty();
}

void ZintSymbol::dropPrepared()
{
    // The returned table dies here, after takePrepared has let go of the lock, so freeing many
    // outlines keeps no other thread waiting.
    takePrepared();
}

std::shared_ptr<ZintSymbol::Prepared> ZintSymbol::takePrepared()
{
    auto taken = std::make_shared<Prepared>();
    std::lock_guard<std::mutex> lock(s_preparedLock);
    taken->outlines.swap(s_prepared);
    s_anyPrepared = false;
    return taken;
}

ZintSymbol::OutlineResult ZintSymbol::outlinePaths(QList<QPainterPath>& paths, float& width, float& height)
{
    if (s_anyPrepared) {
        std::lock_guard<std::mutex> lock(s_preparedLock);
        const auto it = s_prepared.constFind(preparedKey());
        if (it != s_prepared.constEnd()) {
            // The stored error is set as an encoding would set it, so error and lastError read the
            // same either way.
            m_nError = it->error;
            m_strError = it->errorText;
            if (it->result == OutlineDone) {
                paths = it->paths;
                width = it->width;
                height = it->height;
            }
            return it->result;
        }
    }
    return encodeOutline(paths, width, height);
}

ZintSymbol::OutlineResult ZintSymbol::encodeOutline(QList<QPainterPath>& paths, float& width, float& height)
{
    zint_symbol* symbol = createSymbol();
    if (!symbol) {
        m_nError = ZINT_ERROR_MEMORY;
        m_strError = QStringLiteral("out of memory");
        return OutlineRefused;
    }
    const QByteArray data = m_strText.toUtf8();
    finish(symbol, ZBarcode_Encode_and_Buffer_Vector(
                       symbol, reinterpret_cast<const unsigned char*>(data.constData()), data.size(), 0));
    if (hasErrors()) {
        releaseSymbol(symbol);
        return OutlineRefused;
    }
    const zint_vector* vec = symbol->vector;
    // Decided before anything is written, so that an unsupported symbol leaves paths, width and
    // height as they were. The loop below starts at null, and so does not run, when plain is
    // already false.
    bool plain = vec && !vec->hexagons && !vec->circles && !vec->strings;
    for (const zint_vector_rect* r = plain ? vec->rectangles : nullptr; r; r = r->next) {
        if (r->colour != -1) {
            plain = false;
            break;
        }
    }
    if (!plain) {
        releaseSymbol(symbol);
        return OutlineUnsupported;
    }

    QList<QPainterPath> out;
    for (const zint_vector_rect* r = vec->rectangles; r; r = r->next) {
        const double x = asWritten(r->x);
        const double y = asWritten(r->y);
        const double w = asWritten(r->width);
        const double h = asWritten(r->height);
        const QPointF corners[5] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
        std::vector<float> pts;
        // One start point and three points for each of four sides, 13 in all, at two floats each.
        pts.reserve(26);
        keep(pts, corners[0]);
        for (int i = 1; i < 5; ++i) {
            const QPointF& a = corners[i - 1];
            const QPointF& b = corners[i];
            // A straight side as a cubic: from 0 to 3 the control points are 1 and 2. They are
            // worked out in double and only then cut to float.
            keep(pts, a + (b - a) / 3.0);
            keep(pts, a + (b - a) * (2.0 / 3.0));
            keep(pts, b);
        }
        QPainterPath path;
        path.reserve(13); // a move and four curves of three
        path.moveTo(double(pts[0]), double(pts[1]));
        for (size_t i = 2; i + 5 < pts.size(); i += 6)
            path.cubicTo(double(pts[i]), double(pts[i + 1]), double(pts[i + 2]), double(pts[i + 3]),
                         double(pts[i + 4]), double(pts[i + 5]));
        path.closeSubpath();
        out.append(path);
    }
    paths = out;
    // Rounded up, so 113.2 becomes 114; read before releaseSymbol, which frees the vector.
    width = float(std::ceil(vec->width));
    height = float(std::ceil(vec->height));
    releaseSymbol(symbol);
    return OutlineDone;
}
