// Preparing a report: checking the template against the data sets, expanding bands, conditions, expressions and
// pictures into HTML, and handing the result to the page layout.
#include "extensions/reportengine.h"

#include "extensions/reportdata.h"
#include "extensions/reportpictures.h"
#include "extensions/reportscope.h"
#include "extensions/reportvalue.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace
{

// The %1 is the index of the entry in FParts.Outline. MoveOutlineAnchors spells the same markup
// out in its pattern, so the two have to change together.
const QString OutlineAnchorHtml = QStringLiteral("<a name=\"rptoutline-%1\"></a>");

// Qt's HTML reader keeps an empty named anchor only when text of the same block follows it: anchors written before
// a paragraph, heading, list item or table cell move into it, so that the outline finds where its sections start.
// Each stretch between two cross-tabs is done on its own; a stretch keeps its length.
void MoveOutlineAnchors(QString &Body, const std::vector<std::pair<qsizetype, int>> &CrossTabsAt)
{
    // Group 1 is a run of anchors, group 2 the opening tag after it, with a table row's tag in
    // front if there is one. Swapping them turns an anchor followed by <tr><td> into <tr><td>
    // followed by the anchor.
    static const QRegularExpression before(
        QStringLiteral("((?:<a name=\"rptoutline-\\d+\"></a>\\s*)+)"
                       "((?:<tr\\b[^>]*>\\s*)?<(?:p|h[1-6]|div|li|pre|blockquote|center|td|th)\\b[^>]*>)"),
        QRegularExpression::CaseInsensitiveOption);
    QString moved;
    qsizetype done = 0;
    // Swapping two captured groups adds and removes nothing, so the offsets in CrossTabsAt still
    // point to the right places afterwards. Cutting at each cross-tab keeps an anchor written
    // before the table from jumping over it into the block that follows.
    const auto stretch = [&](qsizetype To) {
        QString part = Body.mid(done, To - done);
        part.replace(before, QStringLiteral("\\2\\1"));
        moved += part;
        done = To;
    };
    for (const auto &[at, index] : CrossTabsAt)
        stretch(at);
    // The text behind the last cross-tab, or the whole body when there is none.
    stretch(Body.size());
    Body = std::move(moved);
}

// Does the work of one Prepare call: Check walks the template without reading rows, then PageText
// and Expand turn its nodes into HTML and put outline entries, cross-tabs and drawn objects into
// FParts. Expand relies on Check having passed, since Band uses the data set it looks up without
// testing it. The class holds references only, so all four constructor arguments must outlive it.
class TExpander
{
public:
    TExpander(const TReportTemplate &Template, TReportNames &Names, TReportPictures &Pictures,
              TPreparedReport::TParts &Parts)
        : FTemplate(Template), FNames(Names), FPictures(Pictures), FParts(Parts)
    {
    }

    // Checks what can be checked before any row is read.
    void Check()
    {
        // Works as a stack of the enclosing bands' names; each push is undone after the band's
        // children, so it is empty again before the next of the three calls.
        QStringList bands;
        CheckNodes(FTemplate.Body, bands, false);
        CheckNodes(FTemplate.PageHeader, bands, true);
        CheckNodes(FTemplate.PageFooter, bands, true);
    }

    // Appends the nodes' HTML to Out. Pieces is given for the page header and footer only; there
    // an expression with a page number splits the text instead of being evaluated.
    void Expand(const TReportNodes &Nodes, QString &Out, TPageText *Pieces = nullptr)
    {
        for (const TReportNode &node : Nodes) {
            switch (node.Kind) {
            case TReportNode::nkText:
                Out += node.Text;
                break;
            case TReportNode::nkExpression:
                // The page number is not known before the pages are laid out. The text gathered so
                // far becomes a piece of its own, the expression is kept unevaluated as the next
                // piece, and Out starts again empty.
                if (Pieces && node.Expression->UsesPage()) {
                    Pieces->Pieces.push_back({Out, nullptr, false});
                    Out.clear();
                    Pieces->Pieces.push_back({QString(), node.Expression, node.InTag});
                } else
                    Out += ValueHtml(node);
                break;
            case TReportNode::nkBand:
                Band(node, Out, Pieces);
                break;
            case TReportNode::nkCondition:
                // Only the chosen branch is expanded; expressions in the other one are not
                // evaluated at all.
                Expand(ReportValueToBool(Evaluate(node)) ? node.Children : node.Else, Out, Pieces);
                break;
            case TReportNode::nkPicture:
                Picture(node, Out, Pieces);
                break;
            case TReportNode::nkBarCode:
                BarCode(node, Out);
                break;
            case TReportNode::nkCrossTab:
                CrossTab(node, Out);
                break;
            case TReportNode::nkOutline:
                // The second value is the number of bands running at this moment, which gives the
                // entry's depth: 0 outside any band, 1 in a band, 2 in a band within it. The entry
                // goes in before the anchor is written, because the anchor takes its index from
                // the new size.
                FParts.Outline.push_back({ReportValueToText(Evaluate(node)).simplified(), int(FNames.Lines.size())});
                Out += OutlineAnchorHtml.arg(FParts.Outline.size() - 1);
                break;
            }
        }
    }

    // Text "A", a page number and text "B" give three pieces: "A", the expression and "B". When
    // the text ends with the expression, an empty piece closes the list; a text without any
    // content gives no pieces.
    TPageText PageText(const TReportNodes &Nodes)
    {
        TPageText text;
        QString out;
        Expand(Nodes, out, &text);
        if (!out.isEmpty() || !text.Pieces.empty())
            text.Pieces.push_back({out, nullptr, false});
        return text;
    }

private:
    [[noreturn]] void Fail(int Line, const QString &What) const { throw EReportError(FTemplate.Where(Line) + What); }

    // An expression knows only its own text, so its error is raised again with the template line
    // of the node.
    QVariant Evaluate(const TReportNode &Node)
    {
        try {
            return Node.Expression->Evaluate(FNames);
        } catch (const EReportError &error) {
            Fail(Node.Line, error.Message());
        }
    }

    // InPageText tells that the node stands in the page header or footer, PageAllowed that its
    // value may wait until the page is known. Conditions, picture names, bar codes and outline
    // entries are settled during Expand and so cannot wait.
    void CheckExpression(const TReportNode &Node, bool InPageText, bool PageAllowed)
    {
        // Lets the literal parts of a picture name through, which come here together with its
        // expressions.
        if (!Node.Expression)
            return;
        const TReportExpression &expression = *Node.Expression;
        const bool usesPage = expression.UsesPage();
        if (usesPage && !InPageText)
            Fail(Node.Line, QStringLiteral("номер страницы и число страниц («%1») читаются только в колонтитулах")
                                .arg(QuotedInMessage(expression.Text())));
        if (usesPage && !PageAllowed)
            Fail(Node.Line, QStringLiteral("номер страницы в колонтитуле читается только выражением в скобках, "
                                           "а не в условии или имени рисунка («%1»)")
                                .arg(QuotedInMessage(expression.Text())));
        // "qData" passes without a registered data set because it stands for the report variables.
        expression.ForEachDataSet([&](const QString &DataSet) {
            if (!FNames.FindDataSet(DataSet) && DataSet.compare(QStringLiteral("qData"), Qt::CaseInsensitive) != 0)
                Fail(Node.Line, QStringLiteral("нет набора данных «%1» (выражение «%2»)")
                                    .arg(DataSet, QuotedInMessage(expression.Text())));
            // Such an expression is evaluated after the bands have run, when the row it was
            // written for is no longer current; variables are still there.
            if (usesPage && DataSet.compare(QStringLiteral("qData"), Qt::CaseInsensitive) != 0)
                Fail(Node.Line, QStringLiteral("выражение с номером страницы не читает поля наборов данных («%1»)")
                                    .arg(QuotedInMessage(expression.Text())));
        });
    }

    void CheckNodes(const TReportNodes &Nodes, QStringList &Bands, bool InPageText)
    {
        for (const TReportNode &node : Nodes) {
            switch (node.Kind) {
            case TReportNode::nkText:
                break;
            case TReportNode::nkExpression:
                CheckExpression(node, InPageText, true);
                break;
            case TReportNode::nkBand: {
                if (!FNames.FindDataSet(node.Text))
                    Fail(node.Line, QStringLiteral("нет набора данных «%1» для полосы").arg(node.Text));
                // An inner band over the same data set would run it to its end and so cut the
                // outer band short after one row.
                if (Bands.contains(node.Text, Qt::CaseInsensitive))
                    Fail(node.Line,
                         QStringLiteral("полоса «%1» вложена в полосу того же набора данных").arg(node.Text));
                // The name is taken off again after the children, so two bands over one data set
                // may follow each other.
                Bands << node.Text;
                CheckNodes(node.Children, Bands, InPageText);
                Bands.removeLast();
                break;
            }
            case TReportNode::nkCondition:
                CheckExpression(node, InPageText, false);
                CheckNodes(node.Children, Bands, InPageText);
                CheckNodes(node.Else, Bands, InPageText);
                break;
            case TReportNode::nkPicture:
                CheckNodes(node.Children, Bands, InPageText);
                CheckNodes(node.After, Bands, InPageText);
                // A picture node keeps the parts of its file name in Else, and the markup around
                // that name in Children and After.
                for (const TReportNode &part : node.Else)
                    CheckExpression(part, InPageText, false);
                break;
            case TReportNode::nkBarCode:
            case TReportNode::nkOutline:
                CheckExpression(node, InPageText, false);
                break;
            case TReportNode::nkCrossTab:
                CheckCrossTab(node, Bands);
                break;
            }
        }
    }

    void CheckCrossTab(const TReportNode &Node, const QStringList &Bands)
    {
        const TCrossTabSpec &spec = *Node.CrossTab;
        for (const QString &dataSet : spec.DataSets) {
            if (!FNames.FindDataSet(dataSet))
                Fail(Node.Line, QStringLiteral("нет набора данных «%1» для перекрёстной таблицы").arg(dataSet));
            // Gathering the table moves through the data set, which would lose the enclosing
            // band's row.
            if (Bands.contains(dataSet, Qt::CaseInsensitive))
                Fail(Node.Line, QStringLiteral("перекрёстная таблица стоит в полосе набора данных «%1», который "
                                               "сама читает")
                                    .arg(dataSet));
        }
        for (const auto &expression : {spec.Rows, spec.Columns, spec.Value}) {
            if (!expression)
                continue;
            // Rows, columns and value are bare expressions; a temporary node with the cross-tab's
            // line lets CheckExpression handle them. Passing false twice refuses page numbers even
            // in a header or footer.
            TReportNode part;
            part.Expression = expression;
            part.Line = Node.Line;
            CheckExpression(part, false, false);
        }
    }

    QString ValueHtml(const TReportNode &Node)
    {
        const QVariant value = Evaluate(Node);
        // A gradient has no text form to insert, so it is registered among the report's objects
        // and the text AddGradient returns takes its place.
        if (value.userType() == qMetaTypeId<TReportGradient>()) {
            try {
                return FParts.Objects.AddGradient(value.value<TReportGradient>());
            } catch (const EReportError &error) {
                Fail(Node.Line, error.Message());
            }
        }
        return ReportValueToHtml(value, Node.InTag);
    }

    void BarCode(const TReportNode &Node, QString &Out)
    {
        const QString value = ReportValueToText(Evaluate(Node));
        std::shared_ptr<const TBarCode> code;
        try {
            code = TBarCode::Encode(*Node.BarCode, value);
        } catch (const EReportError &error) {
            Fail(Node.Line, error.Message());
        }
        // Encode may return no code without raising an error; then nothing is written.
        if (code)
            Out += FParts.Objects.AddBarCode(std::move(code));
    }

    // Writes nothing into Out: it gathers the data at once, while the enclosing bands stand on
    // their current rows, and notes where the table belongs. The first table met after 120
    // characters is recorded as (120, 0).
    void CrossTab(const TReportNode &Node, QString &Out)
    {
        auto table = std::make_shared<TCrossTab>(Node.CrossTab);
        try {
            table->Gather(FNames);
        } catch (const EReportError &error) {
            Fail(Node.Line, error.Message());
        }
        FParts.CrossTabs.push_back(std::move(table));
        FParts.CrossTabsAt.emplace_back(Out.size(), int(FParts.CrossTabs.size()) - 1);
    }

    void Band(const TReportNode &Node, QString &Out, TPageText *Pieces)
    {
        TReportDataSet *dataSet = FNames.FindDataSet(Node.Text);
        // A data set that is already open is rewound, so that a nested band runs over its rows
        // again for each row of the outer band.
        if (dataSet->Active())
            dataSet->First();
        else
            dataSet->Open();
        int line = 0;
        while (!dataSet->Eof()) {
            // The innermost band's row number is the last element. It counts from 1 and starts
            // anew whenever the band does. An error skips the removal, which does no harm because
            // the names object lives for one Prepare call only.
            FNames.Lines.push_back(++line);
            Expand(Node.Children, Out, Pieces);
            FNames.Lines.pop_back();
            dataSet->Next();
        }
    }

    void Picture(const TReportNode &Node, QString &Out, TPageText *Pieces)
    {
        QString source;
        // Literal parts are HTML source and need their entities decoded, so "a&amp;b.png" names
        // a&b.png; values of expressions are plain text already.
        for (const TReportNode &part : Node.Else)
            source += part.Kind == TReportNode::nkText ? HtmlUnescape(part.Text) : ReportValueToText(Evaluate(part));
        const QString file = FPictures.Resolve(source);
        // Without a file the markup around the name is dropped too, so no broken picture is left
        // in the page.
        if (file.isEmpty())
            return;
        Expand(Node.Children, Out, Pieces);
        Out += FPictures.Register(file).toHtmlEscaped();
        Expand(Node.After, Out, Pieces);
    }

    const TReportTemplate &FTemplate;
    TReportNames &FNames;
    TReportPictures &FPictures;
    TPreparedReport::TParts &FParts;
};

} // namespace

// Clear also creates FPictures, which Prepare dereferences even when no template was ever loaded.
TReport::TReport()
{
    Clear();
}

TReport::~TReport() = default;

// The template's folder comes before PictureFolders. The list is put together at loading time, so
// later changes to PictureFolders have no effect on a template already loaded.
std::shared_ptr<TReportPictures> TReport::NewPictures(const QString &TemplateFile) const
{
    QStringList folders{TemplateFile.isEmpty() ? QString() : QFileInfo(TemplateFile).absolutePath()};
    folders << PictureFolders;
    return std::make_shared<TReportPictures>(folders);
}

// The members are assigned only after reading has succeeded; an error leaves the empty template
// and the fresh pictures that Clear made. A new pictures object for each load also leaves reports
// prepared earlier with the one they share.
void TReport::LoadFromFile(const QString &FileName)
{
    Clear();
    auto pictures = NewPictures(FileName);
    FTemplate = TReportTemplate::FromFile(FileName, *pictures);
    FPictures = pictures;
}

void TReport::LoadFromText(const QString &Text, const QString &FileName)
{
    Clear();
    auto pictures = NewPictures(FileName);
    FTemplate = TReportTemplate::FromText(Text, FileName, *pictures);
    FPictures = pictures;
}

// Variables, data sets and functions stay, so they may be set up before a template is loaded.
void TReport::Clear()
{
    FTemplate = TReportTemplate();
    FPictures = NewPictures(QString());
}

// An existing variable keeps its place and its first spelling: setting "PRICE" after "Price"
// changes the value of "Price".
void TReport::SetVariable(const QString &Name, const QVariant &Value)
{
    for (TVariable &variable : FVariables)
        if (variable.Name.compare(Name, Qt::CaseInsensitive) == 0) {
            variable.Value = Value;
            return;
        }
    FVariables.push_back({Name, Value});
}

// An unknown name gives an invalid value, which looks the same as a variable that was set to one.
QVariant TReport::Variable(const QString &Name) const
{
    for (const TVariable &variable : FVariables)
        if (variable.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return variable.Value;
    return QVariant();
}

void TReport::ClearVariables()
{
    FVariables.clear();
}

// Only the pointer is kept: the data set must stay alive for every Prepare until ClearDataSets is
// called. Its name is looked up through the names object built in Prepare.
void TReport::AddDataSet(TReportDataSet *DataSet)
{
    FDataSets.push_back(DataSet);
}

void TReport::ClearDataSets()
{
    FDataSets.clear();
}

std::unique_ptr<TPreparedReport> TReport::Prepare(const std::optional<QPageLayout> &Layout)
{
    // The moment is taken once, so that the body and the page texts evaluated later show the same
    // time however long the run takes.
    const QDateTime runTime = RunTime.value_or(QDateTime::currentDateTime());
    TReportNames names(FVariables, runTime, Functions);
    for (TReportDataSet *dataSet : FDataSets)
        names.AddDataSet(dataSet);
    TPreparedReport::TParts parts;
    TExpander expander(FTemplate, names, *FPictures, parts);
    // Must come before any expansion, since it rules out the unknown data sets that Band would
    // stumble over.
    expander.Check();

    parts.Title = FTemplate.ReportName;
    parts.Head = FTemplate.Head;
    parts.Tail = FTemplate.Tail;
    // The header and footer are expanded before the body moves the data sets, so fields in them
    // are read from the position the data sets have at the start.
    parts.Header = expander.PageText(FTemplate.PageHeader);
    parts.Footer = expander.PageText(FTemplate.PageFooter);
    expander.Expand(FTemplate.Body, parts.Body);
    if (!parts.Outline.empty())
        MoveOutlineAnchors(parts.Body, parts.CrossTabsAt);
    // Taken after the body, because functions called in it may have set variables; page
    // expressions then see the final values.
    parts.Variables = names.Variables();
    parts.RunTime = runTime;
    parts.Functions = Functions;
    // Expressions with page numbers are evaluated later through this copy of the functions;
    // without dialogs, laying out a page cannot stop to ask for a file.
    parts.Functions.Dialogs = nullptr;
    parts.Pictures = FPictures;
    parts.Layout = Layout.value_or(FTemplate.Page);
    return std::make_unique<TPreparedReport>(std::move(parts));
}
