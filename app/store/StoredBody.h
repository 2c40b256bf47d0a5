// A page body as the page store keeps it: compressed (zlib), with its size
// and its SHA-256, so that a body read back is either the very bytes that
// were kept or refused as damaged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TStoredBody {
  static constexpr int32_t kZlib = 1;                      // the one codec written
  static constexpr int64_t kMostBytes = 64 * 1024 * 1024;  // no page body is larger

  int32_t Codec = kZlib;
  int64_t Size = 0;    // bytes of the body itself
  std::string Packed;  // the compressed bytes
  std::string Hash;    // Sha256Hex of the body

  // The record of a body of at most kMostBytes.
  static TStoredBody Pack(std::string_view body);
  // The body this record holds; false with the reason in error when the
  // record is damaged: an unknown codec, a size out of range, compressed
  // bytes that do not give exactly Size bytes, or a hash that differs.
  bool Unpack(std::string& body, std::string& error) const;
};
