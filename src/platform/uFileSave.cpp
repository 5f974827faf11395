// Whole-file writes through QSaveFile.
#include "platform/uFileSave.h"

#include <QSaveFile>

bool WriteFileAtomically(const QString &FileName, const QByteArray &Data, QString *ErrorText)
{
    QSaveFile File(FileName);
    if (File.open(QIODevice::WriteOnly) && File.write(Data) == Data.size() && File.commit())
        return true;
    if (ErrorText)
        *ErrorText = File.errorString();
    return false;
}
