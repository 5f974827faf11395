// Product text templates: bracketed commands that insert formatted field values of a product row and picture file
// names, show or drop parts of the text under conditions and run calculations; the calculation runner; the
// module-wide picture defaults and product picture file names.
#pragma once

#include "core/uTemplateRow.h"
#include "extensions/SCR_LEXAN.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// Sets the module-wide picture defaults, once per catalog window build: the no-picture file (full path), the
// currency name, the picture file extension (with its dot, e.g. ".jpg") and the picture folder.
void SetTemplateDefaults(const QString &NoPictureFile, const QString &CurrencyName, const QString &PictureExtension,
                         const QString &PictureFolder);

// File name of a product's picture Index (from 1). With a picture list: the Index-th of its names (only names whose
// file exists in the picture folder when ExistingOnly), empty when there are fewer; names that would leave the
// picture folder are ignored. Without a list: Number + extension for Index below 2, else Number, ".", Index - 1 and
// the extension, with characters not allowed in file names replaced by "-". FullPath prefixes the picture folder.
QString GetPictureFileName(const QString &Number, int Index, const QString &PictureList, bool ExistingOnly,
                           bool FullPath);

// Number of a condition's text: read with "," as separator when it holds a comma, else with "."; 0 when no number.
double TemplateTextToFloat(const QString &Text);

// Formats Value with a number pattern: digits "0" (always shown) and "#" (shown when significant), "." decimal
// point, "," thousands grouping, text in quotes and other characters as they stand, up to three sections separated
// by ";" (positive, negative, zero). Halves round away from zero. Output uses "." as decimal separator and a blank
// between thousands. Empty for infinite or NaN values.
QString FormatFloatPattern(const QString &Pattern, double Value);

struct TVariable {
    QString Name;
    QVariant Value;
};
using TVariables = std::vector<TVariable>;

class TTemplateEvaluation;

// Evaluates one template against a row, a data set, variables and the cell's own text. Each thread keeps the
// templates it evaluated taken apart, so that evaluating one template for many rows reads each only once.
class TIFFParse
{
public:
    TIFFParse(const TTemplateRow *DataSet, bool Flag, const QString &ValueText, TTemplateRow *Row,
              const TTemplateColumn *Column, const TTemplateGrid *Grid, const QString &Template);

    // Processes Result (initially the template) into the evaluated text. Failures of a calculation pass on, and so
    // does the error of an evaluation whose texts go beyond their budget (TTextBudget).
    void Evaluate();
    // Replaces the value of a variable (name compared without regard to ASCII letter case) or appends it.
    void SetVariable(const QString &Name, const QVariant &Value);
    bool GetVariable(const QString &Name, QVariant &Value) const;

    QString Template;
    const TTemplateRow *DataSet = nullptr;
    TVariables Variables;
    QString Result;
    // The row also describes its fields: the names that need a grid's fields ("PICTURE", "FCURSNAME", row fields)
    // are served when a row is given.
    TTemplateRow *Row = nullptr;
    const TTemplateGrid *Grid = nullptr;
    const TTemplateColumn *Column = nullptr;
    QString ValueText;
    bool Flag = false;

private:
    friend class TTemplateEvaluation;

    // What the inserted values, calculation results and joined texts of one evaluation may take.
    TTextBudget FBudget;
};

// Evaluates Template (empty for an empty template). Failures of the evaluation pass to the caller.
QString EvaluateTemplate(const TTemplateRow *DataSet, const QString &Template, const TTemplateGrid *Grid, bool Flag,
                         const QString &ValueText, TTemplateRow *Row, const TTemplateColumn *Column);

// Runs a calculation program for one row.
class TScriptExec
{
public:
    const QStringList &ScriptSource() const { return FScriptSource; }
    // Copies the lines only when their text differs from the current text.
    void SetScriptSource(const QStringList &Lines);
    const TTemplateRow *Row = nullptr;
    // What the texts joined by the program may take (not owned); none: the default limit for each run.
    TTextBudget *Budget = nullptr;

    // Compiles and runs the program (its lines joined by line breaks); an empty value when it produced none.
    TCalcValue Run();

private:
    QStringList FScriptSource;
    // The lines joined by line breaks.
    QString FSourceText;
    TScriptLexAn FLexAn;
};
