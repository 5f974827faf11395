// Per-thread cache of the painter surface's fonts, with cached glyph advances for text that needs no shaping.
#include "controls/htmlfontcache.h"

#include <QGlyphRun>
#include <QPainter>
#include <memory>
#include <vector>

namespace
{

// Characters drawn glyph by glyph: Latin, Greek and Cyrillic letters (without combining marks), general
// punctuation, currency and letter-like symbols.
bool Simple(char16_t C)
{
    if (C < 0x20)
        return false;
    if (C < 0x0300)
        return true;
    // Combining marks (0x0300 to 0x036F here, the Cyrillic ones from 0x0483 below) attach to the
    // letter before them, which adding up single advances cannot do.
    if (C < 0x0370)
        return false;
    if (C < 0x0483)
        return true;
    if (C < 0x048A)
        return false;
    if (C < 0x0530)
        return true;
    // The gaps leave out zero-width characters and direction marks. Surrogate halves lie above
    // 0x2200, so characters beyond 16 bits take the full text layout.
    return C >= 0x2000 && C < 0x2200 && (C < 0x200B || C > 0x200F) && (C < 0x202A || C > 0x202E) &&
           (C < 0x2060 || C > 0x206F);
}

// The base font with the state's changes; what the state leaves as in the base stays untouched.
QFont BuildFont(const QFont &Base, const THTMLFont &State, int Dpi)
{
    QFont Font = Base;
    if (Font.family().compare(State.Name, Qt::CaseInsensitive) != 0)
        Font.setFamily(State.Name);
    // Setting a point size would discard a size given in pixels. A 12 pixel base at 96 dpi counts
    // as 9 points, so a state of size 9 keeps the 12 pixels.
    if (State.Size != HTMLPointSize(Base, Dpi))
        Font.setPointSize(qMax(1, State.Size));
    Font.setBold(State.Bold);
    Font.setItalic(State.Italic);
    Font.setUnderline(State.Underline);
    Font.setStrikeOut(State.StrikeOut);
    // Without kerning a text's width is the sum of its glyph advances, which the glyph path relies
    // on.
    Font.setKerning(false);
    return Font;
}

} // namespace

// The metrics are made from FFont, so FFont must stay declared before FMetrics in the class:
// members are initialised in declaration order.
THTMLFontEntry::THTMLFontEntry(const QFont &Base, const THTMLFont &State, const QPaintDevice *Device, int Dpi)
    : FBase(Base), FState(State), FDpi(Dpi), FFont(BuildFont(Base, State, Dpi)),
      FMetrics(Device ? QFontMetrics(FFont, Device) : QFontMetrics(FFont))
{
    FHeight = FMetrics.height();
    FDescent = FMetrics.descent();
    FRaw = QRawFont::fromFont(FFont);
    // The glyph path only where the raw font has the size the metrics were made for.
    const qreal PixelSize = FFont.pixelSize() > 0 ? FFont.pixelSize() : FFont.pointSizeF() * Dpi / 72.0;
    // For example, 9 points at 96 dpi are 12 pixels, so the raw font's size must lie between 11.5
    // and 12.5.
    FFastPath = FRaw.isValid() && qAbs(FRaw.pixelSize() - PixelSize) < 0.5;
}

// The state's colour is not compared: texts that differ in colour alone share an entry, as the
// colour comes from the painter's pen.
bool THTMLFontEntry::Matches(const QFont &Base, const THTMLFont &State, int Dpi) const
{
    return Dpi == FDpi && State.Name == FState.Name && State.Size == FState.Size && State.Bold == FState.Bold &&
           State.Italic == FState.Italic && State.Underline == FState.Underline &&
           State.StrikeOut == FState.StrikeOut && Base == FBase;
}

const THTMLFontEntry::TGlyph &THTMLFontEntry::Glyph(char16_t C)
{
    // The reference may point into the hash, where a later insertion can move it, so use it before
    // asking for another glyph.
    TGlyph &Slot = C < FLowGlyphs.size() ? FLowGlyphs[C] : FGlyphs[C];
    if (Slot.Advance < 0) {
        const QList<quint32> Found = FRaw.glyphIndexesForString(QString(QChar(C)));
        // Index 0 records a missing glyph. Its advance becomes 0, no longer negative, so the
        // lookup is not repeated.
        Slot.Index = Found.size() == 1 ? Found.first() : 0;
        const QList<QPointF> Advances = Slot.Index ? FRaw.advancesForGlyphIndexes(Found) : QList<QPointF>();
        Slot.Advance = Advances.isEmpty() ? 0.0 : Advances.first().x();
    }
    return Slot;
}

// On false the lists may hold the glyphs of the characters before the failing one, and Width is
// not set; callers must check the result first.
bool THTMLFontEntry::Glyphs(const QString &Text, QVector<quint32> *Indexes, QVector<QPointF> *Positions, qreal *Width)
{
    if (!FFastPath)
        return false;
    qreal X = 0;
    for (const QChar Ch : Text) {
        const char16_t C = Ch.unicode();
        if (!Simple(C))
            return false;
        const TGlyph &G = Glyph(C);
        if (G.Index == 0)
            return false;
        if (Indexes) {
            Indexes->append(G.Index);
            // Positions are rounded but X keeps its fraction, so errors do not add up: advances of
            // 5.4 place three glyphs at 0, 5 and 11, and the width rounds to 16.
            Positions->append(QPointF(qRound(X), 0));
        }
        X += G.Advance;
    }
    *Width = X;
    return true;
}

int THTMLFontEntry::Width(const QString &Text)
{
    qreal Width = 0;
    // The same choice of path and rounding as in Prepare, so that measured and drawn widths agree.
    if (Glyphs(Text, nullptr, nullptr, &Width))
        return qRound(Width);
    return FMetrics.horizontalAdvance(Text);
}

void THTMLFontEntry::Prepare(const QString &Text, TPrepared &Prepared)
{
    // Resizing to 0 keeps the allocated memory for the next text.
    Prepared.Indexes.resize(0);
    Prepared.Positions.resize(0);
    qreal Width = 0;
    Prepared.Glyphs = Glyphs(Text, &Prepared.Indexes, &Prepared.Positions, &Width);
    Prepared.Width = Prepared.Glyphs ? qRound(Width) : FMetrics.horizontalAdvance(Text);
}

void THTMLFontEntry::Draw(QPainter &Painter, int X, int Baseline, const QString &Text, const TPrepared &Prepared)
{
    // An empty glyph run with underline or strike-out crashes the painter.
    if (Text.isEmpty())
        return;
    if (!Prepared.Glyphs) {
        Painter.setFont(FFont);
        Painter.drawText(QPoint(X, Baseline), Text);
        return;
    }
    QGlyphRun Run;
    Run.setRawFont(FRaw);
    Run.setGlyphIndexes(Prepared.Indexes);
    Run.setPositions(Prepared.Positions);
    // A glyph run carries no QFont, so the lines must be set on it; bold and italic are already in
    // the raw font's glyphs.
    Run.setUnderline(FState.Underline);
    Run.setStrikeOut(FState.StrikeOut);
    Painter.drawGlyphRun(QPointF(X, Baseline), Run);
}

int HTMLPointSize(const QFont &Font, int Dpi)
{
    // Qt gives -1 as the point size of a font set in pixels; 16 pixels at 96 dpi become 12 points.
    return Font.pointSize() > 0 ? Font.pointSize() : qMax(1, Font.pixelSize() * 72 / qMax(1, Dpi));
}

std::shared_ptr<THTMLFontEntry> HTMLFontEntry(const QFont &Base, const THTMLFont &State, const QPaintDevice *Device,
                                              int Dpi)
{
    thread_local std::vector<std::shared_ptr<THTMLFontEntry>> Cache;
    for (const auto &Entry : Cache)
        if (Entry->Matches(Base, State, Dpi))
            return Entry;
    // The entry added first goes, however recently it was used.
    if (Cache.size() >= 64)
        Cache.erase(Cache.begin());
    Cache.push_back(std::make_shared<THTMLFontEntry>(Base, State, Device, Dpi));
    return Cache.back();
}
