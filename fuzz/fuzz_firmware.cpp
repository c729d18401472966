// libFuzzer target: the firmware file reader (decipher, header, image) on
// arbitrary bytes, up to queueing the image on the link of a machine whose
// firmware version is known. The first byte chooses what the rest is:
//   even: the file's bytes as they are on disk (enciphered);
//   odd:  the plain bytes, enciphered here with the firmware key, so that
//         the header and image fields are reached.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

#include "link/firmwareupload.h"
#include "link/linkcodec.h"
#include "link/qaesencryption.h"
#include "link/serialcontrol.h"

namespace {

struct Env
{
    Env()
    {
        static int argc = 1;
        static char name[] = "fuzz_firmware";
        static char* argv[] = {name, nullptr};
        app = new QCoreApplication(argc, argv);
        link = new SerialControl;
        upload = new FirmwareUpload(link);
        file = dir.filePath(QStringLiteral("fw.bin"));
    }
    QCoreApplication* app;
    SerialControl* link;
    FirmwareUpload* upload;
    QTemporaryDir dir;
    QString file;
};

Env& env()
{
    static Env e;
    return e;
}

// The machine has answered its hardware request with a firmware version.
void knowMachine(SerialControl& link)
{
    const QByteArray reply = LinkCodec::bytes({0x11, 11}) + QByteArray("SN1;V1.5.0;K5") + QByteArray(1, '\0');
    for (int i = 0; i < 2; ++i) {
        link.getParamData(SerialControl::PARAM_HW_INFO);
        link.sendCmdListData();
        link.dataAnalysis(LinkCodec::buildReplyFrame(LinkCodec::SerialVariant, QString(), reply));
    }
    link.clearSendBuffer();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Env& e = env();
    if (size < 1 || size > (1u << 20))
        return 0;
    static bool known = false;
    if (!known) {
        knowMachine(*e.link);
        known = true;
    }
    const QByteArray body(reinterpret_cast<const char*>(data + 1), int(size - 1));
    const QByteArray bytes = (data[0] & 1)
        ? QAESEncryption::Crypt(QAESEncryption::Aes128, QAESEncryption::Cbc, body, LinkCodec::firmwareKey(),
                                LinkCodec::firmwareIv(), QAESEncryption::Pkcs7Pad)
        : body;
    {
        QFile f(e.file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            std::abort();
    }
    FirmwareUpload::decipherFile(bytes);
    const QVariantMap info = e.upload->otaGetFirmwareInfo(e.file);
    const int result = e.upload->otaExecute(e.file);
    // Only a file with a three-field header is ever queued.
    if (result == FirmwareUpload::OtaQueued && info.size() != 3)
        std::abort();
    e.upload->getOtaProgress();
    e.link->clearSendBuffer();
    return 0;
}
