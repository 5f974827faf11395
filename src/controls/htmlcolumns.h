// The column split of the mini-HTML renderer: a text of "<col ...>text</col>" parts becomes columns with their
// widths and background colours.
#pragma once

#include "controls/htmlcolors.h"

#include <QString>
#include <QVector>

// One column of a "<col>" layout: its text, width in pixels (0 = a share of the rest) and background colour.
struct TColDrawData {
    QString Text;
    int Width = 0;
    TColor Color = clNone;
};

// A column tag read: its WIDTH (0 when missing or no number) and, unless MeasureOnly, its BGCOLOR ("cl" names and
// "#" values); the column text is left empty.
TColDrawData HTMLColumnTag(const QString &Tag, bool MeasureOnly);

// The columns of Text. While "<col" occurs: the tag up to its first ">" is removed and read (WIDTH; BGCOLOR unless
// MeasureOnly); when "</col>" then occurs, the text before it becomes a column with the tag's width and colour, and
// the text up to and including "</col>" is removed. A tag without ">" ends the split. The time taken grows with the
// text's length, however many tags are never closed.
QVector<TColDrawData> SplitHTMLColumns(const QString &Text, bool MeasureOnly);
