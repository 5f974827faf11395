// TsHtmlLabel: a label whose caption is mini-HTML, with pictures from an image list, by name or by address; with
// AutoSize it takes the caption's unwrapped width (its height is left alone); clicks on links are reported.
#pragma once

#include "controls/htmldrawing.h"

#include <QPointer>
#include <QWidget>

class TsHtmlLabel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(TTextLayout Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(Qt::Alignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(TImageList *Images READ Images WRITE SetImages)

public:
    enum TTextLayout { tlTop, tlCenter, tlBottom };
    Q_ENUM(TTextLayout)

    explicit TsHtmlLabel(QWidget *Parent = nullptr);

    QString Caption() const { return FCaption; }
    // Measures the new caption when the label has a parent; with AutoSize the width becomes the measured width.
    void SetCaption(const QString &Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    // Kept for forms that set it; the caption's own P tags align the text.
    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment Value) { FAlignment = Value; }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value) { FTransparent = Value; }

    // The image list of "idx:" pictures; becomes none when the list is destroyed.
    TImageList *Images() const { return FImages; }
    void SetImages(TImageList *Value);
    THTMLPictureCache &PictureCache() { return FPictureCache; }
    TPictureContainer *PictureContainer() const { return FPictureContainer; }

    // Measures the caption (no word wrap, whatever the label's width) and returns its height; also records the
    // measured width.
    int GetHTMLHeight();
    // The caption's unwrapped width plus the left and right margins plus 2; 0 before anything was measured.
    int MeasuredWidth() const { return FMeasuredWidth; }
    // The link target under a point of the label; empty when none.
    QString LinkAt(QPoint Point);

    QSize sizeHint() const override;
    // With WordWrap, the height of the caption wrapped to a width, as painting wraps it; layouts give the label that
    // height for the width they give it.
    bool hasHeightForWidth() const override;
    int heightForWidth(int Width) const override;

signals:
    void LinkClicked(const QString &Target);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

private:
    THTMLDrawParams Params() const;
    THTMLDrawParams PaintParams() const;
    // The rectangle the caption is drawn in, after Layout centre or bottom.
    QRect CaptionRect();
    TColor FontColor() const;

    QString FCaption;
    bool FAutoSize = true;
    bool FWordWrap = false;
    TTextLayout FLayout = tlTop;
    Qt::Alignment FAlignment = Qt::AlignLeft;
    bool FTransparent = true;
    QPointer<TImageList> FImages;
    THTMLPictureCache FPictureCache;
    TPictureContainer *FPictureContainer;
    int FMeasuredWidth = 0;
    QString FPressedLink;
};
