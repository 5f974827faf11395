// MD5 digests of byte strings and files.
#include "core/uDigest.h"

#include <QCryptographicHash>
#include <QFile>

QString Md5Hex(const QByteArray &Data)
{
    return QString::fromLatin1(QCryptographicHash::hash(Data, QCryptographicHash::Md5).toHex());
}

QString FileMd5(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash Hash(QCryptographicHash::Md5);
    Hash.addData(&File);
    return QString::fromLatin1(Hash.result().toHex());
}
