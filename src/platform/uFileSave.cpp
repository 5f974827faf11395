// Whole-file writes through QSaveFile, and files and folders kept for their owner alone.
#include "platform/uFileSave.h"

#include <QFileInfo>
#include <QSaveFile>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace
{

constexpr QFile::Permissions OwnerFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions OwnerFolder = OwnerFile | QFile::ExeOwner;

} // namespace

bool WriteFileAtomically(const QString &FileName, const QByteArray &Data, QString *ErrorText, bool OwnerOnly)
{
    QSaveFile File(FileName);
    // The permissions are set on the temporary file, so the file is never readable by others, not even for a moment.
    if (File.open(QIODevice::WriteOnly) && (!OwnerOnly || File.setPermissions(OwnerFile)) &&
        File.write(Data) == Data.size())
        return CommitSaveFile(File, ErrorText);
    if (ErrorText)
        *ErrorText = File.errorString();
    File.cancelWriting();
    return false;
}

bool CommitSaveFile(QSaveFile &File, QString *ErrorText)
{
    QString Reason;
    if (!File.isOpen())
        Reason = File.errorString();
    else if (!File.flush() || File.error() != QFileDevice::NoError)
        Reason = File.errorString();
#ifndef Q_OS_WIN
    // Some file systems report a full disk only when the data goes to the disk.
    else if (::fsync(File.handle()) != 0)
        Reason = QString::fromLocal8Bit(strerror(errno));
#endif
    else if (File.commit())
        return true;
    else
        Reason = File.errorString();
    if (File.isOpen())
        File.cancelWriting();
    if (ErrorText)
        *ErrorText = Reason;
    return false;
}

bool RestrictToOwner(const QString &Path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(Path);
    return true;
#else
    const QFileInfo Info(Path);
    if (!Info.exists())
        return true;
    return QFile::setPermissions(Path, Info.isDir() ? OwnerFolder : OwnerFile);
#endif
}

bool CreateOwnerOnlyFile(const QString &FileName)
{
#ifdef Q_OS_WIN
    Q_UNUSED(FileName);
    return true;
#else
    const int Fd = ::open(QFile::encodeName(FileName).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (Fd >= 0) {
        ::close(Fd);
        return true;
    }
    return errno == EEXIST;
#endif
}
