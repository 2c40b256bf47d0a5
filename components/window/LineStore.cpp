/*
 * Packs line texts one after another into blocks and keeps one small entry per line that points at
 * its bytes. Inserting and moving shift only entries, while replacing a text writes a new copy and
 * counts the old one in dropped_. CompactIfWasteful later copies the live texts into fresh blocks,
 * which invalidates views obtained from Bytes before.
 */
#include "LineStore.h"

#include <algorithm>
#include <cstring>

namespace {
// Lines share blocks of this size; a line longer than a quarter of it gets a
// block of its own, so at most a quarter of a shared block stays unused.
constexpr size_t kBlockBytes = 256 << 10;
constexpr size_t kOwnBlock = kBlockBytes / 4;
}  // namespace

std::string_view TLineStore::Bytes(size_t row) const {
  const TEntry& e = entries_[row];
  if (e.size != kLong) return {e.data, e.size};
  uint64_t size = 0;
  std::memcpy(&size, e.data - sizeof size, sizeof size);
  return {e.data, static_cast<size_t>(size)};
}

char* TLineStore::Room(size_t size) {
  // A block of its own leaves next_ and room_ alone, so the current shared block goes on being
  // filled afterwards.
  if (size > kOwnBlock) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    blockBytes_ += size;
    return blocks_.back().get();
  }
  if (size > room_) {
    // What is left of the shared block stays unused.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
    blockBytes_ += kBlockBytes;
    next_ = blocks_.back().get();
    room_ = kBlockBytes;
  }
  char* at = next_;
  next_ += size;
  room_ -= size;
  return at;
}

TLineStore::TEntry TLineStore::Keep(std::string_view bytes) {
  TEntry e;
  if (bytes.size() < kLong) {
    e.size = static_cast<uint32_t>(bytes.size());
    if (bytes.empty()) return e;
    char* at = Room(bytes.size());
    std::memcpy(at, bytes.data(), bytes.size());
    e.data = at;
    return e;
  }
  // A line of 4 GiB or more keeps its size in front of its bytes.
  const uint64_t size = bytes.size();
  char* at = Room(sizeof size + bytes.size());
  std::memcpy(at, &size, sizeof size);
  std::memcpy(at + sizeof size, bytes.data(), bytes.size());
  e.data = at + sizeof size;
  e.size = kLong;
  return e;
}

void TLineStore::Append(std::string_view bytes) { entries_.push_back(Keep(bytes)); }

void TLineStore::Insert(size_t row, std::string_view bytes) {
  const TEntry e = Keep(bytes);
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(std::min(row, entries_.size())), e);
}

void TLineStore::SetBytes(size_t row, std::string_view bytes) {
  const size_t old = Bytes(row).size();
  const int32_t value = entries_[row].value;
  // Keep copies before any block is freed, so bytes may point into this store's own blocks. Its
  // new entry has value 0, hence the restore below.
  entries_[row] = Keep(bytes);
  entries_[row].value = value;
  dropped_ += old;
  CompactIfWasteful();
}

void TLineStore::CompactIfWasteful() {
  // Both limits must be reached: with 1 MiB of blocks, 256 KiB dropped passes the first test, but
  // copying waits for 512 KiB.
  if (dropped_ < kBlockBytes || dropped_ < blockBytes_ / 2) return;
  // The old blocks must live until the loop ends, because entries not yet copied still point into
  // them.
  std::vector<std::unique_ptr<char[]>> old = std::move(blocks_);
  blocks_.clear();
  next_ = nullptr;
  room_ = 0;
  blockBytes_ = 0;
  dropped_ = 0;
  for (TEntry& e : entries_) {
    const int32_t value = e.value;
    e = Keep(Bytes(static_cast<size_t>(&e - entries_.data())));
    e.value = value;
  }
}

void TLineStore::Move(size_t from, size_t to) {
  if (from == to || from >= entries_.size() || to >= entries_.size()) return;
  const auto first = entries_.begin();
  // Moving row 1 to row 3 turns A B C D into A C D B; the lines between shift by one.
  const auto f = first + static_cast<std::ptrdiff_t>(from), t = first + static_cast<std::ptrdiff_t>(to);
  if (to > from)
    std::rotate(f, f + 1, t + 1);
  else
    std::rotate(t, f, f + 1);
}

void TLineStore::Clear() {
  // Swapping with an empty vector releases the capacity, which clear() would keep.
  std::vector<TEntry>().swap(entries_);
  std::vector<std::unique_ptr<char[]>>().swap(blocks_);
  next_ = nullptr;
  room_ = 0;
  blockBytes_ = 0;
  dropped_ = 0;
}
