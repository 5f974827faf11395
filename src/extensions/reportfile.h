// Prepared reports saved to a file of the program's own and read back: the title, the paper, every page as drawn
// (its shapes, texts with their fonts, pictures, bar codes and gradients), the outline and the cells of a
// spreadsheet export, so that a saved report shows, prints and exports the same without the catalog. Reading checks
// every count, size and index against what the file holds and the program's limits: a damaged or hostile file gives
// a clear error and nothing else.
#pragma once

#include <QString>
#include <memory>

class TPreparedReport;

// The file name suffix the save and open dialogs offer ("prpt").
extern const QString PreparedReportSuffix;

// Writes every page of Report into FileName, replacing it only when the whole file is written. Raises EFileError
// when the file cannot be written.
void SavePreparedReport(TPreparedReport &Report, const QString &FileName);

// Reads a saved report. Raises EReportError when the file cannot be read, is no saved report, is damaged or exceeds
// the limits below.
std::unique_ptr<TPreparedReport> LoadPreparedReport(const QString &FileName);

// Limits of files read back.
struct TPreparedReportLimits {
    static constexpr qint64 MaxFileBytes = 128LL << 20;
    static constexpr int MaxPages = 100000;
    // Items of all pages together.
    static constexpr int MaxItems = 2000000;
    static constexpr int MaxImagePixels = 40 << 20;
    static constexpr int MaxTextBytes = 4 << 20;
    static constexpr int MaxPathElements = 1 << 20;
};
