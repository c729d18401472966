/*
 * Collects incoming bytes and gives back whole, checked frames one at a time. append adds to the
 * end of the buffer; next looks for the start byte from m_pos on, lets checkAt judge the
 * candidate, and then cuts the frame out, moves on or waits for more data. One chunk may hold
 * several frames, so call next until it returns false.
 */
#include "linkreassembler.h"

#include "link/linkcodec.h"
#include "link/linkids.h"

// m_nMin and m_nOverhead read m_bTrailer, so it must stay declared before them: members are
// initialised in the order of declaration.
LinkReassembler::LinkReassembler(uchar startByte)
    : m_start(startByte)
    , m_bTrailer(startByte == LinkIds::kCmdStart)
    , m_nMin(m_bTrailer ? LinkCodec::kMinCommandFrame : LinkCodec::kMinReplyFrame)
    , m_nOverhead(m_bTrailer ? 7 : 5)
{
}

void LinkReassembler::append(const QByteArray& bytes)
{
    append(bytes.constData(), bytes.size());
}

void LinkReassembler::append(const char* data, int len)
{
    if (len > 0)
        m_buffer.append(data, len);
}

// The counters are kept; only the buffered bytes go.
void LinkReassembler::clear()
{
    m_buffer.clear();
    m_pos = 0;
}

void LinkReassembler::skip(int count)
{
    m_pos += count;
    m_nSkipped += count;
}

void LinkReassembler::compact()
{
    if (m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    } else if (m_pos > 65536 && m_pos > m_buffer.size() / 2) {
        // Removing bytes from the front moves the rest, so it waits until over 64 KB are used up
        // and they outweigh what remains.
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
}

LinkReassembler::Check LinkReassembler::checkAt(int pos) const
{
    const uchar* p = reinterpret_cast<const uchar*>(m_buffer.constData()) + pos;
    const int avail = m_buffer.size() - pos;
    if (avail < 3)
        return Incomplete;
    const int len = (p[1] << 8) | p[2]; // whole frame, big-endian
    // Judged before waiting for the rest, so an impossible length is dropped at once instead of
    // holding up the stream.
    if (len < m_nMin || len > LinkCodec::kMaxFrame || (len - m_nOverhead) % 16 != 0)
        return BadLength;
    if (avail < len)
        return Incomplete;
    if (m_bTrailer && (p[len - 4] != LinkIds::kTrailer0 || p[len - 3] != LinkIds::kTrailer1))
        return BadCrc;
    const quint16 want = quint16((p[len - 2] << 8) | p[len - 1]);
    return LinkCodec::crc16(p, quint16(len - 2)) == want ? Valid : BadCrc;
}

bool LinkReassembler::next(QByteArray& frame)
{
    for (;;) {
        const int start = m_buffer.indexOf(char(m_start), m_pos);
        if (start < 0) {
            skip(m_buffer.size() - m_pos);
            compact();
            return false;
        }
        skip(start - m_pos);
        switch (checkAt(m_pos)) {
        case Valid: {
            const int len = (uchar(m_buffer.at(m_pos + 1)) << 8) | uchar(m_buffer.at(m_pos + 2));
            frame = m_buffer.mid(m_pos, len);
            m_pos += len;
            compact();
            return true;
        }
        case BadLength:
            ++m_nBadLength;
            skip(1);
            continue;
        case BadCrc:
            ++m_nBadCrc;
            skip(1);
            continue;
        case Incomplete: {
            // Look for a complete valid frame behind the incomplete candidate.
            int p = m_pos + 1;
            for (;;) {
                p = m_buffer.indexOf(char(m_start), p);
                if (p < 0)
                    break;
                if (checkAt(p) == Valid)
                    break;
                ++p;
            }
            // Nothing better was found, so m_pos stays on the candidate and the next call checks
            // it again with more bytes.
            if (p < 0) {
                compact();
                return false;
            }
            ++m_nBadLength;
            skip(p - m_pos);
            continue;
        }
        }
    }
}
