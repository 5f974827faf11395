// The toolbar pictures the dialogs address by index ("idx:" pictures of their HTML labels, tab pictures, link
// pictures): one 32-pixel and one 16-pixel list for the whole program, made from the desktop's standard icons.
#pragma once

#include <QStyle>
#include <span>
#include <utility>

class TImageList;

// A picture list of Size pixels owned by the application object, with each standard icon at its index; indices
// between them hold empty pictures.
TImageList *StandardIconList(int Size, std::span<const std::pair<int, QStyle::StandardPixmap>> Pictures);

// Indexes the dialogs use.
namespace ToolbarImage
{
inline constexpr int OrderCreate = 0;
inline constexpr int OrderClear = 1;
inline constexpr int Freshen = 2;
inline constexpr int CatalogPrint = 4;
inline constexpr int Waiting = 8;
inline constexpr int Success = 11;
inline constexpr int Error = 12;
inline constexpr int Settings = 13;
inline constexpr int Proxy = 14;
// 16-pixel list.
inline constexpr int Web = 4;
inline constexpr int Key = 14;
} // namespace ToolbarImage

// The program's 32-pixel toolbar pictures (owned by the application object).
TImageList *ToolbarImages32();
// The program's 16-pixel toolbar pictures.
TImageList *ToolbarImages16();
