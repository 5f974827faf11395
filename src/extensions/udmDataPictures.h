// The built-in pictures of the main data module's image lists (icons from the program's resources) and its four named
// news pictures.
#pragma once

#include <QImage>

// The image lists of the data module.
enum class TBuiltInList { Icons16, Toolbar32, Toolbar16, LoadingImages, CheckImages };

// Number of built-in pictures of a list (123, 18, 33, 8 and 26).
int BuiltInPictureCount(TBuiltInList List);
// Built-in picture Index of a list, at the list's size (16 or 32 pixels square).
QImage BuiltInPicture(TBuiltInList List, int Index);
// Registers "news-date", "news-date-orange", "news-date-red" (115 × 32) and "news-link" (15 × 14) as named PNG
// resources.
void RegisterNewsPictures();
