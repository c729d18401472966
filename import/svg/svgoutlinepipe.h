#pragma once

#include <QByteArray>
#include <QIODevice>

#include <condition_variable>
#include <deque>
#include <mutex>

// A read-only device fed from another thread: the restyled document goes in
// block by block while Qt Svg reads it. A read waits until a block is there
// or the writer is done; after that, reads give 0 (the end).
class SvgOutlinePipe : public QIODevice
{
public:
    SvgOutlinePipe();

    // Writer side.
    void push(QByteArray block);
    void finish();

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<QByteArray> m_blocks;
    int m_offset = 0; // read so far of the front block
    bool m_finished = false;
};
