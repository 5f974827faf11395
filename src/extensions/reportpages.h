// A prepared report: its pages as lists of what is drawn on them, its outline and the cells a spreadsheet export
// writes. A report prepared from a template lays its expanded body out in one text document cut into page slices,
// with a page header and footer evaluated for each page, and records each page when it is first needed; a report
// read from a saved file has only its pages. Either paints a page onto any painter (preview, printer, PDF) and needs
// no data sets.
#pragma once

#include "extensions/reportcanvas.h"
#include "extensions/reportcrosstab.h"
#include "extensions/reportexpr.h"
#include "extensions/reportobjects.h"
#include "extensions/reportxlsx.h"
#include "extensions/uIFF.h"
#include "extensions/ufrxMarloFunc.h"

#include <QDateTime>
#include <QImage>
#include <QPageLayout>
#include <QString>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QTextDocument;
class TReportPictures;

// A page header or footer: HTML pieces fixed when the report was prepared, and expressions that read the page
// number or count, evaluated for each page.
struct TPageText {
    struct TPiece {
        QString Html;
        std::shared_ptr<TReportExpression> Expression;
        bool InTag = false;
    };
    std::vector<TPiece> Pieces;

    bool IsEmpty() const { return Pieces.empty(); }
};

// One entry of a report's outline: its text, how deep it stands (0 at the top) and where it is.
struct TReportOutlineEntry {
    QString Text;
    int Level = 0;
    int Page = 0;
    // Layout pixels from the top of the page's printable area.
    double Y = 0;
};

// A place a text was found: the page, the text item on it and the characters within the item.
struct TReportFindHit {
    int Page = -1;
    int Item = -1;
    int From = 0;
    int Length = 0;
    // Where the found characters are painted, in layout pixels of the page's printable area.
    QRectF Rect;

    bool Found() const { return Page >= 0; }
};

// What a saved report holds.
struct TReportPagesData {
    QString Title;
    QPageLayout Layout;
    std::shared_ptr<TPageResources> Resources;
    std::vector<TReportPage> Pages;
    std::vector<TReportOutlineEntry> Outline;
    std::vector<TReportSheetCell> Cells;
};

class TPreparedReport
{
public:
    // The resolution reports are laid out in; painting scales from it.
    static constexpr double LayoutDpi = 96;

    // An outline entry as the expansion leaves it: an anchor in the body and the entry's text and depth.
    struct TOutlineMark {
        QString Text;
        int Level = 0;
    };

    struct TParts {
        QString Title;
        QString Head;
        QString Body;
        QString Tail;
        TPageText Header;
        TPageText Footer;
        // What page expressions read besides the page numbers.
        TVariables Variables;
        QDateTime RunTime;
        TFunctions Functions;
        std::shared_ptr<TReportPictures> Pictures;
        QPageLayout Layout;
        // Bar codes and gradients the HTML names.
        TReportObjects Objects;
        // Cross-tabs and where in Body they stand (laid out for the page width when the body is).
        std::vector<std::shared_ptr<const TCrossTab>> CrossTabs;
        std::vector<std::pair<qsizetype, int>> CrossTabsAt;
        // Outline entries; mark N is the anchor "rptoutline-N" in Body.
        std::vector<TOutlineMark> Outline;
    };

    // Lays the body out on pages; raises EReportError when the header and footer leave no room for it.
    explicit TPreparedReport(TParts Parts);
    // A report read from a file.
    explicit TPreparedReport(TReportPagesData Data);
    ~TPreparedReport();

    const QString &Title() const { return FTitle; }
    const QPageLayout &PageLayout() const { return FLayout; }
    // False for a report read from a file: it has no documents to lay out again or to edit.
    bool CanLayOut() const { return FBody != nullptr; }
    // Lays the report out again on other paper or margins (only when CanLayOut).
    void SetPageLayout(const QPageLayout &Layout);
    int PageCount() const;

    // A report prepared from a template: the page header or footer HTML of page Index (from 0), the whole body HTML
    // as laid out, and the body document (its pictures are its image resources).
    QString HeaderHtml(int Index) const;
    QString FooterHtml(int Index) const;
    QString BodyHtml() const;
    QTextDocument &BodyDocument() const { return *FBody; }

    // Page Index (from 0) as drawn, recorded when first asked for.
    const TReportPage &Page(int Index);
    const TPageResources &Resources() const { return *FResources; }
    // The outline entries in document order.
    const std::vector<TReportOutlineEntry> &Outline();
    // The cells of a spreadsheet export of the body.
    std::vector<TReportSheetCell> SheetCells();

    // Paints page Index (from 0) with the painter's origin at the top left corner of the page's printable area
    // (inside the margins), for a device of DotsPerInch.
    void PaintPage(QPainter &Painter, int Index, double DotsPerInch);
    // The whole page, margins included, as a picture of DotsPerInch.
    QImage RenderPage(int Index, double DotsPerInch);
    // Paints pages From to To (from 1; To 0 = the last) onto a device already set to this report's page layout.
    // False when the device cannot be painted on.
    bool Print(QPagedPaintDevice &Device, int From = 1, int To = 0);

    // The next place after From (or before it, when not Forward) where What stands in a text of a page, going on
    // from the first page after the last; From without a page starts at the beginning (or the end). Not found: a
    // hit without a page.
    TReportFindHit Find(const QString &What, const TReportFindHit &From, bool Forward,
                        Qt::CaseSensitivity Case = Qt::CaseInsensitive);

private:
    void Layout();
    QString BodyText() const;
    QString PageHtml(const TPageText &Text, int Page, int TotalPages) const;
    QTextDocument &PageDocument(std::unique_ptr<QTextDocument> &Cache, const QString &Html);
    std::unique_ptr<QTextDocument> NewDocument(const QString &Html) const;
    void DrawDocuments(QPainter &Painter, int Index);
    void FindOutline();

    QString FTitle;
    QPageLayout FLayout;
    TParts FParts;
    std::unique_ptr<QTextDocument> FBody;
    std::unique_ptr<QTextDocument> FHeaderDoc;
    std::unique_ptr<QTextDocument> FFooterDoc;
    double FWidth = 0;
    double FContentHeight = 0;
    double FHeaderHeight = 0;
    double FFooterHeight = 0;
    double FBodyHeight = 0;

    std::shared_ptr<TPageResources> FResources;
    std::vector<TReportPage> FPages;
    std::vector<bool> FRecorded;
    std::vector<TReportOutlineEntry> FOutline;
    bool FOutlineKnown = false;
    std::vector<TReportSheetCell> FCells;
};
