#include "import/dxf/dxfnesting.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "import/dxf/dxflines.h"
#include "import/dxf/dxfreader.h"

namespace {

// Offsets and base points, in drawing units, that compose into finite
// placements however deep: with scales of at most 1 and no rotation each
// level adds at most this much, times the drawing's scale.
constexpr double kPlainOffset = 1e6;

// Names are views of the file's bytes, which outlive the check.
struct NestedInsert
{
    std::string_view name;
    bool plain = true;   // placed by the import as read here
};

// A block's inserts lie together in the file: [from, to) of all of them.
struct NestedBlock
{
    size_t from = 0, to = 0;
    bool plain = true;
    bool onChain = false;
};

// The record being read: its kind and the groups the check looks at.
struct Record
{
    enum Kind { Other, Insert, Block, EndBlock, Layer } kind = Other;
    std::string_view name;
    bool plain = true;
    bool hidden = false;   // a layer off or frozen
};

Record::Kind kindNamed(const DxfLines::Text& t)
{
    if (DxfLines::equals(t, "INSERT"))
        return Record::Insert;
    if (DxfLines::equals(t, "BLOCK"))
        return Record::Block;
    if (DxfLines::equals(t, "ENDBLK"))
        return Record::EndBlock;
    if (DxfLines::equals(t, "LAYER"))
        return Record::Layer;
    return Record::Other;
}

// A real as dxflib reads it; a plain number without the string dxflib's
// rules are applied to.
double realOf(const DxfLines::Text& t)
{
    double v = 0;
    const std::from_chars_result r = std::from_chars(t.p, t.p + t.n, v, std::chars_format::fixed);
    if (r.ec == std::errc() && r.ptr == t.p + t.n && t.n > 0 && t.p[0] != '+')
        return v;
    return DxfReader::readReal(std::string(t.p, size_t(t.n)));
}

bool withinOffset(const DxfLines::Text& t)
{
    return std::fabs(realOf(t)) <= kPlainOffset;
}

// One group of the record being read, as the import reads it.
void noteGroup(Record& r, long long code, const DxfLines::Text& value)
{
    switch (r.kind) {
    case Record::Insert:
        if (code == 10 || code == 20 || code == 30 || code == 44 || code == 45) {
            r.plain = r.plain && withinOffset(value);
        } else if (code == 41 || code == 42 || code == 43) {
            r.plain = r.plain && std::fabs(realOf(value)) <= 1.0;
        } else if (code == 50) {
            r.plain = r.plain && realOf(value) == 0.0;
        } else if (code == 70 || code == 71) {
            r.plain = r.plain && DxfLines::dxfInt(value) <= 1;   // one cell
        } else if (code == 67) {
            r.plain = r.plain && DxfLines::dxfInt(value) == 0;   // paper space is left out
        }
        break;
    case Record::Block:
        if (code == 10 || code == 20 || code == 30)
            r.plain = r.plain && withinOffset(value);
        break;
    case Record::Layer:
        if ((code == 62 && DxfLines::dxfInt(value) < 0) || (code == 70 && (DxfLines::dxfInt(value) & 1) != 0))
            r.hidden = true;
        break;
    default:
        break;
    }
}

bool isPaperSpace(std::string_view name)
{
    static const char prefix[] = "*PAPER_SPACE";
    if (name.size() < sizeof prefix - 1)
        return false;
    for (size_t i = 0; i + 1 < sizeof prefix; ++i) {
        const char c = name[i] >= 'a' && name[i] <= 'z' ? char(name[i] - 'a' + 'A') : name[i];
        if (c != prefix[i])
            return false;
    }
    return true;
}

// Block names to their index, open addressing: a million blocks are looked
// up and added once each, where a node a name would cost more than the scan.
class NameIndex
{
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    void reserve(size_t names)
    {
        size_t capacity = 16;
        while (capacity < 2 * names)
            capacity <<= 1;
        m_slots.assign(capacity, Slot());
        m_mask = capacity - 1;
    }
    uint32_t find(std::string_view name) const
    {
        const size_t h = hashOf(name);
        for (size_t at = h & m_mask;; at = (at + 1) & m_mask) {
            const Slot& slot = m_slots[at];
            if (slot.index == kNone || (slot.hash == uint32_t(h) && m_names[slot.index] == name))
                return slot.index;
        }
    }
    // False where the name is there already (the first one counts).
    bool add(std::string_view name)
    {
        if (2 * (m_names.size() + 1) > m_slots.size())
            grow();
        const size_t h = hashOf(name);
        size_t at = h & m_mask;
        for (; m_slots[at].index != kNone; at = (at + 1) & m_mask) {
            const Slot& slot = m_slots[at];
            if (slot.hash == uint32_t(h) && m_names[slot.index] == name)
                return false;
        }
        m_slots[at] = Slot{uint32_t(m_names.size()), uint32_t(h)};
        m_names.push_back(name);
        return true;
    }

private:
    // The hash's low bits beside the index: most names that share a slot
    // are told apart without reading them.
    struct Slot
    {
        uint32_t index = kNone;
        uint32_t hash = 0;
    };
    static size_t hashOf(std::string_view name) { return std::hash<std::string_view>()(name); }
    void grow()
    {
        reserve(std::max<size_t>(m_slots.size(), 8));
        for (uint32_t i = 0; i < m_names.size(); ++i) {
            const size_t h = hashOf(m_names[i]);
            size_t at = h & m_mask;
            while (m_slots[at].index != kNone)
                at = (at + 1) & m_mask;
            m_slots[at] = Slot{i, uint32_t(h)};
        }
    }

    std::vector<Slot> m_slots;
    std::vector<std::string_view> m_names;
    size_t m_mask = 0;
};

// The drawing's inserts as the reader sorts them: the model space's and
// each block definition's (the first of a name; paper-space layouts left
// out). False where the file is not read alike here.
class Drawing
{
public:
    explicit Drawing(size_t blocks)
    {
        m_blocks.reserve(blocks);
        m_index.reserve(blocks);
    }
    bool read(const QByteArray& bytes);
    // The expansion walked as the import walks it: true where it reaches
    // an insert too deep first.
    bool reachesTooDeep();

private:
    enum class Walk { On, TooDeep, InDoubt };
    Walk walk(const NestedInsert* from, const NestedInsert* to, size_t chain);
    void finish(const Record& r);

    std::vector<NestedInsert> m_model;
    std::vector<NestedInsert> m_inBlocks;   // every block's inserts, block after block
    std::vector<NestedBlock> m_blocks;
    NameIndex m_index;
    int m_reading = -1;        // the block being read, -1 the model space
    bool m_skipping = false;   // a block definition the reader drops
    bool m_inBlock = false;
    bool m_doubt = false;
    long long m_placed = 0;
};

void Drawing::finish(const Record& r)
{
    switch (r.kind) {
    case Record::Insert:
        // dxflib reports no insert without a name.
        if (r.name.empty() || m_skipping)
            break;
        if (m_reading >= 0) {
            m_inBlocks.push_back(NestedInsert{r.name, r.plain});
            m_blocks[size_t(m_reading)].to = m_inBlocks.size();
        } else {
            m_model.push_back(NestedInsert{r.name, r.plain});
        }
        break;
    case Record::Block:
        // Without a name dxflib reports no block, and its entities join
        // what was being read; a definition inside another is no file the
        // check reads.
        if (r.name.empty() || m_inBlock) {
            m_doubt = true;
            break;
        }
        m_inBlock = true;
        m_skipping = isPaperSpace(r.name) || r.name == DxfReader::kDefaultBlock || !m_index.add(r.name);
        if (!m_skipping) {
            m_reading = int(m_blocks.size());
            m_blocks.emplace_back();
            m_blocks.back().plain = r.plain;
            m_blocks.back().from = m_blocks.back().to = m_inBlocks.size();
        }
        break;
    case Record::EndBlock:
        m_doubt = m_doubt || !m_inBlock;
        m_inBlock = false;
        m_skipping = false;
        m_reading = -1;
        break;
    case Record::Layer:
        m_doubt = m_doubt || r.hidden;
        break;
    default:
        break;
    }
}

bool Drawing::read(const QByteArray& bytes)
{
    if (std::memchr(bytes.constData(), '\0', size_t(bytes.size())))
        return false;
    Record record;
    int pos = 0;
    DxfLines::Chunk code, value;
    while (DxfLines::nextChunk(bytes, pos, code)) {
        if (!DxfLines::nextChunk(bytes, pos, value) || !code.whole || !value.whole)
            return false;
        const long long groupCode = DxfLines::dxfInt(DxfLines::stripped(bytes, code, false));
        const DxfLines::Text text = DxfLines::raw(bytes, value, false);
        // dxflib ends a record at a variable's name too.
        if (groupCode == 0 || groupCode == 9) {
            finish(record);
            record = Record();
            if (groupCode == 0)
                record.kind = kindNamed(text);
            continue;
        }
        noteGroup(record, groupCode, DxfLines::stripped(bytes, value, false));
        // Names as dxflib keeps them, blanks and all; the last one counts.
        if ((record.kind == Record::Insert || record.kind == Record::Block) && groupCode == 2)
            record.name = std::string_view(text.p, size_t(text.n));
    }
    // The last record is reported only where a group 0 follows it.
    return !m_doubt;
}

// As DxfHelper::checkInsert and expandInsert take the inserts: a name not
// defined is passed by, a block already on the chain, a placement past the
// budget or anything not read alike leaves the answer to the import.
Drawing::Walk Drawing::walk(const NestedInsert* from, const NestedInsert* to, size_t chain)
{
    for (const NestedInsert* i = from; i != to; ++i) {
        const NestedInsert& insert = *i;
        const uint32_t found = m_index.find(insert.name);
        if (found == NameIndex::kNone) {
            if (insert.name == DxfReader::kDefaultBlock)
                return Walk::InDoubt;
            continue;
        }
        NestedBlock& block = m_blocks[found];
        if (!insert.plain || block.onChain)
            return Walk::InDoubt;
        if (chain > DxfNesting::kMaxDepth)
            return Walk::TooDeep;
        if (++m_placed > DxfNesting::kMaxPlacements || !block.plain)
            return Walk::InDoubt;
        block.onChain = true;
        const Walk below = walk(m_inBlocks.data() + block.from, m_inBlocks.data() + block.to, chain + 1);
        block.onChain = false;
        if (below != Walk::On)
            return below;
    }
    return Walk::On;
}

bool Drawing::reachesTooDeep()
{
    // The chain holds the model space and the blocks above the insert;
    // the model space is the first placement.
    m_placed = 1;
    return walk(m_model.data(), m_model.data() + m_model.size(), 1) == Walk::TooDeep;
}

// The lines "BLOCK" of the file, about as many as it defines blocks.
size_t blockLines(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    size_t found = 0;
    for (;;) {
        const void* at = memmem(p, size_t(end - p), "\nBLOCK", 6);
        if (!at)
            return found;
        p = static_cast<const char*>(at) + 6;
        if (p < end && (*p == '\n' || *p == '\r'))
            ++found;
    }
}

}

bool DxfNesting::surelyTooDeep(const QByteArray& bytes)
{
    // Fewer block definitions than the depth allowed: nothing to walk.
    const size_t blocks = blockLines(bytes);
    if (blocks <= kMaxDepth)
        return false;
    Drawing drawing(blocks);
    return drawing.read(bytes) && drawing.reachesTooDeep();
}
