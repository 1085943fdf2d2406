/*
 * Builds a zip archive in memory. Each Add appends a local header and its data to body_, and
 * remembers the fields that the central directory needs in records_. Finish copies body_, then
 * appends one central record per entry and the end record, without changing the writer. Add tries
 * deflate and keeps the result only when it is smaller than the input, otherwise it stores the
 * data. Timestamps are fixed, no extra fields or comments are written, and sizes and offsets are
 * 32-bit.
 */
#include "framework/zip_writer.h"

#include <zlib.h>

namespace kalio {

namespace {

// Emits the low 16 bits of v little-endian.
void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

std::string Deflate(const std::string& data) {
  z_stream zs{};
  // Raw deflate with no zlib wrapper, matching the negative window bits the reader inflates with.
  deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives room for the whole output of a single Z_FINISH call.
  std::string out(deflateBound(&zs, static_cast<uLong>(data.size())), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

}  // namespace

void ZipWriter::Add(const std::string& name, const std::string& data, Method method) {
  // The CRC covers the uncompressed data, which is what the reader checks after inflating.
  const uint32_t crc = static_cast<uint32_t>(crc32(
      crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  if (method == Deflated) {
    std::string packed = Deflate(data);
    // Only a strictly smaller result is kept; if 10 bytes deflate to 12, the entry is stored.
    if (packed.size() < data.size()) {
      AddRaw(name, packed, Deflated, crc, static_cast<uint32_t>(data.size()));
      return;
    }
  }
  AddRaw(name, data, Stored, crc, static_cast<uint32_t>(data.size()));
}

void ZipWriter::AddRaw(const std::string& name, const std::string& raw, uint16_t method, uint32_t crc,
                       uint32_t size) {
  // offset is where this local header starts in body_, which is also its absolute position because
  // Finish emits body_ first.
  Record r{name, method, crc, static_cast<uint32_t>(raw.size()), size, static_cast<uint32_t>(body_.size())};
  Put32(body_, 0x04034b50);
  Put16(body_, 20);  // version needed
  Put16(body_, 0);   // flags
  Put16(body_, method);
  Put16(body_, 0);     // time
  Put16(body_, 0x21);  // date: 1980-01-01
  Put32(body_, crc);
  Put32(body_, r.compressedSize);
  Put32(body_, size);
  Put16(body_, static_cast<uint32_t>(name.size()));
  // No extra field, so the data begins right after the name.
  Put16(body_, 0);
  body_ += name;
  body_ += raw;
  records_.push_back(std::move(r));
}

std::string ZipWriter::Finish() const {
  std::string out = body_;
  // The central directory begins right after the last local entry.
  const uint32_t cdOffset = static_cast<uint32_t>(out.size());
  for (const Record& r : records_) {
    Put32(out, 0x02014b50);
    Put16(out, 0x031E);  // made by: unix, 3.0
    Put16(out, 20);
    Put16(out, 0);
    Put16(out, r.method);
    Put16(out, 0);
    Put16(out, 0x21);
    Put32(out, r.crc);
    Put32(out, r.compressedSize);
    Put32(out, r.size);
    Put16(out, static_cast<uint32_t>(r.name.size()));
    Put16(out, 0);               // extra
    Put16(out, 0);               // comment
    Put16(out, 0);               // disk
    Put16(out, 0);               // internal attributes
    Put32(out, 0100644u << 16);  // external: a regular file, rw-r--r--
    Put32(out, r.offset);
    out += r.name;
  }
  const uint32_t cdSize = static_cast<uint32_t>(out.size()) - cdOffset;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  // Entries on this disk and the total are written equal, as the reader requires.
  Put16(out, static_cast<uint32_t>(records_.size()));
  Put16(out, static_cast<uint32_t>(records_.size()));
  Put32(out, cdSize);
  Put32(out, cdOffset);
  // A zero comment length makes the end record the last 22 bytes, found by the reader's first
  // backward probe.
  Put16(out, 0);
  return out;
}

}  // namespace kalio
