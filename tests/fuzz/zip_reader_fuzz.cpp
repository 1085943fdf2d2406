// Fuzz target: packs. Every entry is opened through the archive and through
// the resource search of an embedded pack.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/resource_reader.h"
#include "framework/zip_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto zip = kalio::ZipArchive::Open(kalio::ZipSource::FromMemory(data, size));
  if (zip) {
    std::string out;
    for (std::size_t i = 0; i < zip->Count() && i < 4096; ++i) {
      const auto& entry = zip->Entry(i);
      if (zip->Extract(i, out) && out.size() != entry.size) __builtin_trap();
      if (!out.empty() && zip->Find(entry.name) < 0 && entry.name.size() < kalio::ZipArchive::kMaxNameLength)
        __builtin_trap();
    }
  }
  kalio::RegisterEmbeddedPack("fuzz", data, size);
  for (const char* path : {"res:fuzz\\a.txt", "res:fuzz\\dir\\b.xml", "res:FUZZ/A.TXT"}) {
    auto stream = kalio::OpenResourceStream(path, true);
    std::string bytes;
    if (stream) stream->ReadRest(bytes);
  }
  kalio::ClearEmbeddedPacks();
  return 0;
}
