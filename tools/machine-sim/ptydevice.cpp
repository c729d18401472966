/*
 * Creates a pseudo-terminal pair and presents its master end as an unbuffered QIODevice. A socket
 * notifier drains the master into m_buffer, from which readData() serves, while writes go straight
 * to the descriptor. openPty() has to succeed before makeLink(), which needs the slave's path, and
 * close() undoes both.
 */
#include "ptydevice.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

PtyDevice::PtyDevice(QObject* parent)
    : QIODevice(parent)
{
}

PtyDevice::~PtyDevice() { close(); }

bool PtyDevice::openPty(QString* error)
{
    auto fail = [&](const char* what) {
        // The message is built before close(), whose own system calls could overwrite errno.
        if (error)
            *error = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(strerror(errno)));
        close();
        return false;
    };
    // Non-blocking, because onReadable() reads until the call fails and a write to a full line
    // must not stall the event loop.
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0)
        return fail("posix_openpt");
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        return fail("grantpt/unlockpt");
    const char* name = ptsname(m_master);
    if (!name)
        return fail("ptsname");
    m_slavePath = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_slave < 0)
        return fail("open slave");
    // Raw bytes both ways: no echo, no line editing, no CR/LF translation.
    termios tio;
    if (tcgetattr(m_slave, &tio) == 0) {
        cfmakeraw(&tio);
        cfsetispeed(&tio, B921600);
        cfsetospeed(&tio, B921600);
        tcsetattr(m_slave, TCSANOW, &tio);
    }
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PtyDevice::onReadable);
    return QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

bool PtyDevice::makeLink(const QString& linkPath, QString* error)
{
    QFile::remove(linkPath);
    if (!QFile::link(m_slavePath, linkPath)) {
        if (error)
            *error = QStringLiteral("cannot link %1 to %2").arg(linkPath, m_slavePath);
        return false;
    }
    m_linkPath = linkPath;
    return true;
}

void PtyDevice::close()
{
    // The notifier goes before the descriptor it watches. Handles and link path are reset below,
    // so a second call, such as the destructor's after fail(), finds nothing left to release.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = m_master = -1;
    if (!m_linkPath.isEmpty())
        QFile::remove(m_linkPath);
    m_linkPath.clear();
    if (isOpen())
        QIODevice::close();
}

void PtyDevice::onReadable()
{
    char buf[4096];
    bool got = false;
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            m_buffer.append(buf, int(n));
            got = true;
            continue;
        }
        break; // EAGAIN, or EIO while nobody but us holds the slave
    }
    // One signal for the whole burst, after the buffer is complete.
    if (got)
        emit readyRead();
}

qint64 PtyDevice::readData(char* data, qint64 maxSize)
{
    // An empty buffer gives 0, meaning nothing for now; -1 would mean the end of the data.
    const qint64 n = qMin<qint64>(maxSize, m_buffer.size());
    std::memcpy(data, m_buffer.constData(), size_t(n));
    m_buffer.remove(0, int(n));
    return n;
}

qint64 PtyDevice::writeData(const char* data, qint64 maxSize)
{
    if (m_master < 0)
        return -1;
    qint64 done = 0;
    while (done < maxSize) {
        const ssize_t n = ::write(m_master, data + done, size_t(maxSize - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // the line is full: the rest is lost, as on a real serial line
    }
    // The full length is reported even after a loss: if the line takes 60 of 100 bytes, the caller
    // still gets 100 and sees no write error.
    return maxSize;
}
