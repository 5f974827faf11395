// Stored-value cipher: values kept enciphered in the const tables and the disk cache index.
// Blowfish in ECB mode on little-endian words over [int32 length | UTF-8 bytes | zero fill], then Base64.
#pragma once

#include <QByteArray>
#include <QString>

// The stored form of Text under Key (the key material is the build's fixed text followed by Key).
QString EncryptText(const QString &Text, const QString &Key);
// The plain text of a stored form, or an empty text when it cannot be deciphered; never raises.
QString DecryptText(const QString &Cipher, const QString &Key);

// The same two under the per-database key.
QString EncryptStoredText(const QString &Text);
QString DecryptStoredText(const QString &Cipher);

// The per-database key: empty at start, set once on the main thread when the local constants are loaded.
QString StoredValueKey();
void SetStoredValueKey(const QString &Key);

// The block layer: every whole 8-byte block of Data enciphered (or deciphered) on its own with Blowfish under
// Key (1 to 56 bytes), each half of a block read and written as a little-endian 32-bit word. A trailing partial
// block is dropped.
QByteArray BlowfishEcbLE(const QByteArray &Key, const QByteArray &Data, bool Encipher);
