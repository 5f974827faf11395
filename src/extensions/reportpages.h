// A prepared report: the expanded body laid out on pages, with a page header and footer evaluated for each page.
// It paints a page onto any painter (preview, printer, PDF) and needs no data sets once prepared.
#pragma once

#include "extensions/reportexpr.h"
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

class TPreparedReport
{
public:
    // The resolution reports are laid out in; painting scales from it.
    static constexpr double LayoutDpi = 96;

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
    };

    // Lays the body out on pages; raises EReportError when the header and footer leave no room for it.
    explicit TPreparedReport(TParts Parts);
    ~TPreparedReport();

    const QString &Title() const { return FParts.Title; }
    const QPageLayout &PageLayout() const { return FParts.Layout; }
    // Lays the report out again on other paper or margins.
    void SetPageLayout(const QPageLayout &Layout);
    int PageCount() const;

    // The page header or footer HTML of page Index (from 0).
    QString HeaderHtml(int Index) const;
    QString FooterHtml(int Index) const;
    // The whole body HTML as laid out.
    QString BodyHtml() const;
    // The body document as laid out (its pictures are its image resources).
    QTextDocument &BodyDocument() const { return *FBody; }

    // Paints page Index (from 0) with the painter's origin at the top left corner of the page's printable area
    // (inside the margins), for a device of DotsPerInch.
    void PaintPage(QPainter &Painter, int Index, double DotsPerInch);
    // The whole page, margins included, as a picture of DotsPerInch.
    QImage RenderPage(int Index, double DotsPerInch);
    // Paints pages From to To (from 1; To 0 = the last) onto a device already set to this report's page layout.
    // False when the device cannot be painted on.
    bool Print(QPagedPaintDevice &Device, int From = 1, int To = 0);

private:
    void Layout();
    QString PageHtml(const TPageText &Text, int Page, int TotalPages) const;
    QTextDocument &PageDocument(std::unique_ptr<QTextDocument> &Cache, const QString &Html);
    std::unique_ptr<QTextDocument> NewDocument(const QString &Html) const;

    TParts FParts;
    std::unique_ptr<QTextDocument> FBody;
    std::unique_ptr<QTextDocument> FHeaderDoc;
    std::unique_ptr<QTextDocument> FFooterDoc;
    double FWidth = 0;
    double FContentHeight = 0;
    double FHeaderHeight = 0;
    double FFooterHeight = 0;
    double FBodyHeight = 0;
};
