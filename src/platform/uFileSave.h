// Whole-file writes that never leave a half-written file behind.
#pragma once

#include <QByteArray>
#include <QString>

// Writes Data as the whole file through a temporary file that replaces the target only when every byte is written;
// on failure the old file stays as it was, false comes back and ErrorText (when given) receives the reason.
bool WriteFileAtomically(const QString &FileName, const QByteArray &Data, QString *ErrorText = nullptr);
