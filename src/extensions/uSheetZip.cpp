// Bounded reading of the parts of an .xlsx zip package.
#include "extensions/uSheetZip.h"

#include "core/uResourceStrings.h"
#include "extensions/uSheetData.h"

#include <QFile>
#include <cstring>
#include <zip.h>

namespace
{

// Opens a zip package and hands out its parts as read-only Qt devices under one byte budget.
// OpenPart wraps an entry in a TZipPartDevice, which adds each unpacked block to FUnpacked, a
// counter the devices share by reference; CountText charges stored text to the same counter. A
// device can signal failure only through its return value, so it records the cause in its fields,
// and CheckStream later turns that cause into an exception. The package object must outlive the
// devices it opened.
const TResourceString slongrun("usheetzip.slongrun", "текст или тег длиннее %1 МБ");

// One part's unpacked bytes as a sequential device; counts them against the package's shared bound.
class TZipPartDevice : public QIODevice
{
public:
    TZipPartDevice(TZipFile File, qint64 &Unpacked, qint64 MaxUnpacked)
        : FFile(std::move(File)), FUnpacked(Unpacked), FMaxUnpacked(MaxUnpacked)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    bool atEnd() const override { return FEnd && QIODevice::bytesAvailable() == 0; }

    bool OverLimit = false;
    bool LongRun = false;
    QString DataError;

protected:
    qint64 readData(char *Data, qint64 MaxSize) override
    {
        if (FEnd)
            return OverLimit || !DataError.isEmpty() ? -1 : 0;
        if (MaxSize <= 0)
            return 0;
        const zip_int64_t Read = zip_fread(FFile, Data, zip_uint64_t(MaxSize));
        if (Read < 0) {
            DataError = QString::fromUtf8(zip_file_strerror(FFile));
            FEnd = true;
            return -1;
        }
        FUnpacked += Read;
        // The bound is tested after each block, so the total can pass it by one block at most;
        // reaching it exactly is allowed.
        if (FUnpacked > FMaxUnpacked) {
            OverLimit = true;
            FEnd = true;
            return -1;
        }
        // The XML reader keeps a text or a tag whole until it ends: none may grow without bound.
        const void *Last = memrchr(Data, '<', size_t(Read));
        // The run carries over from block to block: a block of 10 bytes with its last "<" at
        // offset 6 leaves 10 - 6 - 1 = 3, and a following block of 8 bytes without one makes it
        // 11.
        FRun = Last ? Data + Read - static_cast<const char *>(Last) - 1 : FRun + Read;
        if (FRun > SheetMaxRunBytes) {
            LongRun = true;
            FEnd = true;
            return -1;
        }
        FEnd = Read == 0;
        return Read;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    TZipFile FFile;
    qint64 &FUnpacked;
    qint64 FMaxUnpacked;
    qint64 FRun = 0; // bytes since the last "<"
    bool FEnd = false;
};

} // namespace

TSheetZip::TSheetZip(const QString &FileName, qint64 MaxUnpackedBytes)
    : FFileName(FileName), FMaxUnpacked(MaxUnpackedBytes)
{
    int Code = 0;
    FZip.reset(zip_open(QFile::encodeName(FileName).constData(), ZIP_RDONLY, &Code));
    if (FZip)
        return;
    if (Code == ZIP_ER_NOENT)
        RaiseSheetNotFound(FileName);
    // Failures of reading or memory say nothing about the archive's content, so they are kept
    // apart from the damage reported below.
    if (Code == ZIP_ER_OPEN || Code == ZIP_ER_READ || Code == ZIP_ER_MEMORY)
        RaiseSheetOpenFailed(FileName, ZipErrorText(Code));
    RaiseSheetDamaged(FileName, QStringLiteral("архив ZIP: %1").arg(ZipErrorText(Code)));
}

namespace
{

zip_int64_t LocatePart(zip_t *Zip, const QString &Part)
{
    const QByteArray Name = Part.toUtf8();
    const zip_int64_t Index = zip_name_locate(Zip, Name.constData(), 0);
    // The exact name is tried first, so it wins over an entry that differs only in case. The
    // second search serves packages whose relations spell a part name in another case.
    return Index >= 0 ? Index : zip_name_locate(Zip, Name.constData(), ZIP_FL_NOCASE);
}

} // namespace

bool TSheetZip::Has(const QString &Part) const
{
    return LocatePart(FZip, Part) >= 0;
}

std::unique_ptr<QIODevice> TSheetZip::OpenPart(const QString &Part)
{
    const zip_int64_t Index = LocatePart(FZip, Part);
    // A missing part is returned as null, which TPartXml reports through Exists; a part that is
    // present but cannot be opened raises instead.
    if (Index < 0)
        return nullptr;
    TZipFile File(zip_fopen_index(FZip, zip_uint64_t(Index), 0));
    if (!File) {
        const int Code = zip_error_code_zip(zip_get_error(FZip));
        if (Code == ZIP_ER_NOPASSWD || Code == ZIP_ER_WRONGPASSWD || Code == ZIP_ER_ENCRNOTSUPP)
            RaiseSheetPasswordProtected(FFileName);
        RaiseSheetDamaged(FFileName, QStringLiteral("%1: %2").arg(Part, ZipErrorText(Code)));
    }
    return std::make_unique<TZipPartDevice>(std::move(File), FUnpacked, FMaxUnpacked);
}

void TSheetZip::CheckStream(const QIODevice &Stream) const
{
    // Stream must be a device made by OpenPart, since the cast is static. When the device has
    // recorded no failure this returns normally, and TPartXml::Check goes on to report the XML
    // error itself.
    const auto &Device = static_cast<const TZipPartDevice &>(Stream);
    if (Device.OverLimit)
        RaiseSheetTooLarge(FFileName, FMaxUnpacked);
    if (Device.LongRun)
        RaiseSheetDamaged(FFileName, slongrun.Text().arg(SheetMaxRunBytes >> 20));
    if (!Device.DataError.isEmpty())
        RaiseSheetDamaged(FFileName, Device.DataError);
}

void TSheetZip::CountText(const QString &Text)
{
    // Text is charged at two bytes per UTF-16 unit, so 1000 units add 2000 bytes on top of the
    // bytes already counted while unpacking.
    FUnpacked += qint64(Text.size()) * qint64(sizeof(QChar));
    if (FUnpacked > FMaxUnpacked)
        RaiseSheetTooLarge(FFileName, FMaxUnpacked);
}
