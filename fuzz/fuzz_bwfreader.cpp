// libFuzzer target: the ".bwf" document reader on arbitrary bytes. Any crash,
// sanitizer report, hang or outsized allocation is a finding.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "document/bwfreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    BwfContent content;
    QString error;
    BwfReader::read(bytes, content, &error);
    qint32 count = 0;
    BwfReader::readObjCount(bytes, count, &error);
    return 0;
}
