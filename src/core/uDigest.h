// MD5 digests as the 32 lower-case hex digits the server and the catalog files use.
#pragma once

#include <QByteArray>
#include <QString>

// The MD5 digest of the bytes.
QString Md5Hex(const QByteArray &Data);
// The MD5 digest of a file's bytes, read piece by piece; an empty text when the file cannot be opened.
QString FileMd5(const QString &FileName);
