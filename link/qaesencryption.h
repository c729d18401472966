#pragma once

#include <QByteArray>
#include <QObject>

// AES (FIPS-197) over QByteArray with the ECB, CBC, CFB-128 and OFB modes.
// Every mode pads, so results are always whole 16-byte blocks; decode never
// strips padding (the machine link reads fields at fixed offsets).
class QAESEncryption : public QObject
{
    Q_OBJECT
public:
    enum Aes { Aes128 = 0, Aes192 = 1, Aes256 = 2 };
    enum Mode { Ecb = 0, Cbc = 1, Cfb = 2, Ofb = 3 };
    enum Padding { ZeroPad = 0, Pkcs7Pad = 1, IsoPad = 2 };

    QAESEncryption(Aes level, Mode mode, Padding padding = IsoPad);

    static QByteArray Crypt(Aes level, Mode mode, const QByteArray& rawText, const QByteArray& key,
                            const QByteArray& iv = QByteArray(), Padding padding = IsoPad);
    static QByteArray Decrypt(Aes level, Mode mode, const QByteArray& rawText, const QByteArray& key,
                              const QByteArray& iv = QByteArray(), Padding padding = IsoPad);
    static QByteArray ExpandKey(Aes level, Mode mode, const QByteArray& key);
    static QByteArray RemovePadding(const QByteArray& rawText, Padding padding = IsoPad);

    QByteArray encode(const QByteArray& rawText, const QByteArray& key, const QByteArray& iv = QByteArray());
    QByteArray decode(const QByteArray& rawText, const QByteArray& key, const QByteArray& iv = QByteArray());
    QByteArray removePadding(const QByteArray& rawText);
    QByteArray expandKey(const QByteArray& key);

private:
    static constexpr int kBlockLen = 16;
    static constexpr int kNb = 4;

    // Round steps over m_state (FIPS-197 order: byte i is row i % 4, column i / 4).
    void addRoundKey(uchar round, const QByteArray& expandedKey);
    void subBytes();
    void shiftRows();
    void mixColumns();
    void invSubBytes();
    void invShiftRows();
    void invMixColumns();

    // One block in place; in and out are kBlockLen bytes (may alias).
    void cipherBlock(const QByteArray& expandedKey, const uchar* in, uchar* out);
    void invCipherBlock(const QByteArray& expandedKey, const uchar* in, uchar* out);
    QByteArray cipher(const QByteArray& expandedKey, const QByteArray& block);
    QByteArray invCipher(const QByteArray& expandedKey, const QByteArray& block);
    QByteArray byteXor(const QByteArray& a, const QByteArray& b);
    QByteArray getPadding(int currentSize, int alignment);

    int m_nNb = kNb;
    int m_nBlockLen = kBlockLen;
    Aes m_level;
    Mode m_mode;
    Padding m_padding;
    int m_nNk;
    int m_nKeyLen;
    int m_nNr;
    uchar m_state[kBlockLen] = {};
};
