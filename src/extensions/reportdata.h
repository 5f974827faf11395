// Data sets of reports: the interface a report band runs over, and a data set whose rows are held in memory, which
// the report module fills from queries and tests fill by hand.
#pragma once

#include "core/uTemplateRow.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

// A named row set read by report bands: the band calls First, then Next until Eof, and reads the current row's
// fields by name (any letter case).
class TReportDataSet
{
public:
    virtual ~TReportDataSet() = default;

    // The name templates use ("qOrder", "qProducts" …); compared without regard to letter case.
    virtual QString UserName() const = 0;
    virtual bool Active() const = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    virtual int RecordCount() const = 0;
    // The field names in upper case, in column order (the template editor lists them).
    virtual QStringList FieldNames() const = 0;
    // The current row's value of the field (name in upper case); an unknown field gives an invalid value.
    virtual QVariant GetValue(const QString &UpperName) const = 0;
};

// A data set whose rows are held in memory, with a move hook run after every Open, First and Next (the report
// module uses it to re-query a detail data set for each row of its master).
class TReportMemoryDataSet : public TReportDataSet
{
public:
    struct TField {
        QString Name; // upper case
        TTemplateFieldKind Kind = TTemplateFieldKind::Text;
    };
    using TRow = std::vector<QVariant>;

    explicit TReportMemoryDataSet(const QString &UserName);

    QString UserName() const override { return FUserName; }
    bool Active() const override { return FActive; }
    // Reads the rows (ReadRows), positions on the first row and runs the move hook.
    void Open() override;
    // Clears the fields and rows; position 0, Eof.
    void Close() override;
    // Eof when there are no rows; position 0; move hook.
    void First() override;
    // Position + 1; Eof once it reaches the row count, the position staying on the last row; move hook.
    void Next() override;
    // Position - 1, not below 0.
    void Prior();
    bool Eof() const override { return FEof; }
    int RecordCount() const override { return int(FRows.size()); }
    QStringList FieldNames() const override;
    // With a current row the row's value; without rows 0, 0.0 or an empty text by the field's kind; an unknown
    // field gives an invalid value.
    QVariant GetValue(const QString &UpperName) const override;

    // Replaces the fields and rows (names are upper-cased); used by ReadRows and by callers that fill by hand.
    void SetFields(const std::vector<TField> &Fields);
    void AppendRow(TRow Row);
    int Position() const { return FPosition; }

    std::function<void()> MoveHook;

protected:
    // Fills the fields and rows when the data set opens; the default keeps what SetFields and AppendRow gave.
    virtual void ReadRows() {}

private:
    void Moved();

    QString FUserName;
    std::vector<TField> FFields;
    QHash<QString, int> FFieldIndex;
    std::vector<TRow> FRows;
    int FPosition = 0;
    bool FEof = true;
    bool FActive = false;
};
