// Picture list of a catalog product ("name|md5;name|md5"): file names with the MD5 digests of their contents.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

struct TFileUpdateInfo {
    QString Name;
    QByteArray Digest; // 16 bytes; all zero when the list gave no valid digest
};

class TFilesUpdatePro
{
public:
    TFilesUpdatePro();

    // Parses a picture list and appends its entries (the list is not cleared). Entries are separated by ";" and,
    // outside double quotes, by blanks and control characters; a doubled quote inside quotes stands for one. An
    // entry is a name, "|" and 32 hexadecimal digits; entries with an empty name are skipped.
    void LoadFromString(const QString &Text);

    int Count() const;
    // Raises EListError when Index is outside the list.
    const TFileUpdateInfo &GetItem(int Index) const;

private:
    std::vector<TFileUpdateInfo> FItems;
};

// A picture name usable inside the flat picture folder: not empty, not "." or "..", no folder part.
bool IsPlainPictureName(const QString &Name);
// The plain picture names of a picture list, in list order; with OnlyExisting only those that are files in Folder.
QStringList PictureListNames(const QString &PictureList, const QString &Folder, bool OnlyExisting);
// The file name of picture Index (counting from 1) of a product. With a picture list: its Index-th plain name
// (counting, with OnlyExisting, only those that are files in Folder), empty when there is none. Without one: the
// product number, then "." and Index - 1 from the second picture on, then Extension, with the characters a file name
// cannot hold replaced (MakeValidFileName).
QString ProductPictureName(const QString &Number, int Index, const QString &PictureList, const QString &Folder,
                           const QString &Extension, bool OnlyExisting);
