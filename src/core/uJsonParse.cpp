// Reading outside JSON text with bounded nesting (see uJsonParse.h).
#include "core/uJsonParse.h"

nlohmann::ordered_json ParseJsonText(const QByteArray &Utf8)
{
    using json = nlohmann::ordered_json;
    // The parser takes a NUL byte for the end of the text, which would let "{...}" NUL garbage pass; JSON text holds
    // no raw NUL anywhere (inside strings it is written "\u0000").
    if (Utf8.contains('\0'))
        return json(json::value_t::discarded);
    // Copying and writing values recurse once per level (an object that grows copies its members), so values
    // nested deeper than the bound are not kept at all; the text is still checked to its end.
    const json::parser_callback_t bounded = [](int Depth, json::parse_event_t Event, json &) {
        return Depth < MaxJsonNesting ||
               (Event != json::parse_event_t::object_start && Event != json::parse_event_t::array_start);
    };
    return json::parse(Utf8.cbegin(), Utf8.cend(), bounded, false);
}
