// Unpacking of downloaded packages: every entry of a zip archive checked before anything is written (plain relative
// names, regular files and folders only, bounded size and count), then extracted below one folder.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

struct TUnzipLimits {
    // Largest sum of the entries' unpacked sizes, and most entries; an archive above them is refused as a whole.
    qint64 MaxTotalBytes = qint64(16) << 30;
    qint64 MaxEntries = 1000000;
    // Largest unpacked size of one file entry, by its relative path ("/"-separated); none: only the sum counts.
    std::function<qint64(const QString &RelativePath)> MaxEntryBytes;
    // Room left free on the target disk after unpacking.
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
// EFormatError or EFileError; what was written before stays in Folder, so callers unpack into a folder of their own and
// move the files on success.
QStringList UnzipPackage(const QString &ZipFile, const QString &Folder, const TUnzipFilter &Filter = nullptr,
                         const TUnzipLimits &Limits = {});

// True when an archive entry name is a plain relative path (the rule above); Directory tells whether it names a
// folder (ends with "/").
bool IsSafeArchivePath(const QString &Name, bool *Directory = nullptr);
