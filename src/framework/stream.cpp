/*
 * Implements the stream types. Stream::ReadRest drains any stream through Read in 16 KiB chunks.
 * MemoryStream serves and grows a std::string with a cursor. FileStream wraps a C stdio FILE
 * opened in binary mode, which its destructor closes, and the factories hand the caller a raw
 * pointer to own.
 */
#include "framework/stream.h"

#include <cstring>

namespace kalio {

bool Stream::ReadRest(std::string& out) {
  out.clear();
  const int64_t size = Size(), pos = Position();
  // Size may be -1 for a FileStream whose end cannot be reached, and then nothing is reserved; the
  // loop still reads until Read answers 0, and the result is true in every case.
  if (size > pos) out.reserve(static_cast<std::size_t>(size - pos));
  char buffer[16384];
  for (;;) {
    const std::size_t got = Read(buffer, sizeof buffer);
    if (got == 0) break;
    out.append(buffer, got);
  }
  return true;
}

std::size_t MemoryStream::Read(void* buffer, std::size_t n) {
  const std::size_t avail = pos_ < data_.size() ? data_.size() - pos_ : 0;
  if (n > avail) n = avail;
  // The decoders read many 1- to 4-byte fields; keep those off memcpy.
  auto* out = static_cast<unsigned char*>(buffer);
  const auto* in = reinterpret_cast<const unsigned char*>(data_.data()) + pos_;
  if (n <= 4) {
    for (std::size_t i = 0; i < n; ++i) out[i] = in[i];
  } else {
    std::memcpy(out, in, n);
  }
  pos_ += n;
  return n;
}

std::size_t MemoryStream::Write(const void* buffer, std::size_t n) {
  // Writing past the end grows the buffer; writing inside it overwrites in place.
  if (pos_ + n > data_.size()) data_.resize(pos_ + n);
  std::memcpy(data_.data() + pos_, buffer, n);
  pos_ += n;
  return n;
}

bool MemoryStream::Seek(int64_t position) {
  // The end itself (position equal to the size) is reachable, so a Write that follows appends.
  if (position < 0 || static_cast<uint64_t>(position) > data_.size()) return false;
  pos_ = static_cast<std::size_t>(position);
  return true;
}

FileStream::~FileStream() {
  if (f_) std::fclose(f_);
}

FileStream* FileStream::OpenRead(const std::string& nativePath) {
  std::FILE* f = std::fopen(nativePath.c_str(), "rb");
  return f ? new FileStream(f, false) : nullptr;
}

FileStream* FileStream::OpenWrite(const std::string& nativePath) {
  std::FILE* f = std::fopen(nativePath.c_str(), "wb");
  return f ? new FileStream(f, true) : nullptr;
}

std::size_t FileStream::Read(void* buffer, std::size_t n) { return std::fread(buffer, 1, n, f_); }

std::size_t FileStream::Write(const void* buffer, std::size_t n) {
  if (!writable_) return 0;
  const std::size_t written = std::fwrite(buffer, 1, n, f_);
  // Every write is flushed right away.
  std::fflush(f_);
  return written;
}

bool FileStream::Seek(int64_t position) { return position >= 0 && fseeko(f_, position, SEEK_SET) == 0; }

int64_t FileStream::Position() const { return ftello(f_); }

int64_t FileStream::Size() const {
  const off_t pos = ftello(f_);
  // The size is found by seeking to the end and back, so the read position survives; the answer is
  // -1 when the seek to the end fails.
  if (fseeko(f_, 0, SEEK_END) != 0) return -1;
  const off_t size = ftello(f_);
  fseeko(f_, pos, SEEK_SET);
  return size;
}

}  // namespace kalio
