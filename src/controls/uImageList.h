// An image list: pictures of one size addressed by index, as the mini-HTML renderer's "IDX:" pictures and the
// controls' Images properties use them.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QVector>

class TImageList : public QObject
{
    Q_OBJECT
public:
    TImageList(int Width, int Height, QObject *Parent = nullptr);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Count() const { return int(FItems.size()); }

    // Adds a picture, scaled to the list's size when it differs; returns its index.
    int Add(const QPixmap &Pixmap);
    // The picture at Index; a null pixmap for an index outside 0..Count-1.
    QPixmap Pixmap(int Index) const;
    void Clear() { FItems.clear(); }

private:
    int FWidth;
    int FHeight;
    QVector<QPixmap> FItems;
};
