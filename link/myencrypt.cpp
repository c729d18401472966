/*
 * Encrypts and decrypts whole files, choosing one of two formats. Encryption chooses by source
 * size, decryption by the leading bytes, so a file finds its way back without outside knowledge.
 * The small format is built in memory with QAESEncryption and carries a digest that decryption
 * checks before it touches the destination. The large format goes through an external tool and a
 * temporary file, with a header added or cut here. Success is reported only after the result has
 * been written and flushed.
 */
#include "myencrypt.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>


#include "app/services/atomicfile.h"
#include "app/services/linkkeys.h"
#include "link/linkcodec.h"
#include "link/qaesencryption.h"

namespace {

// Nine bytes without a terminator. fileDecrypt reads exactly this many to recognise the format,
// and fileDecrypt2 cuts the same number.
const QByteArray kRc4Header("File-V1.1");
const QByteArray kPlainMarker("Fenwoldix 2.0.1.5");

QByteArray aesKey()
{
    const QString pass = LinkCodec::textSetting(LinkKeys::kFileAesPass);
    // MD5 yields 16 bytes for a pass phrase of any length, which is just the AES-128 key size.
    return QCryptographicHash::hash(pass.toUtf8(), QCryptographicHash::Md5);
}

bool readAll(const QString& path, QByteArray& out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    out = f.readAll();
    return true;
}

bool writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool ok = f.write(data) == data.size();
    // Closing hands Qt's buffered bytes to the system, so it must come before the flush, which
    // works by path.
    f.close();
    return ok && AtomicFile::flushToDisk(path);
}

// Runs the tool directly (no shell); the pass phrase goes through stdin.
// True only when the tool started, finished within kToolWaitMs and exited 0:
// a missing, failing or hanging tool is reported to the caller, never taken
// for a written file.
bool runRc4(bool encrypt, const QString& in, const QString& out)
{
    const QString program = LinkCodec::textSetting(LinkKeys::kOpensslProgram);
    const QString pass = LinkCodec::textSetting(LinkKeys::kFileRc4Pass);
    const QStringList base{QStringLiteral("enc"), QStringLiteral("-rc4"),
                           encrypt ? QStringLiteral("-e") : QStringLiteral("-d"),
                           QStringLiteral("-in"), in, QStringLiteral("-out"), out, QStringLiteral("-pass"),
                           QStringLiteral("stdin")};
    // OpenSSL 3 keeps RC4 in its legacy provider; older tools do not know the option.
    const QStringList providers{QStringLiteral("-provider"), QStringLiteral("legacy"), QStringLiteral("-provider"),
                                QStringLiteral("default")};
    // The first attempt names the providers; if the tool exits with an error, as an older one does
    // on an unknown option, the second runs without them. A tool that cannot start or hangs ends
    // the search at once.
    for (const QStringList& args : {base + providers, base}) {
        QProcess proc;
        proc.start(program, args);
        if (!proc.waitForStarted(MyEncrypt::kToolWaitMs))
            return false;
        proc.write(pass.toUtf8() + '\n');
        // The end of input tells the tool that nothing follows the pass phrase line.
        proc.closeWriteChannel();
        if (!proc.waitForFinished(MyEncrypt::kToolWaitMs)) {
            proc.kill();
            proc.waitForFinished();
            return false;
        }
        if (proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0)
            return true;
    }
    return false;
}

} // namespace

MyEncrypt::MyEncrypt(QObject* parent)
    : QObject(parent)
{
}

bool MyEncrypt::fileEncry(QString src, QString dst)
{
    QFile f(src);
    // A missing source goes to fileEncry1, whose failed open returns false. A file of exactly
    // 200000 bytes takes the RC4 path.
    if (f.exists() && f.size() >= kRc4Threshold)
        return fileEncry2(src, dst);
    return fileEncry1(src, dst);
}

bool MyEncrypt::fileDecrypt(QString src, QString dst)
{
    QFile f(src);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray head = f.read(kRc4Header.size());
    f.close();
    const int zero = head.indexOf('\0');
    // Cutting at a NUL makes the comparison fail for shorter text; a file under nine bytes also
    // fails it and goes to the AES path.
    if (zero >= 0)
        head.truncate(zero);
    if (head == kRc4Header)
        return fileDecrypt2(src, dst);
    return fileDecrypt1(src, dst);
}

bool MyEncrypt::fileEncry1(QString src, QString dst)
{
    QByteArray content;
    if (!readAll(src, content))
        return false;
    const QByteArray digest = QCryptographicHash::hash(content, QCryptographicHash::Md5);
    // Base64 contains no NUL bytes, so zero padding can be stripped later without ambiguity. 100
    // bytes become 136 characters, padded to 144, and 160 with the digest.
    const QByteArray body = QAESEncryption::Crypt(QAESEncryption::Aes128, QAESEncryption::Ecb, content.toBase64(),
                                                  aesKey(), QByteArray(), QAESEncryption::ZeroPad);
    return writeAll(dst, digest + body);
}

bool MyEncrypt::fileDecrypt1(QString src, QString dst)
{
    QByteArray content;
    if (!readAll(src, content))
        return false;
    // Content that holds this marker is rejected before any deciphering.
    if (content.contains(kPlainMarker))
        return false;
    const QByteArray digest = content.left(16);
    const QByteArray body = content.mid(16);
    QByteArray text = QAESEncryption::Decrypt(QAESEncryption::Aes128, QAESEncryption::Ecb, body, aesKey(),
                                              QByteArray(), QAESEncryption::ZeroPad);
    text = QAESEncryption::RemovePadding(text, QAESEncryption::ZeroPad);
    const QByteArray plain = QByteArray::fromBase64(text);
    // A wrong key or damaged data shows up here, before dst is opened, so an existing destination
    // stays as it was.
    if (QCryptographicHash::hash(plain, QCryptographicHash::Md5) != digest)
        return false;
    return writeAll(dst, plain);
}

bool MyEncrypt::fileEncry2(QString src, QString dst)
{
    QTemporaryFile tmp;
    if (!tmp.open())
        return false;
    // Closing keeps the file and its name until tmp goes out of scope, so the tool can write to it
    // by path.
    tmp.close();
    // A failed tool leaves the temporary file empty or partial: nothing is written.
    if (!runRc4(true, src, tmp.fileName()))
        return false;
    QByteArray cipher;
    if (!readAll(tmp.fileName(), cipher))
        return false;
    return writeAll(dst, kRc4Header + cipher);
}

bool MyEncrypt::fileDecrypt2(QString src, QString dst)
{
    QByteArray content;
    if (!readAll(src, content))
        return false;
    QTemporaryFile tmp;
    if (!tmp.open())
        return false;
    // The header is removed by length alone; it is fileDecrypt that compares it.
    tmp.write(content.mid(kRc4Header.size()));
    tmp.close();
    // The tool's own success, not only that the source opened.
    return runRc4(false, tmp.fileName(), dst) && AtomicFile::flushToDisk(dst);
}
