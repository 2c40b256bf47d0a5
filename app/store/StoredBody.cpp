#include "StoredBody.h"

#include <zlib.h>

#include "Sha256.h"

namespace {

// Level 6: the store of the sample pages is as small as at level 9, in half the time.
constexpr int kLevel = 6;

}  // namespace

TStoredBody TStoredBody::Pack(std::string_view body) {
  TStoredBody record;
  record.Size = static_cast<int64_t>(body.size());
  record.Hash = Sha256Hex(body);
  uLongf packed = compressBound(static_cast<uLong>(body.size()));
  record.Packed.resize(packed);
  compress2(reinterpret_cast<Bytef*>(record.Packed.data()), &packed, reinterpret_cast<const Bytef*>(body.data()),
            static_cast<uLong>(body.size()), kLevel);
  record.Packed.resize(packed);
  return record;
}

bool TStoredBody::Unpack(std::string& body, std::string& error) const {
  body.clear();
  if (Codec != kZlib) {
    error = "unknown compression " + std::to_string(Codec);
    return false;
  }
  if (Size < 0 || Size > kMostBytes) {
    error = "a body size out of range (" + std::to_string(Size) + ")";
    return false;
  }
  body.resize(static_cast<size_t>(Size));
  uLongf made = static_cast<uLongf>(Size);
  uLong used = static_cast<uLong>(Packed.size());
  // A buffer of at least one byte, so that an empty body is told from a longer stream.
  char spare = 0;
  Bytef* into = Size > 0 ? reinterpret_cast<Bytef*>(body.data()) : reinterpret_cast<Bytef*>(&spare);
  const int result = uncompress2(into, &made, reinterpret_cast<const Bytef*>(Packed.data()), &used);
  if (result != Z_OK || made != static_cast<uLongf>(Size) || used != Packed.size()) {
    body.clear();
    error = "a damaged compressed body";
    return false;
  }
  if (Sha256Hex(body) != Hash) {
    body.clear();
    error = "a body whose hash differs";
    return false;
  }
  return true;
}
