/*
 * Keeps the calls dxflib makes on a creation interface as reports laid end to end in large mapped
 * blocks, so that they can be made later, in the same order, on another interface. Each report is
 * a header pointing to a Kind (how to play it, how to drop it, how long it is) followed by the
 * data it needs. Calls pass through keepAttributes first, which puts the entity's attributes and
 * extrusion ahead of them where these changed. INSERTs have a packed form of their own. replay
 * makes the reports and gives the blocks back, while replayRange makes those between two marks and
 * leaves them in place.
 */
#include "import/dxf/dxfrecorder.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <exception>
#include <new>
#include <utility>

#include "import/dxf/dxfgroupreader.h"

namespace {
// Reports of one piece of a large file take some megabytes.
constexpr size_t kBlockBytes = size_t(1) << 20;
// What a report keeps holds doubles, pointers and strings at most.
constexpr size_t kAlign = alignof(double);

// Rounds n up to the next multiple of kAlign. With kAlign 8, 13 gives (13 + 7) / 8 * 8 = 16, while
// 16 stays 16 and 0 stays 0.
constexpr size_t aligned(size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }

// Compares field by field and exactly, without a tolerance: a false "different" costs one more
// attributes report, while a false "same" would replay entities with the attributes of the one
// before.
bool sameAttributes(const DL_Attributes& a, const DL_Attributes& b)
{
    return a.getLayer() == b.getLayer() && a.getColor() == b.getColor() && a.getColor24() == b.getColor24()
           && a.getWidth() == b.getWidth() && a.getLinetype() == b.getLinetype()
           && a.getLinetypeScale() == b.getLinetypeScale() && a.getHandle() == b.getHandle()
           && a.isInPaperSpace() == b.isInPaperSpace();
}
}

// Each of the three functions may be null: without wantsPair no pair is kept, without wantsValue
// the pairs kept have their values, and without ends no pair counts as the end of an entity.
DxfRecorder::DxfRecorder(bool (*wantsPair)(unsigned int), bool (*wantsValue)(unsigned int),
                         bool (*ends)(unsigned int))
    : m_wantsPair(wantsPair), m_wantsValue(wantsValue), m_ends(ends)
{
}

// What was not replayed is destroyed without being made. With no target nothing is played, so
// nothing can be rethrown out of the destructor.
DxfRecorder::~DxfRecorder() { forget(nullptr); }

// Hands out the next bytes of the last block, opening a new one where they do not fit. Blocks do
// not grow or move, so addresses handed out stay good until forget. bytes must be a multiple of
// kAlign, since it is added to used unrounded and the next report starts there. A request above
// kBlockBytes gets a block of its own size.
void* DxfRecorder::place(size_t bytes)
{
    if (m_blocks.empty() || m_blocks.back().size - m_blocks.back().used < bytes) {
        // Mapped, not from the heap: the blocks are given back whole, and
        // the thread that reads leaves no heap of its own holding them.
        const size_t size = std::max(kBlockBytes, aligned(bytes));
        void* base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // mmap signals failure with MAP_FAILED, which is not a null pointer.
        if (base == MAP_FAILED)
            throw std::bad_alloc();
        m_blocks.push_back(Block{static_cast<char*>(base), size, 0});
    }
    // Only the last block is ever filled: the tail left over in an earlier one stays unused, which
    // keeps the reports in the order they came.
    Block& b = m_blocks.back();
    void* at = b.base + b.used;
    b.used += bytes;
    return at;
}

// Moves or copies the callable into the block behind a header. Its type is forgotten there: the
// Kind the header points to holds the functions that know it.
template <typename Call>
void DxfRecorder::keep(Call&& call)
{
    using Kept = std::decay_t<Call>;
    static_assert(alignof(Kept) <= kAlign, "a report's data is placed at the block's alignment");
    const size_t size = aligned(sizeof(Header)) + aligned(sizeof(Kept));
    void* at = place(size);
    auto* header = static_cast<Header*>(at);
    void* kept = static_cast<char*>(at) + aligned(sizeof(Header));
    try {
        new (kept) Kept(std::forward<Call>(call));
    } catch (...) {
        // The walks over a block trust every header below used, and this one has no kind yet. If
        // place opened a new block for it, that block stays with used 0 and the walks pass over
        // it.
        m_blocks.back().used -= size;   // nothing kept: no report there
        throw;
    }
    // One Kind exists per type of callable, shared by all its reports, so a header needs just the
    // pointer. The size here is above 0, which tells these reports from the packed ones.
    static constexpr Kind kind{[](void* k, DL_CreationInterface& target) { (*static_cast<Kept*>(k))(target); },
                               [](void* k) { static_cast<Kept*>(k)->~Kept(); },
                               aligned(sizeof(Header)) + aligned(sizeof(Kept))};
    header->kind = &kind;
}

// Puts the current attributes and extrusion before the entity's first report, unless they equal
// those last kept. A run of entities on one layer with the same colour and extrusion thus keeps
// them once.
void DxfRecorder::keepAttributes()
{
    // Cleared by the next pair of code 0 or 9. Until then further calls, such as the vertices
    // after their polyline, skip the comparison too.
    if (!m_bAttributesRead) {
        m_bAttributesRead = true;
        const double* d = extrusion->getDirection();
        const double e[4] = {d[0], d[1], d[2], extrusion->getElevation()};
        if (!m_bAttributesKept || !sameAttributes(attributes, m_lastAttributes) || !std::equal(e, e + 4, m_lastExtrusion)) {
            // Captured by value, because dxflib changes both objects for the entities that follow,
            // long before this is played.
            keep([a = attributes, dx = e[0], dy = e[1], dz = e[2], el = e[3]](DL_CreationInterface& t) {
                t.setAttributes(a);
                t.setExtrusion(dx, dy, dz, el);
            });
            m_bAttributesKept = true;
            m_lastAttributes = attributes;
            std::copy(e, e + 4, m_lastExtrusion);
        }
    }
}

template <typename Call>
void DxfRecorder::report(Call&& call)
{
    // The attributes must come first: the target reads them while it handles the call.
    keepAttributes();
    keep(std::forward<Call>(call));
}

namespace {
// What a packed INSERT keeps: its size, which of its values follow (the
// others are the defaults, bit for bit) and the name's length; then the
// name, then the values, 8 bytes each.
struct PackedInsert
{
    // Must stay the first member: sizeAt reads a size_t straight after the header without knowing
    // the type. It counts the whole report, header included.
    size_t size;
    uint32_t given;
    uint32_t nameLength;
};
constexpr int kInsertValues = 11;   // ipx ipy ipz sx sy sz angle cols rows colSp rowSp
// These two slots hold integers, not the bits of a double, and are encoded and decoded apart from
// the others.
constexpr int kCols = 7, kRows = 8;

// Each value as its 8 bytes: a double's bits, a count's number.
void insertValues(const DL_InsertData& d, uint64_t* bits)
{
    // The two zeros hold the places of cols and rows, which are written over below.
    const double values[kInsertValues] = {d.ipx, d.ipy, d.ipz, d.sx, d.sy, d.sz, d.angle, 0, 0, d.colSp, d.rowSp};
    for (int i = 0; i < kInsertValues; ++i)
        std::memcpy(&bits[i], &values[i], sizeof(double));
    // Going through uint32_t keeps a negative count within 32 bits: -1 is stored as 4294967295 and
    // playInsert turns it back into -1.
    bits[kCols] = uint32_t(d.cols);
    bits[kRows] = uint32_t(d.rows);
}

// The values of an INSERT that gives none but its name.
const uint64_t* insertDefaults()
{
    // Built once, on first use, which the language makes safe between threads. The defaults go
    // through insertValues as well, so both sides of the comparison in keepInsert are encoded
    // alike.
    static const std::array<uint64_t, kInsertValues> defaults = [] {
        std::array<uint64_t, kInsertValues> bits{};
        insertValues(DL_InsertData(std::string(), 0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0), bits.data());
        return bits;
    }();
    return defaults.data();
}

// Rebuilds the INSERT from its packed form: a value whose bit is set in given is read from the
// bytes after the name, the others come from the defaults.
void playInsert(void* kept, DL_CreationInterface& target)
{
    const auto* head = static_cast<const PackedInsert*>(kept);
    const char* name = static_cast<const char*>(kept) + sizeof(PackedInsert);
    const char* at = name + aligned(head->nameLength);
    uint64_t bits[kInsertValues];
    double v[kInsertValues];
    for (int i = 0; i < kInsertValues; ++i) {
        bits[i] = insertDefaults()[i];
        // at moves on for given values alone, so this loop must go through the slots in the same
        // order as the one that writes them in keepInsert.
        if (head->given & (1u << i)) {
            std::memcpy(&bits[i], at, sizeof(uint64_t));
            at += sizeof(uint64_t);
        }
        // For cols and rows this double has no meaning; the call below takes those two from bits
        // instead.
        std::memcpy(&v[i], &bits[i], sizeof(double));
    }
    target.addInsert(DL_InsertData(std::string(name, head->nameLength), v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                                   int(uint32_t(bits[kCols])), int(uint32_t(bits[kRows])), v[9], v[10]));
}
}

// Keeps an INSERT without a callable or a string object. With 64-bit pointers, a name of 5
// characters with just ipx and ipy given sets given to 3 and takes 16 bytes for PackedInsert, 8
// for the padded name and 16 for the two values, besides the header.
void DxfRecorder::keepInsert(const DL_InsertData& data)
{
    static_assert(sizeof(PackedInsert) % kAlign == 0, "the name follows at the block's alignment");
    uint64_t bits[kInsertValues];
    insertValues(data, bits);
    uint32_t given = 0;
    size_t count = 0;
    for (int i = 0; i < kInsertValues; ++i) {
        // Comparing bits rather than doubles keeps a -0.0, which would compare equal to the
        // default 0.0, and so gives back exactly what was read.
        if (bits[i] != insertDefaults()[i]) {
            given |= 1u << i;
            ++count;
        }
    }
    // Size 0 marks a report whose length differs from one to the next and is stored in it. The
    // drop is empty as plain bytes need no destructor.
    static constexpr Kind kind{&playInsert, [](void*) {}, 0};
    const size_t size =
        aligned(sizeof(Header)) + sizeof(PackedInsert) + aligned(data.name.size()) + count * sizeof(uint64_t);
    char* at = static_cast<char*>(place(size));
    reinterpret_cast<Header*>(at)->kind = &kind;
    at += aligned(sizeof(Header));
    auto* head = reinterpret_cast<PackedInsert*>(at);
    head->size = size;
    head->given = given;
    head->nameLength = uint32_t(data.name.size());
    at += sizeof(PackedInsert);
    std::memcpy(at, data.name.data(), data.name.size());
    at += aligned(data.name.size());
    for (int i = 0; i < kInsertValues; ++i) {
        if (given & (1u << i)) {
            std::memcpy(at, &bits[i], sizeof(uint64_t));
            at += sizeof(uint64_t);
        }
    }
}

// The distance from this header to the next one: from the Kind where all its reports are equally
// long, else from the first bytes after the header.
size_t DxfRecorder::sizeAt(const Header* header)
{
    const size_t size = header->kind->size;
    return size ? size : *reinterpret_cast<const size_t*>(reinterpret_cast<const char*>(header) + aligned(sizeof(Header)));
}

// Walks every report once, playing it if there is a target, then destroying it, and leaves the
// recorder without blocks. The target must not be this recorder, since a report added meanwhile
// could reallocate the list of blocks being walked.
void DxfRecorder::forget(DL_CreationInterface* target)
{
    // Each block is given back once its reports are made; after a report
    // that throws, the rest are destroyed unmade.
    std::exception_ptr failure;
    for (Block& b : m_blocks) {
        for (size_t at = 0; at < b.used;) {
            auto* header = reinterpret_cast<Header*>(b.base + at);
            void* kept = b.base + at + aligned(sizeof(Header));
            if (target && !failure) {
                try {
                    header->kind->play(kept, *target);
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            // Runs whether the report was played, threw or was passed over. The header outlives
            // the drop, and a packed report's drop leaves its bytes alone, so sizeAt can still
            // read the length afterwards.
            header->kind->drop(kept);
            at += sizeAt(header);
        }
        munmap(b.base, b.size);
    }
    m_blocks.clear();
    if (failure)
        std::rethrow_exception(failure);
}

// Works once: the reports are gone afterwards, and a second call makes nothing.
void DxfRecorder::replay(DL_CreationInterface& target) { forget(&target); }

// dxflib sets the target's attributes itself when it reports: the next
// report kept here sets them again; and it is a pair between two ends.
void DxfRecorder::keepDxflibPair(DxflibFeed* feed, unsigned int code, const char* p, int n, bool toNone)
{
    m_bAttributesKept = false;
    m_nEndsInRow = 0;
    // The bytes are copied, so p may go after the call, but feed is kept as a pointer and must
    // live until the replay. With toNone the pair goes through dxflib to the feed's none() rather
    // than to the target.
    keep([feed, code, v = std::string(p, size_t(n)), toNone](DL_CreationInterface& t) {
        feed->pair(code, v.data(), v.size(), toNone ? feed->none() : &t);
    });
}

// The place where the next report would start. If that report then opens a new block, the mark
// still holds: replayRange finds nothing left in the old block and goes on to the next. Marks lose
// their meaning once the blocks are given back.
DxfRecorder::Mark DxfRecorder::mark() const
{
    return m_blocks.empty() ? Mark() : Mark{uint32_t(m_blocks.size() - 1), uint32_t(m_blocks.back().used)};
}

// Plays without destroying, so a range can be made again. From {0, 400} to {2, 80} it plays block
// 0 from byte 400 to its used end, all of block 1, and block 2 up to byte 80. Attributes kept
// before from are not set again here, and an exception from the target ends the walk with the
// reports intact.
void DxfRecorder::replayRange(Mark from, Mark to, DL_CreationInterface& target) const
{
    for (size_t k = from.block; k < m_blocks.size() && k <= to.block; ++k) {
        const Block& b = m_blocks[k];
        const size_t end = k == to.block ? to.offset : b.used;
        for (size_t at = k == from.block ? from.offset : 0; at < end;) {
            auto* header = reinterpret_cast<Header*>(b.base + at);
            header->kind->play(b.base + at + aligned(sizeof(Header)), target);
            at += sizeAt(header);
        }
    }
}

// What the receiver looks at of the pairs. dxflib ends an entity on a code
// 0 and on a code 9 (a header variable's name) alike: it sets the attributes
// of the entity it has read, then reports it.
void DxfRecorder::processCodeValuePair(unsigned int groupCode, const std::string& groupValue)
{
    // Comes before the filters below, so that the end of an entity is noticed even when the
    // receiver wants no pairs.
    if (groupCode == 0 || groupCode == 9)
        m_bAttributesRead = false;
    if (!m_wantsPair || !m_wantsPair(groupCode))
        return;
    // More than two ends in a row tell the receiver nothing new. Of the codes 0, 0, 9, 0, 50, with
    // 50 wanted and not an end, the first two and the 50 are kept. Reports in between do not reset
    // the count, so a long run of entities without a wanted pair adds no more of them.
    if (m_ends && m_ends(groupCode)) {
        if (m_nEndsInRow == 2)
            return;
        ++m_nEndsInRow;
    } else {
        m_nEndsInRow = 0;
    }
    // Where the receiver looks at the code alone, the value is not stored and an empty string is
    // passed in its place.
    if (!m_wantsValue || m_wantsValue(groupCode))
        keep([groupCode, v = groupValue](DL_CreationInterface& t) { t.processCodeValuePair(groupCode, v); });
    else
        keep([groupCode](DL_CreationInterface& t) { t.processCodeValuePair(groupCode, std::string()); });
}

// Follows the same order as report, attributes first, but with the packed form in place of a
// callable.
void DxfRecorder::addInsert(const DL_InsertData& data)
{
    keepAttributes();
    keepInsert(data);
}

// The capture by value copies what the reference parameters refer to, as dxflib's data need not
// outlive the call. The signature and the call are given separately so that parameters can be
// named in both.
#define DXF_RECORD(Signature, ...) \
    void DxfRecorder::Signature \
    { \
        report([=](DL_CreationInterface& t) { t.__VA_ARGS__; }); \
    }

DXF_RECORD(endSection(), endSection())
DXF_RECORD(addLayer(const DL_LayerData& data), addLayer(data))
DXF_RECORD(addLinetype(const DL_LinetypeData& data), addLinetype(data))
DXF_RECORD(addLinetypeDash(double length), addLinetypeDash(length))
DXF_RECORD(addBlock(const DL_BlockData& data), addBlock(data))
DXF_RECORD(endBlock(), endBlock())
DXF_RECORD(addTextStyle(const DL_StyleData& data), addTextStyle(data))
DXF_RECORD(addPoint(const DL_PointData& data), addPoint(data))
DXF_RECORD(addLine(const DL_LineData& data), addLine(data))
DXF_RECORD(addXLine(const DL_XLineData& data), addXLine(data))
DXF_RECORD(addRay(const DL_RayData& data), addRay(data))
DXF_RECORD(addArc(const DL_ArcData& data), addArc(data))
DXF_RECORD(addCircle(const DL_CircleData& data), addCircle(data))
DXF_RECORD(addEllipse(const DL_EllipseData& data), addEllipse(data))
DXF_RECORD(addPolyline(const DL_PolylineData& data), addPolyline(data))
DXF_RECORD(addVertex(const DL_VertexData& data), addVertex(data))
DXF_RECORD(addSpline(const DL_SplineData& data), addSpline(data))
DXF_RECORD(addControlPoint(const DL_ControlPointData& data), addControlPoint(data))
DXF_RECORD(addFitPoint(const DL_FitPointData& data), addFitPoint(data))
DXF_RECORD(addKnot(const DL_KnotData& data), addKnot(data))
DXF_RECORD(addTrace(const DL_TraceData& data), addTrace(data))
DXF_RECORD(add3dFace(const DL_3dFaceData& data), add3dFace(data))
DXF_RECORD(addSolid(const DL_SolidData& data), addSolid(data))
DXF_RECORD(addMText(const DL_MTextData& data), addMText(data))
DXF_RECORD(addMTextChunk(const std::string& text), addMTextChunk(text))
DXF_RECORD(addText(const DL_TextData& data), addText(data))
DXF_RECORD(addArcAlignedText(const DL_ArcAlignedTextData& data), addArcAlignedText(data))
DXF_RECORD(addAttribute(const DL_AttributeData& data), addAttribute(data))
DXF_RECORD(addDimAlign(const DL_DimensionData& data, const DL_DimAlignedData& edata), addDimAlign(data, edata))
DXF_RECORD(addDimLinear(const DL_DimensionData& data, const DL_DimLinearData& edata), addDimLinear(data, edata))
DXF_RECORD(addDimRadial(const DL_DimensionData& data, const DL_DimRadialData& edata), addDimRadial(data, edata))
DXF_RECORD(addDimDiametric(const DL_DimensionData& data, const DL_DimDiametricData& edata),
           addDimDiametric(data, edata))
DXF_RECORD(addDimAngular(const DL_DimensionData& data, const DL_DimAngular2LData& edata), addDimAngular(data, edata))
DXF_RECORD(addDimAngular3P(const DL_DimensionData& data, const DL_DimAngular3PData& edata),
           addDimAngular3P(data, edata))
DXF_RECORD(addDimOrdinate(const DL_DimensionData& data, const DL_DimOrdinateData& edata), addDimOrdinate(data, edata))
DXF_RECORD(addLeader(const DL_LeaderData& data), addLeader(data))
DXF_RECORD(addLeaderVertex(const DL_LeaderVertexData& data), addLeaderVertex(data))
DXF_RECORD(addHatch(const DL_HatchData& data), addHatch(data))
DXF_RECORD(addImage(const DL_ImageData& data), addImage(data))
DXF_RECORD(linkImage(const DL_ImageDefData& data), linkImage(data))
DXF_RECORD(addHatchLoop(const DL_HatchLoopData& data), addHatchLoop(data))
DXF_RECORD(addHatchEdge(const DL_HatchEdgeData& data), addHatchEdge(data))
DXF_RECORD(addXRecord(const std::string& handle), addXRecord(handle))
DXF_RECORD(addXRecordString(int code, const std::string& value), addXRecordString(code, value))
DXF_RECORD(addXRecordReal(int code, double value), addXRecordReal(code, value))
DXF_RECORD(addXRecordInt(int code, int value), addXRecordInt(code, value))
DXF_RECORD(addXRecordBool(int code, bool value), addXRecordBool(code, value))
DXF_RECORD(addXDataApp(const std::string& appId), addXDataApp(appId))
DXF_RECORD(addXDataString(int code, const std::string& value), addXDataString(code, value))
DXF_RECORD(addXDataReal(int code, double value), addXDataReal(code, value))
DXF_RECORD(addXDataInt(int code, int value), addXDataInt(code, value))
DXF_RECORD(addDictionary(const DL_DictionaryData& data), addDictionary(data))
DXF_RECORD(addDictionaryEntry(const DL_DictionaryEntryData& data), addDictionaryEntry(data))
DXF_RECORD(endEntity(), endEntity())
DXF_RECORD(addComment(const std::string& comment), addComment(comment))
DXF_RECORD(setVariableVector(const std::string& key, double v1, double v2, double v3, int code),
           setVariableVector(key, v1, v2, v3, code))
DXF_RECORD(setVariableString(const std::string& key, const std::string& value, int code),
           setVariableString(key, value, code))
DXF_RECORD(setVariableInt(const std::string& key, int value, int code), setVariableInt(key, value, code))
DXF_RECORD(setVariableDouble(const std::string& key, double value, int code), setVariableDouble(key, value, code))
DXF_RECORD(endSequence(), endSequence())

#undef DXF_RECORD
