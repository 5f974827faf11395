// Files the supplier attaches to orders: the HTML page that lists them with their download and open links, the safe
// local name of a downloaded file inside the downloads folder, and which downloaded files may be opened.
#pragma once

#include <QString>

// At most this many files are listed.
inline constexpr int OrderFilesPageLimit = 1000;

// The page body listing the files of order OrderFilter (0: of all orders), newest first; FileCount is set to the
// number of files listed.
QString OrderFilesHtml(int OrderFilter, int &FileCount);

// A server's file name made safe as a file name of its own: no folder part, no control or reserved characters, no
// leading dots, not a reserved device name, not empty, at most 200 bytes (the extension kept).
QString SafeFileName(const QString &Name);
// The name under which the file with server id FileSyncId is kept in the downloads folder: unique per server file.
QString OrderFileLocalName(int FileSyncId, const QString &ServerName);
// The full path of the local file of order file row FileId; empty when there is no such row.
QString OrderFilePath(int FileId);
// The largest order file a download saves, in bytes: the settings key "downloads/maxfilemb" (512 MB by default).
qint64 OrderFileDownloadLimit();

// Whether a downloaded file may be handed to the desktop's default program: an existing regular file inside the
// downloads folder, not executable, of a document, table, picture or archive kind. Why tells the reason when not.
bool IsOpenableDownload(const QString &Path, QString &Why);

// What a link of the order files page asks for.
struct TOrderFileLink {
    enum TKind { None, Download, View };
    TKind Kind = None;
    int FileId = 0;
    int SyncId = 0;
};
TOrderFileLink ParseOrderFileLink(const QString &Href);
