// Disk cache of files fetched over HTTP for the HTML views and banners: generated file names in the cache folder
// and an enciphered index "cachinfo.dat" that maps each URL to its file.
#pragma once

#include "core/uAppEnv.h"

#include <QString>
#include <QStringList>

// The normalised URL: lower case, from its first scheme ("https://" or "http://") on, without a leading "www." of the
// host. Entries of older indexes, whose keys had no scheme, are found by no address and leave as the cache turns over.
QString MakeKey(const QString &URL);

class TDiskCache
{
public:
    static constexpr int MaxEntries = 500;

    // Creates the folder when missing (EFileError when that fails) and reads its index. An unreadable index empties
    // the cache; index lines naming anything but a generated file of this folder are ignored, and a line that cannot
    // be taken loses the generated file it ends with (unless a taken line holds that file).
    explicit TDiskCache(const QString &Directory = CacheDir);
    // Writes the index once FreeDiskCache has set the save flag; cached files stay on disk.
    ~TDiskCache();
    TDiskCache(const TDiskCache &) = delete;
    TDiskCache &operator=(const TDiskCache &) = delete;

    // Registers an http or https URL and gives the full path of its cache file (the caller downloads into it);
    // FileName is empty for any other URL and for one holding "|" (the index separator), and a new name holding "|"
    // is not kept. IsError registers a failed fetch, which is never found again. The oldest
    // entries and their files go when more than MaxEntries are held.
    void AddToCache(const QString &URL, const QString &NewName, QString &FileName, bool IsError, int DocType);
    // True when the URL is known, by its key or else as an entry's new name (then NewName is empty).
    bool FindInCache(const QString &URL, QString &FileName, QString &NewName, int &DocType) const;
    // Writes the index file, replacing it; raises EFileError when it cannot be written.
    void SaveIndex() const;

    const QString &Directory() const { return FDirectory; } // ends with "/"
    const QStringList &Keys() const { return FKeys; }
    const QStringList &NewNames() const { return FNewNames; }
    const QStringList &DocTypes() const { return FDocTypes; }
    const QStringList &FileNames() const { return FFileNames; }

private:
    void LoadIndex();
    void Append(const QString &Key, const QString &NewName, const QString &DocType, const QString &FileName);
    void RemoveFirst();
    QString NewFileName(const QString &Key);
    void FillResult(qsizetype Index, QString &FileName, int &DocType) const;

    QString FDirectory;
    QStringList FKeys, FNewNames, FDocTypes, FFileNames;
};

// The process-wide cache, created in CacheDir on first use.
TDiskCache &DiskCache();
// Sets the save flag and frees the process-wide cache, which writes its index.
void FreeDiskCache();
