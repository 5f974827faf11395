// Report templates: an HTML document with band markers and bracketed expressions, read into a tree of nodes.
//
//   <title>Report name</title>            the name the report selection lists
//   <!--#page size=A4 orientation=portrait margins=10-->   paper (A3, A4, A5, Letter, Legal), margins in mm
//                                         (one value, or left,top,right,bottom)
//   <!--#pageheader--> … <!--#end-->      printed at the top of every page
//   <!--#pagefooter--> … <!--#end-->      printed at the bottom of every page
//   <!--#band qProducts--> … <!--#end-->  repeated for every row of the data set "qProducts"; bands nest
//   <!--#if expression--> … <!--#else--> … <!--#end-->   printed when the expression is true
//   [expression]                          the value, HTML-escaped; "[[" writes "["; a value longer than
//                                         MaxLaidOutText characters is cut, ending with "…"
//   <img src="[expression]">              a picture whose file is computed; a missing file leaves the picture out
//   <!--#barcode type=ean13 value=[expression] width=40 height=15 text=yes-->
//                                         a bar code of the value (ean13, ean8, upca, code39, code128, qr,
//                                         datamatrix); width and height in mm (the kind's usual size when left
//                                         out), text=no hides the characters under the bars; an empty value shows
//                                         no bar code, a value the kind cannot hold is an error
//   <!--#crosstab data=qA/qB rows=[expression] columns=[expression] value=[expression] function=sum|count
//        rowsort=asc|desc|none columnsort=asc|desc|none rowtotals=yes columntotals=yes rowheader=yes
//        format='#,##0.00' corner='text' total='Итого' maxwidth=250-->
//                                         a cross-tab over every row of qA and, for each, every row of qB
//   <!--#outline expression-->            an entry of the report's outline (its sections tree); entries in
//                                         nested bands become child entries
//   <td bgcolor="[Gradient('#ffffff', '#c8d8f0', 'vertical')]">   a table, cell, paragraph or span filled with a
//                                         linear gradient ('vertical' downwards, 'horizontal' across)
//
// The file names stay those the program passes ("order.fr3", "catalog/…"); their content is this format.
#pragma once

#include "extensions/reportbarcode.h"
#include "extensions/reportcrosstab.h"
#include "extensions/reportexpr.h"

#include <QPageLayout>
#include <QString>
#include <memory>
#include <vector>

class TReportPictures;

struct TReportNode;
using TReportNodes = std::vector<TReportNode>;

struct TReportNode {
    enum TKind { nkText, nkExpression, nkBand, nkCondition, nkPicture, nkBarCode, nkCrossTab, nkOutline };
    TKind Kind = nkText;
    // Text: the literal HTML; Band: the data set name.
    QString Text;
    // Expression and Condition; BarCode: its value; Outline: its text.
    std::shared_ptr<TReportExpression> Expression;
    std::shared_ptr<const TBarCodeSpec> BarCode;
    std::shared_ptr<const TCrossTabSpec> CrossTab;
    // An expression inside a tag (an attribute value): escaped, line breaks kept as they are.
    bool InTag = false;
    // Band and Condition: the content; Picture: the tag up to the picture's file name.
    TReportNodes Children;
    // Condition: the content after "#else"; Picture: the file name.
    TReportNodes Else;
    // Picture: the rest of the tag after the file name.
    TReportNodes After;
    int Line = 0;
};

class TReportTemplate
{
public:
    // An empty template: no name, one blank A4 page.
    TReportTemplate();

    // Reads a template file (UTF-8). Static pictures are checked with Pictures; a missing one is an error, as are
    // unknown markers, unbalanced markers and expressions that do not compile: EReportError names the file and
    // the line.
    static TReportTemplate FromFile(const QString &FileName, const TReportPictures &Pictures);
    static TReportTemplate FromText(const QString &Text, const QString &FileName, const TReportPictures &Pictures);
    // The report name of a template file, without reading it whole: the <title> (or <meta name="report-name">);
    // false when the file is no readable UTF-8 HTML template.
    static bool ReadReportName(const QString &FileName, QString &Name);

    QString FileName;
    QString ReportName;
    // The document text before the body's content (up to and including <body …>) and the closing text.
    QString Head;
    QString Tail;
    TReportNodes Body;
    TReportNodes PageHeader;
    TReportNodes PageFooter;
    // Paper, orientation and margins (A4 portrait, 10 mm, unless the template says otherwise).
    QPageLayout Page;

    // "Шаблон «order.fr3», строка 12: " for messages.
    QString Where(int Line) const;
};

// Replaces the HTML character references of a text written in a template ("&lt;", "&#171;" …) by their characters.
QString HtmlUnescape(const QString &Text);

// The page layout of reports unless a template or the user says otherwise: A4 portrait with 10 mm margins.
QPageLayout DefaultReportPageLayout();
