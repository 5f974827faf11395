// Package unpacking on libzip: a checking pass over every entry, then extraction in large pieces (see
// uPackageUnzip.h).
#include "core/uPackageUnzip.h"

#include "core/uDiskSpace.h"
#include "core/uResourceStrings.h"
#include "core/uZipHandle.h"
#include "platform/uExceptions.h"
#include "platform/uPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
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
const TResourceString
    snodiskspace("upackageunzip.snodiskspace",
                 "Недостаточно места на диске для распаковки пакета: нужно %1, свободно %2 (папка %3)");
const TResourceString smegabytes("upackageunzip.smegabytes", "%1 МБ");
const TResourceString sDamaged("upackageunzip.sdamaged", "Архив пакета повреждён");
const TResourceString sTooManyFiles("upackageunzip.stoomanyfiles", "Пакет содержит слишком много файлов (%1)");
const TResourceString sTooManyInFolder("upackageunzip.stoomanyinfolder",
                                       "Пакет содержит слишком много файлов в папке %1: больше %2");
const TResourceString sTooManyOther("upackageunzip.stoomanyother",
                                    "Пакет содержит слишком много прочих файлов: больше %1");
const TResourceString sEntryUnreadable("upackageunzip.sentryunreadable",
                                       "Архив пакета повреждён: не читается запись %1");
const TResourceString sBadName("upackageunzip.sbadname", "Недопустимое имя файла в пакете: %1");
const TResourceString sLink("upackageunzip.slink", "Пакет содержит ссылку или специальный файл: %1");
const TResourceString sFolderFailed("upackageunzip.sfolderfailed", "Не удалось создать папку %1");
const TResourceString sOutside("upackageunzip.soutside", "Файл пакета оказался бы вне папки распаковки: %1");
const TResourceString sEntryDamaged("upackageunzip.sentrydamaged", "Архив пакета повреждён: файл %1 не читается: %2");
const TResourceString sCreateFailed("upackageunzip.screatefailed", "Не удалось создать файл %1: %2");
const TResourceString sLarger("upackageunzip.slarger", "Файл пакета больше заявленного размера: %1");
const TResourceString sWriteFailed("upackageunzip.swritefailed", "Не удалось записать файл %1: %2");
const TResourceString sIncomplete("upackageunzip.sincomplete", "Архив пакета повреждён: файл %1 неполный");
const TResourceString sWriteFailedShort("upackageunzip.swritefailedshort", "Не удалось записать файл %1");
const TResourceString sNotZip("upackageunzip.snotzip", "Архив пакета не удалось открыть: %1");
const TResourceString sZipNoZip("upackageunzip.szipnozip", "файл не является zip-архивом");
const TResourceString sZipInconsistent("upackageunzip.szipinconsistent",
                                       "оглавление архива не согласуется с его содержимым");
const TResourceString sZipCrc("upackageunzip.szipcrc", "контрольная сумма не совпадает");
const TResourceString sZipMethod("upackageunzip.szipmethod", "способ сжатия не поддерживается");
const TResourceString sZipEncrypted("upackageunzip.szipencrypted", "файл зашифрован");
const TResourceString sZipData("upackageunzip.szipdata", "сжатые данные повреждены");
const TResourceString sZipEnd("upackageunzip.szipend", "архив обрывается раньше времени");
const TResourceString sZipRead("upackageunzip.szipread", "ошибка чтения архива");
const TResourceString sZipOpen("upackageunzip.szipopen", "файл архива не открывается");
const TResourceString sZipMemory("upackageunzip.szipmemory", "не хватает памяти");
const TResourceString sZipMultiDisk("upackageunzip.szipmultidisk", "многотомные архивы не поддерживаются");
const TResourceString sZipOther("upackageunzip.szipother", "ошибка архива (код %1)");

// 1,048,576 bytes: the most that is read from the archive, asked of the disk and written in one
// step, so memory use does not grow with the size of an entry.
constexpr qint64 PieceBytes = 1 << 20;

// Owns one file descriptor, so that a throw in the middle of ExtractEntry still closes the file.
// It cannot be copied, because two owners would close the same number twice. A negative number
// means there is nothing to close.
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
        // Forgotten before closing, so the destructor does not close the number a second time,
        // even when close reports an error; by then the number may belong to another file.
        FFd = -1;
        return Fd < 0 || ::close(Fd) == 0;
    }

private:
    int FFd;
};

[[noreturn]] void Refuse(const QString &Text)
{
    // EFormatError stands for a fault of the package itself. Trouble with the disk or the target
    // folder is raised as EFileError or ENoDiskSpace instead.
    throw EFormatError(Text);
}

// libzip's error code in Russian words.
QString ZipReason(int Code)
{
    // Codes that mean the same to a user share one text; a code without a case is shown by its
    // number.
    switch (Code) {
    case ZIP_ER_NOZIP:
        return sZipNoZip.Text();
    case ZIP_ER_INCONS:
        return sZipInconsistent.Text();
    case ZIP_ER_CRC:
        return sZipCrc.Text();
    case ZIP_ER_COMPNOTSUPP:
        return sZipMethod.Text();
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return sZipEncrypted.Text();
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return sZipData.Text();
    case ZIP_ER_EOF:
        return sZipEnd.Text();
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        return sZipRead.Text();
    case ZIP_ER_OPEN:
    case ZIP_ER_NOENT:
        return sZipOpen.Text();
    case ZIP_ER_MEMORY:
        return sZipMemory.Text();
    case ZIP_ER_MULTIDISK:
        return sZipMultiDisk.Text();
    default:
        return sZipOther.Text().arg(Code);
    }
}

// A message in Russian with libzip's own words on the line beneath.
QString WithZipDetail(const QString &Message, zip_error_t *Error)
{
    return Message + QLatin1Char('\n') + QStringLiteral("libzip: ") + QString::fromUtf8(zip_error_strerror(Error));
}

QString WithZipDetail(const QString &Message, int Code)
{
    // When zip_open fails there is no archive handle to ask, so an error object is built from the
    // bare code. The text is copied into a QString before zip_error_fini releases the object.
    zip_error_t Error;
    zip_error_init_with_code(&Error, Code);
    const QString Text = WithZipDetail(Message, &Error);
    zip_error_fini(&Error);
    return Text;
}

// A size for messages: whole megabytes, rounded up.
QString MegabytesText(zip_uint64_t Bytes)
{
    // The mask keeps the 20 bits that the shift drops: 1,048,576 bytes give 1, one byte more gives
    // 2, and 0 gives 0.
    return smegabytes.Text().arg((Bytes >> 20) + ((Bytes & 0xFFFFF) != 0 ? 1 : 0));
}

struct TEntry {
    // The entry's position in the archive, by which ExtractEntry opens it again; it holds for the
    // zip handle that CheckEntries was given.
    zip_uint64_t Index;
    QString Name;
    // The size the archive declares. The limits and the disk check count with it, and ExtractEntry
    // refuses data that turns out longer or shorter.
    qint64 Size;
    bool Directory;
};

// Counts the file entries taken by folder (TUnzipLimits::FolderLimits) and refuses the first that passes its limit.
class TFolderCounts
{
public:
    // The limits are held by reference and must outlive this object; FCounts[I] belongs to
    // FLimits[I].
    explicit TFolderCounts(const std::vector<TUnzipFolderLimit> &Limits) : FLimits(Limits), FCounts(Limits.size(), 0) {}

    void Count(const QString &Name)
    {
        // The first matching prefix takes the entry and ends the search, so the order of the
        // limits matters: a narrower prefix must stand before a wider one, and an empty prefix,
        // which matches every name, last. With "img/" before "", the entry "img/a.png" counts for
        // "img/" alone. A name that matches no prefix is not limited here.
        for (size_t I = 0; I < FLimits.size(); ++I) {
            const TUnzipFolderLimit &Limit = FLimits[I];
            if (!Name.startsWith(Limit.Prefix))
                continue;
            // Raised before comparing: with MaxEntries 2 the second entry passes and the third is
            // refused.
            if (++FCounts[I] > Limit.MaxEntries)
                Refuse(Limit.Prefix.isEmpty() ? sTooManyOther.Text().arg(Limit.MaxEntries)
                                              : sTooManyInFolder.Text().arg(Limit.Prefix).arg(Limit.MaxEntries));
            return;
        }
    }

private:
    const std::vector<TUnzipFolderLimit> &FLimits;
    std::vector<qint64> FCounts;
};

// The number of folders that taking these entries makes below the target folder (every level of their paths).
qint64 FolderCount(const std::vector<TEntry> &Entries)
{
    // A set, because files share folders: "a/b/c.txt" gives "a" and "a/b", and "a/d.txt" gives "a"
    // again, so the result is 2.
    QSet<QString> Folders;
    for (const TEntry &Entry : Entries)
        for (qsizetype Slash = Entry.Name.indexOf(QLatin1Char('/')); Slash > 0;
             Slash = Entry.Name.indexOf(QLatin1Char('/'), Slash + 1))
            Folders.insert(Entry.Name.left(Slash));
    return Folders.size();
}

// The room the entries take on a disk of BlockBytes blocks: whole blocks for every file (the copied entry twice) and
// one for every folder made.
qint64 RoomNeeded(const std::vector<TEntry> &Entries, const TUnzipLimits &Limits, qint64 BlockBytes)
{
    // Files already standing in the target folder are not deducted, so unpacking over an earlier
    // copy asks for the full room again.
    qint64 Needed = FolderCount(Entries) * BlocksTaken(0, BlockBytes);
    for (const TEntry &Entry : Entries)
        Needed += BlocksTaken(Entry.Size, BlockBytes) * (Entry.Name == Limits.CopiedEntry ? 2 : 1);
    return Needed;
}

// The checking pass: every entry's name and kind, the count and the total size, before anything is written.
std::vector<TEntry> CheckEntries(zip_t *Zip, const TUnzipFilter &Filter, const TUnzipLimits &Limits, qint64 &TotalBytes)
{
    TFolderCounts FolderCounts(Limits.FolderLimits);
    const zip_int64_t Count = zip_get_num_entries(Zip, 0);
    if (Count < 0)
        Refuse(WithZipDetail(sDamaged.Text(), zip_get_error(Zip)));
    // Counts every entry, also folders and those the filter will drop, and comes before the
    // reserve below, so a huge count is refused before memory is taken for it.
    if (Count > Limits.MaxEntries)
        Refuse(sTooManyFiles.Text().arg(Count));
    std::vector<TEntry> Entries;
    Entries.reserve(static_cast<size_t>(Count));
    TotalBytes = 0;
    for (zip_uint64_t I = 0; I < static_cast<zip_uint64_t>(Count); ++I) {
        zip_stat_t Stat;
        zip_stat_init(&Stat);
        // Both name and size must be known, as all later checks rest on them. The message gives
        // the position counted from 1, since the name may be what is missing.
        if (zip_stat_index(Zip, I, 0, &Stat) != 0 || !(Stat.valid & ZIP_STAT_NAME) || !(Stat.valid & ZIP_STAT_SIZE))
            Refuse(sEntryUnreadable.Text().arg(I + 1));
        const QString Name = QString::fromUtf8(Stat.name);
        bool Directory = false;
        // Name and kind are checked before the filter is asked, so one bad entry refuses the whole
        // package even if it would not have been unpacked.
        if (!IsSafeArchivePath(Name, &Directory))
            Refuse(sBadName.Text().arg(Name));
        zip_uint8_t System = 0;
        zip_uint32_t Attributes = 0;
        if (zip_file_get_external_attributes(Zip, I, 0, &System, &Attributes) == 0 && System == ZIP_OPSYS_UNIX) {
            // Unix archivers keep the file mode in the upper 16 bits. Attributes 0xA1FF0000 give
            // mode 0120777, a symbolic link, which is refused; 0x81A40000 gives 0100644, a regular
            // file, which passes. Kind 0 means that no type was recorded and is accepted.
            const mode_t Mode = Attributes >> 16;
            const mode_t Kind = Mode & S_IFMT;
            if (Kind != 0 && Kind != S_IFREG && Kind != S_IFDIR)
                Refuse(sLink.Text().arg(Name));
        }
        // Skipped entries count towards neither the folder limits nor the total. Folders are made
        // by PrepareFolder when a file needs them, so an empty folder in the archive is not
        // created. Without a filter every file is taken.
        if (Directory || (Filter && !Filter(Name)))
            continue;
        FolderCounts.Count(Name);
        // The declared size is unsigned and could turn negative in a qint64. A size above the
        // total limit is therefore cut to one byte more than the limit, which still fails the
        // total check below: with a limit of 100, a size of 5000 counts as 101 and is refused.
        // Entries that get stored thus carry their true declared size.
        const qint64 Size =
            Stat.size > zip_uint64_t(Limits.MaxTotalBytes) ? Limits.MaxTotalBytes + 1 : qint64(Stat.size);
        if (Limits.MaxEntryBytes) {
            const qint64 Largest = Limits.MaxEntryBytes(Name);
            // A limit below 0 is compared as 0, so only an empty file passes; cast directly, -1
            // would become the largest unsigned number and let every size through.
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
    // Files of one folder usually follow each other; only the first pays for the checks. A folder
    // enters Checked after passing all of them.
    if (Checked.contains(Folder))
        return;
    QString Level = Root;
    // Folder must begin with Root, whose length is cut off. With Root "/data/p" and Folder
    // "/data/p/a/b" the levels are "/data/p/a" and "/data/p/a/b"; for a file directly in Root
    // there are none.
    for (const QString &Part : Folder.mid(Root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        Level += QLatin1Char('/') + Part;
        if (Checked.contains(Level))
            continue;
        const QFileInfo Info(Level);
        // Asked before exists(), which follows links and reports false for a link whose target is
        // gone.
        if (Info.isSymLink())
            Refuse(sOutside.Text().arg(Folder));
        if (!Info.exists() && !QDir().mkdir(Level))
            throw EFileError(sFolderFailed.Text().arg(Level));
    }
    // Resolves the whole path once more after it has been made. The slash added to Root matters:
    // without it "/data/pkg2" would pass as lying below "/data/pkg".
    const QString Canonical = QFileInfo(Folder).canonicalFilePath();
    if (Canonical != Root && !Canonical.startsWith(Root + QLatin1Char('/')))
        Refuse(sOutside.Text().arg(Folder));
    Checked.insert(Folder);
}

// A write into Target failed with Errno: a full disk says so and names the folder.
[[noreturn]] void RaiseWriteFailed(const QString &Target, int Errno)
{
    if (IsNoSpaceError(Errno))
        throw ENoDiskSpace(sWriteFailed.Text().arg(Target, NoSpaceText(Target)));
    throw EFileError(sWriteFailed.Text().arg(Target, QString::fromLocal8Bit(strerror(Errno))));
}

// Copies one entry to Target in pieces of the caller's buffer. PrepareFolder must have run for
// Target's folder. A throw closes the output file but leaves at Target what was written so far.
void ExtractEntry(zip_t *Zip, const TEntry &Entry, const QString &Target, std::vector<char> &Buffer)
{
    TZipFile Source(zip_fopen_index(Zip, Entry.Index, 0));
    if (!Source)
        Refuse(WithZipDetail(sEntryDamaged.Text().arg(Entry.Name, ZipReason(zip_error_code_zip(zip_get_error(Zip)))),
                             zip_get_error(Zip)));
    // Never through a link that might already stand at the target's place.
    TFd Out(::open(QFile::encodeName(Target).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    // O_NOFOLLOW guards only the last part of the path; the folders above it are PrepareFolder's
    // work. A regular file already at Target has been emptied by O_TRUNC and is written anew.
    if (Out.Get() < 0)
        throw EFileError(sCreateFailed.Text().arg(Target, QString::fromLocal8Bit(strerror(errno))));
    qint64 Written = 0;
    for (;;) {
        // Reading goes on until 0 comes back, not just until Entry.Size bytes have arrived,
        // because libzip compares the checksum at the end of the data and reports a mismatch as a
        // failed read.
        const zip_int64_t Read = zip_fread(Source.get(), Buffer.data(), Buffer.size());
        if (Read < 0) {
            zip_error_t *Error = zip_file_get_error(Source.get());
            Refuse(WithZipDetail(sEntryDamaged.Text().arg(Entry.Name, ZipReason(zip_error_code_zip(Error))), Error));
        }
        if (Read == 0)
            break;
        Written += Read;
        // Checked before the piece is written, so the file never grows past the declared size that
        // the limits and the disk check were based on.
        if (Written > Entry.Size)
            Refuse(sLarger.Text().arg(Entry.Name));
        // Asked for each piece before it is written; a refusal is reported just like a full disk.
        if (!TakeDiskRoom(Target, Read))
            RaiseWriteFailed(Target, ENOSPC);
        // write may take less than it is given: if 600 of 1000 bytes went out, the next round
        // sends the remaining 400 from offset 600. A call interrupted by a signal is repeated with
        // the same bytes.
        for (zip_int64_t Done = 0; Done < Read;) {
            const ssize_t Put = ::write(Out.Get(), Buffer.data() + Done, static_cast<size_t>(Read - Done));
            if (Put < 0 && errno == EINTR)
                continue;
            // A result of 0 sets no errno, so it is treated as a full disk rather than reported
            // with a stale code.
            if (Put <= 0)
                RaiseWriteFailed(Target, Put == 0 ? ENOSPC : errno);
            Done += Put;
        }
    }
    // The other side of the check in the loop: a finished file has exactly the declared size.
    if (Written != Entry.Size)
        Refuse(sIncomplete.Text().arg(Entry.Name));
    // Closed here rather than by the destructor, which has no way to report an error.
    if (!Out.Close()) {
        if (IsNoSpaceError(errno))
            RaiseWriteFailed(Target, errno);
        throw EFileError(sWriteFailedShort.Text().arg(Target));
    }
}

} // namespace

bool IsSafeArchivePath(const QString &Name, bool *Directory)
{
    // Set before any check, so the caller gets it for refused names too.
    if (Directory)
        *Directory = Name.endsWith(QLatin1Char('/'));
    // Backslash and colon are refused because some systems read them as a separator or a drive
    // mark; a NUL would cut the name short in system calls.
    if (Name.isEmpty() || Name.startsWith(QLatin1Char('/')) || Name.contains(QLatin1Char('\\')) ||
        Name.contains(QLatin1Char(':')) || Name.contains(QChar(0)))
        return false;
    // Only one trailing slash is dropped: "a/b/" is checked as "a/b", while "a//" becomes "a/" and
    // fails on its empty part.
    const QString Path = Name.endsWith(QLatin1Char('/')) ? Name.chopped(1) : Name;
    if (Path.isEmpty())
        return false;
    // Whole parts are compared, so "a/../b" and "a//b" are refused but "a/..b" is allowed.
    for (const QString &Part : Path.split(QLatin1Char('/')))
        if (Part.isEmpty() || Part == QLatin1String(".") || Part == QLatin1String(".."))
            return false;
    return true;
}

// Checks the whole archive, then measures the disk, and only then writes, so a package refused by
// either step leaves no file behind, though Folder itself may have been created. Returns the names
// of the files written, in archive order and without folders.
QStringList UnzipPackage(const QString &ZipFile, const QString &Folder, const TUnzipFilter &Filter,
                         const TUnzipLimits &Limits)
{
    int OpenError = 0;
    // ZIP_CHECKCONS makes libzip compare the archive's directory with its local headers and fail
    // to open on a mismatch.
    TZipArchive Zip(zip_open(QFile::encodeName(ZipFile).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &OpenError));
    if (!Zip)
        Refuse(WithZipDetail(sNotZip.Text().arg(ZipReason(OpenError)), OpenError));
    qint64 TotalBytes = 0;
    const std::vector<TEntry> Entries = CheckEntries(Zip.get(), Filter, Limits, TotalBytes);

    if (!QDir().mkpath(Folder))
        throw EFileError(sFolderFailed.Text().arg(Folder));
    // Taken after mkpath, since the canonical path of a missing folder is empty. PrepareFolder
    // compares against this resolved form.
    const QString Root = QFileInfo(Folder).canonicalFilePath();
    const qint64 Needed = RoomNeeded(Entries, Limits, DiskBlockBytes(Root)) + Limits.DiskReserveBytes;
    const qint64 Free = DiskFreeBytes(Root);
    // A negative Free skips the check; the writes themselves still report a full disk.
    if (Free >= 0 && Needed > Free)
        throw ENoDiskSpace(snodiskspace.Text()
                               .arg(MegabytesText(zip_uint64_t(Needed)), MegabytesText(zip_uint64_t(Free)))
                               .arg(QDir::toNativeSeparators(Root)));

    QSet<QString> Checked;
    // One buffer serves all entries; its size sets the size of each read.
    std::vector<char> Buffer(PieceBytes);
    QStringList Written;
    Written.reserve(static_cast<qsizetype>(Entries.size()));
    for (const TEntry &Entry : Entries) {
        const QString Target = PathJoin(Root, Entry.Name);
        // Must come before ExtractEntry, which neither creates folders nor checks them.
        PrepareFolder(QFileInfo(Target).path(), Root, Checked);
        ExtractEntry(Zip.get(), Entry, Target, Buffer);
        Written << Entry.Name;
    }
    return Written;
}
