// A query's current row as a template record, so product text templates can be evaluated against a catalog row
// that no grid shows (the product detail window's heading).
#pragma once

#include "core/uTemplateRow.h"

class TNativeQuery;

class TQueryTemplateRow : public TTemplateRow
{
public:
    explicit TQueryTemplateRow(TNativeQuery &Query) : FQuery(Query) {}

    bool FindField(const QString &Name, TTemplateFieldKind &Kind) const override;
    QVariant FieldValue(const QString &Name) const override;
    // A query row does not change.
    void SetFieldText(const QString &, const QString &) override {}

private:
    TNativeQuery &FQuery;
};
