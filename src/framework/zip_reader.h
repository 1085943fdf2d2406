// The pack reader: a read-only zip archive over a random-access source,
// stored and deflated entries only, each entry inflated whole. Packs are
// untrusted input: every offset is checked against the source size, the
// local header against the central record, sizes against a cap, and the
// CRC-32 of every entry; encrypted and zip64 entries are refused. A failed
// entry gives nothing, it never gives part of an entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kalio {

// Random-access bytes of a pack (a file or an embedded buffer).
class ZipSource {
 public:
  virtual ~ZipSource() = default;
  virtual uint64_t Size() const = 0;
  // Exactly n bytes at offset, or false.
  virtual bool ReadAt(uint64_t offset, void* buffer, std::size_t n) const = 0;

  static std::unique_ptr<ZipSource> FromFile(const std::string& nativePath);
  // The bytes must outlive the source (compiled-in packs).
  static std::unique_ptr<ZipSource> FromMemory(const void* data, std::size_t size);
  static std::unique_ptr<ZipSource> FromString(std::string data);
};

struct ZipEntry {
  std::string name;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint64_t compressedSize = 0;
  uint64_t size = 0;
  uint64_t localOffset = 0;
  bool zip64 = false;  // carries a zip64 extra field or escaped sizes
};

class ZipArchive {
 public:
  // Entries whose uncompressed size is above this are refused.
  static constexpr uint64_t kMaxEntrySize = 256ull << 20;
  // Archives with at least this many entries get a sorted name index.
  static constexpr std::size_t kIndexThreshold = 1000;
  // Names this long or longer are never found.
  static constexpr std::size_t kMaxNameLength = 256;

  // Nothing when the source holds no readable central directory.
  static std::unique_ptr<ZipArchive> Open(std::unique_ptr<ZipSource> source);

  std::size_t Count() const { return entries_.size(); }
  const ZipEntry& Entry(std::size_t i) const { return entries_[i]; }
  bool HasIndex() const { return !index_.empty(); }

  // The first entry whose name equals name ignoring ASCII case ('/'
  // separators), or -1.
  long Find(const std::string& name) const;
  // The whole uncompressed entry; false (out empty) on any fault.
  bool Extract(std::size_t i, std::string& out) const;

 private:
  explicit ZipArchive(std::unique_ptr<ZipSource> source) : source_(std::move(source)) {}
  bool ReadCentralDirectory();

  std::unique_ptr<ZipSource> source_;
  std::vector<ZipEntry> entries_;
  uint64_t centralStart_ = 0;
  // (upper-cased name, entry number), sorted; empty below the threshold.
  std::vector<std::pair<std::string, std::size_t>> index_;
};

}  // namespace kalio
