// The toolbar pictures the dialogs address by index ("idx:" pictures of their HTML labels, tab pictures, link
// pictures): the main data module's toolbar lists (or, before it exists, lists of the same built-in pictures).
#pragma once

class TImageList;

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

// The program's 32-pixel toolbar pictures.
TImageList *ToolbarImages32();
// The program's 16-pixel toolbar pictures.
TImageList *ToolbarImages16();
// The 16-pixel toolbar pictures followed, from the index after the last of them, by the 16-pixel icons of the same
// indices: for the windows whose labels address both lists' pictures.
TImageList *ToolbarAndIconImages16();
