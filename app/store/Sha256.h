// SHA-256 (FIPS 180-4) of a byte string, as 64 lower-case hexadecimal digits.
#pragma once

#include <string>
#include <string_view>

std::string Sha256Hex(std::string_view bytes);
