/*
 * Checks the static AES calls Crypt, Decrypt and RemovePadding against fixed vectors and
 * hand-built padding cases. Qt Test runs each `_data` slot first, then its namesake once per row,
 * so the two must agree on column names and types. Enum values travel through the tables as int,
 * which Qt's meta-type system already knows, and are cast back before use. The tests share no
 * state, so their order does not matter.
 */
#include <QtTest>

#include "link/qaesencryption.h"

class TestQAESEncryption : public QObject
{
    Q_OBJECT
private slots:
    void fips197_data();
    void fips197();
    void sp80038a_data();
    void sp80038a();
    void paddings_data();
    void paddings();
    void ivRequired();
    void removePadding_data();
    void removePadding();
};

// One block is enciphered at each key size. The level and the key length have to match within a
// row: 16, 24 and 32 bytes.
void TestQAESEncryption::fips197_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("cipher");
    QTest::newRow("AES-128") << int(QAESEncryption::Aes128) << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")
                             << QByteArray::fromHex("69c4e0d86a7b0430d8cdb78070b4c55a");
    QTest::newRow("AES-192") << int(QAESEncryption::Aes192)
                             << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f1011121314151617")
                             << QByteArray::fromHex("dda97ca4864cdfe06eaf70a0ec0d7191");
    QTest::newRow("AES-256") << int(QAESEncryption::Aes256)
                             << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f")
                             << QByteArray::fromHex("8ea2b7ca516745bfeafc49904b496089");
}

void TestQAESEncryption::fips197()
{
    QFETCH(int, level);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, cipher);
    const QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const auto l = QAESEncryption::Aes(level);
    // The text is exactly one block, so ZeroPad adds nothing and the result stays at the 16 bytes
    // of the vector. ECB takes no IV, hence the empty one.
    QCOMPARE(QAESEncryption::Crypt(l, QAESEncryption::Ecb, plain, key, QByteArray(), QAESEncryption::ZeroPad), cipher);
    QCOMPARE(QAESEncryption::Decrypt(l, QAESEncryption::Ecb, cipher, key, QByteArray(), QAESEncryption::ZeroPad), plain);
}

void TestQAESEncryption::sp80038a_data()
{
    // NIST SP 800-38A F.1.1 / F.2.1 / F.3.13 / F.5.1 (AES-128), first two blocks.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("cipher");
    QTest::newRow("ECB") << int(QAESEncryption::Ecb)
                         << QByteArray::fromHex("3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf");
    QTest::newRow("CBC") << int(QAESEncryption::Cbc)
                         << QByteArray::fromHex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
    QTest::newRow("CFB") << int(QAESEncryption::Cfb)
                         << QByteArray::fromHex("3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b");
    // OFB and CFB agree on the first block, since both XOR the text with the enciphered IV. They
    // part in the second: CFB enciphers the previous cipher block, OFB the previous key stream.
    // One block alone could not tell them apart.
    QTest::newRow("OFB") << int(QAESEncryption::Ofb)
                         << QByteArray::fromHex("3b3fd92eb72dad20333449f8e83cfb4a7789508d16918f03f53c52dac54ed825");
}

void TestQAESEncryption::sp80038a()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, cipher);
    const QByteArray key = QByteArray::fromHex("2b7e151628aed2a6abf7158809cf4f3c");
    const QByteArray iv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    const QByteArray plain = QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    const auto m = QAESEncryption::Mode(mode);
    // The ECB row gets the IV too, and it must not change the result.
    QCOMPARE(QAESEncryption::Crypt(QAESEncryption::Aes128, m, plain, key, iv, QAESEncryption::ZeroPad), cipher);
    QCOMPARE(QAESEncryption::Decrypt(QAESEncryption::Aes128, m, cipher, key, iv, QAESEncryption::ZeroPad), plain);
}

void TestQAESEncryption::paddings_data()
{
    QTest::addColumn<int>("padding");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("tail"); // plain bytes after the text
    QTest::newRow("pkcs7 whole block") << int(QAESEncryption::Pkcs7Pad) << 16 << QByteArray(16, char(16));
    QTest::newRow("pkcs7 short") << int(QAESEncryption::Pkcs7Pad) << 13 << QByteArray(3, char(3));
    // ISO padding adds nothing to a whole block here, so such a text ends without a marker; PKCS7
    // above adds 16 bytes.
    QTest::newRow("iso whole block") << int(QAESEncryption::IsoPad) << 16 << QByteArray();
    // 17 bytes need 15 more to reach 32: the 0x80 marker and 14 zeros.
    QTest::newRow("iso 17") << int(QAESEncryption::IsoPad) << 17 << (QByteArray(1, char(0x80)) + QByteArray(14, '\0'));
    QTest::newRow("zero whole block") << int(QAESEncryption::ZeroPad) << 16 << QByteArray();
    QTest::newRow("zero short") << int(QAESEncryption::ZeroPad) << 1 << QByteArray(15, '\0');
}

void TestQAESEncryption::paddings()
{
    QFETCH(int, padding);
    QFETCH(int, size);
    QFETCH(QByteArray, tail);
    const QByteArray key(16, char(7));
    const QByteArray iv(16, char(9));
    const QByteArray text(size, 'a');
    const auto p = QAESEncryption::Padding(padding);
    const QByteArray c = QAESEncryption::Crypt(QAESEncryption::Aes128, QAESEncryption::Cbc, text, key, iv, p);
    QCOMPARE(c.size(), size + tail.size());
    // Decrypt leaves the padding in place, so the tail is expected back along with the text.
    // Stripping is a separate step through RemovePadding.
    QCOMPARE(QAESEncryption::Decrypt(QAESEncryption::Aes128, QAESEncryption::Cbc, c, key, iv, p), text + tail);
}

// A missing or wrongly sized IV gives an empty result in the chained modes, which callers have to
// check for. ECB ignores the IV, so both calls agree.
void TestQAESEncryption::ivRequired()
{
    const QByteArray key(16, char(1));
    QVERIFY(QAESEncryption::Crypt(QAESEncryption::Aes128, QAESEncryption::Cbc, "abc", key, QByteArray()).isEmpty());
    QVERIFY(QAESEncryption::Decrypt(QAESEncryption::Aes128, QAESEncryption::Ofb, QByteArray(16, 'x'), key, "short").isEmpty());
    QCOMPARE(QAESEncryption::Crypt(QAESEncryption::Aes128, QAESEncryption::Ecb, "abc", key, QByteArray()),
             QAESEncryption::Crypt(QAESEncryption::Aes128, QAESEncryption::Ecb, "abc", key, QByteArray(16, 'q')));
}

void TestQAESEncryption::removePadding_data()
{
    QTest::addColumn<int>("padding");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("result");
    // The explicit length keeps the two trailing zeros; without it the array would stop at the
    // first one, at 5 bytes.
    const QByteArray t = QByteArray("xyz\x41\x80\x00\x00", 7);
    // ISO drops the zeros and then the 0x80 marker, 7 bytes to 4. ZeroPad below drops only the
    // zeros, leaving 5.
    QTest::newRow("iso") << int(QAESEncryption::IsoPad) << t << QByteArray("xyz\x41", 4);
    QTest::newRow("zero") << int(QAESEncryption::ZeroPad) << t << QByteArray("xyz\x41\x80", 5);
    QTest::newRow("zero all zero") << int(QAESEncryption::ZeroPad) << QByteArray(4, '\0') << QByteArray("");
    // With no 0x80 found, the text is kept whole, zeros included.
    QTest::newRow("iso no marker") << int(QAESEncryption::IsoPad) << QByteArray(4, '\0') << QByteArray(4, '\0');
    // PKCS7 text comes back untouched even when it ends in well-formed padding.
    QTest::newRow("pkcs7 unchanged") << int(QAESEncryption::Pkcs7Pad) << QByteArray("ab\x02\x02", 4)
                                     << QByteArray("ab\x02\x02", 4);
}

void TestQAESEncryption::removePadding()
{
    QFETCH(int, padding);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, result);
    QCOMPARE(QAESEncryption::RemovePadding(text, QAESEncryption::Padding(padding)), result);
}

// The class is declared in a .cpp, so its moc output has to be included here for Q_OBJECT to link.
QTEST_MAIN(TestQAESEncryption)
#include "tst_qaesencryption.moc"
