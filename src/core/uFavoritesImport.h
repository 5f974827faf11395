// Import of a list of product numbers into the favourites: the first column of a ";"-separated CSV or TXT file,
// from its third line on, until more than five empty numbers in a row.
#pragma once

#include <QString>
#include <functional>

// Called after each line with the line's index (from 0), the file's line count and, for a number the catalog does
// not know, the message to show (empty otherwise).
using TFavoritesImportProgress = std::function<void(int Line, int Count, const QString &Message)>;

// Adds each known product to the favourites; returns how many were added. Raises EFileError when the file cannot
// be read and EDatabaseError when a database fails.
int ImportFavoritesFile(const QString &FileName, const TFavoritesImportProgress &OnProgress);

// Lines before the first product number, and the run of empty numbers that still goes on.
inline constexpr int FavoritesImportFirstLine = 2;
inline constexpr int FavoritesImportMaxEmptyRun = 5;
