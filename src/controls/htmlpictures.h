// Pictures of the mini-HTML renderer: a picture decoded off the main thread, the per-control cache of pictures
// given by address, and the named picture container.
#pragma once

#include "controls/htmlcanvas.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

// Fits a picture of w x h proportionally into a box of W x H (never enlarging it) and centres it; the result is
// relative to the box's top-left corner.
QRect HTMLFitRect(int w, int h, int W, int H);

class THTMLPicture
{
public:
    explicit THTMLPicture(QWidget *Owner = nullptr);
    THTMLPicture(const THTMLPicture &) = delete;
    THTMLPicture &operator=(const THTMLPicture &) = delete;

    // "RES://name" reads the Qt resource ":/name", "FILE://path" a regular file; both are decoded on a thread of
    // their own. Any other address is only remembered (as address and remote address); nothing is fetched.
    void LoadFromAddress(const QString &Address);
    // Starts decoding Data (PNG, then JPEG) on a thread; the picture stays empty until the result is handed over.
    void LoadFromData(const QByteArray &Data);
    // Brings the scaled copy up to Box's size and draws the current image at Box's top-left corner.
    void Draw(THTMLCanvas &Canvas, const QRect &Box);
    // Copies the images, address and requested size of Other (not the owner).
    void Assign(const THTMLPicture &Other);

    bool Empty() const { return FCurrent.isNull(); }
    int Width() const { return Empty() ? 0 : FFull.width(); }
    int Height() const { return Empty() ? 0 : FFull.height(); }
    bool NotLoaded() const { return FNotLoaded; }
    // Decoding has started and its result has not arrived yet.
    bool Loading() const { return FLoading; }
    QString Address() const { return FAddress; }
    QString RemoteAddress() const { return FRemoteAddress; }
    const QImage &CurrentImage() const { return FCurrent; }
    QWidget *Owner() const { return FOwner; }
    void SetOwner(QWidget *Owner) { FOwner = Owner; }
    int RequestedWidth() const { return FRequestedWidth; }
    int RequestedHeight() const { return FRequestedHeight; }
    void SetRequestedSize(int Width, int Height);

    // Main thread: takes a decoded image (null when decoding failed) as the full-size and current image.
    void SetDecoded(const QImage &Image);
    // Makes or renews the scaled copy for a box of W x H (see the class description in the source).
    void UpdateScaledCopy(int W, int H);

private:
    QImage FFull;
    QImage FCurrent;
    bool FScaled = false;
    bool FNotLoaded = false;
    bool FLoading = false;
    QPointer<QWidget> FOwner;
    int FRequestedWidth = 0;
    int FRequestedHeight = 0;
    QString FAddress;
    QString FRemoteAddress;
    // Lives as long as the picture; decoding threads hand their result over only while it exists.
    std::shared_ptr<int> FAlive;
};

// Pictures given by address, oldest first. Adding frees the oldest while more than MaxCount are held.
class THTMLPictureCache
{
public:
    THTMLPicture *AddPicture();
    // The first picture whose address equals Address exactly (letter case counts); nullptr when none.
    THTMLPicture *FindPicture(const QString &Address) const;
    void Clear() { FPictures.clear(); }
    int Count() const { return int(FPictures.size()); }
    THTMLPicture *Picture(int Index) const { return FPictures.at(size_t(Index)).get(); }
    // 50 by default; a control that shows many addressed pictures at once raises it above their number.
    int MaxCount() const { return FMaxCount; }
    void SetMaxCount(int Value) { FMaxCount = qMax(1, Value); }

private:
    std::vector<std::unique_ptr<THTMLPicture>> FPictures;
    int FMaxCount = 50;
};

class TPictureItem
{
public:
    THTMLPicture *Picture() { return &FPicture; }
    // Copies Picture into the item's own picture.
    void SetPicture(const THTMLPicture &Picture) { FPicture.Assign(Picture); }
    // Copies Name, Tag and the picture.
    void Assign(const TPictureItem &Other);

    QString Name;
    int Tag = 0;

private:
    THTMLPicture FPicture;
};

class TPictureCollection
{
public:
    TPictureItem *Add();
    int Count() const { return int(FItems.size()); }
    TPictureItem *Item(int Index) const { return FItems.at(size_t(Index)).get(); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TPictureItem>> FItems;
};

// Named pictures of a control; names compare without regard to letter case.
class TPictureContainer : public QObject
{
    Q_OBJECT
public:
    explicit TPictureContainer(QObject *Parent = nullptr);

    TPictureCollection *Items() const { return FItems.get(); }
    void SetItems(std::unique_ptr<TPictureCollection> Items);
    // The picture of the first item named Name; nullptr when none.
    THTMLPicture *FindPicture(const QString &Name) const;

private:
    std::unique_ptr<TPictureCollection> FItems;
};
