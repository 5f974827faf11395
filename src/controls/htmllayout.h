// Line layout of the mini-HTML renderer (used by DrawHTMLText only): the two passes per line, the line composer
// that cuts text runs and measures or draws them, and the tag handling that changes the shared line state.
#pragma once

#include "controls/htmldrawing.h"

class THTMLLayout
{
public:
    THTMLLayout(THTMLCanvas &Canvas, const THTMLDrawParams &Params, THTMLDrawResult &Result);

    // Lays out prepared text (entities done, no CR/LF) in Rect: measures every line and draws it unless measuring
    // only. Returns the height of the lines laid out. The state of tags carries over to the next call.
    int Run(const QString &Text, const QRect &Rect);

    // What the drawing calls so far painted: the lines' extent (as wide as their text), and, while somebody listens
    // to painted texts, what they left out (ends of runs their box clipped or elided, lines below the box).
    const QRect &PaintedBox() const { return FPaintedBox; }
    const QString &Lost() const { return FLost; }
    bool Elided() const { return FElided; }

private:
    // Measure: cuts lines, measures, collects the plain text. Draw: draws the line's markup. Locate: the drawing
    // pass of a locate-control call, which only hit-tests.
    enum class TPass { Measure, Draw, Locate };

    // A rectangle by its edges; right and bottom are exclusive.
    struct TBox {
        int L = 0;
        int T = 0;
        int R = 0;
        int B = 0;
    };

    struct TLine {
        TBox Box;   // the line's rectangle in this pass
        int X = 0;  // position reached, from the line's left edge
        int Gh = 0; // text height of the font at the line's start
        int Height = 0;
        int SubExtra = 0;
        int SupExtra = 0;
        int PicShift = 0;            // picture alignment shift
        int TrailingBlank = 0;       // width of the blanks that end the line so far
        bool PlainEmpty = true;      // no text on the line yet
        bool PlainEndsBlank = false; // the line's text so far ends with a blank
        bool LiSeen = false;
        bool LinkHit = false;
        bool ControlHit = false;
        int Bottom() const { return Box.T + Height + SubExtra + SupExtra; }
        int Left() const { return Box.L + X; }
    };

    struct TTagOutcome {
        bool LineEnds = false;
        bool NoFit = false;
    };

    static QRect ToRect(const TBox &B) { return QRect(B.L, B.T, B.R - B.L, B.B - B.T); }

    void Compose(const QString &Src, qsizetype &Pos, QString &Markup, TLine &Line, TPass Pass);
    bool ComposeRun(const QString &Src, qsizetype &Pos, QString &Markup, TLine &Line, TPass Pass);
    bool ComposeTag(const QString &Src, qsizetype &Pos, QString &Markup, TLine &Line, TPass Pass);
    void DrawRun(const QString &Display, int Underline, int Width, int Height, int EndBlanks, const TLine &Line);
    // A run wider than its box: the part that does not show is noted as lost.
    void NoteCutRun(const QString &Display, int Room, bool Ellipsis);
    void AddLost(const QString &Text);
    void DrawWave(int Left, int Right, int Bottom);
    void DrawFocusPart(const TLine &Line, int From, int To);
    bool MouseIn(int L, int T, int W, int H) const;
    bool HitPass(TPass Pass) const { return Pass != TPass::Measure || FParams.MeasureOnly; }

    // Tags (their own source file).
    TTagOutcome HandleTag(const QString &Tag, qsizetype Remaining, TLine &Line, TPass Pass);
    TTagOutcome OpenTag(const QString &Tag, QStringView Name, TLine &Line, TPass Pass, THTMLFont &F);
    TTagOutcome CloseTag(QStringView Name, TLine &Line, TPass Pass, THTMLFont &F);
    TTagOutcome Picture(const QString &Tag, const THTMLTagAttrs &Attrs, TLine &Line, TPass Pass);
    TTagOutcome Control(const THTMLTagAttrs &Attrs, TLine &Line, TPass Pass);
    TTagOutcome PlaceElement(int Width, int Height, TLine &Line, TPass Pass);
    void BodyTag(const THTMLTagAttrs &Attrs, TPass Pass);
    void DrawControl(const QString &Type, const QString &Value, int Left, int Width, const TLine &Line);
    // The picture of a source: by name from the container, or by address from the cache (added and loaded there
    // when missing); nullptr for other sources.
    THTMLPicture *LookupPicture(const QString &Source, int Width, int Height);

    THTMLCanvas &FCanvas;
    const THTMLDrawParams &FParams;
    THTMLDrawResult &FResult;
    THTMLFont FBaseFont;
    TColor FStartBack;
    TBox FLayoutRect;

    // State of the call, kept from line to line.
    int FAlign = 0; // 0 left, 1 right, 2 centre
    int FIndent = 0;
    int FListLevel = 0;
    int FLinkCounter = 0;
    int FPictureCounter = 0;
    int FPictureUnderMouse = -1;
    bool FInLink = false;
    QString FLinkTarget;
    bool FLinkHitThis = false;
    int FLinkStartX = 0;
    int FLinkStartTop = 0;
    bool FLinkStartedOnLine = false;
    bool FFocusActive = false;
    int FFocusStart = 0;
    bool FFocusStartedOnLine = false;
    bool FWave = false;
    bool FShadow = false;
    bool FHidden = false;
    bool FParaBack = false;
    bool FSub = false;
    bool FSup = false;
    TColor FBack = clNone; // the "brush": background of text runs and fills
    TColor FLinkSavedBack = clNone;
    TColor FLinkSavedFont = clNone;
    TColor FHiSavedFont = clNone;
    TColor FHiSavedBack = clNone;
    TColor FParaSavedBack = clNone;
    TColor FFontBackSlot = clNone;
    // Next "<" and next blank of the text being composed (-1: none left, -2: not searched yet).
    qsizetype FLtPos = -2;
    qsizetype FBlankPos = -2;
    // What was painted (see PaintedBox).
    QRect FPaintedBox;
    QString FLost;
    bool FElided = false;
};
