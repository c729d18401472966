/*
 * Hands blocks of bytes from a writer thread to a reading one through a queue under one mutex,
 * where push() and finish() wake a read that waits.
 */
#include "svgoutlinepipe.h"

#include <cstring>

SvgOutlinePipe::SvgOutlinePipe()
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void SvgOutlinePipe::push(QByteArray block)
{
    if (block.isEmpty())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_blocks.push_back(std::move(block));
    }
    m_ready.notify_one();
}

void SvgOutlinePipe::finish()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
    }
    m_ready.notify_one();
}

qint64 SvgOutlinePipe::readData(char* data, qint64 maxSize)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition is tested before any wait, so an earlier push() or finish() is not missed.
    m_ready.wait(lock, [this] { return !m_blocks.empty() || m_finished; });
    qint64 done = 0;
    while (done < maxSize && !m_blocks.empty()) {
        const QByteArray& front = m_blocks.front();
        const qint64 part = qMin(maxSize - done, qint64(front.size() - m_offset));
        std::memcpy(data + done, front.constData() + m_offset, size_t(part));
        done += part;
        m_offset += int(part);
        // A block larger than the read stays in front, with m_offset marking where to go on.
        if (m_offset == front.size()) {
            m_blocks.pop_front();
            m_offset = 0;
        }
    }
    return done;
}
