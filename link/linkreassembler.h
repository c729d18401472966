#pragma once

#include <QByteArray>

// Cuts complete link frames of one start byte out of a byte stream.
//
// A candidate frame is taken only when its length is plausible (a whole
// number of cipher blocks, between the smallest and the largest frame) and
// its CRC (and, for commands, its trailer) checks. A bad length or a bad CRC
// drops only that start byte, so the scan resynchronises and a good frame
// right behind a bad one is still found. While a candidate is incomplete, a
// complete valid frame found further on shows the candidate was noise.
class LinkReassembler
{
public:
    // startByte 0xB1 (replies, no trailer) or 0xA1 (commands, trailer 66 88).
    explicit LinkReassembler(uchar startByte);

    void append(const QByteArray& bytes);
    void append(const char* data, int len);
    // Takes the next complete valid frame; false when more bytes are needed.
    bool next(QByteArray& frame);
    void clear();

    int buffered() const { return m_buffer.size() - m_pos; }
    int badLengthCount() const { return m_nBadLength; }
    int badCrcCount() const { return m_nBadCrc; }
    int skippedBytes() const { return m_nSkipped; }

private:
    enum Check { Incomplete, Valid, BadLength, BadCrc };
    Check checkAt(int pos) const;
    void skip(int count);
    void compact();

    uchar m_start;
    bool m_bTrailer;
    int m_nMin;
    int m_nOverhead;
    QByteArray m_buffer;
    int m_pos = 0;
    int m_nBadLength = 0;
    int m_nBadCrc = 0;
    int m_nSkipped = 0;
};
