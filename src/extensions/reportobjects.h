// What reports place in their HTML besides text and pictures: bar codes, which stand in the HTML as picture tags of
// a reserved name and become text objects that paint their bars, and gradient backgrounds, which stand in the HTML
// as reserved colours and become linear gradient brushes once the document is read.
#pragma once

#include "extensions/reportbarcode.h"

#include <QColor>
#include <QMetaType>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

class QTextDocument;

// A linear gradient between two colours, across (horizontal) or downwards (vertical).
struct TReportGradient {
    QColor From;
    QColor To;
    bool Vertical = true;

    bool operator==(const TReportGradient &Other) const
    {
        return From == Other.From && To == Other.To && Vertical == Other.Vertical;
    }
};
Q_DECLARE_METATYPE(TReportGradient)

class TReportObjects
{
public:
    // A report may hold at most this many different gradients.
    static constexpr int MaxGradients = 4096;

    // The HTML that places a bar code (its index in the list is kept in the picture name).
    QString AddBarCode(std::shared_ptr<const TBarCode> BarCode);
    // The colour text that stands for the gradient in a "bgcolor" or "background-color" value.
    QString AddGradient(const TReportGradient &Gradient);

    bool IsEmpty() const { return FBarCodes.empty() && FGradients.empty(); }
    const std::vector<std::shared_ptr<const TBarCode>> &BarCodes() const { return FBarCodes; }
    const std::vector<TReportGradient> &Gradients() const { return FGradients; }

    // Turns the bar code picture tags of Document into bar codes and the reserved background colours into their
    // gradients (tables, table cells, paragraphs and text spans).
    void Apply(QTextDocument &Document) const;

private:
    std::vector<std::shared_ptr<const TBarCode>> FBarCodes;
    std::vector<TReportGradient> FGradients;
};
