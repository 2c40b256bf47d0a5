// The reader of a Netscape cookie file, the form curl, wget and the cookie
// export add-ons of browsers write: one cookie a line, seven fields separated
// by tabs (domain, whether subdomains share it, path, whether it needs https,
// when it expires in seconds since 1970 with 0 for the session, name, value).
// "#HttpOnly_" before the domain marks an HTTP-only cookie; other lines
// beginning with '#', and blank lines, are comments. Standard library only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TCookie {
  std::string Domain;  // as written, a leading '.' kept
  bool Subdomains = false;
  std::string Path;
  bool Secure = false;
  int64_t Expires = 0;  // 0: a session cookie
  std::string Name;
  std::string Value;
  bool HttpOnly = false;

  // The cookie as one line of a cookie file, without a line end.
  std::string Line() const;
};

struct TCookieFile {
  std::vector<TCookie> Cookies;
  // Lines that are no cookie, as "line N: why" (at most the first 20).
  std::vector<std::string> Skipped;
  int32_t SkippedCount = 0;

  // Reads the text of a cookie file. Lines end at LF or CR LF; a line with a
  // control character, fewer than six fields, an empty name or a domain that
  // is empty or not ASCII, a path
  // that does not begin with '/', a flag that is neither TRUE nor FALSE or an
  // expiry that is not a whole number is passed over and named in Skipped.
  static TCookieFile Parse(std::string_view text);
};
