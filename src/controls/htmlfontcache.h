// Fonts of the mini-HTML renderer's painter surface: the QFont, metrics and glyph advances of each font state,
// cached per thread. Text that needs no shaping (Latin, Greek, Cyrillic, common symbols) is measured and drawn
// from cached glyphs; anything else goes through Qt's full text layout.
#pragma once

#include "controls/htmlcanvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QRawFont>
#include <array>
#include <memory>

class QPainter;
class QPaintDevice;

class THTMLFontEntry
{
public:
    THTMLFontEntry(const QFont &Base, const THTMLFont &State, const QPaintDevice *Device, int Dpi);

    bool Matches(const QFont &Base, const THTMLFont &State, int Dpi) const;
    const QFont &Font() const { return FFont; }
    const QFontMetrics &Metrics() const { return FMetrics; }
    int Height() const { return FHeight; }
    int Descent() const { return FDescent; }

    int Width(const QString &Text);

    // Text prepared for drawing: its glyphs when it needs no shaping, and its width.
    struct TPrepared {
        bool Glyphs = false;
        QVector<quint32> Indexes;
        QVector<QPointF> Positions;
        int Width = 0;
    };
    // Fills Prepared (its buffers are reused) for Text.
    void Prepare(const QString &Text, TPrepared &Prepared);
    // Draws prepared Text with its baseline's left end at (X, Baseline) in the painter's pen colour.
    void Draw(QPainter &Painter, int X, int Baseline, const QString &Text, const TPrepared &Prepared);

private:
    struct TGlyph {
        quint32 Index = 0;
        qreal Advance = -1; // not looked up yet
    };
    // The glyphs of Text; false when some character needs shaping or has no glyph in the font.
    bool Glyphs(const QString &Text, QVector<quint32> *Indexes, QVector<QPointF> *Positions, qreal *Width);
    const TGlyph &Glyph(char16_t C);

    QFont FBase;
    THTMLFont FState;
    int FDpi;
    QFont FFont;
    QFontMetrics FMetrics;
    QRawFont FRaw;
    bool FFastPath = false;
    int FHeight = 0;
    int FDescent = 0;
    // Glyphs of the characters below 0x0530 by code, of the others by hash.
    std::array<TGlyph, 0x0530> FLowGlyphs;
    QHash<char16_t, TGlyph> FGlyphs;
};

// The size of Font in whole points (fonts given in pixels are converted at Dpi).
int HTMLPointSize(const QFont &Font, int Dpi);

// The cached entry for a font state built on Base for Device (the screen when none) at resolution Dpi. Holders
// keep it alive when the cache drops it.
std::shared_ptr<THTMLFontEntry> HTMLFontEntry(const QFont &Base, const THTMLFont &State, const QPaintDevice *Device,
                                              int Dpi);
