#pragma once

#include <QObject>
#include <QString>

// Whole-file encryption: small files as AES-128-ECB over their Base64 text
// behind an MD5 digest of the plain content, large ones (200,000 bytes or
// more) with RC4 through the OpenSSL command-line tool behind "File-V1.1".
// Pass phrases are settings ("LINK/strFileAesPass", "LINK/strFileRc4Pass").
class MyEncrypt : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kRc4Threshold = 200000;
    static constexpr int kToolWaitMs = 5000;

    explicit MyEncrypt(QObject* parent = nullptr);

    static bool fileEncry(QString src, QString dst);
    static bool fileDecrypt(QString src, QString dst);
    static bool fileEncry1(QString src, QString dst);
    static bool fileDecrypt1(QString src, QString dst);
    // Both report whether the tool ran and succeeded, not only whether a file opened.
    static bool fileEncry2(QString src, QString dst);
    static bool fileDecrypt2(QString src, QString dst);
};
