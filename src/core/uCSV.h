// Reader of delimiter-separated text files (favourites and cart imports) and the text decoding they share.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

// Text of a file's bytes: UTF-8 (a byte order mark is dropped, a byte that is not UTF-8 reads as U+FFFD) unless the
// bytes that are not UTF-8 are more than a tenth of the valid characters of two or more bytes; then the whole file
// is read as Windows-1251, the encoding spreadsheet programs on Russian systems save CSV files in.
QString DecodeCsvText(const QByteArray &Bytes);

// The lines of a file, each split into fields at the delimiter on demand. Fields are trimmed of blanks and control
// characters; double quotes have no meaning; a line ending in the delimiter yields no empty last field.
class TCSVReader
{
public:
    TCSVReader();

    // Replaces the lines by those of the file (CR LF, LF or CR line ends); raises EFileError when it cannot be read.
    void LoadFromFile(const QString &FileName);
    // The same for text already in memory.
    void LoadFromText(const QString &Text);

    int RowCount() const;
    // Field Col (from 0) of line Row (from 0); empty when the line has fewer fields. Raises EListError when Row is
    // not below RowCount.
    QString GetValue(int Col, int Row);

    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar Value);

private:
    void SplitRow(int Row);

    QStringList FLines;
    QStringList FCurrentRow;
    int FCurrentRowIndex = -1; // line held split in FCurrentRow; -1 for none
    QChar FDelimiter = QLatin1Char(';');
};
