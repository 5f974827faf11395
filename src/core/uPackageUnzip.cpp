// Package unpacking on libzip: a checking pass over every entry, then extraction in large pieces (see
// uPackageUnzip.h).
#include "core/uPackageUnzip.h"

#include "core/uResourceStrings.h"
#include "core/uZipHandle.h"
#include "platform/uExceptions.h"
#include "platform/uPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

const TResourceString sentrytoolarge("upackageunzip.sentrytoolarge",
                                     "Файл пакета %1 слишком велик: %2, а допустимо не больше %3");
const TResourceString stotaltoolarge("upackageunzip.stotaltoolarge",
                                     "Пакет распаковывается в слишком большой объём: больше %1");
const TResourceString snodiskspace("upackageunzip.snodiskspace",
                                   "Недостаточно места на диске для распаковки пакета: нужно %1, свободно %2");
const TResourceString smegabytes("upackageunzip.smegabytes", "%1 МБ");
const TResourceString sDamaged("upackageunzip.sdamaged", "Архив пакета повреждён");
const TResourceString sTooManyFiles("upackageunzip.stoomanyfiles", "Пакет содержит слишком много файлов (%1)");
const TResourceString sEntryUnreadable("upackageunzip.sentryunreadable",
                                       "Архив пакета повреждён: не читается запись %1");
const TResourceString sBadName("upackageunzip.sbadname", "Недопустимое имя файла в пакете: %1");
const TResourceString sLink("upackageunzip.slink", "Пакет содержит ссылку или специальный файл: %1");
const TResourceString sFolderFailed("upackageunzip.sfolderfailed", "Не удалось создать папку %1");
const TResourceString sOutside("upackageunzip.soutside", "Файл пакета оказался бы вне папки распаковки: %1");
const TResourceString sEntryDamaged("upackageunzip.sentrydamaged", "Архив пакета повреждён: %1 (%2)");
const TResourceString sCreateFailed("upackageunzip.screatefailed", "Не удалось создать файл %1: %2");
const TResourceString sLarger("upackageunzip.slarger", "Файл пакета больше заявленного размера: %1");
const TResourceString sWriteFailed("upackageunzip.swritefailed", "Не удалось записать файл %1: %2");
const TResourceString sIncomplete("upackageunzip.sincomplete", "Архив пакета повреждён: файл %1 неполный");
const TResourceString sWriteFailedShort("upackageunzip.swritefailedshort", "Не удалось записать файл %1");
const TResourceString sNotZip("upackageunzip.snotzip", "Архив пакета повреждён или не является zip-архивом: %1");

constexpr qint64 PieceBytes = 1 << 20;

class TFd
{
public:
    explicit TFd(int Fd) : FFd(Fd) {}
    ~TFd()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
    int Get() const { return FFd; }
    // Closes now; false when closing reported an error (a write that failed late).
    bool Close()
    {
        const int Fd = FFd;
        FFd = -1;
        return Fd < 0 || ::close(Fd) == 0;
    }

private:
    int FFd;
};

[[noreturn]] void Refuse(const QString &Text)
{
    throw EFormatError(Text);
}

// A size for messages: whole megabytes, rounded up.
QString MegabytesText(zip_uint64_t Bytes)
{
    return smegabytes.Text().arg((Bytes >> 20) + ((Bytes & 0xFFFFF) != 0 ? 1 : 0));
}

struct TEntry {
    zip_uint64_t Index;
    QString Name;
    qint64 Size;
    bool Directory;
};

// The checking pass: every entry's name and kind, the count and the total size, before anything is written.
std::vector<TEntry> CheckEntries(zip_t *Zip, const TUnzipFilter &Filter, const TUnzipLimits &Limits, qint64 &TotalBytes)
{
    const zip_int64_t Count = zip_get_num_entries(Zip, 0);
    if (Count < 0)
        Refuse(sDamaged.Text());
    if (Count > Limits.MaxEntries)
        Refuse(sTooManyFiles.Text().arg(Count));
    std::vector<TEntry> Entries;
    Entries.reserve(static_cast<size_t>(Count));
    TotalBytes = 0;
    for (zip_uint64_t I = 0; I < static_cast<zip_uint64_t>(Count); ++I) {
        zip_stat_t Stat;
        zip_stat_init(&Stat);
        if (zip_stat_index(Zip, I, 0, &Stat) != 0 || !(Stat.valid & ZIP_STAT_NAME) || !(Stat.valid & ZIP_STAT_SIZE))
            Refuse(sEntryUnreadable.Text().arg(I + 1));
        const QString Name = QString::fromUtf8(Stat.name);
        bool Directory = false;
        if (!IsSafeArchivePath(Name, &Directory))
            Refuse(sBadName.Text().arg(Name));
        zip_uint8_t System = 0;
        zip_uint32_t Attributes = 0;
        if (zip_file_get_external_attributes(Zip, I, 0, &System, &Attributes) == 0 && System == ZIP_OPSYS_UNIX) {
            const mode_t Mode = Attributes >> 16;
            const mode_t Kind = Mode & S_IFMT;
            if (Kind != 0 && Kind != S_IFREG && Kind != S_IFDIR)
                Refuse(sLink.Text().arg(Name));
        }
        if (Directory || (Filter && !Filter(Name)))
            continue;
        const qint64 Size =
            Stat.size > zip_uint64_t(Limits.MaxTotalBytes) ? Limits.MaxTotalBytes + 1 : qint64(Stat.size);
        if (Limits.MaxEntryBytes) {
            const qint64 Largest = Limits.MaxEntryBytes(Name);
            if (Stat.size > zip_uint64_t(std::max<qint64>(Largest, 0)))
                Refuse(sentrytoolarge.Text().arg(Name, MegabytesText(Stat.size), MegabytesText(zip_uint64_t(Largest))));
        }
        TotalBytes += Size;
        if (TotalBytes > Limits.MaxTotalBytes)
            Refuse(stotaltoolarge.arg(MegabytesText(zip_uint64_t(Limits.MaxTotalBytes))));
        Entries.push_back({I, Name, Size, Directory});
    }
    return Entries;
}

// The folder of a file entry, created and checked to lie below Root (its canonical path). Each level below Root is
// checked before the next one is made, so that a link standing in the way (a folder of the data folder that points
// elsewhere) is refused before anything is made behind it.
void PrepareFolder(const QString &Folder, const QString &Root, QSet<QString> &Checked)
{
    if (Checked.contains(Folder))
        return;
    QString Level = Root;
    for (const QString &Part : Folder.mid(Root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        Level += QLatin1Char('/') + Part;
        if (Checked.contains(Level))
            continue;
        const QFileInfo Info(Level);
        if (Info.isSymLink())
            Refuse(sOutside.Text().arg(Folder));
        if (!Info.exists() && !QDir().mkdir(Level))
            throw EFileError(sFolderFailed.Text().arg(Level));
    }
    const QString Canonical = QFileInfo(Folder).canonicalFilePath();
    if (Canonical != Root && !Canonical.startsWith(Root + QLatin1Char('/')))
        Refuse(sOutside.Text().arg(Folder));
    Checked.insert(Folder);
}

void ExtractEntry(zip_t *Zip, const TEntry &Entry, const QString &Target, std::vector<char> &Buffer)
{
    TZipFile Source(zip_fopen_index(Zip, Entry.Index, 0));
    if (!Source)
        Refuse(sEntryDamaged.Text().arg(Entry.Name, QString::fromUtf8(zip_error_strerror(zip_get_error(Zip)))));
    // Never through a link that might already stand at the target's place.
    TFd Out(::open(QFile::encodeName(Target).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (Out.Get() < 0)
        throw EFileError(sCreateFailed.Text().arg(Target, QString::fromLocal8Bit(strerror(errno))));
    qint64 Written = 0;
    for (;;) {
        const zip_int64_t Read = zip_fread(Source.get(), Buffer.data(), Buffer.size());
        if (Read < 0)
            Refuse(sEntryDamaged.Text().arg(Entry.Name,
                                            QString::fromUtf8(zip_error_strerror(zip_file_get_error(Source.get())))));
        if (Read == 0)
            break;
        Written += Read;
        if (Written > Entry.Size)
            Refuse(sLarger.Text().arg(Entry.Name));
        for (zip_int64_t Done = 0; Done < Read;) {
            const ssize_t Put = ::write(Out.Get(), Buffer.data() + Done, static_cast<size_t>(Read - Done));
            if (Put < 0 && errno == EINTR)
                continue;
            if (Put <= 0)
                throw EFileError(sWriteFailed.Text().arg(Target, QString::fromLocal8Bit(strerror(errno))));
            Done += Put;
        }
    }
    if (Written != Entry.Size)
        Refuse(sIncomplete.Text().arg(Entry.Name));
    if (!Out.Close())
        throw EFileError(sWriteFailedShort.Text().arg(Target));
}

} // namespace

bool IsSafeArchivePath(const QString &Name, bool *Directory)
{
    if (Directory)
        *Directory = Name.endsWith(QLatin1Char('/'));
    if (Name.isEmpty() || Name.startsWith(QLatin1Char('/')) || Name.contains(QLatin1Char('\\')) ||
        Name.contains(QLatin1Char(':')) || Name.contains(QChar(0)))
        return false;
    const QString Path = Name.endsWith(QLatin1Char('/')) ? Name.chopped(1) : Name;
    if (Path.isEmpty())
        return false;
    for (const QString &Part : Path.split(QLatin1Char('/')))
        if (Part.isEmpty() || Part == QLatin1String(".") || Part == QLatin1String(".."))
            return false;
    return true;
}

QStringList UnzipPackage(const QString &ZipFile, const QString &Folder, const TUnzipFilter &Filter,
                         const TUnzipLimits &Limits)
{
    int OpenError = 0;
    TZipArchive Zip(zip_open(QFile::encodeName(ZipFile).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &OpenError));
    if (!Zip)
        Refuse(sNotZip.Text().arg(ZipErrorText(OpenError)));
    qint64 TotalBytes = 0;
    const std::vector<TEntry> Entries = CheckEntries(Zip.get(), Filter, Limits, TotalBytes);

    if (!QDir().mkpath(Folder))
        throw EFileError(sFolderFailed.Text().arg(Folder));
    const QString Root = QFileInfo(Folder).canonicalFilePath();
    qint64 Needed = TotalBytes + Limits.DiskReserveBytes;
    for (const TEntry &Entry : Entries)
        if (Entry.Name == Limits.CopiedEntry)
            Needed += Entry.Size;
    const QStorageInfo Disk(Root);
    if (Disk.isValid() && Needed > Disk.bytesAvailable())
        throw EFileError(snodiskspace.arg(MegabytesText(zip_uint64_t(Needed)),
                                          MegabytesText(zip_uint64_t(std::max<qint64>(Disk.bytesAvailable(), 0)))));

    QSet<QString> Checked;
    std::vector<char> Buffer(PieceBytes);
    QStringList Written;
    Written.reserve(static_cast<qsizetype>(Entries.size()));
    for (const TEntry &Entry : Entries) {
        const QString Target = PathJoin(Root, Entry.Name);
        PrepareFolder(QFileInfo(Target).path(), Root, Checked);
        ExtractEntry(Zip.get(), Entry, Target, Buffer);
        Written << Entry.Name;
    }
    return Written;
}
