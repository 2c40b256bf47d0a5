/*
 * Decodes JSON string escapes and HTML character references by copying ordinary text through and
 * replacing each recognised sequence with the UTF-8 of its character. Both decoders scan once from
 * left to right and never look at their own output again. The helpers that parse a sequence answer
 * nullopt when it is malformed, and the decoder then keeps the backslash or ampersand and reads on
 * right behind it. Characters that come from numbers or names pass through AppendUtf8, which has
 * the last word on values that UTF-8 cannot carry.
 */
#include "TextDecode.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Zero is a valid digit value, so a character that is no hex digit gives nullopt instead of a
// number.
std::optional<uint32_t> HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint32_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint32_t>(c - 'A' + 10);
  return std::nullopt;
}

// The four hex digits of a \u escape at text[at..].
std::optional<char32_t> Hex4(std::string_view text, size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  uint32_t value = 0;
  for (size_t i = at; i < at + 4; ++i) {
    const std::optional<uint32_t> digit = HexDigit(text[i]);
    if (!digit) return std::nullopt;
    // Shifts the earlier digits up by one hex place: 00e9 goes 0, 0, 14, then 14 * 16 + 9 = 233.
    value = value * 16 + *digit;
  }
  return static_cast<char32_t>(value);
}

// Each of the two surrogate ranges has 1024 values, so a high and a low one carry ten bits apiece.
bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The names of HTML 4 (Latin-1 from U+00A0 on, in order of their code points).
constexpr std::array<const char*, 96> kLatin1Names{
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// The other names in common use.
constexpr std::array<std::pair<const char*, char32_t>, 43> kOtherNames{{
    {"amp", 0x26},      {"lt", 0x3C},       {"gt", 0x3E},       {"quot", 0x22},     {"apos", 0x27},
    {"OElig", 0x152},   {"oelig", 0x153},   {"Scaron", 0x160},  {"scaron", 0x161},  {"Yuml", 0x178},
    {"fnof", 0x192},    {"circ", 0x2C6},    {"tilde", 0x2DC},   {"ensp", 0x2002},   {"emsp", 0x2003},
    {"thinsp", 0x2009}, {"ndash", 0x2013},  {"mdash", 0x2014},  {"lsquo", 0x2018},  {"rsquo", 0x2019},
    {"sbquo", 0x201A},  {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bdquo", 0x201E},  {"dagger", 0x2020},
    {"Dagger", 0x2021}, {"bull", 0x2022},   {"hellip", 0x2026}, {"permil", 0x2030}, {"prime", 0x2032},
    {"Prime", 0x2033},  {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"euro", 0x20AC},   {"trade", 0x2122},
    {"larr", 0x2190},   {"uarr", 0x2191},   {"rarr", 0x2192},   {"darr", 0x2193},   {"harr", 0x2194},
    {"minus", 0x2212},  {"infin", 0x221E},  {"hearts", 0x2665},
}};

// What browsers show for &#128; to &#159;: the Windows-1252 characters; the
// five numbers that code page leaves out stand for themselves.
constexpr std::array<char32_t, 32> kWindows1252{0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The comparison is case-sensitive, as it must be: Eacute and eacute are different characters. The
// index in the first table gives the code point, so its order matters: eacute stands at 73, and
// 0xA0 + 73 = 0xE9.
std::optional<char32_t> NamedReference(std::string_view name) {
  for (size_t i = 0; i < kLatin1Names.size(); ++i)
    if (name == kLatin1Names[i]) return static_cast<char32_t>(0xA0 + i);
  for (const auto& [known, code] : kOtherNames)
    if (name == known) return code;
  return std::nullopt;
}

// The character of "#233" or "#xE9" (what stands between '&' and ';').
std::optional<char32_t> NumericReference(std::string_view body) {
  // The size check refuses a lone "#" and makes body[1] below readable.
  if (body.size() < 2 || body[0] != '#') return std::nullopt;
  const bool hex = body[1] == 'x' || body[1] == 'X';
  const std::string_view digits = body.substr(hex ? 2 : 1);
  // "#x" gets this far with no digits behind it and is no reference.
  if (digits.empty()) return std::nullopt;
  uint32_t value = 0;
  bool beyond = false;
  for (const char c : digits) {
    std::optional<uint32_t> digit = hex ? HexDigit(c) : std::nullopt;
    if (!hex && c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
    if (!digit) return std::nullopt;
    // Checking before the multiplication keeps the arithmetic within 32 bits: a value of at most
    // 0x10FFFF times 16 plus 15 still fits.
    if (value > 0x10FFFF) {
      beyond = true;  // the digits go on being checked, the value is lost
      continue;
    }
    value = value * (hex ? 16 : 10) + *digit;
  }
  // The value is checked again because the last digit can carry it over the limit after the loop's
  // own check: "#1114112" ends at 0x110000 with beyond still false.
  if (beyond || value > 0x10FFFF || value == 0) return kReplacement;
  // 128 takes entry 0, the euro sign, and 159 takes entry 31.
  if (value >= 0x80 && value <= 0x9F) return kWindows1252[value - 0x80];
  // A surrogate number is returned as it is; AppendUtf8 replaces it.
  return static_cast<char32_t>(value);
}

// The longest reference body looked at: "#x10FFFF" and every name fit.
constexpr size_t kLongestReference = 32;

}  // namespace

void AppendUtf8(std::string& out, char32_t code) {
  // The replacement comes before the length is chosen, so U+FFFD is written as an ordinary
  // three-byte character.
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = kReplacement;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    // The first byte holds the bits above the low six: 0xE9 gives 0xC3, then 0xA9.
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    // U+20AC becomes 0xE2 0x82 0xAC.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    // U+1F600 becomes 0xF0 0x9F 0x98 0x80.
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string DecodeJsonString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text has nothing to escape and is copied; the check also keeps the
    // read of text[i + 1] in range.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char kind = text[i + 1];
    // Zero can mean "no one-letter escape" because none of those escapes stands for a NUL.
    char simple = 0;
    switch (kind) {
      case '"': simple = '"'; break;
      case '\\': simple = '\\'; break;
      case '/': simple = '/'; break;
      case 'b': simple = '\b'; break;
      case 'f': simple = '\f'; break;
      case 'n': simple = '\n'; break;
      case 'r': simple = '\r'; break;
      case 't': simple = '\t'; break;
      default: break;
    }
    if (simple != 0) {
      out += simple;
      // Stepping over the second character keeps an escaped backslash from starting another
      // escape: two backslashes and an n give one backslash and an n.
      ++i;
      continue;
    }
    const std::optional<char32_t> unit = kind == 'u' ? Hex4(text, i + 2) : std::nullopt;
    if (!unit) {
      out += text[i];  // no escape: the backslash stays, what follows is read as text
      continue;
    }
    i += 5;  // the last hex digit
    char32_t code = *unit;
    if (IsHighSurrogate(code)) {
      // i stands on the last hex digit of the high half, so a low half has its backslash at i + 1
      // and its digits from i + 3.
      const std::optional<char32_t> low = i + 2 < text.size() && text[i + 1] == '\\' && text[i + 2] == 'u'
                                              ? Hex4(text, i + 3)
                                              : std::nullopt;
      if (low && IsLowSurrogate(*low)) {
        code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
        i += 6;
      } else {
        code = kReplacement;
      }
    }
    AppendUtf8(out, code);  // a lone low surrogate becomes U+FFFD there
  }
  return out;
}

std::string DecodeHtmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    const size_t end = text.find(';', i + 1);
    // The length limit keeps a stray ampersand from taking a distant semicolon as its end and
    // sending a long stretch of text through the name tables.
    if (end == std::string_view::npos || end - i - 1 > kLongestReference) {
      out += text[i];
      continue;
    }
    const std::string_view body = text.substr(i + 1, end - i - 1);
    // An empty body, as in "&;", is sorted out first, because body[0] may not be read then.
    const std::optional<char32_t> code = body.empty()     ? std::nullopt
                                         : body[0] == '#' ? NumericReference(body)
                                                          : NamedReference(body);
    if (!code) {
      out += text[i];  // no reference: the '&' stays, what follows is read as text
      continue;
    }
    AppendUtf8(out, *code);
    // Scanning goes on behind the semicolon, so the decoded character is not read as the start of
    // another reference: "&amp;lt;" gives "&lt;".
    i = end;
  }
  return out;
}
