/*
 * Encrypts and decrypts small files in a test folder and checks the two formats chosen by size.
 * Below kRc4Threshold the result is an MD5 digest of the plain data followed by an AES body; from
 * there on it starts with File-V1.1 and needs the external OpenSSL tool. initTestCase() sets the
 * parameter path and looks for the tool once, and rows that need it are skipped when it is absent.
 * Folder and settings are shared by the tests, so a test that changes a setting has to put it
 * back.
 */
#include <QtTest>

#include <QStandardPaths>

#include "app/services/linkkeys.h"
#include "app/services/parammanage.h"
#include "common/testapp.h"
#include "common/testpaths.h"
#include "link/myencrypt.h"

class TestMyEncrypt : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void formatBySize_data();
    void formatBySize();
    void aesFileLayout();
    void aesFixedVector();
    void tamperedBodyRefused();
    void plainMarkerNeverDeciphered();
    void failingToolReported();

private:
    QString write(const QString& name, const QByteArray& data);
    static QByteArray read(const QString& path);
    // Declared before m_pm and so destroyed after it, since m_pm's path points into this folder.
    TestAppFolder m_app;
    ParamManage m_pm;
    bool m_bHaveTool = false;
};

// Returns the path even if the file could not be opened, so it can be nested in the call under
// test. An older file of that name is replaced.
QString TestMyEncrypt::write(const QString& name, const QByteArray& data)
{
    const QString path = m_app.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
    return path;
}

// A file that can't be opened reads as empty, so tamperedBodyRefused() asks QFile::exists()
// instead.
QByteArray TestMyEncrypt::read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestMyEncrypt::initTestCase()
{
    m_pm.setParamPath(m_app.path());
    m_bHaveTool = !QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty();
}

void TestMyEncrypt::roundTrip_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("small") << 1000;
    // The last size below the threshold and the first one at it.
    QTest::newRow("199999, AES") << 199999;
    QTest::newRow("200000, RC4") << 200000;
}

void TestMyEncrypt::roundTrip()
{
    QFETCH(int, size);
    if (size >= MyEncrypt::kRc4Threshold && !m_bHaveTool)
        QSKIP("the OpenSSL tool is not installed");
    QByteArray plain(size, '\0');
    // The shifted part changes every 256 bytes, so the pattern does not simply repeat: byte 0 is 0
    // and byte 256 is 1.
    for (int i = 0; i < size; ++i)
        plain[i] = char((i * 31) ^ (i >> 8));
    const QString src = write("plain.bin", plain);
    QVERIFY(MyEncrypt::fileEncry(src, m_app.filePath("enc.bin")));
    QVERIFY(read(m_app.filePath("enc.bin")) != plain || size == 0);
    // The caller doesn't say which format the file has; it is told from the content.
    QVERIFY(MyEncrypt::fileDecrypt(m_app.filePath("enc.bin"), m_app.filePath("dec.bin")));
    QCOMPARE(read(m_app.filePath("dec.bin")), plain);
}

void TestMyEncrypt::formatBySize_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("rc4");
    QTest::newRow("199999") << 199999 << false;
    QTest::newRow("200000") << 200000 << true;
}

void TestMyEncrypt::formatBySize()
{
    QFETCH(int, size);
    QFETCH(bool, rc4);
    if (rc4 && !m_bHaveTool)
        QSKIP("the OpenSSL tool is not installed");
    QVERIFY(MyEncrypt::fileEncry(write("p.bin", QByteArray(size, 'x')), m_app.filePath("e.bin")));
    QCOMPARE(read(m_app.filePath("e.bin")).startsWith("File-V1.1"), rc4);
}

void TestMyEncrypt::aesFileLayout()
{
    QVERIFY(MyEncrypt::fileEncry1(write("empty.bin", QByteArray()), m_app.filePath("e.bin")));
    const QByteArray enc = read(m_app.filePath("e.bin"));
    // Empty input has no body, so the 16 bytes of the digest are the whole file.
    QCOMPARE(enc.size(), 16);
    QCOMPARE(enc, QCryptographicHash::hash(QByteArray(), QCryptographicHash::Md5));
}

// aes-small.enc was made from aes-small.txt with the command-line tools, not
// with this code, under the default pass phrase:
//   key=$(printf tulmeb | openssl md5 -binary | xxd -p)
//   b64=$(base64 -w0 aes-small.txt)          # 76 characters, 4 zero bytes pad to 80
//   { printf %s "$b64"; head -c 4 /dev/zero; } > padded
//   { openssl md5 -binary aes-small.txt; openssl enc -aes-128-ecb -K $key -nopad -in padded; } > aes-small.enc
void TestMyEncrypt::aesFixedVector()
{
    const QString dir = QString(BEAMDESK_TEST_DATA) + QStringLiteral("/link/");
    const QByteArray plain = read(dir + QStringLiteral("aes-small.txt"));
    const QByteArray enc = read(dir + QStringLiteral("aes-small.enc"));
    QCOMPARE(plain.size(), 57);
    // 16 bytes of digest and 80 of padded, encrypted base64 text.
    QCOMPARE(enc.size(), 96);
    QVERIFY(MyEncrypt::fileDecrypt(dir + QStringLiteral("aes-small.enc"), m_app.filePath("d.txt")));
    QCOMPARE(read(m_app.filePath("d.txt")), plain);
    QVERIFY(MyEncrypt::fileEncry(dir + QStringLiteral("aes-small.txt"), m_app.filePath("e.bin")));
    // ECB with a fixed key has no random part, so the same input gives the same bytes and can be
    // compared whole.
    QCOMPARE(read(m_app.filePath("e.bin")), enc);
}

void TestMyEncrypt::tamperedBodyRefused()
{
    QVERIFY(MyEncrypt::fileEncry1(write("p.bin", QByteArray(500, 'q')), m_app.filePath("e.bin")));
    QByteArray enc = read(m_app.filePath("e.bin"));
    // Offset 20 lies behind the 16-byte digest, in the first body block. The digest stays that of
    // the original data.
    enc[20] = char(enc.at(20) ^ 0x55);
    write("e.bin", enc);
    // Other tests write the same name, and a leftover would make the last check fail.
    QFile::remove(m_app.filePath("d.bin"));
    QVERIFY(!MyEncrypt::fileDecrypt(m_app.filePath("e.bin"), m_app.filePath("d.bin")));
    QVERIFY(!QFile::exists(m_app.filePath("d.bin")));
}

void TestMyEncrypt::plainMarkerNeverDeciphered()
{
    // The marker stands behind 40 other bytes, so it has to be noticed away from the start of the
    // file.
    const QString src = write("m.bin", QByteArray(40, 'a') + "Fenwoldix 2.0.1.5" + QByteArray(40, 'b'));
    QVERIFY(!MyEncrypt::fileDecrypt(src, m_app.filePath("d.bin")));
    // Shorter than the RC4 header: read as an AES file.
    QVERIFY(!MyEncrypt::fileDecrypt(write("s.bin", "File"), m_app.filePath("d.bin")));
}

void TestMyEncrypt::failingToolReported()
{
    // This program starts and exits with a failure code, while the path set further down can't be
    // started at all. Both must come back as false.
    m_pm.setParam(QLatin1String(LinkKeys::kOpensslProgram), QStringLiteral("/bin/false"));
    QVERIFY(!MyEncrypt::fileEncry2(write("p.bin", "abc"), m_app.filePath("e.bin")));
    // The right header in front, so the refusal is not due to a missing one.
    QVERIFY(!MyEncrypt::fileDecrypt2(write("r.bin", "File-V1.1garbage"), m_app.filePath("d.bin")));
    m_pm.setParam(QLatin1String(LinkKeys::kOpensslProgram), QStringLiteral("/nonexistent/openssl"));
    QVERIFY(!MyEncrypt::fileEncry2(m_app.filePath("p.bin"), m_app.filePath("e.bin")));
    // Returns the shared settings to the default tool for whatever runs next.
    m_pm.removeParam(QLatin1String(LinkKeys::kOpensslProgram));
}

QTEST_MAIN(TestMyEncrypt)
#include "tst_myencrypt.moc"
