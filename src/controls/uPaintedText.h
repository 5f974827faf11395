// What the program's own text painters (the mini-HTML renderer, the tab strip, the speed button, the grid's cells and
// header) painted: each tells a listener the whole text, the box it gave it, where its lines lie and what it left out,
// so that a check of the screens sees the painted result instead of asking the widgets how much room they need.
// Nobody listens in normal use; a painter then only tests one pointer.
#pragma once

#include <QRect>
#include <QString>
#include <functional>

class QPainter;
class QWidget;

// Which painter reports.
enum class TTextPainter { Html, Tab, SpeedButton, GridCell, GridHeader };

struct TPaintedText {
    TTextPainter Painter = TTextPainter::Html;
    // The widget painted on; null when the painter draws into a picture or onto a printer.
    QWidget *Widget = nullptr;
    QString Text; // the whole text as a reader would read it
    // What the reader does not get: the end an ellipsis replaced, the part of a run clipped by its box, the lines
    // below the box that were never drawn. Empty when the painter drew everything it was given.
    QString Lost;
    // The box the painter gave the text, cut by the painter's clipping; widget coordinates.
    QRect Room;
    // Where the text's lines lie as laid out (as wide and as tall as they are, wherever Room ends); widget
    // coordinates. Empty when nothing was drawn.
    QRect Painted;
    bool Elided = false; // the painter ended the text in an ellipsis
    int Column = -1;     // grid cells and header sections: the column's index
    QString Field;       // grid cells and header sections: the column's field name
};

using TPaintedTextListener = std::function<void(const TPaintedText &)>;

// The listener while one listens, else null. Painters test it before they make a report.
extern TPaintedTextListener *PaintedTextListener;

// Gives Text to the listener with Room and Painted mapped from the painter's coordinates to its widget's, Room cut by
// the painter's clip, and the widget filled in from the painter's device.
void ReportPaintedText(const QPainter &Painter, TPaintedText Text);

// Notes a text drawn as Shown, its elided form (the start and an ellipsis), when the two differ.
void NoteElided(TPaintedText &Text, const QString &Shown);

// Listens while it exists; a watch made while another listens takes over and gives the listener back at its end.
class TPaintedTextWatch
{
public:
    explicit TPaintedTextWatch(TPaintedTextListener Listener);
    ~TPaintedTextWatch();
    TPaintedTextWatch(const TPaintedTextWatch &) = delete;
    TPaintedTextWatch &operator=(const TPaintedTextWatch &) = delete;

private:
    TPaintedTextListener FListener;
    TPaintedTextListener *FPrevious;
};
