#include "dispbacklightdevice.h"

#include <QFile>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

DispBacklightDevice::DispBacklightDevice(const QString& path)
    : m_path(QFile::encodeName(path))
{
}

bool DispBacklightDevice::request(unsigned long request, const Args& args)
{
    const int fd = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The driver reads the block through the pointer; it does not write it.
    Args block = args;
    ::ioctl(fd, request, block.data());
    ::close(fd);
    return true;
}
