// The text behind the two notations a page writes names in: a JSON string's
// escapes and HTML's character references. Both give UTF-8; what cannot
// stand for a character (a lone surrogate, a number beyond Unicode) becomes
// U+FFFD, and what is no escape or reference stays as it is written.
#pragma once

#include <string>
#include <string_view>

// The content of a JSON string (without its quotes): \" \\ \/ \b \f \n \r \t
// and \uXXXX, a surrogate pair as one character.
std::string DecodeJsonString(std::string_view text);

// HTML text: &#NNN; and &#xHH; (the numbers 128 to 159 as the Windows-1252
// characters browsers show for them) and the named references in common use
// (&amp; &lt; &gt; &quot; &apos; &nbsp;, Latin-1 letters and signs,
// typographic quotes and dashes). A reference needs its ';'.
std::string DecodeHtmlText(std::string_view text);

// code point as UTF-8 onto out; a surrogate or a value beyond U+10FFFF as U+FFFD.
void AppendUtf8(std::string& out, char32_t code);
