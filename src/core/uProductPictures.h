// The pictures of one shown product: which files of the picture folder belong to it, and fetching one of them from
// the server through a temporary file, so that only a picture ever replaces a picture on disk.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

class THTTPRequest;

// Downloaded pictures larger than this are dropped.
inline constexpr qint64 MaxFetchedPictureBytes = 20 * 1024 * 1024;

// One picture of a product.
struct TProductPictureFile {
    int Index = 0; // picture number, from 1
    QString Name;  // file name in the picture folder
    QString Path;  // full path
};

// Pictures 1 to Count of a product (the catalog's pictures per product), as its picture list or its number names them;
// numbers without a picture name are left out. With OnlyExisting only files that exist.
std::vector<TProductPictureFile> ProductPictureFiles(const QString &Number, const QString &PictureList, int Count,
                                                     bool OnlyExisting);

// True when the bytes begin as a JPEG, PNG, GIF, BMP or WebP picture does.
bool HasPictureSignature(const QByteArray &Head);
// True when the file begins as a picture does.
bool IsPictureFile(const QString &FileName);

// Asks the server for a product picture (ShownProductImageURL) with the MD5 of the file already on disk, so that an
// unchanged picture is not sent again. The answer goes to a temporary file beside the picture and replaces it only
// when it arrived whole, is not larger than MaxFetchedPictureBytes and begins as a picture. True when the picture was
// replaced (or written). Request is a GET request that may be reused for the next picture; its URL is set here.
bool FetchProductPicture(THTTPRequest &Request, const TProductPictureFile &File);
