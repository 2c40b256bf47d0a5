// LineStore: the lines of a list, each its bytes and a 32-bit item value, in
// order, kept flat: the bytes of many lines share one block, and a line costs
// one 16-byte entry besides its text.
//
// A line's bytes stay where they are until that line is changed or removed,
// or the store is cleared or compacted, so Bytes can be read without a copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class TLineStore {
 public:
  size_t Size() const { return entries_.size(); }
  std::string_view Bytes(size_t row) const;
  int32_t Value(size_t row) const { return entries_[row].value; }
  void SetValue(size_t row, int32_t value) { entries_[row].value = value; }

  // Appends a line with item value 0.
  void Append(std::string_view bytes);
  // Inserts a line with item value 0 before row (at the end for row Size()).
  void Insert(size_t row, std::string_view bytes);
  // Replaces a line's bytes; its item value stays.
  void SetBytes(size_t row, std::string_view bytes);
  // Moves the line at from so that it ends up at row to.
  void Move(size_t from, size_t to);
  // Removes every line and gives their memory back.
  void Clear();

  // Bytes held for the lines' texts, the texts themselves and what replaced
  // lines left behind included.
  size_t BlockBytes() const { return blockBytes_; }

 private:
  struct TEntry {
    const char* data = nullptr;
    uint32_t size = 0;  // kLong: the size stands in the 8 bytes before data
    int32_t value = 0;
  };
  static constexpr uint32_t kLong = UINT32_MAX;

  TEntry Keep(std::string_view bytes);
  char* Room(size_t size);
  // Copies the lines' bytes into fresh blocks when replaced lines left more
  // behind than the lines hold.
  void CompactIfWasteful();

  std::vector<TEntry> entries_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;  // free room in the last shared block
  size_t room_ = 0;
  size_t blockBytes_ = 0;
  size_t dropped_ = 0;  // bytes of replaced texts still in the blocks
};
