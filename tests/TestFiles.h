// File helpers shared by the tests: read a whole file, write one (making its folder first), and a file size limit
// that stands for a full disk.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <csignal>
#include <sys/resource.h>

// The file's bytes, or empty when it cannot be read.
inline QByteArray ReadFile(const QString &FileName)
{
    QFile File(FileName);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// Writes Data as the whole file; returns false when the file cannot be written.
inline bool WriteFile(const QString &FileName, const QByteArray &Data)
{
    QDir().mkpath(QFileInfo(FileName).absolutePath());
    QFile File(FileName);
    return File.open(QIODevice::WriteOnly) && File.write(Data) == Data.size();
}

// While it lives, no file of the process grows past Bytes: a write beyond fails (EFBIG) as on a disk that is full, and
// the signal the system sends for it is ignored.
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t Bytes)
    {
        FSignal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit Limit = FOld;
        Limit.rlim_cur = Bytes;
        FSet = setrlimit(RLIMIT_FSIZE, &Limit) == 0;
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FSignal);
    }
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;
    bool Set() const { return FSet; }

private:
    rlimit FOld{};
    void (*FSignal)(int) = nullptr;
    bool FSet = false;
};
