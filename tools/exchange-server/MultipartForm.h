// Strict reader of the multipart form bodies the client sends: fields in body order and whether the framing is
// exactly the client's ("--" boundary CR LF, one Content-Disposition line, empty line, value CR LF, closing line).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace exchange
{

struct TFormField {
    std::string Name;
    std::string Value;
};

struct TMultipartForm {
    std::vector<TFormField> Fields;
    bool WellFormed = false;
};

// The boundary parameter of a "multipart/form-data; boundary=..." content type; empty when there is none.
std::string BoundaryOf(std::string_view ContentType);
TMultipartForm ParseMultipartForm(std::string_view Body, std::string_view Boundary);

} // namespace exchange
