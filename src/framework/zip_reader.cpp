/*
 * Reads zip archives from a file descriptor or a memory buffer through the ZipSource interface,
 * whose ReadAt either supplies every requested byte or returns false. Open finds the end record in
 * the source's tail, parses each central directory record into entries_, and for large archives
 * builds a sorted index of upper-cased names. Find resolves a name through that index or by a
 * linear scan. Extract cross-checks an entry's local header against its central record, reads data
 * that must lie before centralStart_, inflates or copies it, and checks size and CRC-32 before
 * handing it out.
 */
#include "framework/zip_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace kalio {

namespace {

// Little-endian field readers; the caller must ensure that 2 or 4 bytes at p are readable.
uint16_t Get16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Get32(const unsigned char* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Only the bytes a-z change, so multi-byte UTF-8 sequences pass through untouched and comparisons
// ignore ASCII case alone.
std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Owns fd and closes it on destruction; size_ is fixed at construction and not re-read, so reads
// are checked against that size.
class FileSource : public ZipSource {
 public:
  FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~FileSource() override { ::close(fd_); }
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* buffer, std::size_t n) const override {
    // The check is written as n > size_ - offset so that it cannot overflow; with size 100, offset
    // 90 and n 20, 20 > 10 fails.
    if (offset > size_ || n > size_ - offset) return false;
    auto* out = static_cast<char*>(buffer);
    while (n > 0) {
      // pread may return fewer bytes than asked for, so the loop resumes at the advanced offset; a
      // zero return (the file ended early) or an error gives false, possibly after part of buffer
      // was written.
      const ssize_t got = ::pread(fd_, out, n, static_cast<off_t>(offset));
      if (got <= 0) return false;
      out += got;
      offset += static_cast<uint64_t>(got);
      n -= static_cast<std::size_t>(got);
    }
    return true;
  }

 private:
  int fd_;
  uint64_t size_;
};

class MemorySource : public ZipSource {
 public:
  MemorySource(const void* data, std::size_t size) : data_(static_cast<const char*>(data)), size_(size) {}
  // data_ points into owned_, so the bytes live exactly as long as the source.
  explicit MemorySource(std::string owned) : owned_(std::move(owned)) {
    data_ = owned_.data();
    size_ = owned_.size();
  }
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* buffer, std::size_t n) const override {
    if (offset > size_ || n > size_ - offset) return false;
    // Skipping n == 0 keeps a null data_ from a zero-sized FromMemory source out of memcpy.
    if (n) std::memcpy(buffer, data_ + offset, n);
    return true;
  }

 private:
  std::string owned_;
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
// Lengths of the fixed parts of the end record, central record and local header, before their
// variable name, extra and comment fields.
constexpr std::size_t kEndSize = 22, kCentralSize = 46, kLocalSize = 30;

}  // namespace

std::unique_ptr<ZipSource> ZipSource::FromFile(const std::string& nativePath) {
  // O_CLOEXEC keeps the descriptor from being inherited across exec.
  const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  // Only regular files pass, so st_size is a real byte count; directories, devices and pipes yield
  // nullptr.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FileSource>(fd, static_cast<uint64_t>(st.st_size));
}

std::unique_ptr<ZipSource> ZipSource::FromMemory(const void* data, std::size_t size) {
  return std::make_unique<MemorySource>(data, size);
}

std::unique_ptr<ZipSource> ZipSource::FromString(std::string data) {
  return std::make_unique<MemorySource>(std::move(data));
}

// If parsing fails, the partly built archive is discarded along with the source it owns.
std::unique_ptr<ZipArchive> ZipArchive::Open(std::unique_ptr<ZipSource> source) {
  if (!source) return nullptr;
  std::unique_ptr<ZipArchive> archive(new ZipArchive(std::move(source)));
  if (!archive->ReadCentralDirectory()) return nullptr;
  return archive;
}

bool ZipArchive::ReadCentralDirectory() {
  const uint64_t size = source_->Size();
  // Ensures tail.size() - kEndSize below cannot underflow.
  if (size < kEndSize) return false;
  // The end record sits in the last 22 + 65535 bytes (its comment is at
  // most 64 KiB); search it backwards.
  const uint64_t tailSize = std::min<uint64_t>(size, kEndSize + 0xFFFF);
  std::string tail(static_cast<std::size_t>(tailSize), '\0');
  if (!source_->ReadAt(size - tailSize, tail.data(), tail.size())) return false;
  const auto* t = reinterpret_cast<const unsigned char*>(tail.data());
  long endPos = -1;
  // Scanning backwards takes the last candidate whose declared comment fits in the tail; a tail of
  // 30 bytes with the signature at 8 and comment length 0 gives 8 + 22 + 0 = 30, which is
  // accepted.
  for (long i = static_cast<long>(tail.size() - kEndSize); i >= 0; --i) {
    if (Get32(t + i) == kEndSignature &&
        static_cast<uint64_t>(i) + kEndSize + Get16(t + i + 20) <= tail.size()) {
      endPos = i;
      break;
    }
  }
  if (endPos < 0) return false;
  const unsigned char* e = t + endPos;
  const uint16_t disk = Get16(e + 4), cdDisk = Get16(e + 6);
  const uint16_t countHere = Get16(e + 8), count = Get16(e + 10);
  const uint32_t cdSize = Get32(e + 12), cdOffset = Get32(e + 16);
  // Split archives and zip64 archives (escaped counts or offsets) are not
  // packs we read.
  if (disk != 0 || cdDisk != 0 || countHere != count) return false;
  if (count == 0xFFFF || cdSize == 0xFFFFFFFFu || cdOffset == 0xFFFFFFFFu) return false;
  // Absolute offset of the end record within the source.
  const uint64_t endOffset = size - tailSize + static_cast<uint64_t>(endPos);
  // The sum is computed in 64 bits, so it cannot wrap; the directory must end no later than the
  // end record begins.
  if (uint64_t(cdOffset) + cdSize > endOffset) return false;
  centralStart_ = cdOffset;

  // cdSize is bounded by endOffset here, so this allocation never exceeds the source size.
  std::string cd(cdSize, '\0');
  if (!source_->ReadAt(cdOffset, cd.data(), cd.size())) return false;
  const auto* c = reinterpret_cast<const unsigned char*>(cd.data());
  std::size_t pos = 0;
  entries_.reserve(count);
  for (uint32_t n = 0; n < count; ++n) {
    // A missing signature or a truncated fixed part rejects the whole archive.
    if (pos + kCentralSize > cd.size() || Get32(c + pos) != kCentralSignature) return false;
    const unsigned char* r = c + pos;
    ZipEntry entry;
    entry.flags = Get16(r + 8);
    entry.method = Get16(r + 10);
    entry.crc = Get32(r + 16);
    entry.compressedSize = Get32(r + 20);
    entry.size = Get32(r + 24);
    const uint16_t nameLen = Get16(r + 28), extraLen = Get16(r + 30), commentLen = Get16(r + 32);
    entry.localOffset = Get32(r + 42);
    // At most 46 + 3 * 65535 bytes; checked against the buffer before the name is copied.
    const std::size_t recordLen = kCentralSize + nameLen + extraLen + commentLen;
    if (pos + recordLen > cd.size()) return false;
    entry.name.assign(reinterpret_cast<const char*>(r + kCentralSize), nameLen);
    // These escaped values mean the real numbers live in a zip64 field; such entries stay listed
    // but Extract refuses them.
    if (entry.compressedSize == 0xFFFFFFFFu || entry.size == 0xFFFFFFFFu || entry.localOffset == 0xFFFFFFFFu)
      entry.zip64 = true;
    // Walk the extra fields for a zip64 block (header id 1).
    const unsigned char* x = r + kCentralSize + nameLen;
    // Each block is a 4-byte header plus len payload bytes; the loop reads headers only while 4
    // bytes remain inside extraLen, so an oversized len just ends the walk.
    for (std::size_t xp = 0; xp + 4 <= extraLen;) {
      const uint16_t id = Get16(x + xp), len = Get16(x + xp + 2);
      if (id == 0x0001) entry.zip64 = true;
      xp += 4u + len;
    }
    entries_.push_back(std::move(entry));
    pos += recordLen;
  }

  // Smaller archives keep index_ empty and Find scans linearly.
  if (entries_.size() >= kIndexThreshold) {
    index_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace_back(UpperAscii(entries_[i].name), i);
    // Stable: among names equal but for case the first entry stays first.
    std::stable_sort(index_.begin(), index_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  return true;
}

long ZipArchive::Find(const std::string& name) const {
  if (name.size() >= kMaxNameLength) return -1;
  const std::string key = UpperAscii(name);
  if (!index_.empty()) {
    // With the stable sort, lower_bound lands on the lowest-numbered entry of any case-equal
    // group, which matches the first match of the linear scan.
    auto it = std::lower_bound(index_.begin(), index_.end(), key,
                               [](const auto& a, const std::string& k) { return a.first < k; });
    if (it != index_.end() && it->first == key) return static_cast<long>(it->second);
    return -1;
  }
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].name.size() == key.size() && UpperAscii(entries_[i].name) == key)
      return static_cast<long>(i);
  return -1;
}

bool ZipArchive::Extract(std::size_t i, std::string& out) const {
  // Cleared first so that every false return leaves out empty.
  out.clear();
  if (i >= entries_.size()) return false;
  const ZipEntry& e = entries_[i];
  // Bit 0: traditional encryption; bit 6: strong encryption.
  if ((e.flags & 0x0041) != 0 || e.zip64) return false;
  if (e.method != 0 && e.method != 8) return false;
  if (e.size > kMaxEntrySize) return false;
  // A stored entry's data is its content, so both sizes must agree.
  if (e.method == 0 && e.compressedSize != e.size) return false;
  // Deflate never expands by more than about 1032:1; a larger claim is a
  // lie, refused before any memory is set aside for it.
  if (e.method == 8 && e.size > e.compressedSize * 1032 + 64) return false;

  unsigned char local[kLocalSize];
  // localOffset is below 0xFFFFFFFF here, so the 64-bit sum cannot wrap; the header must end
  // before the central directory.
  if (e.localOffset + kLocalSize > centralStart_) return false;
  if (!source_->ReadAt(e.localOffset, local, kLocalSize)) return false;
  if (Get32(local) != kLocalSignature) return false;
  const uint16_t localFlags = Get16(local + 6), localMethod = Get16(local + 8);
  const uint16_t nameLen = Get16(local + 26), extraLen = Get16(local + 28);
  // Method, encryption bits and name length must agree with the central record, or the entry is
  // refused.
  if (localMethod != e.method || (localFlags & 0x0041) != 0 || nameLen != e.name.size()) return false;
  // With bit 3 the sizes and CRC follow the data; the local fields are zero.
  if ((localFlags & 0x0008) == 0) {
    // Without bit 3, the local CRC and sizes must equal the central ones exactly.
    if (Get32(local + 14) != e.crc || Get32(local + 18) != e.compressedSize || Get32(local + 22) != e.size)
      return false;
  }
  std::string localName(nameLen, '\0');
  if (!source_->ReadAt(e.localOffset + kLocalSize, localName.data(), nameLen) || localName != e.name)
    return false;
  // Uses the local extra length, which may differ from the central one.
  const uint64_t dataOffset = e.localOffset + kLocalSize + nameLen + extraLen;
  // The data must end at or before centralStart_; subtracting rather than adding avoids overflow.
  if (dataOffset > centralStart_ || e.compressedSize > centralStart_ - dataOffset) return false;

  std::string packed(static_cast<std::size_t>(e.compressedSize), '\0');
  if (!source_->ReadAt(dataOffset, packed.data(), packed.size())) return false;
  std::string data;
  if (e.method == 0) {
    data = std::move(packed);
  } else {
    // Sized exactly to the declared size, which is already capped at kMaxEntrySize.
    data.assign(static_cast<std::size_t>(e.size), '\0');
    z_stream zs{};
    // Negative window bits select raw deflate with no zlib header, the form zip entries use.
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return false;
    zs.next_in = reinterpret_cast<Bytef*>(packed.data());
    zs.avail_in = static_cast<uInt>(packed.size());
    zs.next_out = reinterpret_cast<Bytef*>(data.data());
    zs.avail_out = static_cast<uInt>(data.size());
    int rc = inflate(&zs, Z_FINISH);
    // An empty output buffer cannot take the end-of-block check: give it a
    // byte of room so that a stream longer than declared is detected.
    if (rc == Z_BUF_ERROR && zs.avail_out == 0) {
      unsigned char extra;
      zs.next_out = &extra;
      zs.avail_out = 1;
      rc = inflate(&zs, Z_FINISH);
    }
    // total_out includes the spare byte, so a stream one byte longer than declared yields size + 1
    // and fails.
    const uLong produced = zs.total_out;
    inflateEnd(&zs);
    // Anything short of Z_STREAM_END, such as a truncated or corrupt stream, is refused, as is any
    // size mismatch.
    if (rc != Z_STREAM_END || produced != e.size) return false;
  }
  // The CRC is computed over the final bytes for both methods.
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()),
                          static_cast<uInt>(data.size()));
  if (crc != e.crc) return false;
  out = std::move(data);
  return true;
}

}  // namespace kalio
