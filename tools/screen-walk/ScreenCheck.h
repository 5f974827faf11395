// What a person would find wrong with a window: texts he does not get whole (the program's own painters say what
// they left out; Qt's widgets are measured with font metrics against their room), notices and panels lying over
// another widget's text, windows larger than the designed screen or with a large empty area, and texts of the
// program's own still in Russian when another language is on.
#pragma once

#include "DataTexts.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QString>

class QWidget;

// One visible text of a window: the widget that shows it, the text as a reader sees it, where it lies on the window,
// and whether the reader gets it whole.
struct TScreenText {
    QWidget *Widget = nullptr;
    QString WidgetName; // a path of object names (class names where there is none) below the window
    QString Text;
    QRect Area; // window coordinates, only the part not hidden by the widget's parents; empty when not known
    bool Cut = false;
    QString Why; // what makes it cut ("needs 120x16, has 80x16", "left out: …")
    // The cut texts of the widget make one finding (the cells of a grid's column).
    bool OneFinding = false;
    // A plug-in's text (its windows, controls and menu entries): the plug-in's words, not the program's.
    bool PlugIn = false;
};

struct TScreenFinding {
    QString Widget;
    QString Text;
    bool operator==(const TScreenFinding &Other) const = default;
};

struct TCheckOptions {
    // Grid columns whose values a customer needs (matched against the column's field name, any letter case): a cut
    // cell of another column is not reported.
    QRegularExpression NeededColumns{QStringLiteral("name|price|qty|quant|amount|sum|stock|state|value"),
                                     QRegularExpression::CaseInsensitiveOption};
    // Reports notices and panels lying over another widget's text (off for the picture of a notice itself).
    bool Overlaps = true;
    // Reports a window larger than the designed screen (dialogs).
    bool WindowSize = false;
    // Reports a large empty area of the window (dialogs; not on a page that shares its window's size with a fuller
    // page).
    bool EmptyArea = false;
    QSize DesignedScreen{913, 604};
};

// Everything the checks find in a window as it is painted now.
struct TWindowCheck {
    QImage Picture; // the window as it was painted for the check
    QList<TScreenText> Texts;
    QList<TScreenFinding> Cut;
    QList<TScreenFinding> Overlaps; // Widget: "COVERING over COVERED"
    QList<TScreenFinding> Window;   // Widget: the window; Text: what is wrong with its size
};

// Paints the window (as grabbing it does) while listening to the program's painters, and checks it.
TWindowCheck CheckWindow(QWidget *Window, const TCheckOptions &Options = {});

// Texts that a reader does not get whole (CheckWindow's Cut).
QList<TScreenFinding> CutTexts(QWidget *Window);

// Texts holding Cyrillic letters that are not data.
QList<TScreenFinding> UntranslatedTexts(const QList<TScreenText> &Texts, const TDataTexts &Data);
QList<TScreenFinding> UntranslatedTexts(QWidget *Window, const TDataTexts &Data);
