// Unpacking of downloaded packages: every entry of a zip archive checked before anything is written (plain relative
// names, regular files and folders only, bounded size and count), then extracted below one folder.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// Most file entries taken from one folder of a package (and its subfolders).
struct TUnzipFolderLimit {
    QString Prefix; // the folder's relative path with its "/" ("images/"); empty: every other file entry
    qint64 MaxEntries = 0;
};

struct TUnzipLimits {
    // Largest sum of the entries' unpacked sizes, and most entries of any kind (folders and skipped entries too); an
    // archive above them is refused as a whole.
    qint64 MaxTotalBytes = qint64(16) << 30;
    qint64 MaxEntries = 1000000;
    // Most file entries taken, by folder: each taken file counts against the first limit whose prefix its path
    // begins with (an empty prefix takes any); none: only MaxEntries counts.
    std::vector<TUnzipFolderLimit> FolderLimits;
    // Largest unpacked size of one file entry, by its relative path ("/"-separated); none: only the sum counts.
    std::function<qint64(const QString &RelativePath)> MaxEntryBytes;
    // Room left free on the target disk after unpacking. The room the files need is counted in whole blocks of the
    // target file system, at least one for each file and each folder made, since that is what they take on disk.
    qint64 DiskReserveBytes = qint64(64) << 20;
    // A file entry that the caller copies once more on the same disk after unpacking: its size counts twice against
    // the free space.
    QString CopiedEntry;
};

// Decides whether a file entry (its relative path, "/"-separated) is extracted; entries it refuses are skipped.
using TUnzipFilter = std::function<bool(const QString &RelativePath)>;

// Extracts the files of ZipFile into Folder (created when missing), with the relative paths stored in the archive,
// replacing existing files; returns the relative paths of the files written, in archive order.
// The archive is refused as a whole (EFormatError, nothing written) when it cannot be read, when an entry name is
// absolute, has a drive or backslash, an empty, "." or ".." part, when an entry is a link or another special file,
// or when the entries exceed the limits or the free disk space; the message says which limit and by how much. A failure
// while writing (a damaged entry, an entry that unpacks to more bytes than it declares, a full disk) raises
// EFormatError or EFileError (ENoDiskSpace for a full disk); what was written before stays in Folder, so callers unpack
// into a folder of their own and move the files on success. Messages are Russian; libzip's own words for a damaged
// archive stand on the line beneath.
QStringList UnzipPackage(const QString &ZipFile, const QString &Folder, const TUnzipFilter &Filter = nullptr,
                         const TUnzipLimits &Limits = {});

// True when an archive entry name is a plain relative path (the rule above); Directory tells whether it names a
// folder (ends with "/").
bool IsSafeArchivePath(const QString &Name, bool *Directory = nullptr);
