// The pictures of one shown product (see uProductPictures.h).
#include "core/uProductPictures.h"

#include "core/uAppEnv.h"
#include "core/uDigest.h"
#include "core/uHttpRequest.h"
#include "core/uPictureList.h"
#include "core/uServerExchange.h"
#include "platform/uExceptions.h"

#include <QFile>
#include <QFileInfo>

// Works out which picture files belong to a product and fetches single pictures into the picture
// folder. ProductPictureFiles numbers pictures from 1 and keeps that number when others are
// skipped, so Index can have gaps. FetchProductPicture takes one of these entries, downloads
// beside the final path and replaces the old picture only after the new content has passed
// IsPictureFile.
std::vector<TProductPictureFile> ProductPictureFiles(const QString &Number, const QString &PictureList, int Count,
                                                     bool OnlyExisting)
{
    std::vector<TProductPictureFile> Files;
    for (int Index = 1; Index <= Count; ++Index) {
        const QString Name = GetProductImageFile(Number, Index, PictureList, false, false);
        // The picture folder also holds the picture update's list file, which is never a product's picture.
        if (!IsUpdatablePictureName(Name))
            continue;
        TProductPictureFile File{Index, Name, ProductImagesDir + Name};
        if (OnlyExisting && !QFileInfo(File.Path).isFile())
            continue;
        Files.push_back(std::move(File));
    }
    return Files;
}

bool HasPictureSignature(const QByteArray &Head)
{
    static const QByteArray Png("\x89PNG\r\n\x1a\n", 8);
    if (Head.startsWith("\xFF\xD8\xFF") || Head.startsWith(Png) || Head.startsWith("GIF87a") ||
        Head.startsWith("GIF89a"))
        return true;
    // Two letters alone would match ordinary text, so the 14 bytes of a bitmap file header are
    // required as well.
    if (Head.startsWith("BM") && Head.size() >= 14)
        return true;
    // In WebP the bytes 4 to 7 hold a length, so the format name is compared at offset 8.
    return Head.size() >= 12 && Head.startsWith("RIFF") && Head.mid(8, 4) == "WEBP";
}

bool IsPictureFile(const QString &FileName)
{
    QFile File(FileName);
    // Sixteen bytes cover the longest check, which needs 14.
    return File.open(QIODevice::ReadOnly) && HasPictureSignature(File.read(16));
}

bool FetchProductPicture(THTTPRequest &Request, const TProductPictureFile &File)
{
    QString Url = ShownProductImageURL(File.Name);
    if (QFileInfo(File.Path).isFile())
        Url += QStringLiteral("&md5=") + FileMd5(File.Path);
    Request.SetURL(Url);
    Request.SetResume(false);
    Request.SetOnProgress([](THTTPRequest *Sender, int, qint64 Bytes, qint64 Expected) {
        // Testing the announced size as well stops an oversized download before its data has
        // arrived.
        if (Bytes > MaxFetchedPictureBytes || Expected > MaxFetchedPictureBytes)
            Sender->Abort();
    });
    // The temporary name is a plain name of the same folder, so the rename below never leaves it.
    const QString Temporary = File.Path + QStringLiteral(".download");
    bool Stored = false;
    try {
        Stored = Request.DownloadToFile(Temporary, false) && IsPictureFile(Temporary);
    } catch (const EFileError &) {
        Stored = false;
    }
    // The request belongs to the caller, so the size limit must not stay attached to its later
    // downloads.
    Request.SetOnProgress(nullptr);
    if (Stored) {
        // QFile::rename does not overwrite an existing file, so the old picture has to go first.
        QFile::remove(File.Path);
        Stored = QFile::rename(Temporary, File.Path);
    }
    // Clears away a partial or rejected download; after a successful rename there is nothing left
    // to remove.
    QFile::remove(Temporary);
    return Stored;
}
