// Footer labels for a grid's footer-control event: one HTML label per column that shows one, kept across the grid
// making its columns anew.
#pragma once

class QWidget;
class TVTGrid;
class TVTGridColumn;
class TsHtmlLabel;

// The label of Column in Footer, for Control of the grid's footer-control event: the one the column holds, else the
// one made for its place before the grid made its columns anew (each label is tagged with its column's index), else a
// new one; shown, and set into Control. When the column shows none (Shown false), its label is hidden, Control is
// cleared and the result is null. Labels of columns the grid no longer has are hidden.
TsHtmlLabel *GridFooterLabel(const TVTGrid &Grid, QWidget *Footer, const TVTGridColumn &Column, QWidget *&Control,
                             bool Shown);
