// The first worksheet of an .xls workbook stream (BIFF5/BIFF8 records): strings of the shared string table and of
// labels, numbers (with their date and zero-padded formats), formula results, booleans and error values; whether the
// workbook is encrypted. Every length and index is checked against the record it stands in.
#pragma once

#include <QByteArray>
#include <QString>
#include <tuple>
#include <vector>

struct TBiffScan {
    bool Encrypted = false;
    bool HasSheet = false;
    bool TooManyCells = false;
    QString SheetName;
    std::vector<std::tuple<int, int, QString>> Cells; // row, column, text; later entries replace earlier ones
    QString Error;                                    // what is damaged; empty when the records are sound
};

// Reads at most MaxCells cells (then TooManyCells is set).
TBiffScan ScanBiffWorkbook(const QByteArray &Workbook, qint64 MaxCells);
