// What reports place in their HTML besides text and pictures: bar codes, which stand in the HTML as picture tags of
// a reserved name that the document's picture handler paints as bars, and gradient backgrounds, which stand in the
// HTML as reserved colours that become linear gradient brushes when a page is recorded.
#pragma once

#include "extensions/reportbarcode.h"

#include <QBrush>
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

    // Makes Document paint the bar code picture tags as bar codes (its other pictures as before).
    void Install(QTextDocument &Document) const;
    // The gradient brush a reserved background colour stands for; false for any other colour.
    bool GradientBrush(QRgb Color, QBrush &Brush) const;

private:
    std::vector<std::shared_ptr<const TBarCode>> FBarCodes;
    std::vector<TReportGradient> FGradients;
};
