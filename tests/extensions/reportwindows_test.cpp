// The report preview (navigation, zoom, PDF export and its failures, kept settings) and the template editor (names
// to insert, check with the cursor on the failing line, save, preview, closing with unsaved changes).
#include "TestFiles.h"
#include "support/ReportListCase.h"
#include "support/ReportTestData.h"

#include "extensions/reportdialogs.h"
#include "extensions/reporteditor.h"
#include "extensions/reportengine.h"
#include "extensions/reportpreview.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{

// Exercises the preview and the template editor mostly through their methods, with events sent
// straight to the widgets and callbacks in place of message boxes. The preview tests start from a
// report prepared by the base fixture. The editor tests first write the list template to a file,
// then open it together with the fixture's report, whose data sets and variables decide which
// names are valid. The settings path links windows within a test: what one leaves there, the next
// one reads.
class ReportWindows : public TReportListCase
{
protected:
    // Set before any window exists, as the editor is expected to offer this variable among the
    // names to insert.
    ReportWindows() { FReport.SetVariable(QStringLiteral("catalog_title"), QStringLiteral("Демо")); }
};

TEST_F(ReportWindows, PreviewNavigatesThePages)
{
    TReportPreview preview(Prepared(), FSettings);
    const int pages = preview.Report().PageCount();
    // Three pages are the least this test needs: page 2 must be neither the first nor the last for
    // the steps below to tell them apart.
    ASSERT_GT(pages, 2);
    auto *countLabel = preview.findChild<QLabel *>(QStringLiteral("PageCountLabel"));
    auto *pageBox = preview.findChild<QSpinBox *>(QStringLiteral("PageBox"));
    EXPECT_EQ(countLabel->text(), QStringLiteral("из %1").arg(pages));
    EXPECT_EQ(pageBox->value(), 1);
    preview.ShowPage(1);
    // ShowPage and CurrentPage count from 0 and the box counts from 1, so page 1 appears in it as
    // 2.
    EXPECT_EQ(pageBox->value(), 2);
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    // The event goes directly to the window, which therefore need not be shown or active.
    QApplication::sendEvent(&preview, &end);
    EXPECT_EQ(preview.CurrentPage(), pages - 1);
    QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(&preview, &pageDown);
    EXPECT_EQ(preview.CurrentPage(), pages - 1) << "no page after the last";
    pageBox->setValue(2);
    EXPECT_EQ(preview.CurrentPage(), 1);
    preview.ShowPage(-5);
    // A page number below the range is moved to the first page and not ignored: the window stood
    // on page 1 before the call.
    EXPECT_EQ(preview.CurrentPage(), 0);
}

TEST_F(ReportWindows, PreviewZoomsAndKeepsItsSettings)
{
    {
        TReportPreview preview(Prepared(), FSettings);
        preview.SetZoom(100);
        const int actual = preview.PageImage().width();
        // At 100 percent the page has its real size: A4 is 210 mm wide, 210 / 25.4 is about 8.27
        // inches, and at 96 dots per inch that makes about 794 pixels. The picture's width is
        // divided by the device pixel ratio first, and 2 pixels are left for rounding.
        EXPECT_NEAR(actual / preview.PageImage().devicePixelRatio(), 210 / 25.4 * preview.logicalDpiX(), 2);
        preview.SetZoom(200);
        EXPECT_NEAR(preview.PageImage().width(), 2 * actual, 2);
        preview.SetZoom(TReportPreview::FitWidth);
        // Fitting is a mode of its own: Zoom() gives back the special value, not the percentage
        // that results from the window's width.
        EXPECT_EQ(preview.Zoom(), TReportPreview::FitWidth);
        preview.SetZoom(50);
        preview.resize(640, 480);
        // The window is closed and then destroyed at the end of the block, so its zoom and size
        // are in the settings before the next window reads them.
        preview.close();
    }
    TReportPreview again(Prepared(), FSettings);
    EXPECT_EQ(again.Zoom(), 50);
    EXPECT_EQ(again.size(), QSize(640, 480));
}

TEST_F(ReportWindows, PreviewExportsPdfAndReportsAFolderThatCannotBeWritten)
{
    TReportPreview preview(Prepared(), FSettings);
    QStringList failures;
    preview.ReportFailure = [&](const QString &Message) { failures << Message; };
    // A plain file named "file" stands where the path needs a folder, so writing "file/out.pdf"
    // fails whatever rights the user has.
    ASSERT_TRUE(WriteFile(FFolder.filePath(QStringLiteral("file")), "x"));
    EXPECT_FALSE(preview.ExportPdf(FFolder.filePath(QStringLiteral("file/out.pdf"))));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.front().startsWith(QStringLiteral("Не удалось записать файл")));
    const QString pdf = FFolder.filePath(QStringLiteral("out.pdf"));
    // The same window exports again after the failure, which shows that the failed attempt left it
    // usable.
    EXPECT_TRUE(preview.ExportPdf(pdf));
    EXPECT_TRUE(
        RunPdfTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains(QStringLiteral("Товар 200")));

    // An export of the caller's own joins the export button's menu.
    int runs = 0;
    QAction *own = preview.AddExportAction(QStringLiteral("Экспорт в CSV"), [&](QWidget *) { ++runs; });
    const QMenu *menu = preview.findChild<QToolButton *>(QStringLiteral("btnExport"))->menu();
    ASSERT_TRUE(menu);
    // The added action must stand in the same menu as the built-in PDF export, and not in a menu
    // that replaces it.
    EXPECT_TRUE(menu->actions().contains(own));
    EXPECT_TRUE(menu->actions().contains(preview.findChild<QAction *>(QStringLiteral("actExportPdf"))));
    own->trigger();
    EXPECT_EQ(runs, 1);
}

TEST_F(ReportWindows, EditorListsWhatTemplatesMayNameAndInsertsIt)
{
    const QString file = FFolder.filePath(QStringLiteral("list.fr3"));
    ASSERT_TRUE(WriteFile(file, ListTemplate.toUtf8()));
    // The data set is opened before the editor is built, as its fields are expected in the list of
    // names.
    FList->Open();
    TReportEditor editor(FReport, file, FSettings);
    EXPECT_EQ(editor.Text(), ListTemplate);
    EXPECT_FALSE(editor.IsModified());
    auto *list = editor.findChild<QTreeWidget *>(QStringLiteral("NamesList"));
    QStringList inserts;
    // The iterator visits nested entries as well as top-level ones, so fields below their data set
    // are collected too.
    for (QTreeWidgetItemIterator it(list); *it; ++it)
        inserts << TReportEditor::InsertText(*it);
    for (const char *expected : {"[qList.\"FNAME\"]", "[catalog_title]", "[Page]", "[CurrencyToText()]",
                                 "[FormatFloat()]", "<!--#band qName-->\n<!--#end-->"})
        EXPECT_TRUE(inserts.contains(QString::fromUtf8(expected))) << expected;
    const auto field = list->findItems(QStringLiteral("FNAME"), Qt::MatchRecursive);
    ASSERT_EQ(field.size(), 1);
    auto *text = editor.findChild<QPlainTextEdit *>(QStringLiteral("TemplateText"));
    // With the cursor at the very start, the inserted name must stand directly before "<html>",
    // which shows both the text and the place of the insertion.
    text->moveCursor(QTextCursor::Start);
    // Emitting the signal stands for the double click and spares the test from finding the entry
    // on screen.
    emit list->itemDoubleClicked(field.front(), 0);
    EXPECT_TRUE(editor.Text().startsWith(QStringLiteral("[qList.\"FNAME\"]<html>")));
    EXPECT_TRUE(editor.IsModified());
}

TEST_F(ReportWindows, EditorChecksSavesPreviewsAndAsksBeforeLosingChanges)
{
    const QString file = FFolder.filePath(QStringLiteral("list.fr3"));
    ASSERT_TRUE(WriteFile(file, ListTemplate.toUtf8()));
    TReportEditor editor(FReport, file, FSettings);
    QStringList messages;
    editor.Inform = [&](const QString &Message, bool) { messages << Message; };
    int previews = 0;
    // Counts only reports of more than one page, so a preview that came out nearly empty would
    // leave the counter at 0.
    editor.ShowPreview = [&](std::unique_ptr<TPreparedReport> Report) { previews += Report->PageCount() > 1; };
    EXPECT_EQ(editor.Check(), QString());
    editor.Preview();
    EXPECT_EQ(previews, 1);

    // The expression with nothing after the plus sign stands on the third line. The message counts
    // lines from 1 and says 3, while the cursor's block number counts from 0 and is 2.
    editor.SetText(QStringLiteral("<html><body>\n<p>\n[qList.\"fname\" +]</p></body></html>"));
    const QString failure = editor.Check();
    EXPECT_TRUE(failure.contains(QStringLiteral("строка 3"))) << failure.toStdString();
    EXPECT_EQ(editor.findChild<QPlainTextEdit *>(QStringLiteral("TemplateText"))->textCursor().blockNumber(), 2);
    editor.Preview();
    // The counter has not moved: a template that fails the check opens no preview, and the user
    // gets the same message that Check() returned.
    EXPECT_EQ(previews, 1);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.back(), failure);

    editor.SetText(ListTemplate + QStringLiteral("<!-- изменено -->"));
    EXPECT_TRUE(editor.Save());
    EXPECT_TRUE(ReadFile(file).endsWith("<!-- изменено -->"));

    // This edit comes after saving, so the editor now differs from its file and has to ask before
    // it closes.
    editor.findChild<QPlainTextEdit *>(QStringLiteral("TemplateText"))->insertPlainText(QStringLiteral("x"));
    int asked = 0;
    // Answers -1, cancel, to the first question and 0, discard, to the next, so the two calls of
    // reject() below take different paths.
    editor.AskSave = [&] { return ++asked == 1 ? -1 : 0; };
    editor.show();
    editor.reject();
    EXPECT_TRUE(editor.isVisible()) << "Cancel keeps the editor open";
    editor.reject();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(ReadFile(file).endsWith("<!-- изменено -->")) << "discarding leaves the file as saved";
}

TEST(ReportFileDialogs, FiltersBecomeDialogFilters)
{
    // Names and patterns alternate between the bars. Semicolons become spaces, the pairs are
    // joined by ";;" as Qt expects, and "*.*" turns into "*", which also matches names without a
    // dot.
    EXPECT_EQ(TReportFileDialogs::DialogFilter(QStringLiteral("Таблицы|*.csv;*.xlsx|Все файлы|*.*")),
              QStringLiteral("Таблицы (*.csv *.xlsx);;Все файлы (*)"));
    EXPECT_EQ(TReportFileDialogs::DialogFilter(QString()), QString());
}

} // namespace
