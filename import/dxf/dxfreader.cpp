#include "import/dxf/dxfreader.h"

#include <QDebug>
#include <QFile>
#include <QTemporaryFile>
#include <QTextCodec>

#include <dl_dxf.h>
#include <dl_exception.h>

#include <dlfcn.h>
#include <locale.h>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <ctime>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <future>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/services/cpucores.h"
#include "app/services/regularfile.h"
#include "import/dxf/dxfblock.h"
#include "import/dxf/dxfcounts.h"
#include "import/dxf/dxfgroupreader.h"
#include "import/dxf/dxflines.h"
#include "import/dxf/dxfnesting.h"
#include "import/dxf/dxfpieces.h"
#include "import/dxf/dxfrecorder.h"

namespace {
// Header values of a drawing without entities.
constexpr double kEmptyExtMax = -1e20;
constexpr double kEmptyExtMin = 1e20;
constexpr int kCodecLineBuffer = 2048;
// Paper-space layouts other than the active one are kept as blocks of these
// names ("*Paper_Space", "*Paper_Space0", ...).
constexpr const char* kPaperSpacePrefix = "*PAPER_SPACE";
// Layer flag bit of a frozen layer.
constexpr int kLayerFrozen = 1;
// POLYLINE flags of the kinds drawn in world coordinates (3D polyline,
// polygon mesh, polyface mesh), which no extrusion turns.
constexpr int kPolylineWorld = 8 | 16 | 64;
constexpr double kAxisTiny = 1e-9;
// Readers of one file at most; what setPieceReading asks for.
constexpr int kMaxPieces = 8;
int s_nPieces = 0;
int s_nPiecesFrom = DxfReader::kPiecesFrom;
int s_nMinPieceBytes = DxfReader::kMinPieceBytes;

// The dxflib the group reader and the reading in pieces were made for and
// checked against: its file reader splits the lines as DxfLines does and
// hands each pair to processCodeValuePair, then to processDXFGroup; its
// reports of the entities DxfGroupReader reads are those it makes; the
// arrays a reader holds over from one entity to the next are those
// DxfPieces looks for. Where another one is loaded, files are read whole by
// its own file reader.
constexpr const char* kPieceDxflib = "libdxflib.so.3.26.4";

// Empty where that dxflib is loaded; else why files are read whole, said
// once in the log the first time it is asked.
const QString& piecesOffReason()
{
    static const QString reason = [] {
        Dl_info info{};
        const auto inLibrary = static_cast<bool (*)(char**, bool)>(&DL_Dxf::stripWhiteSpace);
        char real[PATH_MAX];
        QString why;
        if (!dladdr(reinterpret_cast<void*>(inLibrary), &info) || !info.dli_fname || !realpath(info.dli_fname, real)) {
            why = QStringLiteral("the dxflib loaded cannot be named");
        } else {
            const char* name = std::strrchr(real, '/');
            name = name ? name + 1 : real;
            if (std::strcmp(name, kPieceDxflib) != 0)
                why = QStringLiteral("the dxflib loaded is %1 (%2)").arg(QString::fromLocal8Bit(name),
                                                                         QString::fromLocal8Bit(real));
        }
        if (!why.isEmpty()) {
            why += QStringLiteral(", not %1, which reading in pieces was checked against").arg(kPieceDxflib);
            qInfo().noquote() << "DXF files are read whole by dxflib's own reader:" << why;
        }
        return why;
    }();
    return reason;
}

// The "C" locale of the stream's conversion, whatever the program's.
locale_t cLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The cuts of a read in pieces, found on a helper thread, with its CPU time.
struct PlanOnHelper
{
    DxfPieces::Plan plan;
    double cpuMs = 0;
};

std::string upper(std::string s)
{
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return s;
}
}

DxfReader::DxfReader(const QString& path, bool scaleFlag, double sx, double sy, double sz, QObject* parent)
    : QObject(parent), m_strPath(path), m_bScale(scaleFlag), m_dScaleX(sx), m_dScaleY(sy), m_dScaleZ(sz),
      m_dBaseX(sx), m_dBaseY(sy), m_dBaseZ(sz), m_strCurBlock(kDefaultBlock)
{
    m_mapBlock[kDefaultBlock] =
        new DxfBlock(DL_BlockData(kDefaultBlock, 1, 0.0, 0.0, 0.0), m_bScale, m_dScaleX, m_dScaleY, m_dScaleZ, this);

    QByteArray fileName = QTextCodec::codecForLocale()->fromUnicode(path);
    // The file is read once for the codec and for the counts.
    QFile source(path);
    const bool readable = source.open(QIODevice::ReadOnly);
    QByteArray bytes = readable ? source.readAll() : QByteArray();
    source.close();
    // Every reader below splits lines at line feeds only.
    const bool rewritten = DxfLines::toLineFeeds(bytes);
    // A file that declares more points than it could hold is read with
    // those counts capped; dxflib would allocate them up front. Where the
    // file is read in pieces, the cuts are found on another core while this
    // one checks the nesting, finds the codec and the last POLYLINE (the
    // planner holds its own reference to the bytes); its walk also tells
    // whether the counts check would change anything, and the check is made
    // only where it can't tell. A file whose counts were capped is planned
    // again.
    std::atomic<bool> stopPlanning{false};  // before the future, which waits for the planner
    std::future<PlanOnHelper> planning;
    if (readable && bytes.size() >= s_nPiecesFrom && pieceThreads() >= 2 && piecesOffReason().isEmpty()) {
        try {
            planning = std::async(std::launch::async, [shared = bytes, threads = pieceThreads(),
                                                       minBytes = s_nMinPieceBytes, stop = &stopPlanning] {
                const double cpu = threadCpuMs();
                PlanOnHelper r;
                r.plan = DxfPieces::plan(shared, threads, minBytes, stop);
                r.cpuMs = threadCpuMs() - cpu;
                return r;
            });
        } catch (const std::system_error&) {
            // No thread: planned with the read.
        }
    }
    // A chain of nested blocks too deep to import is refused before the
    // parse, which would cost as much as a plain drawing's.
    if (readable && DxfNesting::surelyTooDeep(bytes)) {
        if (planning.valid()) {
            stopPlanning = true;
            planning.wait();
        }
        m_pCodec = codecOf(readable, bytes);
        m_bOpened = true;
        m_bNestedTooDeep = true;
        return;
    }
    m_pCodec = codecOf(readable, bytes);
    PlanOnHelper early;
    const bool planned = planning.valid();
    // Looked for once here, meanwhile, instead of by each piece.
    const int lastPolyline = planned ? DxfLines::lastPolyline(bytes) : -1;
    if (planned) {
        early = planning.get();
        m_costs.planMs = early.cpuMs;
    }
    const bool capped = readable && !(planned && early.plan.countsLeft) && DxfCounts::capDeclaredCounts(bytes);
    // Capped counts move the bytes: the cuts and the POLYLINE found again.
    const bool earlyCuts = planned && !capped;
    if (!readable || !readInPieces(bytes, earlyCuts ? &early.plan : nullptr, earlyCuts ? &lastPolyline : nullptr)) {
        // Read whole: by the group reader where its lines are dxflib's,
        // else by dxflib's own file reader (a copy where counts were capped).
        if (readable && piecesOffReason().isEmpty() && DxfPieces::readableAsGroups(bytes)) {
            m_bOpened = true;
            m_bParseFailed = !readGroups(bytes, 0, bytes.size(), false, this);
        } else {
            QTemporaryFile copy;
            bool parseable = true;
            if (capped || rewritten) {
                parseable = copy.open() && copy.write(bytes) == bytes.size() && copy.flush();
                fileName = QFile::encodeName(copy.fileName());
            }
            bytes.clear();
            if (parseable)
                readWhole(fileName.toStdString(), this);
        }
    }
    if (!m_bOpened)
        fprintf(stderr, "%s could not be opened.\n", path.toUtf8().constData());
    // A file that ends inside a section was cut short: where it ends is
    // looked up again only then (the bytes may be gone by now).
    if (m_bOpened && m_bInSection) {
        // Read again by its name: what stands there now passes the one
        // check a file read by its name passes first.
        QFile again(path);
        QByteArray text = RegularFile::check(path).regular() && again.open(QIODevice::ReadOnly) ? again.readAll()
                                                                                             : QByteArray();
        DxfLines::toLineFeeds(text);
        m_nCutAtLine = std::max(1, DxfLines::lastLine(text));
    }
}

QString DxfReader::piecesOff()
{
    return piecesOffReason();
}

// What dxflib's toReal gives, without the stream it makes for each number:
// ',' taken as '.'; the stream's white space skipped; then what its number
// reader takes ("C" locale: a sign, the digits with one point, an exponent
// after a digit with its sign), converted by strtod in the "C" locale; 0
// where that is not all a number, the largest double where it overflows.
// A text of white space alone leaves dxflib's value unset; 0 here.
double DxfReader::readReal(const std::string& text)
{
    const size_t n = text.size();
    const auto at = [&text](size_t i) { return text[i] == ',' ? '.' : text[i]; };
    size_t i = 0;
    while (i < n && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    char small[64];
    std::string large;
    char* out = small;
    size_t taken = 0;
    if (n - i + 2 > sizeof small) {
        large.resize(n - i + 2);
        out = &large[0];
    }
    if (i < n && (at(i) == '+' || at(i) == '-'))
        out[taken++] = at(i++);
    bool mantissa = false, point = false, exponent = false;
    // Leading zeros are taken as one.
    for (; i < n && at(i) == '0'; ++i) {
        if (!mantissa)
            out[taken++] = '0';
        mantissa = true;
    }
    while (i < n) {
        const char c = at(i);
        if (c >= '0' && c <= '9') {
            out[taken++] = c;
            mantissa = true;
        } else if (c == '.' && !point && !exponent) {
            out[taken++] = '.';
            point = true;
        } else if ((c == 'e' || c == 'E') && !exponent && mantissa) {
            out[taken++] = 'e';
            exponent = true;
            if (i + 1 < n && (at(i + 1) == '+' || at(i + 1) == '-'))
                out[taken++] = at(++i);
        } else {
            break;
        }
        ++i;
    }
    out[taken] = '\0';
    char* end = nullptr;
    const double v = strtod_l(out, &end, cLocale());
    if (end == out || *end != '\0')
        return 0.0;
    if (v == HUGE_VAL)
        return DBL_MAX;
    if (v == -HUGE_VAL)
        return -DBL_MAX;
    return v;
}

bool DxfReader::readWhole(const std::string& file, DL_CreationInterface* into)
{
    auto dxf = std::make_unique<DL_Dxf>();
    try {
        m_bOpened = dxf->in(file, into);
    } catch (const DL_Exception&) {
        // dxflib gave up inside a damaged file; what was read so far stays.
        m_bOpened = true;
        m_bParseFailed = true;
    }
    return m_bOpened && !m_bParseFailed;
}

// A large drawing's entities are read by several dxflib readers at once,
// each over a piece of the file: the first piece (with the header, tables
// and blocks) straight into this reader, the others into recorders whose
// reports are then made here in the file's order, then what follows the
// entities. Each piece ends with an EOF group, so that its last entity is
// reported. False, with nothing read, where the file is not read that way.
int DxfReader::pieceThreads() const
{
    return s_nPieces > 0 ? s_nPieces : std::min(CpuCores::usable(), kMaxPieces);
}

bool DxfReader::readInPieces(QByteArray& bytes, const DxfPieces::Plan* planned, const int* lastPolyline)
{
    const int threads = pieceThreads();
    if (bytes.size() < s_nPiecesFrom || threads < 2 || !piecesOffReason().isEmpty())
        return false;
    DxfPieces::Plan own;
    if (!planned) {
        const double cpu = threadCpuMs();
        own = DxfPieces::plan(bytes, threads, s_nMinPieceBytes);
        m_costs.planMs = threadCpuMs() - cpu;
        planned = &own;
    }
    const DxfPieces::Plan& plan = *planned;
    const int pieces = plan.pieces();
    if (pieces < 2)
        return false;
    const auto from = [&](int k) { return k < pieces ? plan.starts[size_t(k)] : plan.entitiesEnd; };
    const auto to = [&](int k) { return k + 1 < pieces ? plan.starts[size_t(k) + 1] : plan.entitiesEnd; };

    // Piece 0 is read into this reader; the others into recorders.
    std::vector<std::unique_ptr<DxfRecorder>> recorders(static_cast<size_t>(pieces));
    std::vector<std::exception_ptr> failures(static_cast<size_t>(pieces));
    std::vector<double> helperCpu(static_cast<size_t>(pieces), 0.0);
    for (int k = 1; k < pieces; ++k)
        recorders[size_t(k)] = std::make_unique<DxfRecorder>(&DxfReader::readsPair, &DxfReader::readsValue,
                                                               &DxfReader::endsEntity);
    // One dxflib reader, on this thread, reads every pair the group readers
    // leave to it: piece 0's as they come, the others' where their reports
    // are made here, then what follows the entities. The helpers keep those
    // pairs in their recorders and never call dxflib.
    DL_Dxf dxf;
    {
        std::istringstream none;
        dxf.in(none, this);  // dxflib's state for a new file, nothing read
    }
    DxflibFeed feed(dxf);
    auto readPiece = [&](int k) {
        const double cpu = threadCpuMs();
        try {
            DxfRecorder* recorder = recorders[size_t(k)].get();
            readGroups(bytes, from(k), to(k), true, recorder, feed, recorder, lastPolyline);
        } catch (...) {
            failures[size_t(k)] = std::current_exception();
        }
        helperCpu[size_t(k)] = threadCpuMs() - cpu;
    };
    // Piece k is read by helpers[k - 1], or here where no thread could be
    // started; each is made here as soon as it is read, the later ones
    // still being read meanwhile.
    struct Helpers
    {
        std::vector<std::thread> threads;
        ~Helpers()
        {
            for (std::thread& t : threads) {
                if (t.joinable())
                    t.join();
            }
        }
    } helpers;
    for (int k = 1; k < pieces; ++k) {
        try {
            helpers.threads.emplace_back(readPiece, k);
        } catch (const std::system_error&) {
            break;  // no more threads: the rest are read here
        }
    }
    m_bOpened = true;
    m_nPieces = pieces;
    m_costs.pieces = pieces;
    QByteArray tail;   // what follows the entities, once the file's bytes are gone
    double cpu = threadCpuMs();
    bool read = readGroups(bytes, 0, to(0), true, this, feed, nullptr, lastPolyline);
    feed.release();
    m_costs.firstMs = threadCpuMs() - cpu;
    for (int k = 1; read && k < pieces; ++k) {
        const auto waited = std::chrono::steady_clock::now();
        if (size_t(k) <= helpers.threads.size())
            helpers.threads[size_t(k) - 1].join();
        else
            readPiece(k);
        m_costs.waitMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - waited).count();
        m_costs.othersMs += helperCpu[size_t(k)];
        if (k + 1 == pieces) {
            // Every piece is read: the blocks still to be made and the
            // reports still to be made need the memory more than the file.
            tail = bytes.mid(from(pieces));
            bytes = QByteArray();
        }
        cpu = threadCpuMs();
        try {
            recorders[size_t(k)]->replay(*this);
        } catch (const DL_Exception&) {
            read = false;
        }
        feed.release();
        recorders[size_t(k)].reset();
        m_costs.replayMs += threadCpuMs() - cpu;
        if (failures[size_t(k)]) {
            try {
                std::rethrow_exception(failures[size_t(k)]);
            } catch (const DL_Exception&) {
                read = false;
            }
        }
    }
    cpu = threadCpuMs();
    if (read)
        read = readGroups(tail, 0, tail.size(), false, this, feed, nullptr);
    feed.release();
    m_costs.lastMs = threadCpuMs() - cpu;
    m_bParseFailed = !read;
    return true;
}

// dxflib's read of the bytes [from, to): what its file reader does with each
// code and value pair (the code line without surrounding blanks, the value
// line without its line end), processCodeValuePair first, then the group.
// The lines are split here, line for line as its reader splits them: the
// caller has made sure that every line is whole, shorter than dxflib's read
// and without a NUL, and that the file has a value line for every code
// line (DxfPieces). Each pair reaches dxflib through DxfGroupReader. False
// where dxflib gave up (a damaged file).
bool DxfReader::readGroups(const QByteArray& bytes, int from, int to, bool closeWithEof, DL_CreationInterface* into,
                           bool fastEntities)
{
    DL_Dxf dxf;
    std::istringstream none;
    dxf.in(none, into);  // dxflib's state for a new file, nothing read
    DxfGroupReader groups(dxf, into, fastEntities);
    return readPairs(bytes, from, to, closeWithEof, groups);
}

bool DxfReader::readGroups(const QByteArray& bytes, int from, int to, bool closeWithEof, DL_CreationInterface* into,
                           DxflibFeed& feed, DxfRecorder* deferTo, const int* lastPolyline)
{
    DxfGroupReader groups(feed, into, true, deferTo);
    return readPairs(bytes, from, to, closeWithEof, groups, lastPolyline);
}

bool DxfReader::readPairs(const QByteArray& bytes, int from, int to, bool closeWithEof, DxfGroupReader& groups,
                          const int* lastPolyline)
{
    try {
        // dxflib's state flows on into the pieces after this one.
        groups.setPolylinesAhead(lastPolyline ? DxfLines::polylineFrom(*lastPolyline, from)
                                              : DxfLines::holdsPolyline(bytes, from));
        // Pieces begin and end on a line start, so the lines are read
        // up to to.
        DxfLines::Reads reads(bytes, from);
        DxfLines::Chunk code, line;
        while (reads.pos() < to && reads.next(code) && reads.next(line)) {
            const DxfLines::Text text = DxfLines::raw(bytes, line, false);
            groups.pair(static_cast<unsigned int>(DxfLines::codeOf(bytes, code)), text.p, text.n);
        }
        if (closeWithEof)
            groups.pair(0, "EOF", 3);
    } catch (const DL_Exception&) {
        return false;
    }
    return true;
}

void DxfReader::setPieceReading(int pieces, int fromBytes, int minPieceBytes)
{
    s_nPieces = pieces;
    s_nPiecesFrom = fromBytes;
    s_nMinPieceBytes = minPieceBytes;
}

DxfReader::~DxfReader()
{
    // In the order they were made: a child that goes is looked for in its
    // parent's list from the front, so each is found at once. In the map's
    // order every search would cross the list (minutes for a million blocks).
    const QObjectList made = children();
    m_mapBlock.clear();
    for (QObject* child : made)
        delete qobject_cast<DxfBlock*>(child);
}

DxfBlock* DxfReader::block(const std::string& name) const
{
    const auto it = m_mapBlock.find(name);
    if (it != m_mapBlock.end())
        return it->second;
    if (m_mapPending.empty())
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_makeLock);
    const auto made = m_mapBlock.find(name);
    if (made != m_mapBlock.end())
        return made->second;
    const auto pending = m_mapPending.find(name);
    return pending == m_mapPending.end() ? nullptr : make(pending);
}

const std::map<std::string, DxfBlock*>& DxfReader::blocks() const
{
    std::lock_guard<std::recursive_mutex> lock(m_makeLock);
    while (!m_mapPending.empty())
        make(m_mapPending.begin());
    return m_mapBlock;
}

DxfBlock* DxfReader::make(std::map<std::string, PendingBlock>::iterator pending) const
{
    const PendingBlock& p = pending->second;
    const PendingScale& s = m_vecPendingScale[size_t(p.scale)];
    auto* made = new DxfBlock(DL_BlockData(pending->first, p.flags, p.bpx, p.bpy, p.bpz), s.scale, s.sx, s.sy, s.sz,
                              const_cast<DxfReader*>(this));
    // The block being read receives its calls so far; the rest go to it.
    const bool reading = m_pReading == &p;
    m_pendingCalls.replayRange(p.from, reading ? m_pendingCalls.mark() : p.to, *made);
    m_mapBlock[pending->first] = made;
    if (reading)
        const_cast<DxfReader*>(this)->m_pReading = nullptr;
    m_mapPending.erase(pending);
    return made;
}

void DxfReader::makeReading()
{
    if (m_pReading)
        block(m_strCurBlock);
}

DL_CreationInterface* DxfReader::current() const
{
    if (m_bSkipBlock)
        return nullptr;
    if (m_pReading)
        return const_cast<DxfRecorder*>(&m_pendingCalls);
    return block(m_strCurBlock);
}

QTextCodec* DxfReader::initCodecFromFile()
{
    QFile file(m_strPath);
    const bool readable = file.open(QIODevice::ReadOnly);
    QByteArray bytes = readable ? file.readAll() : QByteArray();
    DxfLines::toLineFeeds(bytes);  // as the constructor found it
    m_pCodec = codecOf(readable, bytes);
    return m_pCodec;
}

// By the byte-order mark; without one UTF-8 unless some piece of the file,
// taken as QFile::readLine hands out pieces of kCodecLineBuffer, fails to
// decode; the locale's codec for a file that can't be read.
QTextCodec* DxfReader::codecOf(bool readable, const QByteArray& bytes)
{
    QTextCodec* codec = nullptr;
    if (readable && bytes.size() >= 3) {
        const auto b0 = uchar(bytes.at(0)), b1 = uchar(bytes.at(1)), b2 = uchar(bytes.at(2));
        if (b0 == 0xFF && b1 == 0xFE) {
            codec = QTextCodec::codecForName("UTF-16LE");
        } else if (b0 == 0xFE && b1 == 0xFF) {
            codec = QTextCodec::codecForName("UTF-16BE");
        } else if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF) {
            codec = QTextCodec::codecForName("UTF-8");
        } else {
            QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
            codec = utf8;
            // Plain ASCII decodes in any piece.
            const char* data = bytes.constData();
            const int size = bytes.size();
            const bool ascii = std::all_of(data, data + size, [](char c) { return uchar(c) < 0x80; });
            int pos = 0;
            while (!ascii && pos < size) {
                const int limit = std::min(size, pos + kCodecLineBuffer - 1);
                const void* lf = std::memchr(data + pos, '\n', size_t(limit - pos));
                const int end = lf ? int(static_cast<const char*>(lf) - data) + 1 : limit;
                QTextCodec::ConverterState state;
                utf8->toUnicode(data + pos, end - pos, &state);
                if (state.invalidChars > 0) {
                    codec = QTextCodec::codecForLocale();
                    break;
                }
                pos = end;
            }
        }
    }
    if (!codec)
        codec = QTextCodec::codecForLocale();
    return codec;
}

double DxfReader::millimetresPerUnit(int insunits)
{
    switch (insunits) {
    case 1: return 25.4;                     // inch
    case 2: return 304.8;                    // foot
    case 3: return 1609344.0;                // mile
    case 4: return 1.0;                      // millimetre
    case 5: return 10.0;                     // centimetre
    case 6: return 1000.0;                   // metre
    case 7: return 1e6;                      // kilometre
    case 8: return 25.4e-6;                  // microinch
    case 9: return 0.0254;                   // mil
    case 10: return 914.4;                   // yard
    case 11: return 1e-7;                    // angstrom
    case 12: return 1e-6;                    // nanometre
    case 13: return 1e-3;                    // micron
    case 14: return 100.0;                   // decimetre
    case 15: return 1e4;                     // decametre
    case 16: return 1e5;                     // hectometre
    case 17: return 1e12;                    // gigametre
    case 18: return 1.495978707e14;          // astronomical unit
    case 19: return 9.4607304725808e18;      // light year
    case 20: return 3.0856775814913673e19;   // parsec
    case 21: return 1200000.0 / 3937.0;      // US survey foot
    default: return 1.0;                     // unitless or no length
    }
}

// The factors are the caller's, times the drawing unit, times the reduction
// the header's extents (in drawing units) call for; either header value may
// come first.
void DxfReader::fixScaleFactorWhenScopeLarge()
{
    const double unitX = m_dBaseX * m_dUnit, unitY = m_dBaseY * m_dUnit, unitZ = m_dBaseZ * m_dUnit;
    if (m_vecExtMin.size() == 3 && m_vecExtMax.size() == 3) {
        const double minX = m_vecExtMin[0], minY = m_vecExtMin[1];
        const double maxX = m_vecExtMax[0], maxY = m_vecExtMax[1];
        const bool empty = (maxX == kEmptyExtMax && maxY == kEmptyExtMax) || (minX == kEmptyExtMin && minY == kEmptyExtMin);
        if (!empty && !(minX > maxX || minY > maxY)) {
            const double extent = std::max(std::fabs(maxX - minX) * unitX, std::fabs(maxY - minY) * unitY);
            m_dFit = extent > kMaxExtent && std::isfinite(extent) ? kMaxExtent / extent : 1.0;
        }
    }
    const double sx = unitX * m_dFit, sy = unitY * m_dFit, sz = unitZ * m_dFit;
    if (sx == m_dScaleX && sy == m_dScaleY && sz == m_dScaleZ)
        return;
    m_dScaleX = sx;
    m_dScaleY = sy;
    m_dScaleZ = sz;
    if (DxfBlock* b = block(m_strCurBlock))
        b->setScale(m_bScale, m_dScaleX, m_dScaleY, m_dScaleZ);
}

void DxfReader::setScale(bool scaleFlag, double sx, double sy, double sz)
{
    m_bScale = scaleFlag;
    m_dScaleX = m_dBaseX = sx;
    m_dScaleY = m_dBaseY = sy;
    m_dScaleZ = m_dBaseZ = sz;
    m_dUnit = m_dFit = 1.0;
    for (auto& entry : blocks())
        entry.second->setScale(scaleFlag, sx, sy, sz);
}

void DxfReader::addBlock(const DL_BlockData& data)
{
    if (upper(data.name).compare(0, std::strlen(kPaperSpacePrefix), kPaperSpacePrefix) == 0) {
        // A paper-space layout: nothing of it is imported.
        m_bSkipBlock = true;
        return;
    }
    if (defines(data.name)) {
        // A second definition of a known name: its records are dropped, so
        // they neither join the first definition nor leak into model space.
        qDebug().noquote() << "block name duplicate:" << QString::fromStdString(data.name);
        m_bSkipBlock = true;
        return;
    }
    m_strCurBlock = data.name;
    if (m_vecPendingScale.empty() || m_vecPendingScale.back().scale != m_bScale
        || m_vecPendingScale.back().sx != m_dScaleX || m_vecPendingScale.back().sy != m_dScaleY
        || m_vecPendingScale.back().sz != m_dScaleZ)
        m_vecPendingScale.push_back(PendingScale{m_bScale, m_dScaleX, m_dScaleY, m_dScaleZ});
    PendingBlock& pending = m_mapPending[data.name];
    pending.flags = data.flags;
    pending.scale = int(m_vecPendingScale.size()) - 1;
    pending.bpx = data.bpx;
    pending.bpy = data.bpy;
    pending.bpz = data.bpz;
    pending.from = m_pendingCalls.mark();
    pending.to = pending.from;
    m_pReading = &pending;
}

void DxfReader::endBlock()
{
    if (m_pReading) {
        m_pReading->to = m_pendingCalls.mark();
        m_pReading = nullptr;
    }
    m_strCurBlock = kDefaultBlock;
    m_bSkipBlock = false;
}

bool DxfReader::leftOut() const
{
    if (attributes.isInPaperSpace())
        return true;
    if (m_setHiddenLayers.empty())
        return false;
    const std::string layer = attributes.getLayer();
    if (layer == "0" && m_strCurBlock != kDefaultBlock)
        return false;
    return m_setHiddenLayers.count(upper(layer)) != 0;
}

bool DxfReader::mirrored() const
{
    const double* d = extrusion->getDirection();
    return d[2] < 0.0 && std::fabs(d[0]) < kAxisTiny && std::fabs(d[1]) < kAxisTiny;
}

void DxfReader::setVariableVector(const std::string& key, double v1, double v2, double v3, int code)
{
    if (key.find("$EXTMAX") != std::string::npos) {
        m_vecExtMax.insert(m_vecExtMax.end(), {v1, v2, v3});
        fixScaleFactorWhenScopeLarge();
    } else if (key.find("$EXTMIN") != std::string::npos) {
        m_vecExtMin.insert(m_vecExtMin.end(), {v1, v2, v3});
        fixScaleFactorWhenScopeLarge();
    }
    if (DL_CreationInterface* b = current())
        b->setVariableVector(key, v1, v2, v3, code);
}

#define DXF_FORWARD(call) \
    do { \
        if (DL_CreationInterface* b = current()) \
            b->call; \
    } while (0)

template <typename Data, typename Mirror>
void DxfReader::forwardEntity(const Data& data, void (DL_CreationInterface::*add)(const Data&), Mirror mirror)
{
    DL_CreationInterface* b = current();
    if (!b || leftOut())
        return;
    if (!mirrored()) {
        (b->*add)(data);
        return;
    }
    Data placed = data;
    mirror(placed);
    (b->*add)(placed);
}

template <typename Data>
void DxfReader::forwardEntity(const Data& data, void (DL_CreationInterface::*add)(const Data&))
{
    DL_CreationInterface* b = current();
    if (b && !leftOut())
        (b->*add)(data);
}

void DxfReader::addText(const DL_TextData& data) { forwardEntity(data, &DL_CreationInterface::addText); }
void DxfReader::addLine(const DL_LineData& data) { forwardEntity(data, &DL_CreationInterface::addLine); }
// Mirrored, the arc runs the other way round: the angles, in degrees, are
// measured from -x and their order swaps.
void DxfReader::addArc(const DL_ArcData& data)
{
    forwardEntity(data, &DL_CreationInterface::addArc, [](DL_ArcData& a) {
        const double start = a.angle1;
        a.cx = -a.cx;
        a.angle1 = 180.0 - a.angle2;
        a.angle2 = 180.0 - start;
    });
}
void DxfReader::addCircle(const DL_CircleData& data)
{
    forwardEntity(data, &DL_CreationInterface::addCircle, [](DL_CircleData& c) { c.cx = -c.cx; });
}
// An ellipse lies in world coordinates, but its parameter turns about the
// extrusion: mirrored, the minor axis points the other way, so parameter t
// is -t of the ellipse drawn in the drawing's plane.
void DxfReader::addEllipse(const DL_EllipseData& data)
{
    forwardEntity(data, &DL_CreationInterface::addEllipse, [](DL_EllipseData& e) {
        const double start = e.angle1;
        e.angle1 = -e.angle2;
        e.angle2 = -start;
    });
}
void DxfReader::addPolyline(const DL_PolylineData& data)
{
    m_bSkipParts = leftOut();
    m_bMirrorVertices = !m_bSkipParts && (data.flags & kPolylineWorld) == 0 && mirrored();
    if (!m_bSkipParts)
        DXF_FORWARD(addPolyline(data));
}
void DxfReader::addPoint(const DL_PointData& data) { forwardEntity(data, &DL_CreationInterface::addPoint); }
void DxfReader::addSpline(const DL_SplineData& data)
{
    m_bSkipParts = leftOut();
    if (!m_bSkipParts)
        DXF_FORWARD(addSpline(data));
}
// A layer that is off carries a negative colour number (dxflib hands it over
// in the attributes); a frozen one has flag bit 1.
void DxfReader::addLayer(const DL_LayerData& data)
{
    if (data.off || attributes.getColor() < 0 || (data.flags & kLayerFrozen) != 0)
        m_setHiddenLayers.insert(upper(data.name));
    // A block reads a layer's colour in the attributes dxflib has set for
    // it on this reader.
    makeReading();
    DXF_FORWARD(addLayer(data));
}
void DxfReader::addLinetype(const DL_LinetypeData& data) { DXF_FORWARD(addLinetype(data)); }
void DxfReader::addLinetypeDash(double length) { DXF_FORWARD(addLinetypeDash(length)); }
void DxfReader::addXLine(const DL_XLineData& data) { forwardEntity(data, &DL_CreationInterface::addXLine); }
void DxfReader::addRay(const DL_RayData& data) { forwardEntity(data, &DL_CreationInterface::addRay); }
// Mirrored, a bulge turns the other way.
void DxfReader::addVertex(const DL_VertexData& data)
{
    if (m_bSkipParts)
        return;
    if (!m_bMirrorVertices) {
        DXF_FORWARD(addVertex(data));
        return;
    }
    DL_VertexData v = data;
    v.x = -data.x;
    v.bulge = -data.bulge;
    DXF_FORWARD(addVertex(v));
}
void DxfReader::addControlPoint(const DL_ControlPointData& data)
{
    if (!m_bSkipParts)
        DXF_FORWARD(addControlPoint(data));
}
void DxfReader::addFitPoint(const DL_FitPointData& data)
{
    if (!m_bSkipParts)
        DXF_FORWARD(addFitPoint(data));
}
void DxfReader::addKnot(const DL_KnotData& data)
{
    if (!m_bSkipParts)
        DXF_FORWARD(addKnot(data));
}
// Mirroring the placement x -> -x: the insertion point and the column
// spacing change sign with the block's x scale, and the rotation turns the
// other way (mirror * rotate(a) = rotate(-a) * mirror).
void DxfReader::addInsert(const DL_InsertData& data)
{
    forwardEntity(data, &DL_CreationInterface::addInsert, [](DL_InsertData& i) {
        i.ipx = -i.ipx;
        i.sx = -i.sx;
        i.angle = -i.angle;
        i.colSp = -i.colSp;
    });
}
void DxfReader::addSolid(const DL_SolidData& data)
{
    forwardEntity(data, &DL_CreationInterface::addSolid, [](DL_SolidData& solid) {
        for (double& x : solid.x)
            x = -x;
    });
}
void DxfReader::addTrace(const DL_TraceData& data) { forwardEntity(data, &DL_CreationInterface::addTrace); }
void DxfReader::addTextStyle(const DL_StyleData& data) { DXF_FORWARD(addTextStyle(data)); }
void DxfReader::addMTextChunk(const std::string& text) { forwardEntity(text, &DL_CreationInterface::addMTextChunk); }
void DxfReader::addMText(const DL_MTextData& data)
{
    // dxflib passes an MTEXT's group 50 on as written or turned into radians
    // depending on a version it may never have read; the file's own degrees
    // decide. Without a rotation dxflib's angle comes from the direction.
    DL_MTextData turned = data;
    if (m_rotationFinished.given)
        turned.angle = m_rotationFinished.degrees;
    forwardEntity(turned, &DL_CreationInterface::addMText);
}

void DxfReader::processCodeValuePair(unsigned int groupCode, const std::string& groupValue)
{
    // Values compared as dxflib compares them. The pieces' own group 0s
    // come back from their recorders without a value: each piece lies
    // inside the ENTITIES or BLOCKS section, which ends after them.
    if (groupCode == 2 && m_bSectionNamed) {
        m_strSection = groupValue;
    } else if (groupCode == 0) {
        if (groupValue == "SECTION") {
            m_bInSection = true;
            m_strSection.clear();
        } else if (groupValue == "ENDSEC") {
            m_bInSection = false;
        }
    }
    m_bSectionNamed = groupCode == 0 && groupValue == "SECTION";
    if (groupCode == 0 || groupCode == 9) {
        m_rotationFinished = m_rotationReading;
        m_rotationReading = RawRotation();
    } else if (groupCode == 50) {
        bool ok = false;
        const double degrees = QByteArray::fromStdString(groupValue).trimmed().toDouble(&ok);
        m_rotationReading.given = ok && std::isfinite(degrees);
        m_rotationReading.degrees = m_rotationReading.given ? degrees : 0.0;
    }
}
void DxfReader::addArcAlignedText(const DL_ArcAlignedTextData& data) { DXF_FORWARD(addArcAlignedText(data)); }
void DxfReader::addAttribute(const DL_AttributeData& data) { DXF_FORWARD(addAttribute(data)); }
void DxfReader::addDimAlign(const DL_DimensionData& d, const DL_DimAlignedData& e) { DXF_FORWARD(addDimAlign(d, e)); }
void DxfReader::addDimLinear(const DL_DimensionData& d, const DL_DimLinearData& e) { DXF_FORWARD(addDimLinear(d, e)); }
void DxfReader::addDimRadial(const DL_DimensionData& d, const DL_DimRadialData& e) { DXF_FORWARD(addDimRadial(d, e)); }
void DxfReader::addDimDiametric(const DL_DimensionData& d, const DL_DimDiametricData& e)
{
    DXF_FORWARD(addDimDiametric(d, e));
}
void DxfReader::addDimAngular(const DL_DimensionData& d, const DL_DimAngular2LData& e)
{
    DXF_FORWARD(addDimAngular(d, e));
}
void DxfReader::addDimAngular3P(const DL_DimensionData& d, const DL_DimAngular3PData& e)
{
    DXF_FORWARD(addDimAngular3P(d, e));
}
void DxfReader::addDimOrdinate(const DL_DimensionData& d, const DL_DimOrdinateData& e)
{
    DXF_FORWARD(addDimOrdinate(d, e));
}
void DxfReader::addLeader(const DL_LeaderData& data) { DXF_FORWARD(addLeader(data)); }
void DxfReader::addLeaderVertex(const DL_LeaderVertexData& data) { DXF_FORWARD(addLeaderVertex(data)); }
void DxfReader::addHatch(const DL_HatchData& data)
{
    m_bSkipParts = leftOut();
    if (!m_bSkipParts)
        DXF_FORWARD(addHatch(data));
}
void DxfReader::addHatchLoop(const DL_HatchLoopData& data)
{
    if (!m_bSkipParts)
        DXF_FORWARD(addHatchLoop(data));
}
void DxfReader::addHatchEdge(const DL_HatchEdgeData& data)
{
    if (!m_bSkipParts)
        DXF_FORWARD(addHatchEdge(data));
}
void DxfReader::addImage(const DL_ImageData& data) { DXF_FORWARD(addImage(data)); }
void DxfReader::linkImage(const DL_ImageDefData& data) { DXF_FORWARD(linkImage(data)); }
void DxfReader::addXRecord(const std::string& handle) { DXF_FORWARD(addXRecord(handle)); }
void DxfReader::addXRecordString(int code, const std::string& value) { DXF_FORWARD(addXRecordString(code, value)); }
void DxfReader::addXRecordReal(int code, double value) { DXF_FORWARD(addXRecordReal(code, value)); }
void DxfReader::addXRecordInt(int code, int value) { DXF_FORWARD(addXRecordInt(code, value)); }
void DxfReader::addXRecordBool(int code, bool value) { DXF_FORWARD(addXRecordBool(code, value)); }
void DxfReader::addXDataApp(const std::string& appId) { DXF_FORWARD(addXDataApp(appId)); }
void DxfReader::addXDataString(int code, const std::string& value) { DXF_FORWARD(addXDataString(code, value)); }
void DxfReader::addXDataReal(int code, double value) { DXF_FORWARD(addXDataReal(code, value)); }
void DxfReader::addXDataInt(int code, int value) { DXF_FORWARD(addXDataInt(code, value)); }
void DxfReader::addDictionary(const DL_DictionaryData& data) { DXF_FORWARD(addDictionary(data)); }
void DxfReader::addDictionaryEntry(const DL_DictionaryEntryData& data) { DXF_FORWARD(addDictionaryEntry(data)); }
void DxfReader::setVariableString(const std::string& key, const std::string& value, int code)
{
    DXF_FORWARD(setVariableString(key, value, code));
}
void DxfReader::setVariableInt(const std::string& key, int value, int code)
{
    if (key == "$INSUNITS") {
        m_dUnit = millimetresPerUnit(value);
        fixScaleFactorWhenScopeLarge();
    }
    DXF_FORWARD(setVariableInt(key, value, code));
}
void DxfReader::setVariableDouble(const std::string& key, double value, int code)
{
    DXF_FORWARD(setVariableDouble(key, value, code));
}
void DxfReader::add3dFace(const DL_3dFaceData& data) { DXF_FORWARD(add3dFace(data)); }
void DxfReader::addComment(const std::string& comment) { DXF_FORWARD(addComment(comment)); }
void DxfReader::endSequence()
{
    const bool skipped = m_bSkipParts;
    m_bSkipParts = false;
    m_bMirrorVertices = false;
    if (!skipped)
        DXF_FORWARD(endSequence());
}
