// The rows a cart is filled from: the lines of a local order, or the product numbers and quantities of two columns
// of a spreadsheet (CSV, .xls or .xlsx).
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// One product to put into the cart.
struct TOrderToCartRow {
    QString Number;     // product number
    QString Name;       // product name (empty from a file)
    int ProductId = -1; // -1: the product is found by its number
    QString Qty;        // quantity as text
};

// Where the product numbers and quantities of a file are.
struct TCartImportColumns {
    int SkipLine = 1;  // leading rows that are not read
    int ColNumber = 1; // column of the product numbers, from 1
    int ColQty = 1;    // column of the quantities, from 1
};

// A run of this many rows without number or quantity ends the file.
inline constexpr int CartImportIncompleteRun = 11;

// The rows of a spreadsheet from row SkipLine on: the trimmed texts of the two columns; a row lacking either does
// not count, and CartImportIncompleteRun such rows in a row end the reading. Notes receives the spreadsheet's notes
// on cells it could not read as shown (formulas without a stored result). The file is read whole before anything
// else happens; a file that cannot be read raises EFileError or EFormatError with a message for the user.
std::vector<TOrderToCartRow> ReadCartImportFile(const QString &FileName, const TCartImportColumns &Columns,
                                                QStringList *Notes = nullptr);

// The lines of local order OrderId, by product number.
std::vector<TOrderToCartRow> ReadOrderToCartRows(int OrderId);
