// MD5 digests of byte strings and files.
#include "core/uDigest.h"

#include <QCryptographicHash>
#include <QFile>
#include <memory>
#include <openssl/evp.h>

namespace
{

// Pieces in which files are read: few system calls for large packages, one read for most pictures.
constexpr qint64 FilePiece = 256 * 1024;

struct TDigestFree {
    void operator()(EVP_MD_CTX *Context) const { EVP_MD_CTX_free(Context); }
};

} // namespace

QString Md5Hex(const QByteArray &Data)
{
    return QString::fromLatin1(QCryptographicHash::hash(Data, QCryptographicHash::Md5).toHex());
}

QString FileMd5(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    // OpenSSL's MD5 is several times faster than a portable one, which counts for packages and picture folders.
    const std::unique_ptr<EVP_MD_CTX, TDigestFree> Context(EVP_MD_CTX_new());
    if (!Context || EVP_DigestInit_ex(Context.get(), EVP_md5(), nullptr) != 1)
        return {};
    thread_local std::unique_ptr<char[]> Buffer(new char[FilePiece]);
    for (;;) {
        const qint64 Read = File.read(Buffer.get(), FilePiece);
        if (Read < 0)
            return {};
        if (Read == 0)
            break;
        EVP_DigestUpdate(Context.get(), Buffer.get(), size_t(Read));
    }
    unsigned char Digest[EVP_MAX_MD_SIZE];
    unsigned int Size = 0;
    if (EVP_DigestFinal_ex(Context.get(), Digest, &Size) != 1)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(Digest), int(Size)).toHex());
}
