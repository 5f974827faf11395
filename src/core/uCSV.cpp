// Reader of delimiter-separated text files: UTF-8 or Windows-1251 text, lines split at the delimiter on demand.
#include "core/uCSV.h"

#include "core/uResourceStrings.h"
#include "core/uTextParse.h"
#include "platform/uExceptions.h"

#include <QFile>
#include <QStringDecoder>

namespace
{

const TResourceString sOpenFailed("ucsv.sopenfailed", "Не удалось открыть файл \"%1\": %2");

// Windows-1251 bytes 0x80..0xBF; 0xC0..0xFF are А..я in order, below 0x80 is ASCII.
const char16_t Cp1251High[64] = {0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
                                 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                 0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
                                 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
                                 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
                                 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

QString DecodeCp1251(const QByteArray &Bytes)
{
    QString Text(Bytes.size(), Qt::Uninitialized);
    for (qsizetype I = 0; I < Bytes.size(); ++I) {
        const auto Byte = static_cast<uchar>(Bytes[I]);
        Text[I] = Byte < 0x80   ? QChar(Byte)
                  : Byte < 0xC0 ? QChar(Cp1251High[Byte - 0x80])
                                : QChar(0x0410 + Byte - 0xC0);
    }
    return Text;
}

// Counts the characters of two or more bytes that are valid UTF-8 and the bytes that begin no valid character.
void CountUtf8(const QByteArray &Bytes, qsizetype &Valid, qsizetype &Invalid)
{
    const auto *Data = reinterpret_cast<const uchar *>(Bytes.constData());
    const qsizetype Size = Bytes.size();
    for (qsizetype I = 0; I < Size;) {
        const uchar Lead = Data[I];
        if (Lead < 0x80) {
            ++I;
            continue;
        }
        // The length a lead byte announces and the range of the byte after it (no overlong forms, no surrogates,
        // nothing above U+10FFFF).
        int Length = 0;
        uchar Low = 0x80, High = 0xBF;
        if (Lead >= 0xC2 && Lead <= 0xDF) {
            Length = 2;
        } else if (Lead >= 0xE0 && Lead <= 0xEF) {
            Length = 3;
            Low = Lead == 0xE0 ? 0xA0 : 0x80;
            High = Lead == 0xED ? 0x9F : 0xBF;
        } else if (Lead >= 0xF0 && Lead <= 0xF4) {
            Length = 4;
            Low = Lead == 0xF0 ? 0x90 : 0x80;
            High = Lead == 0xF4 ? 0x8F : 0xBF;
        }
        bool Ok = Length > 0 && I + Length <= Size;
        for (int K = 1; Ok && K < Length; ++K)
            Ok = K == 1 ? Data[I + K] >= Low && Data[I + K] <= High : Data[I + K] >= 0x80 && Data[I + K] <= 0xBF;
        if (Ok) {
            ++Valid;
            I += Length;
        } else {
            ++Invalid;
            ++I;
        }
    }
}

} // namespace

QString DecodeCsvText(const QByteArray &Bytes)
{
    // Windows-1251 Cyrillic is almost never valid UTF-8 (a letter is followed by a letter, not by a continuation
    // byte), while a UTF-8 file damaged in one place still holds far more valid characters than bad bytes.
    qsizetype Valid = 0, Invalid = 0;
    CountUtf8(Bytes, Valid, Invalid);
    if (Invalid > 0 && Valid < 10 * Invalid)
        return DecodeCp1251(Bytes);
    QStringDecoder Utf8(QStringDecoder::Utf8); // drops a leading byte order mark; a bad byte reads as U+FFFD
    return Utf8.decode(Bytes);
}

TCSVReader::TCSVReader() = default;

void TCSVReader::LoadFromFile(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        throw EFileError(sOpenFailed.Text().arg(FileName, File.errorString()));
    LoadFromText(DecodeCsvText(File.readAll()));
}

void TCSVReader::LoadFromText(const QString &Text)
{
    QString Normal = Text;
    Normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (Normal.endsWith(QLatin1Char('\n')))
        Normal.chop(1);
    FLines = Text.isEmpty() ? QStringList() : Normal.split(QLatin1Char('\n'));
    FCurrentRow.clear();
    FCurrentRowIndex = -1;
    if (!FLines.isEmpty())
        SplitRow(0);
}

int TCSVReader::RowCount() const
{
    return static_cast<int>(FLines.size());
}

QString TCSVReader::GetValue(int Col, int Row)
{
    if (Row < 0 || Row >= RowCount())
        throw EListError(QStringLiteral("Индекс списка (%1) вне допустимого диапазона").arg(Row));
    if (Row != FCurrentRowIndex)
        SplitRow(Row);
    return Col >= 0 && Col < FCurrentRow.size() ? FCurrentRow[Col] : QString();
}

void TCSVReader::SetDelimiter(QChar Value)
{
    FDelimiter = Value;
    FCurrentRowIndex = -1; // the held row was split at the old delimiter
}

void TCSVReader::SplitRow(int Row)
{
    FCurrentRow.clear();
    QStringView Rest(FLines[Row]);
    while (!Rest.isEmpty()) {
        const qsizetype Pos = Rest.indexOf(FDelimiter);
        FCurrentRow << TrimControls(Pos < 0 ? Rest : Rest.left(Pos));
        Rest = Pos < 0 ? QStringView() : Rest.mid(Pos + 1);
    }
    FCurrentRowIndex = Row;
}
