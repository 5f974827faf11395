// The picture lists of the cart, order and journal windows: the 32-pixel toolbar list and the 16-pixel list, with the
// pictures at the indices these windows name (send, print, open, delete, copy, success, error, cart, history, ...).
#pragma once

class TImageList;

// The 32-pixel toolbar list; the 16-pixel toolbar list continued by the 16-pixel icons (the order state picture).
TImageList *OrderToolbarImages32();
TImageList *OrderImages16();

// Indices in both lists.
namespace OrderImage
{
inline constexpr int History = 3;
inline constexpr int Print = 4;
inline constexpr int Open = 5;
inline constexpr int Delete = 6;
inline constexpr int Send = 7;
inline constexpr int Bonuses = 8;
inline constexpr int Copy = 9;
inline constexpr int LineDelete = 10;
inline constexpr int Success = 11;
inline constexpr int Failure = 12;
inline constexpr int Files = 5;
inline constexpr int PackError = 21;
inline constexpr int Cart = 23;
inline constexpr int Export = 28;
inline constexpr int State = 42;
} // namespace OrderImage
