// The product pictures of the picture update: the names the catalog's products use, the local list of verified
// pictures "fileslist.crc", and the comparison with the server's list that decides which pictures to fetch.
#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <nlohmann/json.hpp>

class TNativeQuery;

// One MD5 text of the local list, at most MaxCrcValueLength characters.
using TCrcValue = QString;
inline constexpr int MaxCrcValueLength = 255;
// Picture name to the MD5 the server gave for it (the content of "fileslist.crc").
using TCrcMap = QMap<QString, TCrcValue>;
// The server's picture list: picture name to MD5.
using TServerPictureList = QHash<QString, QString>;

// ProductImagesDir + "fileslist.crc".
QString FilesListCrcFile();
// A picture name the update may write: a plain file name of the picture folder (no folder part, not "." or "..")
// that is not the list file itself.
bool IsUpdatablePictureName(const QString &Name);

// Reads "name=md5" lines; a later line for the same name counts; lines without "=" or with an unusable name are
// dropped. A missing file gives an empty map.
TCrcMap LoadCrcMap(const QString &FileName);
// Writes one "name=md5" line per entry, replacing the file in one step; false when it could not be written.
bool SaveCrcMap(const QString &FileName, const TCrcMap &Map);

// The picture names the catalog's products use, in the order the query returns them: every ";"-separated entry of
// "fimages" (a picture name, optionally followed by "|" and the picture's MD5), empty and unusable entries left out.
// Query is a query on the catalog database.
QStringList ProductPictureNames(TNativeQuery &Query);

// The picture list of a "get_image_list" answer: the members of its object "fileslist" (MD5 texts cut to
// MaxCrcValueLength; a value that is not a text reads as empty).
TServerPictureList ServerPictureList(const nlohmann::ordered_json &Answer);

// For each name, in order, until Terminated() says so: a name the server lists (and that has not been handled yet) is
// taken out of Server; when the file exists in Folder, its MD5 is the one in CrcMap or, when the map has none, the
// file's own MD5, which is then added to CrcMap (Changed set); a missing file or a different MD5 (compared without
// regard to case) puts "name=server MD5" on the returned list of pictures to fetch.
QStringList PicturesToFetch(const QStringList &Names, TServerPictureList &Server, TCrcMap &CrcMap,
                            const QString &Folder, bool &Changed, const std::function<bool()> &Terminated = nullptr);
