// Tags of the mini-HTML dialect: what each opening and closing tag does to the line state and the canvas, and the
// pictures and control placeholders placed in a line.
#include "controls/htmllayout.h"

namespace
{

// Upper limit for a SIZE value, applied in FontSizeValue; the base size it falls back to is not
// capped.
constexpr int MaxFontSize = 300;
constexpr int MaxElementSide = 4096;
// Nested lists stop getting deeper here, so with ListStep the text of a list item starts at most
// 50 * 12 = 600 pixels in.
constexpr int MaxListLevel = 50;
constexpr int ListStep = 12;

// Turns a SIZE value into a font size. A plain 1 to 5 picks from the table, so "3" gives 12, while
// "20" stays 20. With PX the number is taken as written, so "3px" gives 3. Zero or less falls back
// to BaseSize.
int FontSizeValue(QString Value, int BaseSize)
{
    Value = Value.toUpper();
    int Size = 0;
    if (Value.contains(QLatin1String("PX"))) {
        Size = HTMLNumber(Value.remove(QLatin1String("PX")));
    } else {
        static const int Sizes[] = {8, 10, 12, 14, 16};
        Size = HTMLNumber(Value);
        // The range test also guards the index: sizes count from 1, the table from 0.
        if (Size >= 1 && Size <= 5)
            Size = Sizes[Size - 1];
    }
    return Size <= 0 ? BaseSize : qMin(Size, MaxFontSize);
}

// Reads a WIDTH or HEIGHT and keeps it within 0 to MaxElementSide, so a page cannot ask for a
// negative or huge box. Picture treats 0 as no size requested.
int ElementSide(const QString &Value)
{
    return qBound(0, HTMLNumber(Value), MaxElementSide);
}

// Decodes the four entities a control's VALUE may hold, in upper or lower case.
QString ControlValue(QString Value)
{
    Value.replace(QLatin1String("&lt;"), QLatin1String("<"), Qt::CaseInsensitive);
    Value.replace(QLatin1String("&gt;"), QLatin1String(">"), Qt::CaseInsensitive);
    Value.replace(QLatin1String("&quot;"), QLatin1String("\""), Qt::CaseInsensitive);
    // The ampersand has to come last. Decoded first, "&amp;lt;" would turn into "&lt;" and then
    // into "<", instead of staying the literal text "&lt;".
    Value.replace(QLatin1String("&amp;"), QLatin1String("&"), Qt::CaseInsensitive);
    return Value;
}

} // namespace

// Applies one tag to the line, the layout state and the font. The handlers change a copy of the
// canvas font, which is put back once at the end if it differs. The outcome tells the caller
// whether the tag ends the line or did not fit in it.
THTMLLayout::TTagOutcome THTMLLayout::HandleTag(const QString &Tag, qsizetype Remaining, TLine &Line, TPass Pass)
{
    THTMLFont F = FCanvas.Font();
    // A closing tag with Remaining under 4, the length of "</B>", goes to OpenTag instead. Its
    // name then starts with a slash, which has no case there, so the tag changes nothing.
    const bool Closing = Tag.size() >= 2 && Tag.at(1) == '/' && Remaining >= 4;
    const TTagOutcome Outcome = Closing ? CloseTag(QStringView(Tag).mid(2), Line, Pass, F)
                                        : OpenTag(Tag, QStringView(Tag).mid(1), Line, Pass, F);
    // Until this point the canvas still has the font from before the tag, so whatever a handler
    // draws or measures itself, such as a bullet or a control, uses that older font.
    if (!(F == FCanvas.Font()))
        FCanvas.SetFont(F);
    return Outcome;
}

// Chooses by the first letter, then by a longer prefix where several tags share it. Name still
// includes the closing bracket, which is how "B>" is told from BR, BLINK and BODY. Letters without
// a prefix test take any tag that starts with them, so a new tag must be checked against the
// existing cases.
THTMLLayout::TTagOutcome THTMLLayout::OpenTag(const QString &Tag, QStringView Name, TLine &Line, TPass Pass,
                                              THTMLFont &F)
{
    const bool Draw = Pass == TPass::Draw;
    TTagOutcome Outcome;
    if (Name.isEmpty())
        return Outcome;
    const THTMLTagAttrs Attrs(Tag);
    switch (Name.at(0).toUpper().unicode()) {
    case 'A': {
        // This comparison comes before the counter is raised and the one with HoverLink after it,
        // so for the same link FocusLink is one lower than HoverLink. Moving the increment would
        // shift the focus frame to another link.
        if (Draw && FLinkCounter == FParams.FocusLink) {
            FFocusActive = true;
            FFocusStart = Line.Left();
            FFocusStartedOnLine = true;
        }
        ++FLinkCounter;
        // Taking the maximum keeps the highest count reached, even when the counter stands lower
        // in a later run over the text.
        FResult.LinkCount = qMax(FResult.LinkCount, FLinkCounter);
        const bool Hovered = FLinkCounter == FParams.HoverLink;
        if (Draw && (!FParams.HoverOnlyLinks || Hovered)) {
            F.Underline = true;
            if (FParams.HoverBackColor != clNone) {
                FLinkSavedBack = FBack;
                FBack = FParams.HoverBackColor;
            }
            if (FParams.HoverTextColor != clNone) {
                FLinkSavedFont = F.Color;
                F.Color = FParams.HoverTextColor;
            }
        }
        // Links take the link colour except in a selected item, which keeps its own text colour,
        // or when the hover colour set just above has to survive for the hovered link in
        // hover-only mode.
        if (!FParams.Selected && !(FParams.HoverOnlyLinks && Hovered && FParams.HoverTextColor != clNone))
            F.Color = FParams.LinkColor;
        const QString Href = Attrs.Value(u"HREF");
        // An A tag without HREF still uses up a link number, but it does not set a target or
        // switch FInLink on.
        if (!Href.isNull()) {
            FLinkTarget = Href;
            FInLink = true;
        }
        const QString Title = Attrs.Value(u"TITLE");
        if (!Title.isNull())
            FResult.LinkTitle = Title;
        // The link's start is kept for CloseTag, which builds the hover rectangle from it. The hit
        // flag is cleared so that a hit on an earlier link does not count for this one.
        FLinkStartX = Line.Left();
        FLinkStartTop = Line.Box.T;
        FLinkStartedOnLine = true;
        FLinkHitThis = false;
        break;
    }
    case 'B':
        if (Name.startsWith(QLatin1String("B>"), Qt::CaseInsensitive)) {
            F.Bold = true;
        } else if (Name.startsWith(QLatin1String("BR"), Qt::CaseInsensitive)) {
            Outcome.LineEnds = true;
            // Text is collected in the Measure pass alone; adding the break in the other passes
            // too would repeat it.
            if (Pass == TPass::Measure)
                FResult.PlainText += '\r';
        } else if (Name.startsWith(QLatin1String("BL"), Qt::CaseInsensitive)) {
            // In the invisible phase the text is coloured like the background rather than left
            // out, so it keeps its width and the line does not jump as it blinks.
            if (!FParams.BlinkVisible)
                F.Color = FStartBack;
        } else if (Name.startsWith(QLatin1String("BO"), Qt::CaseInsensitive)) {
            BodyTag(Attrs, Pass);
        }
        break;
    case 'C':
        return Control(Attrs, Line, Pass);
    case 'E':
        if (Draw)
            FWave = true;
        break;
    case 'F':
        // A FONT tag cut off before its closing bracket is ignored as a whole, so half-read
        // attributes do not change the font.
        if (!Tag.endsWith('>'))
            break;
        if (const QString Face = Attrs.Value(u"FACE"); !Face.isEmpty())
            F.Name = Face.toUpper();
        // A selected item ignores the page's own font colours, so that its text stays in the
        // selection's colours; face and size still apply.
        if (!FParams.Selected) {
            const QString Color = Attrs.Value(u"COLOR");
            if (!Color.isEmpty())
                F.Color = HTMLColorValue(Color.toUpper());
            if (Draw && Attrs.Has(u"BGCOLOR")) {
                FFontBackSlot = FBack;
                const QString Back = Attrs.Value(u"BGCOLOR");
                if (!Back.isEmpty())
                    FBack = HTMLColorValue(Back.toUpper());
            }
        }
        if (Attrs.Has(u"SIZE"))
            F.Size = FontSizeValue(Attrs.Value(u"SIZE"), FBaseFont.Size);
        break;
    case 'H':
        if (Name.startsWith(QLatin1String("HI"), Qt::CaseInsensitive)) {
            if (Draw) {
                FHiSavedFont = F.Color;
                FHiSavedBack = FBack;
                FBack = clHighlight;
                F.Color = clHighlightText;
            }
        } else if (Name.startsWith(QLatin1String("HR"), Qt::CaseInsensitive)) {
            Outcome.LineEnds = true;
            if (Draw) {
                const QString Color = Attrs.Value(u"COLOR").toUpper();
                // The rule runs along the bottom edge of the line box, from its left side to its
                // last pixel column.
                const int Y = Line.Box.B;
                FCanvas.DrawLine(QPoint(Line.Box.L, Y), QPoint(Line.Box.R - 1, Y),
                                 Color.isEmpty() ? clBlack : HTMLColorValue(Color));
            }
        }
        break;
    case 'I':
        if (Name.startsWith(QLatin1String("I>"), Qt::CaseInsensitive)) {
            F.Italic = true;
        } else if (Name.startsWith(QLatin1String("IN"), Qt::CaseInsensitive)) {
            const int X = qBound(0, HTMLNumber(Attrs.Value(u"x")), 100000);
            // The indent moves the position forward but not back: with X at 50, x=30 changes
            // nothing and x=80 moves to 80.
            if (Line.X < X)
                Line.X = X;
        } else if (Name.startsWith(QLatin1String("IM"), Qt::CaseInsensitive)) {
            return Picture(Tag, Attrs, Line, Pass);
        }
        break;
    case 'L':
        // A second LI in the same line is reported as not fitting, so that it starts a line of its
        // own. The first one in a line sets LiSeen and goes on.
        if (Line.LiSeen) {
            Outcome.NoFit = true;
            break;
        }
        Line.LiSeen = true;
        if (Draw && FListLevel >= 1) {
            // Odd levels get a round bullet and even levels an "o". The bullet takes the step just
            // before the text: at level 2 it starts 12 pixels in and the text 24.
            const QString Bullet = FListLevel % 2 == 1 ? QString(QChar(0x2022)) : QStringLiteral("o");
            FCanvas.DrawText(QRect(Line.Left() + (FListLevel - 1) * ListStep, Line.Box.T, ListStep, Line.Gh), Bullet,
                             -1, F.Color, false);
        }
        Line.X += FListLevel * ListStep;
        break;
    case 'P': {
        if (!Tag.endsWith('>'))
            break;
        const QString Align = Attrs.Value(u"ALIGN").toUpper();
        // The three tests are not exclusive: if a value contains several of these words, the last
        // match wins, with CENTER before LEFT before RIGHT. An ALIGN with none of them leaves the
        // alignment as it was.
        if (Align.contains(QLatin1String("RIGHT")))
            FAlign = 1;
        if (Align.contains(QLatin1String("LEFT")))
            FAlign = 0;
        if (Align.contains(QLatin1String("CENTER")))
            FAlign = 2;
        if (Attrs.Has(u"INDENT"))
            FIndent = qBound(0, HTMLNumber(Attrs.Value(u"INDENT")), 100000);
        if (Draw && Attrs.Has(u"BGCOLOR")) {
            // The old background is saved for the closing P tag, and FParaBack tells that tag
            // there is something to restore. The fill spans the full layout width, not just the
            // line box.
            FParaBack = true;
            FParaSavedBack = FBack;
            FBack = HTMLColorValue(Attrs.Value(u"BGCOLOR").toUpper());
            FCanvas.FillRect(
                QRect(FLayoutRect.L, Line.Box.T, FLayoutRect.R - FLayoutRect.L, Line.Bottom() - Line.Box.T), FBack);
        }
        break;
    }
    case 'R':
        F.Rotation = HTMLNumber(Attrs.Value(u"a"), 360);
        break;
    case 'S':
        if (Name.startsWith(QLatin1String("SUB>"), Qt::CaseInsensitive))
            FSub = true;
        else if (Name.startsWith(QLatin1String("SUP>"), Qt::CaseInsensitive))
            FSup = true;
        else if (Name.startsWith(QLatin1String("SH"), Qt::CaseInsensitive))
            FShadow = true;
        else if (Name.startsWith(QLatin1String("S>"), Qt::CaseInsensitive))
            F.StrikeOut = true;
        break;
    case 'U':
        if (Name.startsWith(QLatin1String("U>"), Qt::CaseInsensitive)) {
            F.Underline = true;
        } else {
            // Any U tag other than "U>" opens a list level and ends the line. The level is capped,
            // which also bounds the indent computed from it.
            FListLevel = qMin(FListLevel + 1, MaxListLevel);
            Outcome.LineEnds = true;
        }
        break;
    case 'Z':
        FHidden = true;
        break;
    default:
        break;
    }
    return Outcome;
}

// Undoes what OpenTag set. Most attributes go back to the base font or to off rather than to the
// enclosing tag's value, so nested tags of one kind do not stack; list levels are counted instead.
THTMLLayout::TTagOutcome THTMLLayout::CloseTag(QStringView Name, TLine &Line, TPass Pass, THTMLFont &F)
{
    const bool Draw = Pass == TPass::Draw;
    TTagOutcome Outcome;
    if (Name.isEmpty())
        return Outcome;
    switch (Name.at(0).toUpper().unicode()) {
    case 'A': {
        // Opening tags alone raise FLinkCounter, so here it still holds the number of the link
        // being closed.
        const bool Hovered = FLinkCounter == FParams.HoverLink;
        if (Draw && (!FParams.HoverOnlyLinks || Hovered)) {
            F.Underline = false;
            if (FParams.HoverBackColor != clNone)
                FBack = FLinkSavedBack;
            if (FParams.HoverTextColor != clNone)
                F.Color = FParams.HoverTextColor;
        }
        if (!FParams.Selected)
            F.Color = FBaseFont.Color;
        FInLink = false;
        if (FLinkHitThis && HitPass(Pass)) {
            // A link that began on an earlier line has no start position in this one, so its
            // rectangle begins at the line box. It then covers just the part of the link on this
            // line.
            const int Left = FLinkStartedOnLine ? FLinkStartX : Line.Box.L;
            const int Top = FLinkStartedOnLine ? FLinkStartTop : Line.Box.T;
            FResult.HoverRect = QRect(Left, Top, Line.Left() - Left, Line.Bottom() - Top);
            FResult.LinkIndexUnderMouse = FLinkCounter;
        }
        FLinkHitThis = false;
        if (Draw && FFocusActive) {
            // The same applies to the focus frame: it starts at the link if that began here,
            // otherwise just inside the left edge of the line.
            DrawFocusPart(Line, FFocusStartedOnLine ? FFocusStart : Line.Box.L + 1, Line.Left());
            FFocusActive = false;
        }
        break;
    }
    case 'B':
        if (Name.startsWith(QLatin1String("B>"), Qt::CaseInsensitive))
            F.Bold = false;
        else
            F.Color = FBaseFont.Color;
        break;
    case 'E':
        if (Draw)
            FWave = false;
        break;
    case 'F':
        F.Name = FBaseFont.Name;
        F.Size = FBaseFont.Size;
        if (Draw && !FParams.Selected) {
            F.Color = FBaseFont.Color;
            FBack = FFontBackSlot;
        }
        break;
    case 'H':
        if (Draw && FHiSavedFont != clNone) {
            F.Color = FHiSavedFont;
            FBack = FHiSavedBack;
        }
        break;
    case 'I':
        F.Italic = false;
        break;
    case 'L':
        Outcome.LineEnds = true;
        break;
    case 'P':
        Outcome.LineEnds = true;
        if (Draw && FParaBack) {
            FBack = FParaSavedBack;
            FParaBack = false;
        }
        break;
    case 'R':
        F.Rotation = 0;
        break;
    case 'S':
        if (Name.startsWith(QLatin1String("SU"), Qt::CaseInsensitive)) {
            FSub = false;
            FSup = false;
        } else if (Name.startsWith(QLatin1String("SH"), Qt::CaseInsensitive)) {
            FShadow = false;
        } else {
            F.StrikeOut = false;
        }
        break;
    case 'U':
        // With no list open, a closing UL is treated like a closing U, which keeps the level from
        // dropping below zero.
        if (Name.startsWith(QLatin1String("U>"), Qt::CaseInsensitive) || FListLevel < 1)
            F.Underline = false;
        else
            --FListLevel;
        break;
    case 'Z':
        FHidden = false;
        break;
    default:
        break;
    }
    return Outcome;
}

// Paints the page background in the Draw pass and does nothing in the others.
void THTMLLayout::BodyTag(const THTMLTagAttrs &Attrs, TPass Pass)
{
    if (Pass != TPass::Draw)
        return;
    const QRect Area = ToRect(FLayoutRect);
    if (Attrs.Has(u"BACKGROUND")) {
        const THTMLPicture *Picture = LookupPicture(Attrs.Value(u"BACKGROUND"), 0, 0);
        if (Picture && !Picture->Empty() && Picture->Width() > 0 && Picture->Height() > 0)
            FCanvas.DrawTiled(Area, Picture->CurrentImage());
    }
    const QString Value = Attrs.Value(u"BGCOLOR");
    if (!Value.isEmpty()) {
        const qsizetype Hash = Value.indexOf('#');
        // A value with "#" is read as hex from that sign on, ignoring anything before it; others
        // are looked up as a colour name in lower case.
        const TColor Color = Hash >= 0 ? HTMLHexColor(Value.mid(Hash)) : HTMLColorByName(Value.toLower());
        FBack = Color;
        // A closing FONT tag restores this slot even if its opening tag had no BGCOLOR, so the
        // slot has to hold the body colour as well.
        FFontBackSlot = Color;
        FCanvas.FillRect(Area, Color);
    }
}

// Finds the picture for a source, or returns null. A name without a colon is looked up in the
// container, an address with "://" in the cache, and any other use of a colon finds nothing.
// Either store may be absent.
THTMLPicture *THTMLLayout::LookupPicture(const QString &Source, int Width, int Height)
{
    if (!Source.contains(':'))
        return FParams.PictureContainer ? FParams.PictureContainer->FindPicture(Source) : nullptr;
    if (!Source.contains(QLatin1String("://")) || !FParams.PictureCache)
        return nullptr;
    THTMLPicture *Picture = FParams.PictureCache->FindPicture(Source);
    // The first request for an address adds an entry and starts loading it, with owner and size
    // set beforehand. The result may therefore still be loading or empty, which callers must
    // check.
    if (!Picture) {
        Picture = FParams.PictureCache->AddPicture();
        Picture->SetOwner(FParams.Owner);
        Picture->SetRequestedSize(Width, Height);
        Picture->LoadFromAddress(Source);
    }
    return Picture;
}

// Reserves room for a picture or control at the current position. In a box 200 wide with X at 150,
// a width of 80 is refused in the Measure pass, since 230 exceeds 200. A width of 200 or more is
// accepted anyway, because it would not fit better on a fresh line and would be refused without
// end.
THTMLLayout::TTagOutcome THTMLLayout::PlaceElement(int Width, int Height, TLine &Line, TPass Pass)
{
    TTagOutcome Outcome;
    if (Pass == TPass::Measure && Line.X + Width > Line.Box.R - Line.Box.L && Width < Line.Box.R - Line.Box.L) {
        Outcome.NoFit = true;
        return Outcome;
    }
    Line.X += Width;
    // The line now ends with an element, so no trailing blank is left to account for.
    if (Width > 0)
        Line.TrailingBlank = 0;
    if (Pass == TPass::Measure)
        Line.Height = qMax(Line.Height, Height);
    return Outcome;
}

// Resolves an IMG tag to a picture and a size, draws it, tests it against the mouse and then
// reserves its room. Left is read before PlaceElement moves the line on, so drawing and hit test
// use the same place.
THTMLLayout::TTagOutcome THTMLLayout::Picture(const QString &Tag, const THTMLTagAttrs &Attrs, TLine &Line, TPass Pass)
{
    ++FPictureCounter;
    QString Source = Attrs.Value(u"SRC");
    // The picture under the mouse shows its ALT source instead. Pictures are recognised by their
    // running number, so the numbering must come out the same from pass to pass.
    if (FPictureCounter == FPictureUnderMouse) {
        const QString Alt = Attrs.Value(u"ALT");
        if (!Alt.isNull())
            Source = Alt;
    }
    const int RequestedWidth = ElementSide(Attrs.Value(u"WIDTH"));
    const int RequestedHeight = ElementSide(Attrs.Value(u"HEIGHT"));
    const bool Draw = Pass == TPass::Draw;
    const int Left = Line.Left();
    const int Top = Line.Box.T;
    int Width = 0;
    int Height = 0;
    // "IDX:3" means picture 3 of the image list. Its room scales with the resolution: 16 pixels
    // become 20 at 120 DPI. When printing, the room is kept but nothing is drawn. An index outside
    // the list takes no room.
    if (Source.startsWith(QLatin1String("IDX:"), Qt::CaseInsensitive)) {
        const TImageList *List = FParams.ImageList;
        const int Index = HTMLNumber(Source.mid(4));
        if (List && Index >= 0 && Index < List->Count()) {
            Width = List->Width() * FCanvas.DpiX() / 96;
            Height = List->Height() * FCanvas.DpiY() / 96;
            if (Draw && !FParams.Print)
                FCanvas.DrawPixmap(QPoint(Left, Top), List->Pixmap(Index));
        }
    } else if (!Source.startsWith(QLatin1String("SSYS:"), Qt::CaseInsensitive) &&
               !Source.startsWith(QLatin1String("LSYS:"), Qt::CaseInsensitive)) {
        THTMLPicture *Pic = LookupPicture(Source, RequestedWidth, RequestedHeight);
        if (Pic && (Pic->Loading() || !Pic->Empty()) && RequestedWidth > 0 && RequestedHeight > 0) {
            // The requested box is kept while the picture is still decoding, so the text does not move later; a
            // picture that never loads (a web address, undecodable data) takes no room.
            Width = RequestedWidth;
            Height = RequestedHeight;
            if (Draw && !Pic->Empty())
                Pic->Draw(FCanvas, HTMLFitRect(Pic->Width(), Pic->Height(), Width, Height).translated(Left, Top));
        } else if (Pic && !Pic->Empty()) {
            // Without both WIDTH and HEIGHT the picture gets its own size, so it takes no room
            // until it has loaded.
            Width = Pic->Width();
            Height = Pic->Height();
            if (Draw)
                Pic->Draw(FCanvas, QRect(Left, Top, Width, Height));
        }
    }
    if (HitPass(Pass) && FInLink && MouseIn(Left, Top, Width, Height)) {
        Line.LinkHit = true;
        FLinkHitThis = true;
        FResult.LinkUnderMouse = FLinkTarget;
        FPictureUnderMouse = FPictureCounter;
    }
    const TTagOutcome Outcome = PlaceElement(Width, Height, Line, Pass);
    if (Outcome.NoFit) {
        // The tag will be handled again on the next line, so its number is given back; otherwise
        // the picture would be counted twice.
        --FPictureCounter;
        return Outcome;
    }
    const qsizetype Align = Tag.indexOf(QLatin1String("ALIGN"));
    // This needs the line height that PlaceElement has just updated. With a line height of 40 and
    // Gh of 16, TOP gives a shift of 24 and MIDDLE one of 12.
    if (Pass == TPass::Measure && Align >= 0) {
        if (Tag.indexOf(QLatin1String("\"TOP"), Align) >= 0)
            Line.PicShift = Line.Height - Line.Gh;
        else if (Tag.indexOf(QLatin1String("\"MIDDLE"), Align) >= 0)
            Line.PicShift = (Line.Height - Line.Gh) / 2;
    }
    return Outcome;
}

// Handles a control placeholder: draws it, reports it if it is under the mouse or is the one being
// located, and reserves its room. Without WIDTH the tag is ignored. Check boxes and radio buttons
// have a fixed size, whatever WIDTH says.
THTMLLayout::TTagOutcome THTMLLayout::Control(const THTMLTagAttrs &Attrs, TLine &Line, TPass Pass)
{
    if (!Attrs.Has(u"WIDTH"))
        return {};
    const QString Type = Attrs.Value(u"TYPE").toUpper();
    int Width = ElementSide(Attrs.Value(u"WIDTH"));
    int Height = Line.Gh + 6;
    if (Type == QLatin1String("COMBO")) {
        Height = 25;
    } else if (Type == QLatin1String("BUTTON")) {
        Height = 18;
    } else if (Type == QLatin1String("CHECK") || Type == QLatin1String("RADIO")) {
        Width = 16;
        Height = 16;
    }
    const QString Id = Attrs.Value(u"ID");
    const QString Value = ControlValue(Attrs.Value(u"VALUE"));
    const int Left = Line.Left();
    if (Pass == TPass::Draw)
        DrawControl(Type, Value, Left, Width, Line);
    // The Locate pass finds a control by its ID instead of by the mouse, and fills in the same
    // result fields.
    if ((HitPass(Pass) && MouseIn(Left, Line.Box.T, Width, Height)) ||
        (Pass == TPass::Locate && Id == FParams.ControlId)) {
        Line.ControlHit = true;
        FResult.LinkUnderMouse = QStringLiteral("ctrl");
        FPictureUnderMouse = FPictureCounter;
        FResult.ControlRect = QRect(Left, Line.Box.T, Width, Height);
        FResult.ControlValue = Value;
        FResult.ControlId = Id;
        FResult.ControlType = Type;
    }
    return PlaceElement(Width, Height, Line, Pass);
}

// Draws a control's likeness, placed from the bottom of the line upwards so that it stays at the
// bottom in a taller line. An unknown type draws nothing.
void THTMLLayout::DrawControl(const QString &Type, const QString &Value, int Left, int Width, const TLine &Line)
{
    const int Y = Line.Box.B;
    const int H = Line.Box.B - Line.Box.T;
    const TColor TextColor = FCanvas.Font().Color;
    const auto Text = [&](const QRect &Rect, const QString &S) {
        // HTMLDisplayText sets this to the character to underline; -1 means none.
        int Underline = -1;
        FCanvas.DrawText(Rect, HTMLDisplayText(S, &Underline), Underline, TextColor, false);
    };
    if (Type == QLatin1String("EDIT") || Type == QLatin1String("MASK") || Type == QLatin1String("PASSWORD")) {
        FCanvas.DrawFrame(QRect(Left, Y - H + 3, Width, H - 2), clGray);
        // A password shows one asterisk for each character of its value.
        Text(QRect(Left + 2, Y - H + 4, Width - 2, H - 4),
             Type == QLatin1String("PASSWORD") ? QString(Value.size(), '*') : Value);
    } else if (Type == QLatin1String("COMBO")) {
        FCanvas.DrawFrame(QRect(Left, Y - H + 3, Width, H - 2), clGray);
        // The text stops 19 pixels short of the right edge, where the 16 pixel wide drop-down
        // button begins.
        Text(QRect(Left + 2, Y - H + 6, Width - 19, H - 6), Value);
        FCanvas.DrawFrameControl(THTMLFrameControl::ComboButton, QRect(Left + Width - 19, Y - H + 6, 16, H - 8), false);
    } else if (Type == QLatin1String("CHECK")) {
        FCanvas.DrawFrameControl(THTMLFrameControl::CheckBox, QRect(Left + 2, Y - 15, 13, 15),
                                 Value.toUpper() == QLatin1String("TRUE"));
    } else if (Type == QLatin1String("RADIO")) {
        FCanvas.DrawFrameControl(THTMLFrameControl::RadioButton, QRect(Left + 2, Y - 14, 12, 14),
                                 Value.toUpper() == QLatin1String("TRUE"));
    } else if (Type == QLatin1String("BUTTON")) {
        const QRect Button(Left + 2, Y - 20, Width - 4, 20);
        // The button looks pressed while the mouse is inside it; moving off it shows it released
        // again.
        const bool Pushed = FParams.ButtonPressed && Button.contains(FParams.MouseX, FParams.MouseY);
        FCanvas.DrawFrameControl(THTMLFrameControl::PushButton, Button, Pushed);
        const QString Display = HTMLDisplayText(Value);
        const int TextWidth = FCanvas.TextWidth(Display);
        const int TextHeight = FCanvas.TextHeight();
        const QRect Inner = Button.adjusted(2, 2, -2, -2);
        // Centres the caption. In an inner width of 60, a 40 pixel text starts 10 pixels in; one
        // of 80 starts at the left edge and gets a width of 60. The raw Value is passed on because
        // Text works out the underline itself.
        Text(QRect(Inner.left() + qMax(0, (Inner.width() - TextWidth) / 2),
                   Inner.top() + (Inner.height() - TextHeight) / 2, qMin(TextWidth, Inner.width()), TextHeight),
             Value);
    }
}
