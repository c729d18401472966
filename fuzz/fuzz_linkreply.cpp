// libFuzzer target: bytes from the machine reach the link's reply parser.
// The first byte chooses how the rest arrives:
//   0: raw bytes on the wire, in pieces (reassembly, CRC, dispatch);
//   1: a well-formed reply frame around the bytes as its payload (dispatch,
//      parameter cache, events);
//   2: a well-formed file packet event around the bytes (sequence, length,
//      data and digest as given).
#include <QCoreApplication>

#include "link/linkcodec.h"
#include "link/linkreassembler.h"
#include "link/serialcontrol.h"

namespace {

SerialControl& link()
{
    static int argc = 1;
    static char name[] = "fuzz_linkreply";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static SerialControl control;
    return control;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SerialControl& sc = link();
    if (size < 1)
        return 0;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), int(size - 1));
    switch (data[0] % 3) {
    case 0: {
        LinkReassembler r(LinkIds::kReplyStart);
        const int step = 1 + (data[0] >> 2);
        for (int off = 0; off < body.size(); off += step) {
            r.append(body.mid(off, step));
            QByteArray frame;
            while (r.next(frame))
                sc.dataAnalysis(frame);
        }
        break;
    }
    case 1:
        sc.dataAnalysis(LinkCodec::buildReplyFrame(LinkCodec::SerialVariant, QString(), body));
        break;
    default:
        sc.dataAnalysis(LinkCodec::buildReplyFrame(LinkCodec::SerialVariant, QString(),
                                                   LinkCodec::bytes({0x49, 33}) + body));
        break;
    }
    // Readers of the cache take their fields at fixed offsets.
    for (int p = 0; p < 48; ++p) {
        sc.readParamDataMap(uchar(p));
        SerialControl::dataToInt(sc.readParamData(uchar(p)));
    }
    sc.clearSendBuffer();
    return 0;
}
