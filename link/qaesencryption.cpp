/*
 * Implements AES with 128, 192 and 256-bit keys in ECB, CBC, CFB and OFB modes, with three padding
 * schemes. The static calls build a temporary object, whose constructor sets the sizes for the
 * level, and run encode or decode on it. Those expand the key once, turn it into round-key words
 * and walk the text in 16-byte blocks through table-driven rounds. The block functions on m_state
 * do the same cipher one step at a time from the expanded key bytes. Both forms share the
 * substitution tables and must agree bit for bit.
 */
#include "qaesencryption.h"

#include <cstring>

namespace {

const uchar kSbox[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76,
    0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0,
    0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15,
    0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
    0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84,
    0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf,
    0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8,
    0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2,
    0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73,
    0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb,
    0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
    0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08,
    0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a,
    0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e,
    0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf,
    0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16};

// Undoes kSbox: looking a byte up in one table and the result in the other returns the byte. The
// decryption key setup and both inverse ciphers rely on this pairing.
const uchar kRsbox[256] = {
    0x52, 0x09, 0x6a, 0xd5, 0x30, 0x36, 0xa5, 0x38, 0xbf, 0x40, 0xa3, 0x9e, 0x81, 0xf3, 0xd7, 0xfb,
    0x7c, 0xe3, 0x39, 0x82, 0x9b, 0x2f, 0xff, 0x87, 0x34, 0x8e, 0x43, 0x44, 0xc4, 0xde, 0xe9, 0xcb,
    0x54, 0x7b, 0x94, 0x32, 0xa6, 0xc2, 0x23, 0x3d, 0xee, 0x4c, 0x95, 0x0b, 0x42, 0xfa, 0xc3, 0x4e,
    0x08, 0x2e, 0xa1, 0x66, 0x28, 0xd9, 0x24, 0xb2, 0x76, 0x5b, 0xa2, 0x49, 0x6d, 0x8b, 0xd1, 0x25,
    0x72, 0xf8, 0xf6, 0x64, 0x86, 0x68, 0x98, 0x16, 0xd4, 0xa4, 0x5c, 0xcc, 0x5d, 0x65, 0xb6, 0x92,
    0x6c, 0x70, 0x48, 0x50, 0xfd, 0xed, 0xb9, 0xda, 0x5e, 0x15, 0x46, 0x57, 0xa7, 0x8d, 0x9d, 0x84,
    0x90, 0xd8, 0xab, 0x00, 0x8c, 0xbc, 0xd3, 0x0a, 0xf7, 0xe4, 0x58, 0x05, 0xb8, 0xb3, 0x45, 0x06,
    0xd0, 0x2c, 0x1e, 0x8f, 0xca, 0x3f, 0x0f, 0x02, 0xc1, 0xaf, 0xbd, 0x03, 0x01, 0x13, 0x8a, 0x6b,
    0x3a, 0x91, 0x11, 0x41, 0x4f, 0x67, 0xdc, 0xea, 0x97, 0xf2, 0xcf, 0xce, 0xf0, 0xb4, 0xe6, 0x73,
    0x96, 0xac, 0x74, 0x22, 0xe7, 0xad, 0x35, 0x85, 0xe2, 0xf9, 0x37, 0xe8, 0x1c, 0x75, 0xdf, 0x6e,
    0x47, 0xf1, 0x1a, 0x71, 0x1d, 0x29, 0xc5, 0x89, 0x6f, 0xb7, 0x62, 0x0e, 0xaa, 0x18, 0xbe, 0x1b,
    0xfc, 0x56, 0x3e, 0x4b, 0xc6, 0xd2, 0x79, 0x20, 0x9a, 0xdb, 0xc0, 0xfe, 0x78, 0xcd, 0x5a, 0xf4,
    0x1f, 0xdd, 0xa8, 0x33, 0x88, 0x07, 0xc7, 0x31, 0xb1, 0x12, 0x10, 0x59, 0x27, 0x80, 0xec, 0x5f,
    0x60, 0x51, 0x7f, 0xa9, 0x19, 0xb5, 0x4a, 0x0d, 0x2d, 0xe5, 0x7a, 0x9f, 0x93, 0xc9, 0x9c, 0xef,
    0xa0, 0xe0, 0x3b, 0x4d, 0xae, 0x2a, 0xf5, 0xb0, 0xc8, 0xeb, 0xbb, 0x3c, 0x83, 0x53, 0x99, 0x61,
    0x17, 0x2b, 0x04, 0x7e, 0xba, 0x77, 0xd6, 0x26, 0xe1, 0x69, 0x14, 0x63, 0x55, 0x21, 0x0c, 0x7d};

// Round constants of the key expansion (index 0 unused).
const uchar kRcon[15] = {0x8d, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36, 0x6c, 0xd8, 0xab, 0x4d};

// Shifts rather than a cast make the first byte the top one on any host: 01 02 03 04 reads as
// 0x01020304.
inline quint32 rd32(const uchar* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

inline void wr32(uchar* p, quint32 v)
{
    p[0] = uchar(v >> 24);
    p[1] = uchar(v >> 16);
    p[2] = uchar(v >> 8);
    p[3] = uchar(v);
}

// The low byte wraps to the top: 0x11223344 becomes 0x44112233.
inline quint32 ror8(quint32 v)
{
    return (v >> 8) | (v << 24);
}

// Doubles a byte in the AES field. When the top bit is shifted out, 0x1b is folded in to reduce
// the result: 0x57 gives 0xAE, while 0x80 gives 0x1B.
inline uchar xtime(uchar x)
{
    return uchar((x << 1) ^ (((x >> 7) & 1) * 0x1b));
}

// Multiplies in the same field by adding, with XOR, the doublings of x that the bits of y select.
// For y = 3 that is x ^ xtime(x), so 0x80 times 3 is 0x80 ^ 0x1B = 0x9B.
inline uchar mul(uchar x, uchar y)
{
    uchar r = 0;
    while (y) {
        if (y & 1)
            r ^= x;
        x = xtime(x);
        y >>= 1;
    }
    return r;
}

// Round tables: SubBytes, ShiftRows and MixColumns of one byte folded into a
// column word (encryption), and the same for the inverse cipher.
struct RoundTables
{
    quint32 te[4][256];
    quint32 td[4][256];
    RoundTables()
    {
        for (int x = 0; x < 256; ++x) {
            const uchar s = kSbox[x];
            // The factors 2, 1, 1, 3 from the top byte down are what a row 0 byte contributes to
            // its column in MixColumns. For x = 0, s is 0x63 and the word is 0xC66363A5.
            const quint32 e = (quint32(mul(s, 2)) << 24) | (quint32(s) << 16) | (quint32(s) << 8) | mul(s, 3);
            const uchar si = kRsbox[x];
            // The same for InvMixColumns, with factors 0e, 09, 0d, 0b applied after the inverse
            // substitution. For x = 0 the word is 0x51F4A750.
            const quint32 d = (quint32(mul(si, 0x0e)) << 24) | (quint32(mul(si, 0x09)) << 16)
                              | (quint32(mul(si, 0x0d)) << 8) | mul(si, 0x0b);
            te[0][x] = e;
            td[0][x] = d;
            // A byte in a lower row contributes the same factors one position further down, so
            // tables 1 to 3 are rotations of the one before: te[1][0] is 0xA5C66363.
            for (int k = 1; k < 4; ++k) {
                te[k][x] = ror8(te[k - 1][x]);
                td[k][x] = ror8(td[k - 1][x]);
            }
        }
    }
};

const RoundTables& tables()
{
    // Built on the first call and shared from then on; since C++11 the initialisation of a local
    // static is thread-safe.
    static const RoundTables t;
    return t;
}

// Encryption round keys as words; decryption keys in reverse order with
// InvMixColumns applied to the inner rounds (the equivalent inverse cipher).
struct RoundKeys
{
    // Room for the largest level: 4 * (14 + 1) = 60 words. AES-128 fills 44 and AES-192 fills 52.
    quint32 enc[60];
    quint32 dec[60];
    int nr = 10;

    RoundKeys(const QByteArray& expanded, int rounds, bool withDec)
        : nr(rounds)
    {
        // expanded must hold at least 16 * (rounds + 1) bytes, 176 for AES-128, because its size
        // is not checked here.
        const int words = 4 * (nr + 1);
        const auto* k = reinterpret_cast<const uchar*>(expanded.constData());
        for (int i = 0; i < words; ++i)
            enc[i] = rd32(k + 4 * i);
        // dec stays uninitialised in this case, so such keys may go to encryptFast and
        // encryptWords but not to decryptFast.
        if (!withDec)
            return;
        const RoundTables& t = tables();
        for (int r = 0; r <= nr; ++r) {
            for (int c = 0; c < 4; ++c) {
                // Walks the rounds backwards: with ten rounds, r = 0 takes words 40 to 43 and r =
                // 1 takes 36 to 39.
                const quint32 w = enc[4 * (nr - r) + c];
                // The first and last keys are used outside the rounds that contain InvMixColumns,
                // so they are copied unchanged.
                if (r == 0 || r == nr) {
                    dec[4 * r + c] = w;
                } else {
                    // The td tables begin with the inverse substitution. Passing each byte through
                    // kSbox first cancels it and leaves InvMixColumns alone.
                    dec[4 * r + c] = t.td[0][kSbox[w >> 24]] ^ t.td[1][kSbox[(w >> 16) & 0xFF]]
                                     ^ t.td[2][kSbox[(w >> 8) & 0xFF]] ^ t.td[3][kSbox[w & 0xFF]];
                }
            }
        }
    }
};

// One block as four big-endian column words, in place.
inline void encryptWords(const RoundKeys& k, quint32 w[4])
{
    const RoundTables& t = tables();
    const quint32* rk = k.enc;
    quint32 s0 = w[0] ^ rk[0], s1 = w[1] ^ rk[1], s2 = w[2] ^ rk[2], s3 = w[3] ^ rk[3];
    // Runs the rounds that include MixColumns, nine of them for AES-128; the last round is done
    // separately below.
    for (int r = 1; r < k.nr; ++r) {
        rk += 4;
        // Taking the four bytes from s0, s1, s2 and s3 is ShiftRows: each row comes from one
        // column further on. The results go to t0 to t3 because all four lines need the old s
        // values.
        const quint32 t0 = t.te[0][s0 >> 24] ^ t.te[1][(s1 >> 16) & 0xFF] ^ t.te[2][(s2 >> 8) & 0xFF] ^ t.te[3][s3 & 0xFF] ^ rk[0];
        const quint32 t1 = t.te[0][s1 >> 24] ^ t.te[1][(s2 >> 16) & 0xFF] ^ t.te[2][(s3 >> 8) & 0xFF] ^ t.te[3][s0 & 0xFF] ^ rk[1];
        const quint32 t2 = t.te[0][s2 >> 24] ^ t.te[1][(s3 >> 16) & 0xFF] ^ t.te[2][(s0 >> 8) & 0xFF] ^ t.te[3][s1 & 0xFF] ^ rk[2];
        const quint32 t3 = t.te[0][s3 >> 24] ^ t.te[1][(s0 >> 16) & 0xFF] ^ t.te[2][(s1 >> 8) & 0xFF] ^ t.te[3][s2 & 0xFF] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    // The last round has no MixColumns, so it uses the plain substitution table instead of te.
    auto last = [](quint32 a, quint32 b, quint32 c, quint32 d, quint32 key) {
        return ((quint32(kSbox[a >> 24]) << 24) | (quint32(kSbox[(b >> 16) & 0xFF]) << 16)
                | (quint32(kSbox[(c >> 8) & 0xFF]) << 8) | quint32(kSbox[d & 0xFF])) ^ key;
    };
    // Reads only the s values, so overwriting w[0] does not disturb the three words that follow.
    w[0] = last(s0, s1, s2, s3, rk[0]);
    w[1] = last(s1, s2, s3, s0, rk[1]);
    w[2] = last(s2, s3, s0, s1, rk[2]);
    w[3] = last(s3, s0, s1, s2, rk[3]);
}

// All 16 input bytes are loaded before any output is written, so in and out may be the same
// buffer. The CFB and OFB encoding steps depend on that when they encrypt chain onto itself.
void encryptFast(const RoundKeys& k, const uchar* in, uchar* out)
{
    quint32 w[4] = {rd32(in), rd32(in + 4), rd32(in + 8), rd32(in + 12)};
    encryptWords(k, w);
    for (int i = 0; i < 4; ++i)
        wr32(out + 4 * i, w[i]);
}

// Needs keys built with withDec set. The rounds have the same shape as in encryption, which is
// possible because RoundKeys has already reversed and transformed the keys.
void decryptFast(const RoundKeys& k, const uchar* in, uchar* out)
{
    const RoundTables& t = tables();
    const quint32* rk = k.dec;
    quint32 s0 = rd32(in) ^ rk[0], s1 = rd32(in + 4) ^ rk[1], s2 = rd32(in + 8) ^ rk[2], s3 = rd32(in + 12) ^ rk[3];
    for (int r = 1; r < k.nr; ++r) {
        rk += 4;
        // The bytes come from s0, s3, s2, s1, the opposite direction to encryption, which undoes
        // ShiftRows.
        const quint32 t0 = t.td[0][s0 >> 24] ^ t.td[1][(s3 >> 16) & 0xFF] ^ t.td[2][(s2 >> 8) & 0xFF] ^ t.td[3][s1 & 0xFF] ^ rk[0];
        const quint32 t1 = t.td[0][s1 >> 24] ^ t.td[1][(s0 >> 16) & 0xFF] ^ t.td[2][(s3 >> 8) & 0xFF] ^ t.td[3][s2 & 0xFF] ^ rk[1];
        const quint32 t2 = t.td[0][s2 >> 24] ^ t.td[1][(s1 >> 16) & 0xFF] ^ t.td[2][(s0 >> 8) & 0xFF] ^ t.td[3][s3 & 0xFF] ^ rk[2];
        const quint32 t3 = t.td[0][s3 >> 24] ^ t.td[1][(s2 >> 16) & 0xFF] ^ t.td[2][(s1 >> 8) & 0xFF] ^ t.td[3][s0 & 0xFF] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    // As in encryption, the last round leaves out the column mixing and uses the plain inverse
    // table.
    auto last = [](quint32 a, quint32 b, quint32 c, quint32 d, quint32 key) {
        return ((quint32(kRsbox[a >> 24]) << 24) | (quint32(kRsbox[(b >> 16) & 0xFF]) << 16)
                | (quint32(kRsbox[(c >> 8) & 0xFF]) << 8) | quint32(kRsbox[d & 0xFF])) ^ key;
    };
    wr32(out, last(s0, s3, s2, s1, rk[0]));
    wr32(out + 4, last(s1, s0, s3, s2, rk[1]));
    wr32(out + 8, last(s2, s1, s0, s3, rk[2]));
    wr32(out + 12, last(s3, s2, s1, s0, rk[3]));
}

// Works index by index, so dst may be the same buffer as a or b.
inline void xorBlock(uchar* dst, const uchar* a, const uchar* b)
{
    for (int i = 0; i < 16; ++i)
        dst[i] = a[i] ^ b[i];
}

} // namespace

QAESEncryption::QAESEncryption(Aes level, Mode mode, Padding padding)
    : m_level(level)
    , m_mode(mode)
    , m_padding(padding)
{
    // The three sizes belong together: the round count is the key length in words plus 6, so 4
    // words give 10 rounds. An unknown level is handled as AES-128.
    switch (level) {
    case Aes192:
        m_nNk = 6;
        m_nKeyLen = 24;
        m_nNr = 12;
        break;
    case Aes256:
        m_nNk = 8;
        m_nKeyLen = 32;
        m_nNr = 14;
        break;
    case Aes128:
    default:
        m_nNk = 4;
        m_nKeyLen = 16;
        m_nNr = 10;
        break;
    }
}

QByteArray QAESEncryption::Crypt(Aes level, Mode mode, const QByteArray& rawText, const QByteArray& key,
                                 const QByteArray& iv, Padding padding)
{
    // A fresh object for each call means that m_state is not shared between calls.
    return QAESEncryption(level, mode, padding).encode(rawText, key, iv);
}

QByteArray QAESEncryption::Decrypt(Aes level, Mode mode, const QByteArray& rawText, const QByteArray& key,
                                   const QByteArray& iv, Padding padding)
{
    return QAESEncryption(level, mode, padding).decode(rawText, key, iv);
}

QByteArray QAESEncryption::ExpandKey(Aes level, Mode mode, const QByteArray& key)
{
    // The padding argument only satisfies the constructor; key expansion depends on the level
    // alone.
    return QAESEncryption(level, mode, IsoPad).expandKey(key);
}

QByteArray QAESEncryption::RemovePadding(const QByteArray& rawText, Padding padding)
{
    if (rawText.isEmpty())
        return rawText;
    QByteArray text = rawText;
    switch (padding) {
    // Removes all trailing NULs, including ones that belonged to the text, so it suits content
    // that cannot end in NUL, such as Base64. Text made up only of NULs becomes empty.
    case ZeroPad: {
        int n = text.size();
        while (n > 0 && text.at(n - 1) == '\0')
            --n;
        text.truncate(n);
        break;
    }
    // Skips the zeros from the end and cuts at the 0x80 marker: 41 42 80 00 00 becomes 41 42.
    // Without a marker the text comes back whole, zeros included.
    case IsoPad: {
        int n = text.size() - 1;
        while (n >= 0 && text.at(n) == '\0')
            --n;
        if (n >= 0 && uchar(text.at(n)) == 0x80)
            text.truncate(n);
        break;
    }
    case Pkcs7Pad:
    default:
        break;
    }
    return text;
}

QByteArray QAESEncryption::removePadding(const QByteArray& rawText)
{
    return RemovePadding(rawText, m_padding);
}

QByteArray QAESEncryption::expandKey(const QByteArray& key)
{
    // RoundKeys reads 4 * (m_nNr + 1) words from this result, so m_nNb has to be 4.
    const int words = m_nNb * (m_nNr + 1);
    QByteArray out(words * 4, '\0');
    uchar* w = reinterpret_cast<uchar*>(out.data());
    // A key of the wrong length is used zero-filled or cut to the level's length.
    for (int i = 0; i < m_nKeyLen; ++i)
        w[i] = i < key.size() ? uchar(key.at(i)) : 0;
    // Each new word is the word m_nNk places earlier XORed with t, which starts as the word just
    // before it.
    for (int i = m_nNk; i < words; ++i) {
        uchar t[4] = {w[(i - 1) * 4], w[(i - 1) * 4 + 1], w[(i - 1) * 4 + 2], w[(i - 1) * 4 + 3]};
        // At every multiple of the key length the previous word is rotated by one byte,
        // substituted and given a round constant. For AES-128 i runs up to 43, so the constants 1
        // to 10 are used.
        if (i % m_nNk == 0) {
            // t[0] is overwritten first but is still needed for t[3].
            const uchar first = t[0];
            t[0] = kSbox[t[1]] ^ kRcon[i / m_nNk];
            t[1] = kSbox[t[2]];
            t[2] = kSbox[t[3]];
            t[3] = kSbox[first];
        } else if (m_nNk > 6 && i % m_nNk == 4) {
            // Reached only for 256-bit keys, where words such as 12 and 20 get an extra
            // substitution without rotation or constant.
            for (uchar& b : t)
                b = kSbox[b];
        }
        for (int j = 0; j < 4; ++j)
            w[i * 4 + j] = w[(i - m_nNk) * 4 + j] ^ t[j];
    }
    return out;
}

void QAESEncryption::addRoundKey(uchar round, const QByteArray& expandedKey)
{
    // Round keys lie one after another, 16 bytes each, so round 3 starts at byte 48.
    const uchar* k = reinterpret_cast<const uchar*>(expandedKey.constData()) + round * m_nNb * 4;
    for (int i = 0; i < kBlockLen; ++i)
        m_state[i] ^= k[i];
}

void QAESEncryption::subBytes()
{
    for (uchar& b : m_state)
        b = kSbox[b];
}

void QAESEncryption::invSubBytes()
{
    for (uchar& b : m_state)
        b = kRsbox[b];
}

// The state is stored column by column, so row 1 sits at indexes 1, 5, 9 and 13. It moves left by
// one place, and t keeps the byte that wraps around.
void QAESEncryption::shiftRows()
{
    uchar t = m_state[1];
    m_state[1] = m_state[5];
    m_state[5] = m_state[9];
    m_state[9] = m_state[13];
    m_state[13] = t;
    // Row 2 moves by two places, which amounts to swapping opposite bytes.
    std::swap(m_state[2], m_state[10]);
    std::swap(m_state[6], m_state[14]);
    // Three places to the left equals one to the right, so row 3 is moved starting from its far
    // end.
    t = m_state[15];
    m_state[15] = m_state[11];
    m_state[11] = m_state[7];
    m_state[7] = m_state[3];
    m_state[3] = t;
}

// Mirrors shiftRows: row 1 moves right and row 3 left. The swaps of row 2 are the same because
// they undo themselves.
void QAESEncryption::invShiftRows()
{
    uchar t = m_state[13];
    m_state[13] = m_state[9];
    m_state[9] = m_state[5];
    m_state[5] = m_state[1];
    m_state[1] = t;
    std::swap(m_state[2], m_state[10]);
    std::swap(m_state[6], m_state[14]);
    t = m_state[3];
    m_state[3] = m_state[7];
    m_state[7] = m_state[11];
    m_state[11] = m_state[15];
    m_state[15] = t;
}

void QAESEncryption::mixColumns()
{
    for (int c = 0; c < 4; ++c) {
        uchar* col = m_state + c * 4;
        // The column is overwritten as it is computed, and the last line still needs the original
        // a0 and a3.
        const uchar a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        const uchar all = a0 ^ a1 ^ a2 ^ a3;
        // A short form of 2*a0 ^ 3*a1 ^ a2 ^ a3. For the column DB 13 53 45, all is DE and
        // xtime(C8) is 8B, so the first byte becomes DB ^ DE ^ 8B = 8E.
        col[0] ^= all ^ xtime(a0 ^ a1);
        col[1] ^= all ^ xtime(a1 ^ a2);
        col[2] ^= all ^ xtime(a2 ^ a3);
        col[3] ^= all ^ xtime(a3 ^ a0);
    }
}

void QAESEncryption::invMixColumns()
{
    for (int c = 0; c < 4; ++c) {
        uchar* col = m_state + c * 4;
        const uchar a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        // Multiplies by the inverse matrix, whose rows are rotations of 0e, 0b, 0d, 09. The column
        // 8E 4D A1 BC turns back into DB 13 53 45.
        col[0] = mul(a0, 0x0e) ^ mul(a1, 0x0b) ^ mul(a2, 0x0d) ^ mul(a3, 0x09);
        col[1] = mul(a0, 0x09) ^ mul(a1, 0x0e) ^ mul(a2, 0x0b) ^ mul(a3, 0x0d);
        col[2] = mul(a0, 0x0d) ^ mul(a1, 0x09) ^ mul(a2, 0x0e) ^ mul(a3, 0x0b);
        col[3] = mul(a0, 0x0b) ^ mul(a1, 0x0d) ^ mul(a2, 0x09) ^ mul(a3, 0x0e);
    }
}

// Works in m_state, so one object cannot process two blocks at once. The closing round after the
// loop omits mixColumns, as the inverse expects.
void QAESEncryption::cipherBlock(const QByteArray& expandedKey, const uchar* in, uchar* out)
{
    std::memcpy(m_state, in, kBlockLen);
    addRoundKey(0, expandedKey);
    for (int round = 1; round < m_nNr; ++round) {
        subBytes();
        shiftRows();
        mixColumns();
        addRoundKey(uchar(round), expandedKey);
    }
    subBytes();
    shiftRows();
    addRoundKey(uchar(m_nNr), expandedKey);
    std::memcpy(out, m_state, kBlockLen);
}

void QAESEncryption::invCipherBlock(const QByteArray& expandedKey, const uchar* in, uchar* out)
{
    std::memcpy(m_state, in, kBlockLen);
    addRoundKey(uchar(m_nNr), expandedKey);
    for (int round = m_nNr - 1; round > 0; --round) {
        invShiftRows();
        invSubBytes();
        // The key is added before invMixColumns, so the expanded key is used as it stands.
        // decryptFast mixes first and therefore needs the transformed keys in dec.
        addRoundKey(uchar(round), expandedKey);
        invMixColumns();
    }
    invShiftRows();
    invSubBytes();
    addRoundKey(0, expandedKey);
    std::memcpy(out, m_state, kBlockLen);
}

QByteArray QAESEncryption::cipher(const QByteArray& expandedKey, const QByteArray& block)
{
    QByteArray out(kBlockLen, '\0');
    // A longer block is cut to its first 16 bytes, and the resize keeps the 16-byte read inside
    // the buffer.
    QByteArray in = block.left(kBlockLen);
    in.resize(kBlockLen);
    cipherBlock(expandedKey, reinterpret_cast<const uchar*>(in.constData()), reinterpret_cast<uchar*>(out.data()));
    return out;
}

QByteArray QAESEncryption::invCipher(const QByteArray& expandedKey, const QByteArray& block)
{
    QByteArray out(kBlockLen, '\0');
    QByteArray in = block.left(kBlockLen);
    in.resize(kBlockLen);
    invCipherBlock(expandedKey, reinterpret_cast<const uchar*>(in.constData()),
                   reinterpret_cast<uchar*>(out.data()));
    return out;
}

QByteArray QAESEncryption::byteXor(const QByteArray& a, const QByteArray& b)
{
    // The result has the length of the shorter operand; the rest of the longer one is ignored.
    const int n = qMin(a.size(), b.size());
    QByteArray out(n, '\0');
    for (int i = 0; i < n; ++i)
        out[i] = char(a.at(i) ^ b.at(i));
    return out;
}

QByteArray QAESEncryption::getPadding(int currentSize, int alignment)
{
    // The outer remainder turns a full block into 0: size 20 needs 12 bytes, size 32 needs none.
    const int d = (alignment - currentSize % alignment) % alignment;
    switch (m_padding) {
    case ZeroPad:
        return QByteArray(d, '\0');
    case Pkcs7Pad:
        // Aligned text gets a whole extra block, so the last byte states the padding length in
        // every case. Size 20 gets twelve bytes of 0x0C, size 32 sixteen of 0x10.
        return d == 0 ? QByteArray(alignment, char(alignment)) : QByteArray(d, char(d));
    case IsoPad:
    default: {
        if (d == 0)
            return QByteArray();
        QByteArray pad(d, '\0');
        pad[0] = char(0x80);
        return pad;
    }
    }
}

QByteArray QAESEncryption::encode(const QByteArray& rawText, const QByteArray& key, const QByteArray& iv)
{
    // The chained modes need an IV of exactly one block. An empty result reports the failure, but
    // empty input without padding gives the same.
    if (m_mode != Ecb && iv.size() != kBlockLen)
        return QByteArray();
    // No mode needs the inverse cipher to encrypt, so the decryption keys are not built.
    const RoundKeys keys(expandKey(key), m_nNr, false);
    // Padding applies in CFB and OFB as well, so the loop meets whole blocks only.
    QByteArray text = rawText + getPadding(rawText.size(), kBlockLen);
    const int n = text.size();
    QByteArray out(n, '\0');
    const uchar* in = reinterpret_cast<const uchar*>(text.constData());
    uchar* o = reinterpret_cast<uchar*>(out.data());
    uchar chain[kBlockLen];
    quint32 cbc[4] = {0, 0, 0, 0};
    if (m_mode != Ecb) {
        std::memcpy(chain, iv.constData(), kBlockLen);
        for (int i = 0; i < 4; ++i)
            cbc[i] = rd32(chain + 4 * i);
    }
    for (int off = 0; off < n; off += kBlockLen) {
        switch (m_mode) {
        case Ecb:
            encryptFast(keys, in + off, o + off);
            break;
        case Cbc: {
            // The chain stays in words from block to block.
            for (int i = 0; i < 4; ++i)
                cbc[i] ^= rd32(in + off + 4 * i);
            encryptWords(keys, cbc);
            for (int i = 0; i < 4; ++i)
                wr32(o + off + 4 * i, cbc[i]);
            break;
        }
        case Cfb:
            // The previous cipher block is enciphered into a keystream and XORed with the text.
            // The output then becomes the chain, so it has to be copied after the XOR.
            encryptFast(keys, chain, chain);
            xorBlock(o + off, chain, in + off);
            std::memcpy(chain, o + off, kBlockLen);
            break;
        case Ofb:
            // The keystream feeds itself: the text never enters chain, so the same steps also
            // decrypt.
            encryptFast(keys, chain, chain);
            xorBlock(o + off, chain, in + off);
            break;
        }
    }
    return out;
}

QByteArray QAESEncryption::decode(const QByteArray& rawText, const QByteArray& key, const QByteArray& iv)
{
    if (m_mode != Ecb && iv.size() != kBlockLen)
        return QByteArray();
    // CFB and OFB run the forward cipher in both directions, so only ECB and CBC pay for the
    // decryption keys.
    const RoundKeys keys(expandKey(key), m_nNr, m_mode == Ecb || m_mode == Cbc);
    // A trailing partial block cannot be deciphered; it is left out.
    const int n = rawText.size() - rawText.size() % kBlockLen;
    QByteArray out(n, '\0');
    const uchar* in = reinterpret_cast<const uchar*>(rawText.constData());
    uchar* o = reinterpret_cast<uchar*>(out.data());
    uchar chain[kBlockLen];
    uchar tmp[kBlockLen];
    if (m_mode != Ecb)
        std::memcpy(chain, iv.constData(), kBlockLen);
    for (int off = 0; off < n; off += kBlockLen) {
        switch (m_mode) {
        case Ecb:
            decryptFast(keys, in + off, o + off);
            break;
        case Cbc:
            // The deciphered block waits in tmp until it is XORed with the previous cipher block,
            // which is replaced only after that.
            decryptFast(keys, in + off, tmp);
            xorBlock(o + off, tmp, chain);
            std::memcpy(chain, in + off, kBlockLen);
            break;
        case Cfb:
            encryptFast(keys, chain, tmp);
            xorBlock(o + off, tmp, in + off);
            // The chain takes the cipher text, which is the input here, whereas in encode it is
            // the output.
            std::memcpy(chain, in + off, kBlockLen);
            break;
        case Ofb:
            encryptFast(keys, chain, chain);
            xorBlock(o + off, chain, in + off);
            break;
        }
    }
    // The padding is still attached; the caller strips it with RemovePadding, as fileDecrypt1
    // does.
    return out;
}
