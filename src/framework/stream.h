// Byte streams handed out by the resource reader. The caller owns the stream
// (std::unique_ptr) and never learns whether the bytes came from a loose
// file, a pack entry or an embedded pack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace kalio {

class Stream {
 public:
  virtual ~Stream() = default;
  // Reads up to n bytes; returns how many arrived (0 at the end).
  virtual std::size_t Read(void* buffer, std::size_t n) = 0;
  // Writes n bytes; returns how many were written (read-only streams: 0).
  virtual std::size_t Write(const void* /*buffer*/, std::size_t /*n*/) { return 0; }
  // Absolute positioning; false when the position is not reachable.
  virtual bool Seek(int64_t position) = 0;
  virtual int64_t Position() const = 0;
  virtual int64_t Size() const = 0;

  // Everything from the current position to the end.
  bool ReadRest(std::string& out);
  bool WriteAll(const std::string& data) { return Write(data.data(), data.size()) == data.size(); }
};

// A complete in-memory copy (one pack entry, or any buffer).
class MemoryStream : public Stream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::string data) : data_(std::move(data)) {}
  std::size_t Read(void* buffer, std::size_t n) override;
  std::size_t Write(const void* buffer, std::size_t n) override;
  bool Seek(int64_t position) override;
  int64_t Position() const override { return static_cast<int64_t>(pos_); }
  int64_t Size() const override { return static_cast<int64_t>(data_.size()); }
  const std::string& Data() const { return data_; }

 private:
  std::string data_;
  std::size_t pos_ = 0;
};

// A file on disk, opened for reading or for writing (an existing file is
// truncated in place so it keeps its identity and access rights).
class FileStream : public Stream {
 public:
  ~FileStream() override;
  // nullptr-free factories: nothing when the file cannot be opened.
  static FileStream* OpenRead(const std::string& nativePath);
  static FileStream* OpenWrite(const std::string& nativePath);
  std::size_t Read(void* buffer, std::size_t n) override;
  std::size_t Write(const void* buffer, std::size_t n) override;
  bool Seek(int64_t position) override;
  int64_t Position() const override;
  int64_t Size() const override;

 private:
  FileStream(std::FILE* f, bool writable) : f_(f), writable_(writable) {}
  std::FILE* f_;
  bool writable_;
};

}  // namespace kalio
