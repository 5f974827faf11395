// Product pictures of the demo catalog: small generated JPEG images.
#pragma once

#include "DemoCatalogContent.h"

#include <QByteArray>

// JPEG bytes of picture Index (0 = main picture) of a product.
QByteArray MakeDemoPicture(const TDemoProduct &Product, int Index);
// JPEG bytes of the picture shown for products without pictures.
QByteArray MakeNoImagePicture();
// JPEG bytes of a banner (600 x 150) carrying a headline.
QByteArray MakeBannerPicture(const QString &Headline, int Index);
// The catalog's logo (PNG) and program icon (ICO) for the package's "resources" folder.
QByteArray MakeLogoPicture(const QString &CompanyName);
QByteArray MakeIconPicture();
