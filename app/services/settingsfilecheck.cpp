#include "app/services/settingsfilecheck.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

namespace {

QString& notice()
{
    static QString text;
    return text;
}

} // namespace

OpResult SettingsFileCheck::checkBytes(const QByteArray& bytes)
{
    if (bytes.contains('\0'))
        return OpResult::failure(tr("文件含有零字节（不是 UTF-8 文本，例如 UTF-16）"));
    QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state;
    utf8->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return OpResult::failure(tr("文件不是 UTF-8 文本"));
    return OpResult::success();
}

OpResult SettingsFileCheck::checkFile(const QString& path, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        return OpResult::success();
    if (!info.isFile())
        return OpResult::failure(tr("不是普通文件"));
    if (info.size() > maxBytes)
        return OpResult::failure(tr("文件过大：%1 字节，最多 %2 字节").arg(info.size()).arg(maxBytes));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return OpResult::failure(tr("无法读取：%1").arg(file.errorString()));
    return checkBytes(file.read(maxBytes + 1));
}

SettingsFileCheck::SetAside SettingsFileCheck::setAsideIfUnreadable(const QString& path, qint64 maxBytes)
{
    SetAside out;
    const OpResult check = checkFile(path, maxBytes);
    if (check.ok)
        return out;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".unreadable-") + stamp + QStringLiteral("-%1").arg(n);
    out.setAside = QFile::rename(path, target);
    if (out.setAside) {
        out.newPath = target;
        out.message = tr("设置文件 %1 无法读取（%2），已原样保留为 %3，本次使用默认设置。")
                          .arg(QDir::toNativeSeparators(path), check.reason, QDir::toNativeSeparators(target));
    } else {
        // Not even renamed: a folder that refuses the rename refuses the
        // settings writes' replacement of the file as well.
        out.message = tr("设置文件 %1 无法读取（%2），且无法改名保留；本次使用默认设置。")
                          .arg(QDir::toNativeSeparators(path), check.reason);
    }
    qWarning().noquote() << out.message;
    notice() = out.message;
    return out;
}

QString SettingsFileCheck::takeNotice()
{
    QString text;
    text.swap(notice());
    return text;
}
