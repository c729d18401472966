/*
 * Reads a firmware file, checks it against the connected machine, hands the image to the link and
 * reports progress. Once deciphered, a file holds a text length, an image length, a header text of
 * three fields split by semicolons, and the image. otaExecute queues an image only after every
 * check has passed, while ota sends a file's bytes just as they are. Both store the block count
 * and last block index that getOtaProgress later works from.
 */
#include "firmwareupload.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>

#include <cmath>

#include "app/services/regularfile.h"
#include "link/linkcodec.h"
#include "link/qaesencryption.h"
#include "link/serialcontrol.h"

namespace {

// Two bytes of text length and four of image length, both most significant byte first.
constexpr int kHeadBytes = 6;
constexpr int kTransferShare = 60; // percent of the progress for the transfer
// Applied to the machine's own percentage: its 100 adds 40 to the 60 of the transfer, so the two
// shares must be changed together.
constexpr double kMachineShare = 0.4;

// The lengths are what the file claims; otaExecute compares them with the size of the deciphered
// bytes.
struct FirmwareFile
{
    bool opened = false;
    bool ok = false; // opened and long enough for its head
    quint32 textLen = 0;
    quint32 imageLen = 0;
    QByteArray plain;
};

FirmwareFile readFile(const QString& path)
{
    FirmwareFile f;
    QFile file(path);
    if (!RegularFile::check(path).regular() || !file.open(QIODevice::ReadOnly))
        return f;
    f.opened = true;
    f.plain = FirmwareUpload::decipherFile(file.readAll());
    if (f.plain.size() < kHeadBytes)
        return f;
    const auto* p = reinterpret_cast<const uchar*>(f.plain.constData());
    // The bytes 01 2C give 300. Reading through uchar keeps high bytes from being sign-extended.
    f.textLen = quint32((p[0] << 8) | p[1]);
    f.imageLen = (quint32(p[2]) << 24) | (quint32(p[3]) << 16) | (quint32(p[4]) << 8) | quint32(p[5]);
    f.ok = true;
    return f;
}

QString headerText(const FirmwareFile& f)
{
    // mid() stops at the end of the data, so too large a text length gives a shorter text, not a
    // read past the end.
    QByteArray text = f.plain.mid(kHeadBytes, int(f.textLen));
    const int zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    return QString::fromLatin1(text);
}

// Takes each run of digits as a number and ignores the rest: "V1.10.2" gives 1, 10, 2.
QList<int> versionNumbers(const QString& v)
{
    QList<int> out;
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    auto it = digits.globalMatch(v);
    while (it.hasNext())
        out << it.next().captured(0).toInt();
    return out;
}

} // namespace

FirmwareUpload::FirmwareUpload(SerialControl* link, QObject* parent)
    : QObject(parent)
    , m_pLink(link)
{
}

QByteArray FirmwareUpload::decipherFile(const QByteArray& file)
{
    return QAESEncryption::Decrypt(QAESEncryption::Aes128, QAESEncryption::Cbc, file, LinkCodec::firmwareKey(),
                                   LinkCodec::firmwareIv(), QAESEncryption::Pkcs7Pad);
}

int FirmwareUpload::compareVersions(const QString& a, const QString& b)
{
    const QList<int> x = versionNumbers(a);
    const QList<int> y = versionNumbers(b);
    for (int i = 0; i < qMax(x.size(), y.size()); ++i) {
        const int u = i < x.size() ? x.at(i) : 0;
        const int v = i < y.size() ? y.at(i) : 0;
        if (u != v)
            return u < v ? -1 : 1;
    }
    return 0;
}

// An empty map stands for an unreadable file as well as a malformed one. Neither the image length
// nor the machine's version is looked at here.
QVariantMap FirmwareUpload::otaGetFirmwareInfo(QString strFilePath)
{
    const FirmwareFile f = readFile(strFilePath);
    if (!f.ok)
        return QVariantMap();
    const QStringList fields = headerText(f).split(QLatin1Char(';'));
    if (fields.size() != 3)
        return QVariantMap();
    return QVariantMap{{QStringLiteral("minVersion"), fields.at(0)},
                       {QStringLiteral("curVersion"), fields.at(1)},
                       {QStringLiteral("info"), fields.at(2)}};
}

int FirmwareUpload::otaExecute(QString strFilePath)
{
    m_pLink->clearStatusData();
    const FirmwareFile f = readFile(strFilePath);
    if (!f.opened)
        return OtaNoFile;
    if (!f.ok)
        return OtaMalformed;
    const QStringList fields = headerText(f).split(QLatin1Char(';'));
    if (fields.size() != 3 || f.imageLen == 0)
        return OtaMalformed;
    // Added up in 64 bits: in 32 bits an image length near the maximum would wrap to a small sum
    // and pass. The int casts further down rely on this check.
    if (qint64(kHeadBytes) + f.textLen + f.imageLen > qint64(f.plain.size()))
        return OtaTruncated;
    const QVariantMap hw = m_pLink->readParamDataMap(SerialControl::PARAM_HW_INFO);
    if (!hw.value(QStringLiteral("bReadFlag")).toBool() || !hw.contains(QStringLiteral("version")))
        return OtaUnknownMachine;
    // The first field is the lowest version the machine must already run: a file asking for 1.4 is
    // refused by a machine at 1.3.9, while equal versions pass.
    if (compareVersions(fields.at(0), hw.value(QStringLiteral("version")).toString()) > 0) {
        qWarning() << "firmware needs machine firmware" << fields.at(0) << "; machine has"
                   << hw.value(QStringLiteral("version")).toString();
        return OtaTooNew;
    }
    const QByteArray image = f.plain.mid(kHeadBytes + int(f.textLen), int(f.imageLen));
    // Divided as double and rounded up, so a partly filled last block counts: 12000 bytes in
    // blocks of 5000 make 3.
    m_nOtaBlocks = int(std::ceil(double(image.size()) / SerialControl::kBlockDataBytes));
    m_iOtaLastBlock = m_pLink->ota(image);
    return OtaQueued;
}

// No deciphering, header or version check takes place here. An empty file gives a block count of
// 0, for which getOtaProgress returns 0.
int FirmwareUpload::ota(QString strFilePath)
{
    m_pLink->clearStatusData();
    QFile file(strFilePath);
    if (!RegularFile::check(strFilePath).regular() || !file.open(QIODevice::ReadOnly))
        return OtaNoFile;
    const QByteArray bytes = file.readAll();
    m_nOtaBlocks = int(std::ceil(double(bytes.size()) / SerialControl::kBlockDataBytes));
    m_iOtaLastBlock = m_pLink->ota(bytes);
    return OtaQueued;
}

// The block count, not the last index, tells whether an upload is under way:
// a firmware of one block (at most 5000 bytes) has last index 0 and still
// shows its progress, 60 once that block is acknowledged plus the machine's
// own share, instead of 0 until it is done.
int FirmwareUpload::getOtaProgress()
{
    if (m_nOtaBlocks == 0)
        return 0;
    int a = 0;
    // With last index 4 and position 2 this gives 2 * 60 / 4 = 30.
    if (m_iOtaLastBlock > 0)
        a = m_pLink->getSendPos() * kTransferShare / m_iOtaLastBlock;
    else
        a = m_pLink->hasSendPos() ? kTransferShare : 0; // one block: its ack is the whole transfer
    m_pLink->getParamData(SerialControl::PARAM_OTA_PROGRESS);
    const quint32 r = quint32(SerialControl::dataToInt(m_pLink->readParamData(SerialControl::PARAM_OTA_PROGRESS)));
    // A finished transfer and a machine report of 56 give 60 + 22.4, cut to 82.
    return int(std::trunc(a + double(r) * kMachineShare));
}
