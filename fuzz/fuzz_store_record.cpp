// The page store's body record, as a damaged or hostile store file may hold
// it. Input: one byte for the codec (its low bit: 1 is zlib), one byte of
// flags (bit 0: the hash is made to match what the compressed bytes give,
// so that the checks behind it are reached), four bytes of the size (little
// endian), then the compressed bytes.
//
// Checked: Unpack either gives exactly Size bytes whose hash is the record's
// or refuses with an empty body and a reason; and any bytes packed give back
// the very same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include <zlib.h>

#include "Sha256.h"
#include "StoredBody.h"
#include "fuzz_check.h"

namespace {

// What the compressed bytes give, read as zlib into at most size bytes.
std::string Inflated(const std::string& packed, int64_t size) {
  if (size < 0 || size > (int64_t{1} << 20)) return {};
  std::string out(static_cast<size_t>(size), '\0');
  uLongf made = static_cast<uLongf>(size);
  uLong used = static_cast<uLong>(packed.size());
  char spare = 0;
  Bytef* into = size > 0 ? reinterpret_cast<Bytef*>(out.data()) : reinterpret_cast<Bytef*>(&spare);
  if (uncompress2(into, &made, reinterpret_cast<const Bytef*>(packed.data()), &used) != Z_OK) return {};
  out.resize(made);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  TStoredBody record;
  record.Codec = (data[0] & 1) != 0 ? TStoredBody::kZlib : data[0];
  const bool matching = (data[1] & 1) != 0;
  record.Size = static_cast<int64_t>(data[2]) | static_cast<int64_t>(data[3]) << 8 |
                static_cast<int64_t>(data[4]) << 16 | static_cast<int64_t>(data[5] & 0x7F) << 24;
  record.Packed.assign(reinterpret_cast<const char*>(data + 6), size - 6);
  record.Hash = matching ? Sha256Hex(Inflated(record.Packed, record.Size)) : std::string(64, '0');

  std::string body = "left over", error;
  if (record.Unpack(body, error)) {
    FUZZ_CHECK(static_cast<int64_t>(body.size()) == record.Size, "a body of another size");
    FUZZ_CHECK(Sha256Hex(body) == record.Hash, "a body whose hash is not the record's");
  } else {
    FUZZ_CHECK(body.empty(), "a refused record left bytes behind");
    FUZZ_CHECK(!error.empty(), "a refused record gave no reason");
  }

  const std::string input(reinterpret_cast<const char*>(data), size);
  const TStoredBody packed = TStoredBody::Pack(input);
  std::string back;
  FUZZ_CHECK(packed.Unpack(back, error) && back == input, "packed bytes did not come back");
  return 0;
}
