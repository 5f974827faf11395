// The zip package of an .xlsx workbook, opened read-only through libzip; its parts are read as streams that share
// one bound on the unpacked bytes and the texts made of them, so a small archive that unpacks to gigabytes is
// refused, not unpacked. No part may hold a run of more than SheetMaxRunBytes without a "<" (one text or one tag).
#pragma once

#include "core/uZipHandle.h"

#include <QIODevice>
#include <QString>
#include <memory>

inline constexpr qint64 SheetMaxRunBytes = qint64(16) << 20;

class TSheetZip
{
public:
    // Opens the package; raises EFileError when the file cannot be opened and EFormatError when it is no intact
    // zip archive.
    TSheetZip(const QString &FileName, qint64 MaxUnpackedBytes);

    const QString &FileName() const { return FFileName; }
    bool Has(const QString &Part) const;
    // A stream of the part's unpacked bytes; null when the package has no such part. A read past the shared bound
    // or of damaged data fails the stream; CheckStream then raises the matching error.
    std::unique_ptr<QIODevice> OpenPart(const QString &Part);
    // Raises EFormatError when Stream (from OpenPart) failed: over the bound, damaged data or a password.
    void CheckStream(const QIODevice &Stream) const;
    // Counts the memory of a text read from the package against the same bound; raises EFormatError past it.
    void CountText(const QString &Text);

private:
    QString FFileName;
    TZipArchive FZip;
    qint64 FMaxUnpacked = 0;
    qint64 FUnpacked = 0; // bytes unpacked so far, all parts together
};
