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

class TCellCollector
{
public:
    explicit TCellCollector(QTextDocument &Document) : FDocument(Document) {}

    std::vector<TReportSheetCell> Cells;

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
                if (!out.Text.isEmpty() || !out.Pictures.empty())
                    Cells.push_back(std::move(out));
            }
        }
        FRow += Table->rows();
    }

    void Paragraph(const QTextBlock &Block)
    {
        TReportSheetCell out;
        out.Row = FRow;
        out.Text = BlockText(Block, out.Pictures).trimmed();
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
                if (!picture.isNull()) {
                    QSizeF shown(image.width() > 0 ? image.width() : picture.width(),
                                 image.height() > 0 ? image.height() : picture.height());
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
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        text.replace(QChar::Nbsp, QLatin1Char(' '));
        return text;
    }

    QTextDocument &FDocument;
    int FRow = 0;
};

lxw_error WriteWorkbook(const std::vector<TReportSheetCell> &Cells, const QString &Title, const QByteArray &TempName,
                        QByteArray TempFolder)
{
    lxw_workbook_options options = {};
    options.tmpdir = TempFolder.data();
    lxw_workbook *book = workbook_new_opt(TempName.constData(), &options);
    if (!book)
        return LXW_ERROR_CREATING_XLSX_FILE;
    QByteArray name = Title.left(31).toUtf8();
    if (name.isEmpty() || workbook_validate_sheet_name(book, name.constData()) != LXW_NO_ERROR)
        name = "Отчёт";
    lxw_worksheet *sheet = workbook_add_worksheet(book, name.constData());
    lxw_format *font = workbook_add_format(book);
    format_set_font_name(font, "Calibri");
    format_set_font_size(font, 9);
    format_set_text_wrap(font);
    format_set_align(font, LXW_ALIGN_VERTICAL_TOP);

    lxw_error error = LXW_NO_ERROR;
    // The PNG bytes stay alive until the workbook is closed.
    std::vector<QByteArray> pngs;
    pngs.reserve(Cells.size());
    std::map<int, double> rowHeights;
    for (const TReportSheetCell &cell : Cells) {
        if (!cell.Text.isEmpty() && error == LXW_NO_ERROR)
            error = worksheet_write_string(sheet, lxw_row_t(cell.Row), lxw_col_t(cell.Col),
                                           cell.Text.toUtf8().constData(), font);
        double x = 0;
        for (const TReportSheetCell::TPicture &picture : cell.Pictures) {
            if (error != LXW_NO_ERROR)
                break;
            QByteArray &png = pngs.emplace_back();
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (!picture.Image.save(&buffer, "PNG"))
                continue;
            lxw_image_options placing = {};
            placing.x_offset = int32_t(x);
            placing.x_scale = picture.Shown.width() / picture.Image.width();
            placing.y_scale = picture.Shown.height() / picture.Image.height();
            placing.object_position = LXW_OBJECT_MOVE_AND_SIZE;
            error = worksheet_insert_image_buffer_opt(sheet, lxw_row_t(cell.Row), lxw_col_t(cell.Col),
                                                      reinterpret_cast<const unsigned char *>(png.constData()),
                                                      size_t(png.size()), &placing);
            x += picture.Shown.width() + 2;
            double &height = rowHeights[cell.Row];
            height = std::max(height, (picture.Shown.height() + 4) * PointsPerPixel);
        }
    }
    for (const auto &[row, height] : rowHeights)
        if (error == LXW_NO_ERROR && height > DefaultRowHeight)
            error = worksheet_set_row(sheet, lxw_row_t(row), height, nullptr);
    const lxw_error closed = workbook_close(book);
    return error != LXW_NO_ERROR ? error : closed;
}

} // namespace

std::vector<TReportSheetCell> ReportSheetCells(QTextDocument &Document)
{
    TCellCollector collector(Document);
    collector.Frame(Document.rootFrame());
    return std::move(collector.Cells);
}

void WriteReportXlsx(TPreparedReport &Report, const QString &FileName)
{
    const QFileInfo target(FileName);
    if (!target.absoluteDir().exists())
        RaiseSaveFailed(FileName, snofolder.arg(target.absolutePath()));
    if (target.isDir())
        RaiseSaveFailed(FileName, sisfolder);
    const std::vector<TReportSheetCell> cells = ReportSheetCells(Report.BodyDocument());
    for (const TReportSheetCell &cell : cells) {
        if (cell.Row > SheetMaxRow || cell.Col > SheetMaxCol)
            throw EFormatError(stoolong.Text().arg(SheetFileTitle(FileName)).arg(SheetMaxRow + 1).arg(SheetMaxCol + 1));
        if (cell.Text.size() > MaxCellText)
            throw EFormatError(
                scelltext.Text().arg(SheetFileTitle(FileName), SheetCellName(cell.Row, cell.Col)).arg(MaxCellText));
    }

    QTemporaryFile temp(
        target.absoluteDir().filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".XXXXXX")));
    temp.setAutoRemove(false);
    if (!temp.open())
        RaiseSaveFailed(FileName, temp.errorString());
    const QString tempName = temp.fileName();
    temp.close();
    try {
        const lxw_error error =
            WriteWorkbook(cells, Report.Title(), QFile::encodeName(tempName), QFile::encodeName(target.absolutePath()));
        if (error != LXW_NO_ERROR)
            RaiseSaveFailed(FileName, QString::fromUtf8(lxw_strerror(error)));
        std::error_code code;
        std::filesystem::rename(QFile::encodeName(tempName).toStdString(), QFile::encodeName(FileName).toStdString(),
                                code);
        if (code)
            RaiseSaveFailed(FileName, QString::fromStdString(code.message()));
    } catch (...) {
        QFile::remove(tempName);
        throw;
    }
}
