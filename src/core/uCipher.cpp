// Stored-value cipher: Blowfish (OpenSSL's block routine) in ECB mode on little-endian words, Base64 outside.
#include "core/uCipher.h"

#include "BuildConstants.h"

#include <QMutex>
#include <QMutexLocker>
#include <QtEndian>
#include <cstring>

// The block routine is deprecated in OpenSSL 3, but it is the one that gives the stored format byte for byte.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/blowfish.h>

namespace
{

constexpr int BlockSize = 8;
constexpr int MaxKeyBytes = 56; // Blowfish takes at most 56 key bytes; longer key material is cut there.

static_assert(sizeof(BuildConstants::CipherBaseText) - 1 >= MaxKeyBytes,
              "the fixed key text alone fills the cipher key, so stored values never depend on the call's key");

QMutex KeyLock;
QString TheStoredValueKey;

BF_KEY MakeSchedule(const QByteArray &Key)
{
    BF_KEY Schedule;
    BF_set_key(&Schedule, static_cast<int>(qMin<qsizetype>(Key.size(), MaxKeyBytes)),
               reinterpret_cast<const unsigned char *>(Key.constData()));
    return Schedule;
}

// The schedule of the fixed key text. The key material of a call is that text followed by the call's key; as the
// fixed text is longer than the cipher takes, every call ends up with this one schedule.
const BF_KEY &StoredValueSchedule()
{
    static const BF_KEY Schedule = MakeSchedule(QByteArray(BuildConstants::CipherBaseText, MaxKeyBytes));
    return Schedule;
}

QByteArray CipherBlocks(const BF_KEY &Schedule, QByteArray Data, bool Encipher)
{
    Data.truncate(Data.size() - Data.size() % BlockSize);
    auto *Bytes = reinterpret_cast<uchar *>(Data.data());
    for (qsizetype Pos = 0; Pos < Data.size(); Pos += BlockSize) {
        BF_LONG Words[2] = {qFromLittleEndian<quint32>(Bytes + Pos), qFromLittleEndian<quint32>(Bytes + Pos + 4)};
        if (Encipher)
            BF_encrypt(Words, &Schedule);
        else
            BF_decrypt(Words, &Schedule);
        qToLittleEndian<quint32>(static_cast<quint32>(Words[0]), Bytes + Pos);
        qToLittleEndian<quint32>(static_cast<quint32>(Words[1]), Bytes + Pos + 4);
    }
    return Data;
}

} // namespace

#pragma GCC diagnostic pop

QByteArray BlowfishEcbLE(const QByteArray &Key, const QByteArray &Data, bool Encipher)
{
    return CipherBlocks(MakeSchedule(Key), Data, Encipher);
}

QString EncryptText(const QString &Text, const QString & /*Key: beyond the cipher's 56 key bytes*/)
{
    const QByteArray Bytes = Text.toUtf8();
    const qsizetype Plain = 4 + Bytes.size();
    QByteArray Stream(Plain + (BlockSize - Plain % BlockSize) % BlockSize, '\0');
    qToLittleEndian<qint32>(static_cast<qint32>(Bytes.size()), Stream.data());
    std::memcpy(Stream.data() + 4, Bytes.constData(), static_cast<size_t>(Bytes.size()));
    return QString::fromLatin1(CipherBlocks(StoredValueSchedule(), Stream, true).toBase64());
}

QString DecryptText(const QString &Cipher, const QString & /*Key: beyond the cipher's 56 key bytes*/)
try {
    // Non-strict decoding skips characters outside the Base64 alphabet.
    const QByteArray Plain = CipherBlocks(StoredValueSchedule(), QByteArray::fromBase64(Cipher.toLatin1()), false);
    if (Plain.size() < 4)
        return {};
    const qint64 Length = qFromLittleEndian<qint32>(Plain.constData());
    if (Length <= 0 || 4 + Length > Plain.size())
        return {};
    return QString::fromUtf8(Plain.constData() + 4, static_cast<qsizetype>(Length));
} catch (...) {
    return {}; // callers take an empty text as a missing value
}

QString EncryptStoredText(const QString &Text)
{
    return EncryptText(Text, StoredValueKey());
}

QString DecryptStoredText(const QString &Cipher)
{
    return DecryptText(Cipher, StoredValueKey());
}

QString StoredValueKey()
{
    QMutexLocker Lock(&KeyLock);
    return TheStoredValueKey;
}

void SetStoredValueKey(const QString &Key)
{
    QMutexLocker Lock(&KeyLock);
    TheStoredValueKey = Key;
}
