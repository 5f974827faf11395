// What the program takes from an .xls workbook stream (BIFF5/BIFF8 records) beside freexl: whether it is encrypted,
// how many cells its sheets declare, and the first sheet's cells that freexl leaves out (formula results, booleans
// and error values).
#pragma once

#include <QByteArray>
#include <QString>
#include <tuple>
#include <vector>

struct TBiffScan {
    bool Encrypted = false;
    qint64 DeclaredCells = 0;                         // rows × columns of every sheet's declared range, added up
    std::vector<std::tuple<int, int, QString>> Cells; // row, column, text
    QString Error;                                    // what is damaged; empty when the records are sound
};

TBiffScan ScanBiffWorkbook(const QByteArray &Workbook);
