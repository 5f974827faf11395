// The mini-HTML renderer's one entry point: lays out and draws a text into a rectangle, or only measures it, and
// reports links and controls under a point. Tags, colours and tag stripping of the dialect come with it.
#pragma once

#include "controls/htmlcanvas.h"
#include "controls/htmlcolors.h"
#include "controls/htmlmarkup.h"
#include "controls/htmlpictures.h"
#include "controls/uImageList.h"

#include <QRect>
#include <QString>

class QWidget;

// Inputs of a drawing call; the defaults are what the program's own controls pass.
struct THTMLDrawParams {
    TImageList *ImageList = nullptr; // pictures addressed by "IDX:"
    int MouseX = 0;                  // point to hit-test, relative to the canvas
    int MouseY = 0;
    int FocusLink = -1; // 0-based index of the link that gets a focus rectangle; -1 none
    int HoverLink = -1; // 1-based number of the link under the mouse (as LinkIndexUnderMouse reports)
    int ShadowOffset = 1;
    bool LocateControl = false; // the drawing pass only locates the control whose id is ControlId
    bool MeasureOnly = false;
    bool Print = false;    // printing: "IDX:" pictures are not drawn
    bool Selected = false; // tags do not change the font colour
    bool BlinkVisible = true;
    bool HoverOnlyLinks = false;
    bool WordWrap = true;
    bool ButtonPressed = false;
    double Scale = 1.0;
    TColor LinkColor = clBlue;
    TColor HoverBackColor = clNone;
    TColor HoverTextColor = clNone;
    TColor ShadowColor = clGray;
    QString ControlId; // id to locate with LocateControl
    THTMLPictureCache *PictureCache = nullptr;
    TPictureContainer *PictureContainer = nullptr;
    QWidget *Owner = nullptr; // repainted when a picture finishes decoding
};

// Outputs of a drawing call.
struct THTMLDrawResult {
    bool Hit = false;       // the point lies on a link, a control, or a picture inside a link
    QString LinkUnderMouse; // link target under the point; "ctrl" for a control
    QString PlainText;      // the text runs of all lines, a CR for each BR
    QString FocusedLinkTarget;
    QString LinkTitle; // TITLE of the last link opened
    int Width = 0;     // the widest line
    int Height = 0;    // all lines
    int LinkCount = 0;
    int LinkIndexUnderMouse = -1;
    QRect HoverRect;
    QRect ControlRect;
    QString ControlValue;
    QString ControlId;
    QString ControlType;
};

// Lays out Text in Rect on Canvas and draws it (unless Params.MeasureOnly). The canvas font is the base font; it is
// the same after the call. Returns Result.Hit.
bool DrawHTMLText(THTMLCanvas &Canvas, const QString &Text, const QRect &Rect, const THTMLDrawParams &Params,
                  THTMLDrawResult &Result);
