// Strict multipart form reader of the exchange server (see MultipartForm.h).
#include "MultipartForm.h"

namespace exchange
{

// Cuts the boundary out of a content type, then walks the body from one delimiter to the next and
// collects the fields. Any departure from the expected framing ends the walk at once; the fields
// read so far are returned with WellFormed still false, so callers have to test that flag. The
// boundary ends at the next semicolon and loses a surrounding pair of quotes.
std::string BoundaryOf(std::string_view ContentType)
{
    constexpr std::string_view Key = "boundary=";
    const size_t At = ContentType.find(Key);
    if (At == std::string_view::npos)
        return {};
    std::string_view Value = ContentType.substr(At + Key.size());
    Value = Value.substr(0, Value.find(';'));
    if (Value.size() >= 2 && Value.front() == '"' && Value.back() == '"')
        Value = Value.substr(1, Value.size() - 2);
    return std::string(Value);
}

TMultipartForm ParseMultipartForm(std::string_view Body, std::string_view Boundary)
{
    TMultipartForm Form;
    if (Boundary.empty())
        return Form;
    const std::string Delimiter = "--" + std::string(Boundary);
    const std::string Closing = Delimiter + "--\r\n";
    const std::string Separator = "\r\n" + Delimiter;
    constexpr std::string_view Disposition = "Content-Disposition: form-data; name=\"";
    size_t Pos = 0;
    while (true) {
        // For boundary "B" the rest must be exactly "--B--" and CR LF, so trailing bytes make the
        // form malformed. A body without any field is not well formed either.
        if (Body.substr(Pos) == Closing) {
            Form.WellFormed = !Form.Fields.empty();
            return Form;
        }
        if (Body.compare(Pos, Delimiter.size() + 2, Delimiter + "\r\n") != 0)
            return Form;
        Pos += Delimiter.size() + 2;
        if (Body.compare(Pos, Disposition.size(), Disposition) != 0)
            return Form;
        Pos += Disposition.size();
        const size_t NameEnd = Body.find("\"\r\n\r\n", Pos);
        if (NameEnd == std::string_view::npos)
            return Form;
        TFormField Field;
        Field.Name = std::string(Body.substr(Pos, NameEnd - Pos));
        if (Field.Name.find_first_of("\"\r\n") != std::string::npos)
            return Form;
        Pos = NameEnd + 5;
        // An empty value is found too, since the separator then starts right at Pos.
        const size_t ValueEnd = Body.find(Separator, Pos);
        if (ValueEnd == std::string_view::npos)
            return Form;
        Field.Value = std::string(Body.substr(Pos, ValueEnd - Pos));
        Form.Fields.push_back(std::move(Field));
        // Skips just the CR LF, leaving Pos on the delimiter that the next round checks.
        Pos = ValueEnd + 2;
    }
}

} // namespace exchange
