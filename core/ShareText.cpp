#include "Share.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool SameMiddle(const char* at, std::string_view s) {
  for (size_t k = 1; k + 1 < s.size(); ++k) {
    if (at[k] != s[k]) return false;
  }
  return true;
}

#if defined(__SSE2__)
// The candidate test for sixteen places at once. Bit k: place at + k holds the
// first byte of an n-byte text and, n - 1 bytes on, its last byte (each of the
// two given in every lane).
unsigned BothEnds(const char* at, size_t n, __m128i firstByte, __m128i finalByte) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + n - 1));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, firstByte), _mm_cmpeq_epi8(b, finalByte))));
}

// Whether any of the 64 places from at is a candidate.
bool AnyOfBothEnds64(const char* at, size_t n, __m128i firstByte, __m128i finalByte) {
  __m128i any = _mm_setzero_si128();
  for (size_t k = 0; k < 64; k += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k + n - 1));
    any = _mm_or_si128(any, _mm_and_si128(_mm_cmpeq_epi8(a, firstByte), _mm_cmpeq_epi8(b, finalByte)));
  }
  return _mm_movemask_epi8(any) != 0;
}
#endif

}  // namespace

// Candidates are the places where both the first and the last byte of s
// match; sixteen places are tested at once where SSE2 is there, and a
// stretch of 64 places without any candidate is passed over in one test. Pages are
// full of the markers' first bytes (quotes, commas), so testing the first
// byte alone would stop at nearly every one of them.
size_t FindText(std::string_view t, std::string_view s, size_t from) {
  const size_t n = s.size();
  if (n <= 1 || from >= t.size()) return t.find(s, from);
  if (t.size() - from < n) return std::string_view::npos;
  const char* const p = t.data();
  const size_t last = t.size() - n;  // the last place s can begin
  size_t i = from;
#if defined(__SSE2__)
  if (last - i >= 15) {
    const __m128i firstByte = _mm_set1_epi8(s.front());
    const __m128i finalByte = _mm_set1_epi8(s.back());
    const auto candidates = [&](size_t at) { return BothEnds(p + at, n, firstByte, finalByte); };
    // Stretches without a candidate, most of a big page, go by 64 places at once.
    for (; last - i >= 64; i += 64) {
      if (AnyOfBothEnds64(p + i, n, firstByte, finalByte)) break;
    }
    for (; last - i >= 16; i += 16) {
      for (unsigned mask = candidates(i); mask != 0; mask &= mask - 1) {
        const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
        if (SameMiddle(p + at, s)) return at;
      }
    }
    // The last block ends at the last place; the places before i that it
    // shares with the blocks already tested are masked off.
    const size_t start = last - 15;
    for (unsigned mask = candidates(start) & ~((1u << (i - start)) - 1); mask != 0; mask &= mask - 1) {
      const size_t at = start + static_cast<size_t>(__builtin_ctz(mask));
      if (SameMiddle(p + at, s)) return at;
    }
    return std::string_view::npos;
  }
#endif
  for (; i <= last; ++i) {
    if (p[i] == s.front() && p[i + n - 1] == s.back() && SameMiddle(p + i, s)) return i;
  }
  return std::string_view::npos;
}

size_t SearchFrom(std::string_view s, std::string_view t, size_t start) {
  if (s.empty() || t.empty()) return 0;
  if (start == 0) start = 1;  // every occurrence begins at or after position 0
  if (start > t.size()) return 0;
  const size_t found = FindText(t, s, start - 1);
  return found == std::string_view::npos ? 0 : found + 1;
}

namespace {

// Where the text has at most 64 places for s, all its occurrences (overlapping
// ones too) are found in one pass and kept as bits: bit k means s begins at k.
constexpr size_t kBitPlaces = 64;

uint64_t OccurrenceBits(std::string_view t, std::string_view s) {
  const size_t n = s.size();
  const size_t places = t.size() - n + 1;  // 1 .. kBitPlaces
  const char* const p = t.data();
  uint64_t bits = 0;
#if defined(__SSE2__)
  if (places >= 16) {
    const __m128i firstByte = _mm_set1_epi8(s.front());
    const __m128i finalByte = _mm_set1_epi8(s.back());
    const auto candidates = [&](size_t at) { return uint64_t{BothEnds(p + at, n, firstByte, finalByte)}; };
    uint64_t maybe = 0;
    size_t at = 0;
    for (; places - at >= 16; at += 16) maybe |= candidates(at) << at;
    if (at < places) maybe |= candidates(places - 16) << (places - 16);  // overlaps the block before
    for (; maybe != 0; maybe &= maybe - 1) {
      const auto k = static_cast<size_t>(__builtin_ctzll(maybe));
      if (SameMiddle(p + k, s)) bits |= uint64_t{1} << k;
    }
    return bits;
  }
#endif
  for (size_t k = 0; k < places; ++k) {
    if (p[k] == s.front() && p[k + n - 1] == s.back() && SameMiddle(p + k, s)) bits |= uint64_t{1} << k;
  }
  return bits;
}

// The next occurrence at or after a place, from the bits.
struct TBitFinder {
  uint64_t bits;
  size_t Next(size_t from) const {
    if (from >= kBitPlaces) return std::string_view::npos;
    const uint64_t rest = bits & (~uint64_t{0} << from);
    return rest == 0 ? std::string_view::npos : static_cast<size_t>(__builtin_ctzll(rest));
  }
};

// The next occurrence at or after a place, searched in the text.
struct TScanFinder {
  std::string_view t, s;
  size_t Next(size_t from) const { return FindText(t, s, from); }
};

// Replacement no longer than the search text: the result is compacted inside
// t itself. The write index never passes the read cursor, so the text still
// to be searched (and what the filter sees after an occurrence) is intact.
template <class TFinder>
void ReplaceInPlace(std::string& t, std::string_view s, std::string_view r, const TReplaceFilter* filter, size_t found,
                    const TFinder& finder) {
  char* const data = t.data();
  size_t write = 0;
  size_t cursor = 0;
  while (found != std::string::npos) {
    // Position in the text as it stands: the finished part plus the untouched part before found.
    const size_t pos = write + (found - cursor) + 1;
    const bool replace = filter == nullptr || (*filter)(pos, std::string_view(t).substr(found + s.size()));
    const size_t keepUpTo = replace ? found : found + 1;
    std::memmove(data + write, data + cursor, keepUpTo - cursor);
    write += keepUpTo - cursor;
    if (replace) {
      if (!r.empty()) std::memcpy(data + write, r.data(), r.size());  // an empty view may have no data
      write += r.size();
      cursor = found + s.size();
    } else {
      cursor = found + 1;
    }
    found = finder.Next(cursor);
  }
  std::memmove(data + write, data + cursor, t.size() - cursor);
  t.resize(write + (t.size() - cursor));
}

// Longer replacement: the result is built in a new string of the final size
// (the occurrences are counted first, so it never has to grow).
template <class TFinder>
void ReplaceGrowing(std::string& t, std::string_view s, std::string_view r, const TReplaceFilter* filter, size_t found,
                    const TFinder& finder) {
  const std::string_view src(t);
  size_t count = 0;
  for (size_t p = found; p != std::string_view::npos; p = finder.Next(p + s.size())) ++count;
  std::string out;
  out.reserve(t.size() + count * (r.size() - s.size()) + (filter != nullptr ? s.size() : 0));
  size_t cursor = 0;
  while (found != std::string::npos) {
    out.append(src.substr(cursor, found - cursor));
    const bool replace = filter == nullptr || (*filter)(out.size() + 1, src.substr(found + s.size()));
    if (replace) {
      out.append(r);
      cursor = found + s.size();
    } else {
      out.push_back(src[found]);
      cursor = found + 1;
    }
    found = finder.Next(cursor);
  }
  out.append(src.substr(cursor));
  t = std::move(out);
}

// Runs the replacement with the occurrences a finder gives.
template <class Finder>
void ReplaceWith(std::string& t, std::string_view s, std::string_view r, const TReplaceFilter* filter,
                 const Finder& finder) {
  const size_t found = finder.Next(0);
  if (found == std::string::npos) return;
  if (r.size() <= s.size()) {
    ReplaceInPlace(t, s, r, filter, found, finder);
  } else {
    ReplaceGrowing(t, s, r, filter, found, finder);
  }
}

}  // namespace

// Replaced text is never searched again: the search goes on right after the
// inserted replacement. After a kept occurrence it goes on one byte further,
// so an overlapping occurrence that starts inside the kept one is found.
void ReplaceAll(std::string& t, std::string_view s, std::string_view r, const TReplaceFilter* filter) {
  if (s.empty() || t.size() < s.size()) return;
  // The occurrences lie at or after the cursor, where the text is still as it
  // was (the growing case reads from the original anyway), so the ones found
  // up front are the ones a search at each step would find.
  if (t.size() - s.size() < kBitPlaces) {
    ReplaceWith(t, s, r, filter, TBitFinder{OccurrenceBits(t, s)});
  } else {
    ReplaceWith(t, s, r, filter, TScanFinder{t, s});
  }
}

std::string_view TrimBlanksAndTabs(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string EscapeLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

std::optional<std::string> UnescapeLineBreaks(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\') {
      out += line[i];
      continue;
    }
    if (++i == line.size()) return std::nullopt;
    switch (line[i]) {
      case '\\': out += '\\'; break;
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      default: return std::nullopt;
    }
  }
  return out;
}
