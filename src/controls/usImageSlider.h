// TsImageSlider: the program's picture control, a large picture with a row of small previews above it (hovering a
// preview selects it), used by the product picture frame, the banner frame and the plug-in picture control; and
// TsImageSlideItem, one picture of it, which may be decoded and scaled on any thread.
#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

// One picture of a slider. Loading and scaling use QImage only, so a worker thread may prepare an item before it is
// handed to the slider on the main thread.
class TsImageSlideItem
{
public:
    // Pictures with more pixels than this are not loaded.
    static constexpr qint64 MaxPixels = 40'000'000;

    TsImageSlideItem() = default;
    TsImageSlideItem(const TsImageSlideItem &) = delete;
    TsImageSlideItem &operator=(const TsImageSlideItem &) = delete;

    // Decodes the file (by its content, whatever its name); false, with the item left empty, when it is no readable
    // picture or too large.
    bool LoadFromFile(const QString &FileName);
    // The decoding part of LoadFromFile, safe on any thread: the file's picture as the decoder gives it, null when it
    // is no readable picture or too large.
    static QImage ReadPicture(const QString &FileName);
    // The rest of LoadFromFile: takes a picture ReadPicture gave for FileName; false, with the item left empty, for a
    // null picture.
    bool TakePicture(QImage Picture, const QString &FileName);
    // A new item with the file's picture; null when it cannot be loaded.
    static std::unique_ptr<TsImageSlideItem> FromFile(const QString &FileName);
    // Takes a picture already decoded.
    void SetPicture(const QImage &Picture);

    const QString &Link() const { return FLink; }
    void SetLink(const QString &Value);
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    const QString &FileName() const { return FFileName; }
    const QImage &Picture() const { return FPicture; }
    int PictureWidth() const { return FPicture.width(); }
    int PictureHeight() const { return FPicture.height(); }
    // The product's picture number the item shows (from 1); 0 when it is no numbered picture.
    int Number = 0;

    // The picture scaled to Size with the best resampling, kept until another size is asked for; the picture itself
    // when it has that size. The large picture and the preview each keep a copy of their own.
    const QImage &Scaled(QSize Size);
    const QImage &ScaledPreview(QSize Size);
    // True when Scaled(Size) would give a kept copy without scaling again.
    bool HasScaled(QSize Size) const;

    QRect PreviewRect;
    bool Selected = false;

private:
    static const QImage &ScaledCopy(const QImage &Picture, QImage &Copy, QSize Size);

    QString FLink;
    QString FCaption;
    QString FFileName;
    QImage FPicture;
    QImage FScaled;
    QImage FScaledPreview;
};

using TsImageSlideItems = std::vector<std::unique_ptr<TsImageSlideItem>>;

class TsImageSlider : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int PreviewWidth READ PreviewWidth WRITE SetPreviewWidth)
    Q_PROPERTY(int PreviewHeight READ PreviewHeight WRITE SetPreviewHeight)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(QColor PreviewColor READ PreviewColor WRITE SetPreviewColor)
    Q_PROPERTY(QColor PreviewActiveColor READ PreviewActiveColor WRITE SetPreviewActiveColor)
    Q_PROPERTY(bool ShowNoImage READ ShowNoImage WRITE SetShowNoImage)
    Q_PROPERTY(bool SelectPreview READ SelectPreview WRITE SetSelectPreview)
    Q_PROPERTY(int FontSize READ FontSize WRITE SetFontSize)

public:
    static constexpr int DefaultPreviewSize = 40;
    static constexpr int DefaultWidth = 100;
    static constexpr int DefaultHeight = 32;

    explicit TsImageSlider(QWidget *Parent = nullptr);
    ~TsImageSlider() override;

    // Adds Item, or a new item loaded from FileName when Item is null; selects the first item when none was selected;
    // redraws. False (nothing added) when the file cannot be loaded.
    bool AddItem(const QString &FileName, std::unique_ptr<TsImageSlideItem> Item = nullptr);
    // Puts numbered items in place: an item replaces the item with its number, else it is inserted before the first
    // item with a higher number (unnumbered items go last). The selection stays on the selected picture's number.
    // Returns the items that were replaced.
    TsImageSlideItems MergeItems(TsImageSlideItems Items);
    // Hint and cursor back to none, every item freed, ImageIndex -1, redraw.
    void Clear();
    // As Clear, but the items go to the caller instead of being freed, so that their large pictures can be freed
    // away from the main thread.
    TsImageSlideItems TakeItems();
    int Count() const { return int(FItems.size()); }
    TsImageSlideItem *GetItem(int Index) const;
    // Redrawing off; EndUpdate switches it on again and redraws.
    void BeginUpdate();
    void EndUpdate();

    int ImageIndex() const { return FImageIndex; }
    // Selects that item (the others are unselected); the hint becomes its caption, the cursor a pointing hand when it
    // has a link. -1 selects nothing.
    void SetImageIndex(int Value);
    int PreviewWidth() const { return FPreviewWidth; }
    void SetPreviewWidth(int Value);
    int PreviewHeight() const { return FPreviewHeight; }
    void SetPreviewHeight(int Value);
    QColor PreviewColor() const { return FPreviewColor; }
    void SetPreviewColor(const QColor &Value);
    QColor PreviewActiveColor() const { return FPreviewActiveColor; }
    void SetPreviewActiveColor(const QColor &Value);
    bool ShowNoImage() const { return FShowNoImage; }
    void SetShowNoImage(bool Value);
    bool SelectPreview() const { return FSelectPreview; }
    void SetSelectPreview(bool Value) { FSelectPreview = Value; }
    int FontSize() const { return FFontSize; }
    void SetFontSize(int Value);

    // The sizes the large picture area and each preview's picture would have with Count pictures at the current size
    // (so a loader can scale its pictures ahead).
    QSize PictureAreaSize(int Count) const;
    QSize PreviewPictureSize(int Count) const;

    // The off-screen picture painted on the screen.
    const QPixmap &Buffer() const { return FShowsEmpty ? FEmptyPicture : FBuffer; }
    // Builds the off-screen picture now (when redrawing is on) and schedules a repaint.
    void Redraw();

signals:
    // The mouse was released over the slider.
    void Clicked();

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

private:
    // The hint, and the pointing hand as cursor when the picture has a link.
    void SetHint(const QString &Hint, bool Link);
    void DrawBackground(QPainter &Painter);
    void DrawNoImage(QPainter &Painter);
    // The look of the slider without pictures (background, frame and the no-picture text), drawn once per size.
    const QPixmap &EmptyPicture();

    TsImageSlideItems FItems;
    QPixmap FBuffer;
    QPixmap FEmptyPicture;    // dropped whenever what it shows changes
    bool FShowsEmpty = false; // FEmptyPicture is painted instead of FBuffer
    bool FRedraw = true;
    int FImageIndex = -1;
    int FPreviewWidth = DefaultPreviewSize;
    int FPreviewHeight = DefaultPreviewSize;
    QColor FPreviewColor = QColor(214, 214, 214);
    QColor FPreviewActiveColor = QColor(255, 0, 0);
    bool FShowNoImage = true;
    bool FSelectPreview = true;
    int FFontSize = 12;
};
