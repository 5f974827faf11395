// Line layout of the mini-HTML renderer: lines measured and then drawn, text runs cut, fitted, measured and drawn.
#include "controls/htmllayout.h"

#include "controls/uPaintedText.h"

namespace
{

// The number of blanks that end Text.
int TrailingBlankCount(const QString &Text)
{
    qsizetype Count = 0;
    while (Count < Text.size() && Text.at(Text.size() - 1 - Count) == QLatin1Char(' '))
        ++Count;
    return int(Count);
}

} // namespace

THTMLLayout::THTMLLayout(THTMLCanvas &Canvas, const THTMLDrawParams &Params, THTMLDrawResult &Result)
    : FCanvas(Canvas), FParams(Params), FResult(Result), FBaseFont(Canvas.Font()), FStartBack(Canvas.BackgroundColor())
{
}

int THTMLLayout::Run(const QString &Text, const QRect &Rect)
{
    FLayoutRect = {Rect.left(), Rect.top(), Rect.left() + Rect.width(), Rect.top() + Rect.height()};
    const int WorkLeft = FLayoutRect.L + 1;
    THTMLFont MeasureFont = FBaseFont;
    THTMLFont DrawFont = FBaseFont;
    int Top = FLayoutRect.T;
    int Height = 0;
    qsizetype Pos = 0;
    // The line before left less than its stop height below it: the next line is drawn only when it fits whole.
    bool NearBottom = false;
    while (Pos < Text.size()) {
        FCanvas.SetFont(MeasureFont);
        const int NotedLinks = FLinkCounter;
        const int NotedPictures = FPictureCounter;
        const int NotedLevel = FListLevel;
        const bool NotedInLink = FInLink;
        const QString NotedTarget = FLinkTarget;
        TLine Line;
        Line.Gh = FCanvas.TextHeight();
        Line.Height = Line.Gh;
        Line.Box = {WorkLeft, Top, FLayoutRect.R, Top + Line.Gh};
        QString Markup;
        Markup.reserve(qMin<qsizetype>(Text.size() - Pos, 256));
        const qsizetype Start = Pos;
        const qsizetype PlainBefore = FResult.PlainText.size();
        Compose(Text, Pos, Markup, Line, TPass::Measure);
        if (Pos == Start) {
            // Every line takes at least one character, whatever the markup, so the layout always ends.
            Markup += Text.at(Pos);
            ++Pos;
        }
        MeasureFont = FCanvas.Font();
        FInLink = NotedInLink;
        FLinkTarget = NotedTarget;
        const int LineHeight = Line.Bottom() - Top;
        if (NearBottom && Top + LineHeight > FLayoutRect.B) {
            // The lines below the box are not drawn (a last line in a smaller font than the one before still is).
            FResult.PlainText.truncate(PlainBefore);
            if (PaintedTextListener)
                AddLost(StripHTMLTags(Text.mid(Start)).simplified());
            break;
        }
        FResult.Width = qMax(FResult.Width, Line.X);
        if (FParams.MeasureOnly) {
            if (Line.ControlHit || Line.LinkHit)
                FResult.Hit = true;
        } else {
            TBox Box = {WorkLeft, Top, FLayoutRect.R, Top + LineHeight};
            if (FAlign == 1 && Box.R - Line.X > Box.L)
                Box.L = Box.R - Line.X;
            else if (FAlign == 2 && Box.R - Box.L - Line.X > 0)
                Box.L += (Box.R - Box.L - Line.X) / 2;
            Box.L += FIndent;
            Line.Box = Box;
            FCanvas.SetFont(DrawFont);
            FLinkCounter = NotedLinks;
            FPictureCounter = NotedPictures;
            FListLevel = NotedLevel;
            qsizetype DrawPos = 0;
            QString Unused;
            Compose(Markup, DrawPos, Unused, Line, FParams.LocateControl ? TPass::Locate : TPass::Draw);
            DrawFont = FCanvas.Font();
            if (PaintedTextListener && Line.X > 0)
                FPaintedBox |= QRect(Box.L, Top, Line.X, LineHeight);
            const int TextBottom = Box.B - Line.PicShift;
            if ((Line.LinkHit && FParams.MouseY >= TextBottom - Line.Gh && FParams.MouseY <= TextBottom) ||
                Line.ControlHit)
                FResult.Hit = true;
        }
        Top += LineHeight;
        Height += LineHeight;
        NearBottom = !FParams.MeasureOnly && Top + Line.Gh > FLayoutRect.B;
    }
    return Height;
}

void THTMLLayout::Compose(const QString &Src, qsizetype &Pos, QString &Markup, TLine &Line, TPass Pass)
{
    Line.X = 0;
    Line.PlainEmpty = true;
    Line.PlainEndsBlank = false;
    Line.LiSeen = false;
    Line.TrailingBlank = 0;
    Line.LinkHit = false;
    Line.ControlHit = false;
    FSub = false;
    FSup = false;
    FLtPos = -2;
    FBlankPos = -2;
    FLinkStartedOnLine = false;
    FFocusStartedOnLine = false;
    if (Pass == TPass::Draw && FParaBack)
        FCanvas.FillRect(QRect(FLayoutRect.L, Line.Box.T, FLayoutRect.R - FLayoutRect.L, Line.Bottom() - Line.Box.T),
                         FBack);
    bool Done = false;
    while (!Done && Pos < Src.size())
        Done = Src.at(Pos) == '<' ? ComposeTag(Src, Pos, Markup, Line, Pass) : ComposeRun(Src, Pos, Markup, Line, Pass);
    Line.X -= Line.TrailingBlank;
    if (Pass == TPass::Draw && FFocusActive)
        DrawFocusPart(Line, FFocusStartedOnLine ? FFocusStart : Line.Box.L + 1, Line.Left());
}

bool THTMLLayout::ComposeRun(const QString &Src, qsizetype &Pos, QString &Markup, TLine &Line, TPass Pass)
{
    if (FLtPos != -1 && FLtPos < Pos)
        FLtPos = Src.indexOf('<', Pos);
    qsizetype End = FLtPos < 0 ? Src.size() : FLtPos;
    if (FParams.WordWrap) {
        if (FBlankPos != -1 && FBlankPos < Pos)
            FBlankPos = Src.indexOf(' ', Pos);
        if (FBlankPos >= 0 && FBlankPos < End)
            End = FBlankPos + 1;
    }
    const QStringView Raw = QStringView(Src).mid(Pos, End - Pos);
    bool Shortened = false;
    const QString Run = HTMLRunEntities(Raw.toString(), &Shortened);
    const bool Measuring = Pass == TPass::Measure;
    if (FHidden) {
        if (Measuring)
            FResult.PlainText += Run;
        Pos = End;
        return false;
    }
    int Underline = -1;
    const QString Display = HTMLDisplayText(Run, &Underline);
    const int Height = FCanvas.TextHeight();
    if (Measuring) {
        Line.Height = qMax(Line.Height, Height);
        if (FSub)
            Line.SubExtra = qMax(Line.SubExtra, Height / 4);
        if (FSup)
            Line.SupExtra = qMax(Line.SupExtra, Height / 4);
    }
    const int Width = FCanvas.TextWidth(Display);
    const int Left = Line.Left();
    Line.X += Width;
    // Blanks that end the line take no room: they are taken off the line's width at its end, so a right-aligned or
    // centred line stands by its last visible character and a label sized to its caption shows all of it.
    const int EndBlanks = Shortened ? 0 : TrailingBlankCount(Display);
    int TrailingBlank = EndBlanks > 0 ? FCanvas.TextWidth(Display.right(EndBlanks)) : 0;
    if (EndBlanks > 0 && EndBlanks == Display.size())
        TrailingBlank += Line.TrailingBlank; // blanks only: the blanks before them end the line too
    if (HitPass(Pass) && FInLink && MouseIn(Left, Line.Box.T, Width, Line.Bottom() - Line.Box.T)) {
        Line.LinkHit = true;
        FLinkHitThis = true;
        FResult.LinkUnderMouse = FLinkTarget;
    }
    if (Pass == TPass::Draw)
        DrawRun(Display, Underline, Width, Height, EndBlanks, Line);
    if (!Measuring) {
        Line.TrailingBlank = TrailingBlank;
        Pos = End;
        return false;
    }
    const int LineWidth = Line.Box.R - Line.Box.L;
    const bool FirstText = Line.PlainEmpty;
    const bool BlanksOnly = EndBlanks > 0 && EndBlanks == Display.size(); // takes no room at the line's end
    const bool Fits =
        BlanksOnly || Line.X < LineWidth || Width >= LineWidth || (!Line.PlainEmpty && !Line.PlainEndsBlank);
    if (!Run.isEmpty()) {
        Line.PlainEmpty = false;
        Line.PlainEndsBlank = Run.endsWith(' ');
    }
    if (Fits || !FParams.WordWrap) {
        Markup += Raw;
        Pos = End;
        Line.TrailingBlank = TrailingBlank;
        FResult.PlainText += Run;
        if (!Fits && !FirstText) {
            // Without word wrap the line is cut here: nothing after it is laid out.
            Pos = Src.size();
            return true;
        }
        return false;
    }
    Line.X -= Width;
    return true;
}

bool THTMLLayout::ComposeTag(const QString &Src, qsizetype &Pos, QString &Markup, TLine &Line, TPass Pass)
{
    const qsizetype Remaining = Src.size() - Pos;
    if (Remaining <= 2) {
        Pos = Src.size();
        return true;
    }
    const qsizetype Close = Src.indexOf('>', Pos);
    const QString Tag = Close < 0 ? Src.mid(Pos) : Src.mid(Pos, Close - Pos + 1);
    const TTagOutcome Outcome = HandleTag(Tag, Remaining, Line, Pass);
    if (Outcome.NoFit && Pass == TPass::Measure)
        return true;
    if (Close < 0) {
        Pos = Src.size();
        return true;
    }
    if (Pass == TPass::Measure)
        Markup += Tag;
    Pos = Close + 1;
    return Outcome.LineEnds;
}

void THTMLLayout::DrawRun(const QString &Display, int Underline, int Width, int Height, int EndBlanks,
                          const TLine &Line)
{
    // Ordinary text sits on the line's base; superscript above it, subscript below it.
    int Bottom = Line.Box.T + Line.Height + Line.SupExtra - Line.PicShift;
    if (FSup)
        Bottom -= Line.SupExtra;
    if (FSub)
        Bottom += Line.SubExtra;
    const int Left = Line.Left() - Width;
    const QRect RunRect(Left, Line.Box.T, Line.Box.R - Left, Bottom - Line.Box.T);
    const bool Ellipsis = !FParams.WordWrap;
    if (FBack != clNone)
        FCanvas.FillRect(QRect(Left, Bottom - Height, Width, Height), FBack);
    // Blanks that end the line may reach past its right edge (they take no room there); they are not drawn then,
    // so that they never make the text before them look cut.
    const bool BlanksPastEdge = EndBlanks > 0 && Line.Left() > Line.Box.R;
    const QString Shown = BlanksPastEdge ? Display.chopped(EndBlanks) : Display;
    if (!BlanksPastEdge || !Shown.isEmpty()) {
        if (FShadow)
            FCanvas.DrawText(RunRect.translated(FParams.ShadowOffset, FParams.ShadowOffset), Shown, Underline,
                             FParams.ShadowColor, Ellipsis);
        FCanvas.DrawText(RunRect, Shown, Underline, FCanvas.Font().Color, Ellipsis);
    }
    if (Width > RunRect.width() && PaintedTextListener)
        NoteCutRun(Shown, RunRect.width(), Ellipsis);
    if (FInLink && FFocusActive)
        FResult.FocusedLinkTarget = FLinkTarget;
    if (FWave)
        DrawWave(Left, Left + Width, Bottom);
}

void THTMLLayout::NoteCutRun(const QString &Display, int Room, bool Ellipsis)
{
    // The characters that end within the room show (with an ellipsis, those before it).
    const int Shown = Ellipsis ? Room - FCanvas.TextWidth(QString(QChar(0x2026))) : Room;
    qsizetype Count = 0;
    while (Count < Display.size() && FCanvas.TextWidth(Display.left(Count + 1)) <= Shown)
        ++Count;
    const QString Rest = Display.mid(Count).trimmed();
    if (Rest.isEmpty())
        return;
    AddLost(Rest);
    FElided = FElided || Ellipsis;
}

void THTMLLayout::AddLost(const QString &Text)
{
    if (Text.isEmpty())
        return;
    if (!FLost.isEmpty())
        FLost += QLatin1Char(' ');
    FLost += Text;
}

void THTMLLayout::DrawWave(int Left, int Right, int Bottom)
{
    int X = (Left / 2) * 2;
    int Offset = X % 4 == 0 ? 2 : 0;
    QVector<QPoint> Points{QPoint(X, Bottom - 1 + Offset)};
    while (X < Right) {
        X += 2;
        Offset = Offset == 2 ? 0 : 2;
        Points.append(QPoint(X, Bottom - 1 + Offset));
    }
    FCanvas.DrawPolyline(Points, clRed);
}

void THTMLLayout::DrawFocusPart(const TLine &Line, int From, int To)
{
    const int Bottom = Line.Box.B - Line.PicShift;
    FCanvas.DrawFocusRect(QRect(From - 1, Bottom - Line.Gh, To - From + 2, Line.Gh));
}

bool THTMLLayout::MouseIn(int L, int T, int W, int H) const
{
    return FParams.MouseX >= L && FParams.MouseX < L + W && FParams.MouseY >= T && FParams.MouseY < T + H;
}
