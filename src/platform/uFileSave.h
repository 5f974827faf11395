// Whole-file writes that never leave a half-written file behind.
#pragma once

#include <QByteArray>
#include <QString>

class QSaveFile;

// Writes Data as the whole file through a temporary file that replaces the target only when every byte is written;
// on failure the old file stays as it was, false comes back and ErrorText (when given) receives the reason. The file
// keeps the permissions it had; OwnerOnly makes it readable and writable by its owner alone.
bool WriteFileAtomically(const QString &FileName, const QByteArray &Data, QString *ErrorText = nullptr,
                         bool OwnerOnly = false);
// Puts an open QSaveFile in place once what it still buffers is written out and on the disk. QSaveFile keeps small
// writes in its buffer and does not notice when writing that buffer out at commit fails (a full disk, a file size
// limit): the file would be cut short. Here any failure cancels the file, so the old one stays; false then, with
// ErrorText (when given) receiving the reason.
bool CommitSaveFile(QSaveFile &File, QString *ErrorText = nullptr);

// Makes a file readable and writable, or a folder usable, by its owner alone (0600, 0700) where the platform has
// such permissions; nothing for a missing path. False when the permissions could not be set.
bool RestrictToOwner(const QString &Path);
// Creates an empty file that only its owner may read and write; nothing when the file exists. False when it neither
// existed nor could be created.
bool CreateOwnerOnlyFile(const QString &FileName);
