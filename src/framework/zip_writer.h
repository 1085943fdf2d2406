// Writes zip archives in memory: the data tool's packs and the test packs.
// Plain zip (no zip64, no encryption) that ordinary zip tools read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kalio {

class ZipWriter {
 public:
  enum Method : uint16_t { Stored = 0, Deflated = 8 };
  // Adds one entry; name uses '/'. Deflated entries fall back to stored
  // when deflating does not help.
  void Add(const std::string& name, const std::string& data, Method method = Deflated);
  // Adds an entry whose method field says `method` over raw bytes (for tests
  // of refused methods).
  void AddRaw(const std::string& name, const std::string& raw, uint16_t method, uint32_t crc, uint32_t size);
  std::string Finish() const;

 private:
  struct Record {
    std::string name;
    uint16_t method;
    uint32_t crc, compressedSize, size, offset;
  };
  std::string body_;
  std::vector<Record> records_;
};

}  // namespace kalio
