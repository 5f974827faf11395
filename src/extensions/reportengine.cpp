// Preparing a report: checking the template against the data sets, expanding bands, conditions, expressions and
// pictures into HTML, and handing the result to the page layout.
#include "extensions/reportengine.h"

#include "extensions/reportdata.h"
#include "extensions/reportpictures.h"
#include "extensions/reportscope.h"
#include "extensions/reportvalue.h"

#include <QFileInfo>

namespace
{

class TExpander
{
public:
    TExpander(const TReportTemplate &Template, TReportNames &Names, TReportPictures &Pictures)
        : FTemplate(Template), FNames(Names), FPictures(Pictures)
    {
    }

    // Checks what can be checked before any row is read.
    void Check()
    {
        QStringList bands;
        CheckNodes(FTemplate.Body, bands, false);
        CheckNodes(FTemplate.PageHeader, bands, true);
        CheckNodes(FTemplate.PageFooter, bands, true);
    }

    void Expand(const TReportNodes &Nodes, QString &Out, TPageText *Pieces = nullptr)
    {
        for (const TReportNode &node : Nodes) {
            switch (node.Kind) {
            case TReportNode::nkText:
                Out += node.Text;
                break;
            case TReportNode::nkExpression:
                if (Pieces && node.Expression->UsesPage()) {
                    Pieces->Pieces.push_back({Out, nullptr, false});
                    Out.clear();
                    Pieces->Pieces.push_back({QString(), node.Expression, node.InTag});
                } else
                    Out += ReportValueToHtml(Evaluate(node), node.InTag);
                break;
            case TReportNode::nkBand:
                Band(node, Out, Pieces);
                break;
            case TReportNode::nkCondition:
                Expand(ReportValueToBool(Evaluate(node)) ? node.Children : node.Else, Out, Pieces);
                break;
            case TReportNode::nkPicture:
                Picture(node, Out, Pieces);
                break;
            }
        }
    }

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

    QVariant Evaluate(const TReportNode &Node)
    {
        try {
            return Node.Expression->Evaluate(FNames);
        } catch (const EReportError &error) {
            Fail(Node.Line, error.Message());
        }
    }

    void CheckExpression(const TReportNode &Node, bool InPageText, bool PageAllowed)
    {
        if (!Node.Expression)
            return;
        const TReportExpression &expression = *Node.Expression;
        const bool usesPage = expression.UsesPage();
        if (usesPage && !InPageText)
            Fail(Node.Line, QStringLiteral("номер страницы и число страниц («%1») читаются только в колонтитулах")
                                .arg(expression.Text()));
        if (usesPage && !PageAllowed)
            Fail(Node.Line, QStringLiteral("номер страницы в колонтитуле читается только выражением в скобках, "
                                           "а не в условии или имени рисунка («%1»)")
                                .arg(expression.Text()));
        expression.ForEachDataSet([&](const QString &DataSet) {
            if (!FNames.FindDataSet(DataSet) && DataSet.compare(QStringLiteral("qData"), Qt::CaseInsensitive) != 0)
                Fail(Node.Line,
                     QStringLiteral("нет набора данных «%1» (выражение «%2»)").arg(DataSet, expression.Text()));
            if (usesPage && DataSet.compare(QStringLiteral("qData"), Qt::CaseInsensitive) != 0)
                Fail(Node.Line, QStringLiteral("выражение с номером страницы не читает поля наборов данных («%1»)")
                                    .arg(expression.Text()));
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
                if (Bands.contains(node.Text, Qt::CaseInsensitive))
                    Fail(node.Line,
                         QStringLiteral("полоса «%1» вложена в полосу того же набора данных").arg(node.Text));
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
                for (const TReportNode &part : node.Else)
                    CheckExpression(part, InPageText, false);
                break;
            }
        }
    }

    void Band(const TReportNode &Node, QString &Out, TPageText *Pieces)
    {
        TReportDataSet *dataSet = FNames.FindDataSet(Node.Text);
        if (dataSet->Active())
            dataSet->First();
        else
            dataSet->Open();
        int line = 0;
        while (!dataSet->Eof()) {
            FNames.Lines.push_back(++line);
            Expand(Node.Children, Out, Pieces);
            FNames.Lines.pop_back();
            dataSet->Next();
        }
    }

    void Picture(const TReportNode &Node, QString &Out, TPageText *Pieces)
    {
        QString source;
        for (const TReportNode &part : Node.Else)
            source += part.Kind == TReportNode::nkText ? HtmlUnescape(part.Text) : ReportValueToText(Evaluate(part));
        const QString file = FPictures.Resolve(source);
        if (file.isEmpty())
            return;
        Expand(Node.Children, Out, Pieces);
        Out += FPictures.Register(file).toHtmlEscaped();
        Expand(Node.After, Out, Pieces);
    }

    const TReportTemplate &FTemplate;
    TReportNames &FNames;
    TReportPictures &FPictures;
};

} // namespace

TReport::TReport()
{
    Clear();
}

TReport::~TReport() = default;

std::shared_ptr<TReportPictures> TReport::NewPictures(const QString &TemplateFile) const
{
    QStringList folders{TemplateFile.isEmpty() ? QString() : QFileInfo(TemplateFile).absolutePath()};
    folders << PictureFolders;
    return std::make_shared<TReportPictures>(folders);
}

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

void TReport::Clear()
{
    FTemplate = TReportTemplate();
    FPictures = NewPictures(QString());
}

void TReport::SetVariable(const QString &Name, const QVariant &Value)
{
    for (TVariable &variable : FVariables)
        if (variable.Name.compare(Name, Qt::CaseInsensitive) == 0) {
            variable.Value = Value;
            return;
        }
    FVariables.push_back({Name, Value});
}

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
    const QDateTime runTime = RunTime.value_or(QDateTime::currentDateTime());
    TReportNames names(FVariables, runTime, Functions);
    for (TReportDataSet *dataSet : FDataSets)
        names.AddDataSet(dataSet);
    TExpander expander(FTemplate, names, *FPictures);
    expander.Check();

    TPreparedReport::TParts parts;
    parts.Title = FTemplate.ReportName;
    parts.Head = FTemplate.Head;
    parts.Tail = FTemplate.Tail;
    parts.Header = expander.PageText(FTemplate.PageHeader);
    parts.Footer = expander.PageText(FTemplate.PageFooter);
    expander.Expand(FTemplate.Body, parts.Body);
    parts.Variables = names.Variables();
    parts.RunTime = runTime;
    parts.Functions = Functions;
    parts.Functions.Dialogs = nullptr;
    parts.Pictures = FPictures;
    parts.Layout = Layout.value_or(FTemplate.Page);
    return std::make_unique<TPreparedReport>(std::move(parts));
}
