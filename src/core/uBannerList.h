// The supplier's banners: the server's "banners_list" request and its rows, the local table "banners" that always
// holds the last list received, and the file names the banner pictures are kept under in the banner picture folder.
#pragma once

#include <QString>
#include <memory>
#include <vector>

class THTTPRequest;
class TNativeQuery;

// Banner pictures larger than this are not kept.
inline constexpr qint64 MaxBannerPictureBytes = 10 * 1024 * 1024;

struct TBannerRow {
    int Id = 0;
    QString FileName; // the picture's path on the server
    QString Title;    // caption
    QString Href;     // link opened on a click
    QString DateAdded;
};

// The POST request "banners_list" with "task" and "pass".
std::unique_ptr<THTTPRequest> NewBannerListRequest();

// The rows of a "banners_list" answer, in order (members looked up by name once, at the first row).
std::vector<TBannerRow> ReadBannerRows(TNativeQuery &Answer);

// Replaces the rows of the local table "banners" by Rows (forder 0) in one transaction; a later row with the id of an
// earlier one replaces it. Raises EDatabaseError (nothing changed) when the database refuses.
void StoreBanners(const std::vector<TBannerRow> &Rows);
// Caption and link of the stored banner Id; false when there is none.
bool ReadStoredBanner(int Id, QString &Title, QString &Href);

// The name a banner picture is kept under in the banner folder: the last element of its server path (after the last
// "/" or "\"), with the characters a file name cannot hold replaced; empty for a name that cannot be kept (empty, "."
// or "..", control characters, longer than 255 bytes).
QString BannerLocalFileName(const QString &FileName);
// BannerImagesDir + the local name; empty when the name cannot be kept.
QString BannerLocalPath(const QString &FileName);
// The address a banner picture is fetched from: the server address followed by its server path.
QString BannerPictureURL(const QString &FileName);
