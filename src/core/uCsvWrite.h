// Writing ";"-separated text files: the one quoting rule of cells and a writer that streams lines into a file which
// appears only when it is complete (UTF-8 with a byte order mark and CR LF line ends).
#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringEncoder>
#include <QStringList>

// A cell that would not read back as it is written goes in quotes, inner quotes doubled: one holding ";", '"', CR or
// LF.
QString CsvQuoteCell(const QString &Text);

// The text on one line: every line break (CR LF, CR or LF) becomes one blank.
QString CsvOneLine(const QString &Text);
// A text that a spreadsheet would read as a formula ("=", "+", "-", "@", a tab or a carriage return first, and no
// number) with an apostrophe before it; other texts, numbers among them, as they are.
QString CsvFormulaSafe(const QString &Text);

// Streams the lines of a CSV file into a temporary file next to it; Commit puts the complete file in place. A writer
// destroyed without Commit leaves any older file as it was. Failures raise EFileError with the file name.
class TCsvFileWriter
{
public:
    explicit TCsvFileWriter(const QString &FileName);
    ~TCsvFileWriter();
    TCsvFileWriter(const TCsvFileWriter &) = delete;
    TCsvFileWriter &operator=(const TCsvFileWriter &) = delete;

    // Appends one cell to the current line (";" before every cell but the first), quoted as CsvQuoteCell does.
    void WriteCell(const QString &Text);
    // Appends a cell as a one-line text (CsvOneLine), with the formula guard (CsvFormulaSafe) when FormulaSafe.
    void WriteTextCell(const QString &Text, bool FormulaSafe);
    // Ends the current line.
    void EndLine();
    // Appends one line of cells.
    void WriteLine(const QStringList &Cells);
    // Writes what is buffered and puts the file in place.
    void Commit();

private:
    // Room for Bytes more bytes in the buffer (written out first when it is full).
    void Reserve(qsizetype Bytes);
    void AppendByte(char Byte);
    void Append(QStringView Text);
    void Flush();
    void Fail();

    QSaveFile FFile;
    QByteArray FBuffer; // FUsed bytes of it are filled
    qsizetype FUsed = 0;
    QStringEncoder FEncoder{QStringEncoder::Utf8};
    bool FLineStarted = false;
};
