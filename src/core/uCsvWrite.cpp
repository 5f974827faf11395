// The CSV cell quoting rule and the streamed, all-or-nothing CSV file writer.
#include "core/uCsvWrite.h"

#include "core/uResourceStrings.h"
#include "core/uTextParse.h"
#include "platform/uExceptions.h"
#include "platform/uFileSave.h"

namespace
{

const TResourceString sWriteFailed("ucsvwrite.swritefailed", "Не удалось записать файл \"%1\": %2");

constexpr qsizetype FlushSize = 1 << 20;

// "=", "+", "-" and "@" start a formula; a tab or a carriage return before one hides it from a first look, and a
// spreadsheet drops them.
bool StartsLikeFormula(QStringView Text)
{
    if (Text.isEmpty())
        return false;
    const char16_t first = Text.front().unicode();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
}

bool NeedsQuotes(QStringView Text)
{
    for (const QChar ch : Text)
        if (ch == u';' || ch == u'"' || ch == u'\r' || ch == u'\n')
            return true;
    return false;
}

} // namespace

QString CsvQuoteCell(const QString &Text)
{
    if (!NeedsQuotes(Text))
        return Text;
    QString quoted = Text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString CsvOneLine(const QString &Text)
{
    if (!Text.contains(u'\r') && !Text.contains(u'\n'))
        return Text;
    QString out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar ch = Text[i];
        if (ch == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n')
            continue;
        out += ch == u'\r' || ch == u'\n' ? QChar(u' ') : ch;
    }
    return out;
}

QString CsvFormulaSafe(const QString &Text)
{
    if (!StartsLikeFormula(Text))
        return Text;
    double number = 0;
    if (TryTextToFloat(Text, NumberSeparatorOf(Text), number))
        return Text;
    return QLatin1Char('\'') + Text;
}

TCsvFileWriter::TCsvFileWriter(const QString &FileName) : FFile(FileName)
{
    if (!FFile.open(QIODevice::WriteOnly))
        Fail();
    FBuffer.resize(FlushSize);
    // The byte order mark: spreadsheet programs then read the file as UTF-8.
    Append(QStringView(u"\uFEFF"));
}

TCsvFileWriter::~TCsvFileWriter()
{
    if (FFile.isOpen())
        FFile.cancelWriting();
}

void TCsvFileWriter::Reserve(qsizetype Bytes)
{
    if (FUsed + Bytes <= FBuffer.size())
        return;
    Flush();
    if (Bytes > FBuffer.size())
        FBuffer.resize(Bytes);
}

void TCsvFileWriter::AppendByte(char Byte)
{
    Reserve(1);
    FBuffer.data()[FUsed++] = Byte;
}

void TCsvFileWriter::Append(QStringView Text)
{
    Reserve(FEncoder.requiredSpace(Text.size()));
    char *start = FBuffer.data();
    FUsed = FEncoder.appendToBuffer(start + FUsed, Text) - start;
}

void TCsvFileWriter::WriteCell(const QString &Text)
{
    if (FLineStarted)
        AppendByte(';');
    FLineStarted = true;
    Append(NeedsQuotes(Text) ? QStringView(CsvQuoteCell(Text)) : QStringView(Text));
}

void TCsvFileWriter::WriteTextCell(const QString &Text, bool FormulaSafe)
{
    // Most cells hold no line break, quote or ";" and start with no formula character: they go as they are.
    const bool guard = FormulaSafe && StartsLikeFormula(Text);
    bool special = guard;
    for (qsizetype i = 0; i < Text.size() && !special; ++i) {
        const char16_t ch = Text[i].unicode();
        special = ch == u';' || ch == u'"' || ch == u'\r' || ch == u'\n';
    }
    if (!special) {
        if (FLineStarted)
            AppendByte(';');
        FLineStarted = true;
        Append(Text);
        return;
    }
    // The guard looks at the text as it came: a leading carriage return becomes a blank on the one line.
    const QString safe = guard ? CsvFormulaSafe(Text) : Text;
    WriteCell(CsvOneLine(safe));
}

void TCsvFileWriter::EndLine()
{
    AppendByte('\r');
    AppendByte('\n');
    FLineStarted = false;
}

void TCsvFileWriter::WriteLine(const QStringList &Cells)
{
    for (const QString &cell : Cells)
        WriteCell(cell);
    EndLine();
}

void TCsvFileWriter::Flush()
{
    if (FUsed > 0 && FFile.write(FBuffer.constData(), FUsed) != FUsed)
        Fail();
    FUsed = 0;
}

void TCsvFileWriter::Commit()
{
    Flush();
    QString reason;
    if (!CommitSaveFile(FFile, &reason))
        throw EFileError(sWriteFailed.Text().arg(FFile.fileName(), reason));
}

void TCsvFileWriter::Fail()
{
    const QString message = sWriteFailed.Text().arg(FFile.fileName(), FFile.errorString());
    if (FFile.isOpen())
        FFile.cancelWriting();
    throw EFileError(message);
}
