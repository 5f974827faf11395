// Spreadsheet export of prepared reports: the body document walked into sheet cells, then written by libxlsxwriter
// into a temporary file of the target folder that replaces the target when complete.
#include "extensions/reportxlsx.h"

#include "core/uResourceStrings.h"
#include "extensions/reportpages.h"
#include "extensions/uSheetData.h"
#include "platform/uExceptions.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <filesystem>
#include <map>
#include <xlsxwriter.h>

namespace
{

// The longest text an xlsx cell holds. WriteSheetCells refuses a longer one instead of cutting it.
constexpr qsizetype MaxCellText = 32767;
// Pixels of the report layout (96 per inch) to the points of sheet row heights.
constexpr double PointsPerPixel = 0.75;
// libxlsxwriter's default row height in points.
constexpr double DefaultRowHeight = 15;

const TResourceString ssavefailed("reportxlsx.ssavefailed", "Не удалось сохранить файл %1: %2");
const TResourceString snofolder("reportxlsx.snofolder", "папка «%1» не существует");
const TResourceString sisfolder("reportxlsx.sisfolder", "это папка");
const TResourceString stoolong("reportxlsx.stoolong",
                               "Файл %1 не сохранён: отчёт длиннее листа (не больше %2 строк и %3 столбцов).");
const TResourceString scelltext("reportxlsx.scelltext", "Файл %1 не сохранён: текст ячейки %2 длиннее %3 знаков.");

[[noreturn]] void RaiseSaveFailed(const QString &FileName, const QString &Reason)
{
    throw EFileError(ssavefailed.arg(SheetFileTitle(FileName), Reason));
}

// Flattens the document into sheet cells in reading order. FRow is the next free sheet row, shared
// by paragraphs and tables: a paragraph takes one row in column 0, a table takes as many rows as
// it has, also starting at column 0.
class TCellCollector
{
public:
    explicit TCellCollector(QTextDocument &Document) : FDocument(Document) {}

    std::vector<TReportSheetCell> Cells;

    // Tables go to Table, other frames are entered recursively, and loose blocks go to Paragraph,
    // so nested frames continue at the same FRow.
    void Frame(QTextFrame *Frame)
    {
        for (auto it = Frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame *child = it.currentFrame()) {
                if (auto *table = qobject_cast<QTextTable *>(child))
                    Table(table);
                else
                    this->Frame(child);
            } else {
                Paragraph(it.currentBlock());
            }
        }
    }

private:
    void Table(QTextTable *Table)
    {
        for (int r = 0; r < Table->rows(); ++r) {
            for (int c = 0; c < Table->columns(); ++c) {
                const QTextTableCell cell = Table->cellAt(r, c);
                // cellAt returns the same cell for every position a merged cell covers. Only its
                // top left position is kept: for a cell spanning columns 0 and 1, column 1 reports
                // column 0 and is skipped, so the content is not repeated.
                if (cell.row() != r || cell.column() != c)
                    continue;
                TReportSheetCell out;
                out.Row = FRow + r;
                out.Col = c;
                QStringList lines;
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    if (it.currentFrame())
                        lines << it.currentFrame()->firstCursorPosition().block().text();
                    else
                        lines << BlockText(it.currentBlock(), out.Pictures);
                }
                out.Text = lines.join(QLatin1Char('\n')).trimmed();
                // Empty cells are dropped, but their positions stay free because Row and Col come
                // from the grid.
                if (!out.Text.isEmpty() || !out.Pictures.empty())
                    Cells.push_back(std::move(out));
            }
        }
        // Advances by the full row count even when some rows gave no cells, which keeps the
        // table's shape and the distance to what follows.
        FRow += Table->rows();
    }

    void Paragraph(const QTextBlock &Block)
    {
        TReportSheetCell out;
        out.Row = FRow;
        out.Text = BlockText(Block, out.Pictures).trimmed();
        // An empty paragraph uses no row, so the blank blocks around tables leave no gaps in the
        // sheet.
        if (out.Text.isEmpty() && out.Pictures.empty())
            return;
        Cells.push_back(std::move(out));
        ++FRow;
    }

    // The block's text without the picture placeholders; its pictures are added to Pictures.
    QString BlockText(const QTextBlock &Block, std::vector<TReportSheetCell::TPicture> &Pictures)
    {
        QString text;
        for (auto it = Block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                const QTextImageFormat image = format.toImageFormat();
                const QImage picture =
                    FDocument.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
                // A picture that the document cannot supply is left out. This also keeps null
                // images, with zero width and height, from the divisions here and in
                // WriteWorkbook.
                if (!picture.isNull()) {
                    QSizeF shown(image.width() > 0 ? image.width() : picture.width(),
                                 image.height() > 0 ? image.height() : picture.height());
                    // With only one side given, the other follows the picture's proportions: a 200
                    // x 100 picture with width 50 is shown 100 * 50 / 200 = 25 high. With neither,
                    // its own pixel size is used.
                    if (image.width() > 0 && image.height() <= 0)
                        shown.setHeight(picture.height() * image.width() / picture.width());
                    else if (image.height() > 0 && image.width() <= 0)
                        shown.setWidth(picture.width() * image.height() / picture.height());
                    Pictures.push_back({picture, shown});
                }
                continue;
            }
            text += fragment.text();
        }
        text.remove(QChar::ObjectReplacementCharacter);
        // Line breaks within a paragraph are stored as U+2028; the sheet needs "\n", which the
        // wrapping format of TSheetFormats displays as separate lines.
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        text.replace(QChar::Nbsp, QLatin1Char(' '));
        return text;
    }

    QTextDocument &FDocument;
    int FRow = 0;
};

// The cell formats of one workbook: the text format and one number format per pattern.
class TSheetFormats
{
public:
    explicit TSheetFormats(lxw_workbook *Book) : FBook(Book) { FText = New(); }

    lxw_format *Text() const { return FText; }
    lxw_format *Number(const QString &Pattern)
    {
        // A reference into the map: a new pattern starts as a null pointer and is filled below, so
        // cells with the same pattern share one format. The formats belong to the workbook and
        // must not be used after workbook_close.
        lxw_format *&format = FNumbers[Pattern];
        if (!format) {
            format = New();
            format_set_num_format(format, Pattern.toUtf8().constData());
        }
        return format;
    }

private:
    // The common look of text and number cells. Wrapping is needed for cell texts with several
    // lines.
    lxw_format *New() const
    {
        lxw_format *format = workbook_add_format(FBook);
        format_set_font_name(format, "Calibri");
        format_set_font_size(format, 9);
        format_set_text_wrap(format);
        format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
        return format;
    }

    lxw_workbook *FBook;
    lxw_format *FText = nullptr;
    std::map<QString, lxw_format *> FNumbers;
};

// A text that ReadShownNumber recognises is stored as a real number, so the sheet can calculate
// with it, with a pattern that keeps its appearance: "12,50" becomes 12.5 with "0.00". Everything
// else is written as a string.
lxw_error WriteCellText(lxw_worksheet *Sheet, const TReportSheetCell &Cell, TSheetFormats &Formats)
{
    double value = 0;
    QString pattern;
    if (ReadShownNumber(Cell.Text, value, pattern))
        return worksheet_write_number(Sheet, lxw_row_t(Cell.Row), lxw_col_t(Cell.Col), value, Formats.Number(pattern));
    return worksheet_write_string(Sheet, lxw_row_t(Cell.Row), lxw_col_t(Cell.Col), Cell.Text.toUtf8().constData(),
                                  Formats.Text());
}

// Builds the workbook at TempName and returns the first error met. TempFolder is taken by value
// because the library's option wants a writable char pointer; the copy lives until the function
// returns, after the workbook is closed.
lxw_error WriteWorkbook(const std::vector<TReportSheetCell> &Cells, const QString &Title, const QByteArray &TempName,
                        QByteArray TempFolder)
{
    lxw_workbook_options options = {};
    options.tmpdir = TempFolder.data();
    lxw_workbook *book = workbook_new_opt(TempName.constData(), &options);
    if (!book)
        return LXW_ERROR_CREATING_XLSX_FILE;
    // Sheet names may have at most 31 characters and may not contain some signs, such as "/" or
    // "?". A title that still fails the library's check is replaced by a fixed name.
    QByteArray name = Title.left(31).toUtf8();
    if (name.isEmpty() || workbook_validate_sheet_name(book, name.constData()) != LXW_NO_ERROR)
        name = "Отчёт";
    lxw_worksheet *sheet = workbook_add_worksheet(book, name.constData());
    TSheetFormats formats(book);

    // The first error sticks: later writes are skipped, but control still reaches workbook_close.
    lxw_error error = LXW_NO_ERROR;
    // The PNG bytes stay alive until the workbook is closed.
    std::vector<QByteArray> pngs;
    pngs.reserve(Cells.size());
    std::map<int, double> rowHeights;
    for (const TReportSheetCell &cell : Cells) {
        if (!cell.Text.isEmpty() && error == LXW_NO_ERROR)
            error = WriteCellText(sheet, cell, formats);
        // Horizontal offset in pixels, restarted for each cell, so that pictures of one cell stand
        // side by side with a gap of 2: after one 100 wide, the next starts at 102.
        double x = 0;
        for (const TReportSheetCell::TPicture &picture : cell.Pictures) {
            if (error != LXW_NO_ERROR)
                break;
            QByteArray &png = pngs.emplace_back();
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            // A picture that cannot be encoded is left out without failing the export.
            if (!picture.Image.save(&buffer, "PNG"))
                continue;
            lxw_image_options placing = {};
            placing.x_offset = int32_t(x);
            // The library scales from the picture's own size: 200 pixels shown as 50 give 0.25.
            placing.x_scale = picture.Shown.width() / picture.Image.width();
            placing.y_scale = picture.Shown.height() / picture.Image.height();
            placing.object_position = LXW_OBJECT_MOVE_AND_SIZE;
            error = worksheet_insert_image_buffer_opt(sheet, lxw_row_t(cell.Row), lxw_col_t(cell.Col),
                                                      reinterpret_cast<const unsigned char *>(png.constData()),
                                                      size_t(png.size()), &placing);
            x += picture.Shown.width() + 2;
            double &height = rowHeights[cell.Row];
            // The row must fit its tallest picture over all its cells, so the maximum is kept. The
            // 4 extra pixels are a margin: a picture 100 high needs (100 + 4) * 0.75 = 78 points.
            height = std::max(height, (picture.Shown.height() + 4) * PointsPerPixel);
        }
    }
    // Heights are set after all cells are known, and only where a picture needs more than the
    // default; a picture up to 16 pixels high needs at most 15 points and changes nothing.
    for (const auto &[row, height] : rowHeights)
        if (error == LXW_NO_ERROR && height > DefaultRowHeight)
            error = worksheet_set_row(sheet, lxw_row_t(row), height, nullptr);
    // Closing writes the file and frees the workbook, so it runs after an error too. An earlier
    // error takes precedence over the one from closing.
    const lxw_error closed = workbook_close(book);
    return error != LXW_NO_ERROR ? error : closed;
}

} // namespace

namespace
{

// Besides the plain space, the no-break, narrow no-break and thin spaces that typeset numbers use
// between thousands.
bool IsGroupSeparator(QChar C)
{
    return C == u' ' || C == QChar::Nbsp || C == QChar(0x202F) || C == QChar(0x2009);
}

// A unit after a number: "%", or up to six letters, currency signs and dots starting with a letter or sign.
bool IsUnit(QStringView Text)
{
    if (Text == u"%")
        return true;
    if (Text.isEmpty() || Text.size() > 6)
        return false;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        const bool sign = c.category() == QChar::Symbol_Currency;
        // A dot is allowed only after the first character: "руб." is a unit, while the ".2024"
        // left over from "10.05.2024" is not, so dates stay text.
        if (!(c.isLetter() || sign || (i > 0 && c == u'.')))
            return false;
    }
    return true;
}

} // namespace

// Decides whether a cell text is a number and how to show it. Value and Format may be used only
// when the result is true. Example: "-1 234,50 руб." gives whole digits "1234", fraction "50" and
// a spaced unit, so Value is -1234.5 and Format is #,##0.00" руб.".
bool ReadShownNumber(const QString &Text, double &Value, QString &Format)
{
    const QString text = Text.trimmed();
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Accepts the typographic minus U+2212 as well as the hyphen.
    const bool negative = i < n && (text[i] == u'-' || text[i] == QChar(0x2212));
    if (negative)
        ++i;
    // The whole part: digits, or groups of three after one to three digits.
    const auto digit = [&](qsizetype At) { return At < n && text[At] >= u'0' && text[At] <= u'9'; };
    const qsizetype wholeStart = i;
    while (digit(i))
        ++i;
    QString digits = text.mid(wholeStart, i - wholeStart);
    if (digits.isEmpty())
        return false;
    bool grouped = false;
    // Takes a group only when exactly three digits follow the separator. In "1 2345" the fourth
    // digit stops the loop, the rest is no unit, and the text stays text.
    if (digits.size() <= 3)
        while (i + 3 < n && IsGroupSeparator(text[i]) && digit(i + 1) && digit(i + 2) && digit(i + 3) &&
               !digit(i + 4)) {
            digits += text.mid(i + 1, 3);
            grouped = true;
            i += 4;
        }
    // Codes such as "007" stay text, as a number would lose their zeros; "0" and "0,5" still pass.
    if (!grouped && digits.size() > 1 && digits.startsWith(u'0'))
        return false;
    // The fraction.
    QString fraction;
    // The separator counts only with a digit after it. In "5." the dot is left for the unit check,
    // which refuses it.
    if ((text.mid(i, 1) == u"." || text.mid(i, 1) == u",") && digit(i + 1)) {
        ++i;
        while (digit(i))
            fraction += text[i++];
    }
    // Whole numbers of 13 or more ungrouped digits are more likely codes than amounts and stay
    // text.
    if (fraction.isEmpty() && !grouped && digits.size() > 12)
        return false;
    // A double keeps 15 decimal digits reliably; a longer number could change its last digits in
    // the sheet.
    if (digits.size() + fraction.size() > 15 || fraction.size() > 10)
        return false;
    // A unit after it.
    QStringView rest = QStringView(text).mid(i);
    // Must be noted before the trimming, so that "5 кг" and "5кг" keep their different look.
    const bool spaced = !rest.isEmpty() && IsGroupSeparator(rest.front());
    rest = rest.trimmed();
    if (!rest.isEmpty() && !IsUnit(rest))
        return false;
    const bool percent = rest == u"%";
    bool ok = false;
    Value = QStringLiteral("%1.%2").arg(digits, fraction.isEmpty() ? QStringLiteral("0") : fraction).toDouble(&ok);
    if (!ok)
        return false;
    if (negative)
        Value = -Value;
    // A percent format multiplies by 100 for display, so "12,5%" is stored as 0.125 with the
    // pattern "0.0%".
    if (percent)
        Value /= 100;
    // The pattern repeats the grouping and the number of decimals seen in the text. The unit is
    // added in quotes as literal text; IsUnit admits no quotes, so it cannot end the literal
    // early.
    Format = grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (!fraction.isEmpty())
        Format += QLatin1Char('.') + QString(fraction.size(), QLatin1Char('0'));
    if (percent)
        Format += QLatin1Char('%');
    else if (!rest.isEmpty())
        Format += QStringLiteral("\"%1%2\"").arg(spaced ? QStringLiteral(" ") : QString(), rest.toString());
    return true;
}

std::vector<TReportSheetCell> ReportSheetCells(QTextDocument &Document)
{
    TCellCollector collector(Document);
    // Starts at the root frame, which holds the whole document, so one pass fills Cells from top
    // to bottom.
    collector.Frame(Document.rootFrame());
    return std::move(collector.Cells);
}

void WriteReportXlsx(TPreparedReport &Report, const QString &FileName)
{
    WriteSheetCells(Report.SheetCells(), Report.Title(), FileName);
}

// Checks everything that can be checked before creating a file, then writes a temporary file and
// renames it over the target. On any failure an existing target keeps its old content and the
// exception reaches the caller.
void WriteSheetCells(const std::vector<TReportSheetCell> &Cells, const QString &Title, const QString &FileName)
{
    const QFileInfo target(FileName);
    if (!target.absoluteDir().exists())
        RaiseSaveFailed(FileName, snofolder.arg(target.absolutePath()));
    if (target.isDir())
        RaiseSaveFailed(FileName, sisfolder);
    const std::vector<TReportSheetCell> &cells = Cells;
    for (const TReportSheetCell &cell : cells) {
        // Rows and columns count from 0, so the message adds 1 to state how many there may be.
        if (cell.Row > SheetMaxRow || cell.Col > SheetMaxCol)
            throw EFormatError(stoolong.Text().arg(SheetFileTitle(FileName)).arg(SheetMaxRow + 1).arg(SheetMaxCol + 1));
        if (cell.Text.size() > MaxCellText)
            throw EFormatError(
                scelltext.Text().arg(SheetFileTitle(FileName), SheetCellName(cell.Row, cell.Col)).arg(MaxCellText));
    }

    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system and needs no copying.
    QTemporaryFile temp(
        target.absoluteDir().filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".XXXXXX")));
    // Removal is left to the catch block below; on success the file has become the target.
    temp.setAutoRemove(false);
    if (!temp.open())
        RaiseSaveFailed(FileName, temp.errorString());
    // The unique part of the name exists only after open. The file is then closed because the
    // library opens it again by name.
    const QString tempName = temp.fileName();
    temp.close();
    try {
        const lxw_error error =
            WriteWorkbook(cells, Title, QFile::encodeName(tempName), QFile::encodeName(target.absolutePath()));
        if (error != LXW_NO_ERROR)
            RaiseSaveFailed(FileName, QString::fromUtf8(lxw_strerror(error)));
        std::error_code code;
        // Unlike QFile::rename, this replaces an existing target. The overload with an error code
        // reports failure through code, so it can be raised with the file's name.
        std::filesystem::rename(QFile::encodeName(tempName).toStdString(), QFile::encodeName(FileName).toStdString(),
                                code);
        if (code)
            RaiseSaveFailed(FileName, QString::fromStdString(code.message()));
    } catch (...) {
        // Reached by write errors, a failed rename and any other exception alike, so no
        // half-written temporary file stays in the user's folder.
        QFile::remove(tempName);
        throw;
    }
}
