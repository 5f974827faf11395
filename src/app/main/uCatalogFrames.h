// The content frames the main window can make: one factory per frame kind. A frame module that exists puts its
// creation function here (InstallCatalogFrames); the main window makes the frames whose factory is set and leaves the
// others out of its pages.
#pragma once

#include <functional>

class QWidget;
class TfFrameBase;

// Makes a frame on Parent. Number is the related-products list number (1 to 5) for that kind, 0 otherwise.
using TFrameFactory = std::function<TfFrameBase *(QWidget *Parent, int Number)>;

struct TCatalogFrameFactories {
    // The catalog page, in the order the main window makes them.
    TFrameFactory Cart;
    TFrameFactory Attributes;
    TFrameFactory Products;
    TFrameFactory StockSelection;
    TFrameFactory Images;
    TFrameFactory Description;
    TFrameFactory Category;
    TFrameFactory Related;
    TFrameFactory Banners;
    // The other pages.
    TFrameFactory Orders;
    TFrameFactory FileDownload;
    TFrameFactory Information;
    TFrameFactory Tickets;
};

// The program's factories (empty until InstallCatalogFrames or a test sets them).
TCatalogFrameFactories &CatalogFrameFactories();
// Sets the factories of every frame module the program has.
void InstallCatalogFrames();
