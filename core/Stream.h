// Byte streams that Stream values refer to: an in-memory stream and a file
// stream, both with a position, a size, read, write and seek.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

enum class TSeekOrigin { Begin = 0, Current = 1, End = 2 };

class TStream {
 public:
  virtual ~TStream() = default;
  // Reads up to n bytes at the position; returns the count read (0 at the end or on failure).
  virtual size_t Read(void* buf, size_t n) = 0;
  // Writes n bytes at the position; returns the count written.
  virtual size_t Write(const void* buf, size_t n) = 0;
  // Moves the position; returns the new position, or -1 when it cannot move there.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual uint64_t Size() const = 0;
  virtual uint64_t Position() const = 0;
  // Sets the size; the position is kept unless it lies beyond the new end.
  virtual bool SetSize(uint64_t size) = 0;
  void SetPosition(uint64_t pos) { Seek(static_cast<int64_t>(pos), TSeekOrigin::Begin); }
};

// Its bytes can be handed out as a shared buffer (to a String value) without
// a copy; a write after that first makes the stream a copy of its own, so
// what was handed out never changes.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() : bytes_(std::make_shared<std::string>()) {}
  explicit TMemoryStream(std::string bytes) : bytes_(std::make_shared<std::string>(std::move(bytes))) {}
  // A copy shares the bytes until either side writes (no moves: a moved-from
  // stream would have no bytes at all).
  TMemoryStream(const TMemoryStream&) = default;
  TMemoryStream& operator=(const TMemoryStream&) = default;
  size_t Read(void* buf, size_t n) override;
  size_t Write(const void* buf, size_t n) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  uint64_t Size() const override { return bytes_->size(); }
  uint64_t Position() const override { return pos_; }
  bool SetSize(uint64_t size) override;
  // Makes room for size bytes in all, so that writes up to there do not move
  // the bytes again; what the stream holds stays. False when memory runs out.
  bool Reserve(uint64_t size);
  const std::string& Bytes() const { return *bytes_; }
  std::shared_ptr<const std::string> SharedBytes() const { return bytes_; }

 private:
  // The bytes to change: first a copy of their own when they are shared.
  std::string& Own();

  std::shared_ptr<std::string> bytes_;
  uint64_t pos_ = 0;
};

class TFileStream : public TStream {
 public:
  enum class Mode {
    Read,            // existing file, read only
    WriteKeep,       // created when missing, otherwise opened without truncation
    CreateTruncate,  // created or emptied
  };
  TFileStream(const std::string& path, Mode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // True once a read or write has failed (not merely reached the end).
  bool Failed() const { return failed_; }
  void Close();

  size_t Read(void* buf, size_t n) override;
  size_t Write(const void* buf, size_t n) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  uint64_t Size() const override;
  uint64_t Position() const override;
  bool SetSize(uint64_t size) override;

 private:
  int fd_ = -1;
  bool failed_ = false;
};

// True when path names an existing regular file (a folder does not count).
bool FileExists(const std::string& path);
