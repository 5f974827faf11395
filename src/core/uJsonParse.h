// Reading JSON text that comes from outside the program (server answers): the whole text is read, and nesting is
// bounded so that no hostile answer can exhaust the call stack.
#pragma once

#include <QByteArray>
#include <nlohmann/json.hpp>

// Arrays and objects nested deeper than this are left out of a parsed value (a member or an element holding one
// is dropped); real answers nest a few levels.
inline constexpr int MaxJsonNesting = 200;

// The value of a whole UTF-8 JSON text; a discarded value when the text is no JSON, also when a NUL byte stands
// anywhere in it.
nlohmann::ordered_json ParseJsonText(const QByteArray &Utf8);
