// Expressions of report templates: a small Pascal-like language compiled once and evaluated per row. Values are
// read from data set fields, variables and system names; the function group "Специализированные" and a few general
// functions are built in. Nothing in it starts programs or writes files.
#pragma once

#include "platform/uExceptions.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

class TFunctions;

// A template that cannot be read or run: unknown bands, unbalanced markers, a bad expression, a missing picture.
class EReportError : public Exception
{
public:
    using Exception::Exception;
};

// What the names of an expression mean while it is evaluated.
class TReportScope
{
public:
    virtual ~TReportScope() = default;
    // The field of the data set's current row; UpperField is in upper case. Raises EReportError for an unknown
    // data set.
    virtual QVariant FieldValue(const QString &DataSet, const QString &UpperField) = 0;
    // A system name (Date, Time, Now, Page, TotalPages, Line …) or a variable; false when the name is unknown.
    virtual bool NamedValue(const QString &Name, QVariant &Value) = 0;
    // Stores a variable (a dialog function's FileName result).
    virtual void SetVariable(const QString &Name, const QVariant &Value) = 0;
    virtual const TFunctions &Functions() const = 0;
};

class TReportExpressionNode;

// One compiled expression. Grammar, keywords in any letter case:
//   expression = disjunction;  disjunction = conjunction {("or"|"xor") conjunction}
//   conjunction = negation {"and" negation};  negation = "not" negation | comparison
//   comparison = sum [("="|"<>"|"<"|">"|"<="|">=") sum];  sum = product {("+"|"-") product}
//   product = sign {("*"|"/"|"div"|"mod") sign};  sign = ("-"|"+") sign | operand
//   operand = number | 'text' | "(" expression ")" | "<" reference ">" | reference | name "(" [arguments] ")"
//   reference = name ["." ('"FIELD"' | name)]
// "+" adds numbers and joins anything else as text; comparisons compare numbers as numbers, dates as dates and
// everything else as text; "/" divides as floating point, "div" and "mod" as integers.
class TReportExpression
{
public:
    // Compiles Text; raises EReportError «…: <what> (позиция N)» with the position counted from 1.
    explicit TReportExpression(const QString &Text);
    ~TReportExpression();
    TReportExpression(TReportExpression &&) noexcept;
    TReportExpression &operator=(TReportExpression &&) noexcept;

    QVariant Evaluate(TReportScope &Scope) const;
    const QString &Text() const { return FText; }
    // True when the expression reads the page number or the page count.
    bool UsesPage() const;
    // True when the expression is nothing but a field of a data set; DataSet and UpperField then name it.
    bool FieldReference(QString &DataSet, QString &UpperField) const;
    // Calls Visit for every data set name the expression reads fields of.
    void ForEachDataSet(const std::function<void(const QString &DataSet)> &Visit) const;

    // The names the language knows itself (for the template editor).
    static QStringList SystemNames();
    static QStringList GeneralFunctions();

private:
    QString FText;
    std::unique_ptr<TReportExpressionNode> FRoot;
};
