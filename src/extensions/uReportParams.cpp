// Sort choices and section lists of the catalog report parameters.
#include "extensions/uReportParams.h"

#include "core/uAttrSetup.h"
#include "core/uCategoryTree.h"

// Filters attribute definitions into sort choices, and carries section choices between a category
// tree and text lines. Both tree functions walk from First through Next and pass over nodes
// without a row; check state 2 is written as a plain id and 1 as an id with a caret.
std::vector<TReportSortChoice> ReportSortChoices(const TAttrSetupList &List)
{
    std::vector<TReportSortChoice> choices;
    for (int i = 0; i < List.Count(); ++i) {
        const TAttrSetupItem &item = *List.GetItem(i);
        if (item.FieldType == 2 || item.DataType == -13 || (item.DataType >= -10 && item.DataType <= -4))
            continue;
        choices.push_back({item.Name, item.FieldName.toUpper()});
    }
    return choices;
}

void CheckCategoryList(TCategoryTree &Tree, const QStringList &Lines)
{
    TCategoryNode *first = Tree.First();
    if (!first)
        return;
    Tree.SetCheckState(first, 0);
    QStringList ids;
    // Trimming drops a CR left over from CR LF line ends. Ids are then compared as text, so "07"
    // does not match id 7.
    for (const QString &line : Lines)
        ids << line.trimmed();
    for (TCategoryNode *node = first; node; node = Tree.Next(node))
        if (node->Row() && ids.contains(QString::number(node->Row()->ID())))
            Tree.SetCheckState(node, 2);
}

QString CategoryListText(const TCategoryTree &Tree)
{
    QString text;
    for (TCategoryNode *node = Tree.First(); node; node = Tree.Next(node)) {
        if (!node->Row())
            continue;
        const int id = node->Row()->ID();
        // A partly checked section 3 followed by its checked child 5 gives the lines "^3" and "5".
        if (node->CheckState == 2)
            text += QString::number(id) + QStringLiteral("\r\n");
        else if (node->CheckState == 1 && id != 0)
            text += QLatin1Char('^') + QString::number(id) + QStringLiteral("\r\n");
    }
    return text;
}
