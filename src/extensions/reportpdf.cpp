// PDF export: QPdfWriter into a save file, then an incremental update that adds the document information Qt's
// writer cannot set (author, subject).
#include "extensions/reportpdf.h"

#include "extensions/reportpages.h"
#include "platform/uExceptions.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>

namespace
{

// Passes every write on to the target and keeps the last bytes written (the PDF trailer) and the total size.
class TTailDevice : public QIODevice
{
public:
    explicit TTailDevice(QIODevice &Target) : FTarget(Target) { open(QIODevice::WriteOnly); }

    QByteArray Tail() const { return FTail; }
    qint64 Written() const { return FWritten; }

protected:
    // Reading is refused, because the device is opened for writing and has nothing to give back.
    qint64 readData(char *, qint64) override { return -1; }
    // A short or failed write to the target returns -1 before the counters move, so FWritten
    // counts the bytes of writes that were passed on in full. InfoUpdate relies on that count for
    // its offsets.
    qint64 writeData(const char *Data, qint64 Length) override
    {
        if (FTarget.write(Data, Length) != Length)
            return -1;
        FWritten += Length;
        FTail.append(Data, Length);
        // The tail may grow past 64 KiB before it is cut to its last 8 KiB, which bounds the
        // memory without copying the buffer at each small write.
        if (FTail.size() > 64 * 1024)
            FTail = FTail.right(8 * 1024);
        return Length;
    }

private:
    QIODevice &FTarget;
    QByteArray FTail;
    qint64 FWritten = 0;
};

// Writes the text as a PDF hex string in big-endian UTF-16 after the byte order mark. Setting bit
// 16 makes five hex digits, and dropping the first keeps the leading zeros: "A" is 41, becomes
// 10041, then 0041, giving <FEFF0041>. Empty text gives <FEFF>.
QByteArray PdfText(const QString &Text)
{
    QByteArray bytes("<FEFF");
    for (const QChar ch : Text)
        bytes += QByteArray::number(ch.unicode() | 0x10000, 16).mid(1).toUpper();
    return bytes + '>';
}

// The incremental update that makes a new document information dictionary the file's one; empty when the
// trailer of the written file cannot be read.
QByteArray InfoUpdate(const QByteArray &Tail, qint64 Written, const TPdfDocumentInfo &Info)
{
    static const QRegularExpression startXref(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$"));
    static const QRegularExpression size(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression root(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    const QString tail = QString::fromLatin1(Tail);
    const int trailerAt = int(tail.lastIndexOf(QStringLiteral("trailer")));
    if (trailerAt < 0)
        return QByteArray();
    const QString trailer = tail.mid(trailerAt);
    const QRegularExpressionMatch xrefMatch = startXref.match(trailer);
    const QRegularExpressionMatch sizeMatch = size.match(trailer);
    const QRegularExpressionMatch rootMatch = root.match(trailer);
    if (!xrefMatch.hasMatch() || !sizeMatch.hasMatch() || !rootMatch.hasMatch())
        return QByteArray();
    // /Size is one more than the highest object number in use, so it is the first free number for
    // the new dictionary.
    const qint64 object = sizeMatch.captured(1).toLongLong();
    QByteArray update = "\n";
    // Offsets in a PDF count from the start of the file, so the bytes already written are added to
    // the position within the update.
    const qint64 objectOffset = Written + update.size();
    update += QByteArray::number(object) + " 0 obj\n<<\n";
    update += "/Title " + PdfText(Info.Title) + "\n";
    update += "/Author " + PdfText(Info.Author) + "\n";
    update += "/Subject " + PdfText(Info.Subject) + "\n";
    update += "/Creator " + PdfText(Info.Creator) + "\n";
    update += "/Producer " + PdfText(Info.Creator) + "\n";
    update +=
        "/CreationDate (D:" + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
        "Z)\n>>\nendobj\n";
    const qint64 xrefOffset = Written + update.size();
    // A cross-reference entry has a fixed length of 20 bytes, hence the zero-padded ten-digit
    // offset and the space before the line end.
    update += "xref\n" + QByteArray::number(object) + " 1\n" +
              QByteArray::number(objectOffset).rightJustified(10, '0') + " 00000 n \n";
    // /Prev leads a reader on to the old cross-reference table, which still locates the unchanged
    // objects; only the new object is listed here.
    update += "trailer\n<<\n/Size " + QByteArray::number(object + 1) + "\n/Root " + rootMatch.captured(1).toLatin1() +
              "\n/Info " + QByteArray::number(object) + " 0 R\n/Prev " + xrefMatch.captured(1).toLatin1() +
              "\n>>\nstartxref\n" + QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return update;
}

[[noreturn]] void WriteFailed(const QString &FileName, const QString &Reason)
{
    throw EFileError(
        QStringLiteral("Не удалось записать файл «%1»: %2").arg(QFileInfo(FileName).absoluteFilePath(), Reason));
}

} // namespace

void WriteReportPdf(TPreparedReport &Report, const QString &FileName, const TPdfDocumentInfo &Info)
{
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        WriteFailed(FileName, file.errorString());
    {
        // The writer's inner scope ends before the tail and size are read, so it can add nothing
        // after the offsets are worked out.
        TTailDevice device(file);
        {
            QPdfWriter writer(&device);
            writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
            writer.setTitle(Info.Title);
            writer.setCreator(Info.Creator);
            writer.setResolution(600);
            writer.setPageLayout(Report.PageLayout());
            if (!Report.Print(writer)) {
                file.cancelWriting();
                WriteFailed(FileName, QStringLiteral("не удалось нарисовать страницы"));
            }
        }
        // An unreadable trailer is no error: the update is left out and the PDF is kept as the
        // writer made it.
        const QByteArray update = InfoUpdate(device.Tail(), device.Written(), Info);
        if (!update.isEmpty() && file.write(update) != update.size())
            WriteFailed(FileName, file.errorString());
    }
    if (!file.commit())
        WriteFailed(FileName, file.errorString());
}
