// Reads the bar codes of a picture back with zbar, as a scanner at the till would: the kind zbar names and the text.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>
#include <zbar.h>

// "EAN-13 4600000000013", "QR-Code Молоко" … for each symbol zbar finds, in the order it reports them.
inline QStringList ReadBarCodes(const QImage &Picture)
{
    const QImage gray = Picture.convertToFormat(QImage::Format_Grayscale8);
    std::vector<unsigned char> pixels(std::size_t(gray.width()) * std::size_t(gray.height()));
    for (int y = 0; y < gray.height(); ++y)
        std::copy_n(gray.constScanLine(y), gray.width(), pixels.begin() + std::ptrdiff_t(y) * gray.width());
    zbar::zbar_image_scanner_t *scanner = zbar::zbar_image_scanner_create();
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::zbar_image_t *image = zbar::zbar_image_create();
    zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image, unsigned(gray.width()), unsigned(gray.height()));
    zbar::zbar_image_set_data(image, pixels.data(), pixels.size(), nullptr);
    zbar::zbar_scan_image(scanner, image);
    QStringList found;
    for (const zbar::zbar_symbol_t *symbol = zbar::zbar_image_first_symbol(image); symbol;
         symbol = zbar::zbar_symbol_next(symbol))
        found << QStringLiteral("%1 %2").arg(
            QString::fromLatin1(zbar::zbar_get_symbol_name(zbar::zbar_symbol_get_type(symbol))),
            QString::fromUtf8(zbar::zbar_symbol_get_data(symbol), int(zbar::zbar_symbol_get_data_length(symbol))));
    zbar::zbar_image_destroy(image);
    zbar::zbar_image_scanner_destroy(scanner);
    return found;
}
