// The report preview's commands as a user reaches them: find with its keys over all pages, the outline panel and a
// click on its entries, saving and opening a prepared report, the quick export, editing the template, the hand and
// zoom tools, and a tool bar that shows every command at the window's size in Russian and in English.
#include "TestFiles.h"
#include "TestPrint.h"
#include "support/ReportListCase.h"
#include "support/ReportTestData.h"

#include "core/uIniFile.h"
#include "core/uResourceStrings.h"
#include "core/uveltranslator.h"
#include "extensions/reportengine.h"
#include "extensions/reportfile.h"
#include "extensions/reportpdf.h"
#include "extensions/reportpreview.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{

// Drives the preview window with synthetic keys and mouse clicks, then checks what came of them in
// its accessors, in child widgets found by object name, in the pixels of the page picture and in
// the files written. The base fixture supplies the prepared report, a working folder and the
// settings path. A test builds the window from these and shows it before sending input, as focus
// and shortcuts need an active window. Callbacks set on the window stand in for the file dialogs
// and the failure message, so a test runs unattended. The last test also switches the interface
// language and has to switch it back.
class PreviewCommands : public TReportListCase
{
protected:
    // Types Text into Widget key by key, as a keyboard would (also letters QTest cannot name).
    static void Type(QWidget *Widget, const QString &Text)
    {
        // The character travels in the event's text, so the key code can stay unknown. sendEvent
        // delivers at once: the widget has handled the whole text when this loop ends, and no
        // event loop has to run in between.
        for (const QChar ch : Text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(Widget, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(Widget, &release);
        }
    }

    // Shows the preview as the active window, so that its keys reach it.
    static void Show(TReportPreview &Preview)
    {
        // Activation comes from the window system some time after show(), hence the wait. A failed
        // ASSERT_TRUE leaves only this helper, not the test that called it.
        Preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Preview));
    }

    // Takes the action's object name and returns the widget the tool bar made for it, so that a
    // test clicks the real button instead of triggering the action. The action must be on the bar,
    // as widgetForAction gives null for one that is not.
    static QWidget *Button(TReportPreview &Preview, const char *Action)
    {
        return Preview.findChild<QToolBar *>(QStringLiteral("ToolBar"))
            ->widgetForAction(Preview.findChild<QAction *>(QLatin1String(Action)));
    }

    // The pixels of the page picture in the find mark's colour, and where they are (in the page view).
    static QRect Marked(TReportPreview &Preview)
    {
        const QImage &image = Preview.PageImage();
        // Starts as a null rectangle and grows to the bounding box of all matching pixels. With no
        // match it stays null, and the result is then empty, which is how a test sees that the
        // mark is gone.
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // A range is tested and not one exact colour. White paper fails on its high blue
                // and black text on its low red, so neither counts as the mark.
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() > 180 && c.blue() < 100)
                    box |= QRect(x, y, 1, 1);
            }
        // The picture is measured in device pixels but widgets in logical ones. At a ratio of 2, a
        // box starting at x = 300 starts at x = 150 in the view.
        const double ratio = image.devicePixelRatio();
        return QRect(int(box.x() / ratio), int(box.y() / ratio), int(box.width() / ratio), int(box.height() / ratio));
    }
};

TEST_F(PreviewCommands, FindGoesThroughEveryPlaceOnAllPagesWithItsKeysAndMarksTheOneFound)
{
    TReportPreview preview(Prepared(), FSettings);
    Show(preview);
    // The zoom is set before the search because the mark is later measured at this size and has to
    // be scrolled into view at it.
    preview.SetZoom(200);
    QTest::keyClick(&preview, Qt::Key_F, Qt::ControlModifier);
    auto *text = preview.findChild<QLineEdit *>(QStringLiteral("FindText"));
    ASSERT_TRUE(text->isVisible());
    EXPECT_TRUE(text->hasFocus());
    // "товар 19" in any letter case: row 19, then rows 190 to 199, then round to row 19 again.
    Type(text, QStringLiteral("товар 19"));
    // Enter makes the first search and gives the first of the places noted below; F3 then
    // continues from it.
    QTest::keyClick(text, Qt::Key_Return);
    QStringList found;
    std::vector<int> pages;
    // Records the place the window stands on now: the text of the item found, looked up by page
    // and item index, and the page shown. The page of the hit must be the page shown, so a search
    // that finds a place without turning to it fails here.
    const auto note = [&] {
        const TReportFindHit &hit = preview.FindHit();
        ASSERT_TRUE(hit.Found());
        found << preview.Report().Page(hit.Page).Items[std::size_t(hit.Item)].Text;
        pages.push_back(preview.CurrentPage());
        EXPECT_EQ(hit.Page, preview.CurrentPage());
    };
    note();
    // Enter found one place. Eleven more steps give the ten rows 190 to 199 and then row 19 a
    // second time, twelve notes in all.
    for (int i = 0; i < 11; ++i) {
        QTest::keyClick(&preview, Qt::Key_F3);
        note();
    }
    // The texts are expected as the report spells them, with a capital letter, although the search
    // text was typed in lower case.
    QStringList expected{QStringLiteral("Товар 19")};
    for (int i = 190; i <= 199; ++i)
        expected << QStringLiteral("Товар %1").arg(i);
    expected << QStringLiteral("Товар 19");
    EXPECT_EQ(found, expected);
    // pages[0] belongs to row 19 and pages[1] to row 190. Without a page turn between them the
    // test would not show that the search leaves the page it began on.
    EXPECT_GT(pages[1], pages[0]) << "row 190 is on a later page than row 19";
    EXPECT_EQ(pages.back(), pages.front());

    // The place found is marked on the page and scrolled into view.
    const QRect mark = Marked(preview);
    // An empty rectangle must stop the test here, since the position check below means nothing
    // without a mark.
    ASSERT_FALSE(mark.isEmpty());
    auto *scroll = preview.findChild<QScrollArea *>(QStringLiteral("PageScroll"));
    // The mark is known in the coordinates of the scrolled widget. Mapping it to the viewport
    // takes the scroll offset into account, so the check that follows asks whether the whole mark
    // can be seen, not just whether it exists.
    const QRect inView(scroll->widget()->mapTo(scroll->viewport(), mark.topLeft()), mark.size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(inView)) << inView.y() << " of " << scroll->viewport()->height();

    // Shift+F3 goes back round to the last place; Shift+Enter in the text the same.
    QTest::keyClick(&preview, Qt::Key_F3, Qt::ShiftModifier);
    // The search had come round to row 19, the first place. One step back from there passes the
    // start and lands on the last place, row 199; the next step back gives row 198.
    EXPECT_EQ(preview.Report().Page(preview.FindHit().Page).Items[std::size_t(preview.FindHit().Item)].Text,
              QStringLiteral("Товар 199"));
    QTest::keyClick(text, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(preview.Report().Page(preview.FindHit().Page).Items[std::size_t(preview.FindHit().Item)].Text,
              QStringLiteral("Товар 198"));

    // A text that is nowhere says so; Esc hides the bar and the mark, and leaves the preview open.
    text->selectAll();
    // The old text was selected just before, so the first character typed replaces it. Otherwise
    // the new text would be added to the old one.
    Type(text, QStringLiteral("Нет такого"));
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(preview.findChild<QLabel *>(QStringLiteral("FindStatus"))->text(), QStringLiteral("Не найдено"));
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_FALSE(text->isVisible());
    EXPECT_TRUE(preview.isVisible());
    // The page picture has to be drawn again without the mark. Hiding the bar alone would leave
    // the coloured pixels and fail here.
    EXPECT_TRUE(Marked(preview).isEmpty());
}

TEST_F(PreviewCommands, TheOutlineListsTheSectionsAndAClickGoesToTheirPage)
{
    // The sections come from a second data set whose band encloses the product list, so the whole
    // list is printed once for each of the three names. The test owns the data set and passes the
    // report a plain pointer, so it must live on while the report is prepared.
    auto groups = MakeDataSet(QStringLiteral("qGroups"), {QStringLiteral("fname")},
                              {{QStringLiteral("Молочное")}, {QStringLiteral("Хлеб")}, {QStringLiteral("Овощи")}});
    FReport.AddDataSet(groups.get());
    // The condition puts an outline entry at every twentieth row: 200 rows give ten entries per
    // section, for rows 20, 40 and so on to 200. Each printed row begins with its section's name,
    // so that a row can be told from the same product in another section.
    const QString outlined =
        QStringLiteral("<html><head><title>Разделы</title></head><body>\n"
                       "<!--#band qGroups--><!--#outline qGroups.\"fname\"--><h2>Раздел [qGroups.\"fname\"]</h2>"
                       "<!--#band qList--><!--#if Line mod 20 = 0--><!--#outline qList.\"fname\"--><!--#end-->"
                       "<p>[qGroups.\"fname\"]: [qList.\"fname\"]</p><!--#end--><!--#end-->\n</body></html>");
    auto prepared = Prepared(outlined);
    // Where each section starts, read from the PDF: independent of the outline's own reckoning.
    const QString pdf = FFolder.filePath(QStringLiteral("outline.pdf"));
    // The PDF is written while the test still holds the prepared report, which is moved into the
    // preview further down.
    WriteReportPdf(*prepared, pdf);
    // Extracts one page at a time and returns the first that contains the text. The tool counts
    // pages from 1 and the preview from 0, hence the subtraction; -1 means the text is on no page.
    const auto pageOf = [&](const QString &Text) {
        for (int page = 1; page <= prepared->PageCount(); ++page)
            if (RunPdfTool(QStringLiteral("pdftotext"),
                           {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                            pdf, QStringLiteral("-")})
                    .contains(Text))
                return page - 1;
        return -1;
    };
    const int hleb = pageOf(QStringLiteral("Раздел Хлеб"));
    const int ovoshchi = pageOf(QStringLiteral("Овощи: Товар 100"));
    // Being greater than zero rules out both a text not found (-1) and the first page, where a
    // click that did nothing would still seem to work.
    ASSERT_GT(hleb, 0);
    ASSERT_GT(ovoshchi, hleb);

    TReportPreview preview(std::move(prepared), FSettings);
    Show(preview);
    QTest::keyClick(&preview, Qt::Key_L, Qt::ControlModifier);
    auto *tree = preview.findChild<QTreeWidget *>(QStringLiteral("Outline"));
    ASSERT_TRUE(tree->isVisible());
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Хлеб"));
    // Ten children are the rows marked by the template's condition. Row 100 is the fifth of them,
    // so it is child 4 below.
    EXPECT_EQ(tree->topLevelItem(2)->childCount(), 10);

    QTreeWidgetItem *second = tree->topLevelItem(1);
    // An item view takes its mouse input through the viewport, and visualItemRect gives its
    // rectangle in the viewport's coordinates, so both must be used together.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(second).center());
    EXPECT_EQ(preview.CurrentPage(), hleb);
    // The keyboard reaches the entries too: an entry of the third section, chosen with Enter.
    tree->expandItem(tree->topLevelItem(2));
    tree->setCurrentItem(tree->topLevelItem(2)->child(4));
    QTest::keyClick(tree->viewport(), Qt::Key_Return);
    EXPECT_EQ(tree->topLevelItem(2)->child(4)->text(0), QStringLiteral("Товар 100"));
    EXPECT_EQ(preview.CurrentPage(), ovoshchi);

    // Without outline markers the headings are the sections.
    TReportPreview headings(Prepared(QStringLiteral("<html><head><title>Т</title></head><body><h1>Первый</h1><p>x</p>"
                                                    "<h2>Второй</h2><h1>Третий</h1></body></html>")),
                            FSettings);
    const std::vector<TReportOutlineEntry> &entries = headings.Report().Outline();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].Text, QStringLiteral("Второй"));
    // Levels count from zero: h1 gives 0 and h2 gives 1. The third heading is an h1 again and must
    // return to level 0.
    EXPECT_EQ(entries[1].Level, 1);
    EXPECT_EQ(entries[2].Level, 0);
}

TEST_F(PreviewCommands, ASavedReportOpensAgainInThePreviewWithItsPagesAndOutline)
{
    TReportPreview preview(Prepared(), FSettings);
    Show(preview);
    const QString file = FFolder.filePath(QStringLiteral("list.prpt"));
    std::vector<TReportPreview::TFileKind> asked;
    // Takes the place of the file dialog and notes which kind of name was asked for. The same path
    // is returned for saving and for opening, so the second window reads what the first one wrote.
    preview.AskFileName = [&](TReportPreview::TFileKind Kind) {
        asked.push_back(Kind);
        return file;
    };
    QStringList failures;
    preview.ReportFailure = [&](const QString &Message) { failures << Message; };
    std::vector<QImage> pages;
    // The pages are drawn before saving and serve as the reference for the report that is read
    // back.
    for (int i = 0; i < preview.Report().PageCount(); ++i)
        pages.push_back(preview.Report().RenderPage(i, 72));
    QTest::keyClick(&preview, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QFileInfo::exists(file));

    // The second window starts with a different title and text, so the checks after opening can
    // pass only if its report was really replaced.
    TReportPreview other(Prepared(QStringLiteral("<html><head><title>Другой</title></head><body>x</body></html>")),
                         FSettings);
    Show(other);
    // The copied callbacks still refer to this test's lists, so requests and failures of both
    // windows are collected in one place.
    other.AskFileName = preview.AskFileName;
    other.ReportFailure = preview.ReportFailure;
    QTest::mouseClick(Button(other, "actOpen"), Qt::LeftButton);
    EXPECT_EQ(other.windowTitle(), QStringLiteral("Предварительный просмотр — Список"));
    ASSERT_EQ(other.Report().PageCount(), int(pages.size()));
    // Images are compared pixel by pixel at the same 72 dots per inch, so a shift in a font, a
    // position or a colour shows up as a difference.
    for (int i = 0; i < int(pages.size()); ++i)
        EXPECT_EQ(other.Report().RenderPage(i, 72), pages[std::size_t(i)]) << "page " << i + 1;
    EXPECT_EQ(other.findChild<QLabel *>(QStringLiteral("PageCountLabel"))->text(),
              QStringLiteral("из %1").arg(pages.size()));
    // A saved report has no template: page setup and editing are off.
    EXPECT_FALSE(other.findChild<QAction *>(QStringLiteral("actPageSetup"))->isEnabled());
    EXPECT_FALSE(other.findChild<QAction *>(QStringLiteral("actEdit"))->isEnabled());
    // Finding a row shows that the text came back from the file as text, not just as something to
    // draw.
    EXPECT_TRUE(other.Find(QStringLiteral("Товар 150"), true));
    // One save and one open so far, in that order. The list is compared before the next Ctrl+O,
    // which asks for a name once more.
    EXPECT_EQ(asked,
              (std::vector<TReportPreview::TFileKind>{TReportPreview::SaveReportFile, TReportPreview::OpenReportFile}));

    // A file that is no saved report is refused and the report shown stays.
    ASSERT_TRUE(WriteFile(file, "not a report"));
    // The file just overwritten with plain text is the one the callback names again. A single
    // failure in the list also proves that the save and the first opening reported none.
    QTest::keyClick(&other, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.front(), QStringLiteral("Файл «list.prpt» не является сохранённым отчётом"));
    EXPECT_EQ(other.Report().PageCount(), int(pages.size()));
    EXPECT_TRUE(failures.size() == 1);
}

TEST_F(PreviewCommands, QuickExportWritesAPdfInOneClickWithoutReplacingAFile)
{
    const QString folder = FFolder.filePath(QStringLiteral("exports"));
    QDir().mkpath(folder);
    // The export folder is put into the settings before the window is built, so the window finds
    // it there whenever it reads them.
    TIniFile(FSettings).WriteString(QStringLiteral("Preview"), QStringLiteral("PdfFolder"), folder);
    TReportPreview preview(Prepared(), FSettings);
    Show(preview);
    // Any request for a name fails the test. The empty string is returned only because the
    // callback must return something.
    preview.AskFileName = [](TReportPreview::TFileKind) -> QString {
        ADD_FAILURE() << "the quick export asks nothing";
        return QString();
    };
    QTest::mouseClick(Button(preview, "actQuickExport"), Qt::LeftButton);
    // The second click meets the name taken by the first. It must choose "Список (2).pdf" and
    // leave "Список.pdf" as it is.
    QTest::mouseClick(Button(preview, "actQuickExport"), Qt::LeftButton);
    const QString first = QDir(folder).filePath(QStringLiteral("Список.pdf"));
    const QString second = QDir(folder).filePath(QStringLiteral("Список (2).pdf"));
    // Row 200 is the last of the list, so finding it shows that the export did not stop at the
    // page on screen.
    EXPECT_TRUE(
        RunPdfTool(QStringLiteral("pdftotext"), {first, QStringLiteral("-")}).contains(QStringLiteral("Товар 200")));
    EXPECT_TRUE(QFileInfo::exists(second));
    // The message must name the file written last, with its number, as the user is not asked where
    // the export goes.
    EXPECT_TRUE(preview.findChild<QStatusBar *>(QStringLiteral("StatusBar"))
                    ->currentMessage()
                    .contains(QStringLiteral("Список (2).pdf")));
}

TEST_F(PreviewCommands, EditOpensTheTemplateAndShowsTheReportPreparedAgain)
{
    TReportPreview preview(Prepared(), FSettings);
    Show(preview);
    EXPECT_FALSE(preview.findChild<QAction *>(QStringLiteral("actEdit"))->isEnabled()) << "nothing to edit with";
    int edits = 0;
    // The callback plays the template editor: it receives the preview as the parent for its window
    // and returns a newly prepared report, which the preview then shows in place of the old one.
    preview.SetEditTemplate([&](QWidget *Parent) {
        ++edits;
        EXPECT_EQ(Parent, &preview);
        return Prepared(
            QStringLiteral("<html><head><title>Изменён</title></head><body><p>Новый текст</p></body></html>"));
    });
    ASSERT_TRUE(preview.findChild<QAction *>(QStringLiteral("actEdit"))->isEnabled());
    QTest::mouseClick(Button(preview, "actEdit"), Qt::LeftButton);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(preview.Report().Title(), QStringLiteral("Изменён"));
    // The first report has several pages and the new one a single page, so the count shows that
    // the pages were replaced together with the title.
    EXPECT_EQ(preview.Report().PageCount(), 1);
    EXPECT_TRUE(preview.Find(QStringLiteral("Новый текст"), true));
}

TEST_F(PreviewCommands, TheHandDragsThePageAndTheMagnifierZoomsInAndOut)
{
    TReportPreview preview(Prepared(), FSettings);
    Show(preview);
    preview.SetZoom(200);
    auto *view = preview.findChild<QLabel *>(QStringLiteral("PageView"));
    auto *scroll = preview.findChild<QScrollArea *>(QStringLiteral("PageScroll"));
    const int before = scroll->verticalScrollBar()->value();
    // No tool is chosen before this drag. The pointer goes from y = 400 up to y = 200 and the page
    // follows it, so the scroll bar's value has to grow.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(200, 400));
    QTest::mouseMove(view, QPoint(150, 200));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(150, 200));
    EXPECT_GT(scroll->verticalScrollBar()->value(), before) << "dragging up shows what is below";

    // Ctrl and plus or minus zoom a step.
    QTest::keyClick(&preview, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(preview.Zoom(), 300);
    QTest::keyClick(&preview, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(preview.Zoom(), 200);

    // The magnifier is chosen from the tools button's menu.
    QAction *magnifier = preview.findChild<QAction *>(QStringLiteral("actZoomTool"));
    // A menu runs an event loop of its own: it is answered from a timer once it shows.
    auto *waiting = new QTimer(&preview);
    // The click on the tools button does not return while the menu is open, so the timer must be
    // running before that click. Each tick does nothing until a menu is the active popup; then the
    // timer stops first, so that the entry is clicked once only.
    QObject::connect(waiting, &QTimer::timeout, [waiting, magnifier] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            waiting->stop();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(magnifier).center());
        }
    });
    waiting->start(10);
    QTest::mouseClick(preview.findChild<QToolButton *>(QStringLiteral("btnTools")), Qt::LeftButton);
    EXPECT_EQ(preview.Tool(), TReportPreview::ZoomTool);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(preview.Zoom(), 300);
    QTest::mouseClick(view, Qt::RightButton, {}, QPoint(100, 100));
    QTest::mouseClick(view, Qt::RightButton, {}, QPoint(100, 100));
    // A left click went up from 200 to 300. Two right clicks go down two steps, from 300 to 200
    // and then to 150.
    EXPECT_EQ(preview.Zoom(), 150);
}

// With CATALOG_SCREENSHOTS naming a folder, the window is kept there as Name.png for a person to look at.
void KeepForLook(QWidget &Window, const QString &Name)
{
    const QString folder = qEnvironmentVariable("CATALOG_SCREENSHOTS");
    // Pending resize and layout events are handled even when no folder is named, so the bar has
    // settled when a caller checks its buttons next.
    QCoreApplication::processEvents();
    if (!folder.isEmpty() && QDir().mkpath(folder))
        Window.grab().save(QDir(folder).filePath(Name + QStringLiteral(".png")));
}

// Every command of the tool bar is a visible button inside the bar, none behind its overflow arrow.
void ExpectEveryCommandShown(TReportPreview &Preview, const char *Language)
{
    auto *bar = Preview.findChild<QToolBar *>(QStringLiteral("ToolBar"));
    for (QAction *action : bar->actions()) {
        if (action->isSeparator())
            continue;
        QWidget *widget = bar->widgetForAction(action);
        // A missing widget ends the whole check, since the lines below would use the null pointer.
        ASSERT_TRUE(widget) << action->objectName().toStdString();
        EXPECT_TRUE(widget->isVisible()) << Language << ": " << action->objectName().toStdString() << " "
                                         << action->text().toStdString();
        // Both values are in the bar's own coordinates. A button can count as visible and still
        // reach past the edge, which is why its right side is checked as well.
        EXPECT_LE(widget->geometry().right(), bar->width()) << Language << ": " << action->text().toStdString();
    }
    // This is the name Qt itself gives the arrow button that appears when a tool bar is too narrow
    // for its contents.
    for (QToolButton *button : bar->findChildren<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
        EXPECT_FALSE(button->isVisible()) << Language << ": the overflow arrow shows";
}

TEST_F(PreviewCommands, TheToolBarShowsEveryCommandAtTheWindowsSizeInRussianAndEnglish)
{
    {
        // The designed size, and the smallest screen's width.
        TReportPreview preview(Prepared(), QString());
        Show(preview);
        preview.resize(900, 800);
        KeepForLook(preview, QStringLiteral("preview-ru"));
        ExpectEveryCommandShown(preview, "ru");
        preview.resize(800, 600);
        ExpectEveryCommandShown(preview, "ru, 800 pixels");
    }
    // The translation is applied before the second window is built and after the first is gone, so
    // no window is open while the language changes.
    ASSERT_TRUE(ApplyTranslationFile(QStringLiteral(CATALOG_SOURCE_DIR "/languages/lang.en.po"), true));
    {
        TReportPreview preview(Prepared(), QString());
        Show(preview);
        preview.resize(900, 800);
        KeepForLook(preview, QStringLiteral("preview-en"));
        // Proves that the English captions are in use. Without this check the size test could pass
        // on the Russian ones again.
        EXPECT_EQ(preview.findChild<QAction *>(QStringLiteral("actClose"))->text(), QStringLiteral("Close"));
        ExpectEveryCommandShown(preview, "en");
        preview.resize(800, 600);
        ExpectEveryCommandShown(preview, "en, 800 pixels");
    }
    // The translation outlives the window, and other tests compare Russian texts, so it must be
    // taken back here.
    ResetTranslation();
}

} // namespace
