// Base64: the standard base64 text of a byte string (RFC 4648 alphabet, "="
// padding, no line breaks). Used for the proxy credentials of the HTTP getter.
#pragma once

#include <string>
#include <string_view>

std::string Base64Encode(std::string_view bytes);
