// What the catalog report parameter window computes without drawing: the sort choices of the attribute setup, and
// the chosen sections of a category tree as the lines of a parameter file and back.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class TAttrSetupList;
class TCategoryTree;

struct TReportSortChoice {
    QString Name;   // the attribute's name
    QString Column; // its products column, upper-cased
};

// The attributes a report may sort by: every definition whose field type is not 2 and whose data type is neither
// -13 nor between -10 and -4.
std::vector<TReportSortChoice> ReportSortChoices(const TAttrSetupList &List);

// Unchecks the first node, then checks every node whose category id is one of the lines (lines marked "^" match no
// node); parents follow from their sub-sections.
void CheckCategoryList(TCategoryTree &Tree, const QStringList &Lines);
// The chosen sections, first node to last: the id of each checked node, "^" and the id of each partly checked node
// other than id 0, each line ending with CR LF.
QString CategoryListText(const TCategoryTree &Tree);
