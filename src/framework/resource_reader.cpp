/*
 * Opens data files by the program's backslash-style paths, confined to the application,
 * preferences and program folders or to packs registered under "res:". Locate normalizes a path
 * and picks the deepest allowed root above it. OpenResourceStream then tries a Reader for each
 * prefix of the path, from the deepest outwards. A prefix can be a real folder, an archive named
 * by the prefix or by the prefix plus the pack extension, or an embedded pack. Folder lookups fall
 * back to case-insensitive matching through directory listings cached by modification time. The
 * last successful Reader is kept for the next call; ResetResourceReader drops it along with the
 * listings.
 */
#include "framework/resource_reader.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <vector>

#include "framework/zip_reader.h"
#include "platform/os.h"
#include "platform/trace_log.h"

namespace kalio {

namespace {

// Packs compiled into the program. The game ships none.
struct EmbeddedPack {
  const char* name;
  const void* data;
  std::size_t size;
};
// The only entry has a null name and is skipped wherever this table is read, so no pack is
// compiled in.
constexpr EmbeddedPack kCompiledPacks[] = {{nullptr, nullptr, 0}};

struct RegisteredPack {
  std::string upperName;
  const void* data;
  std::size_t size;
};

// Built on first use from the compiled packs; RegisterEmbeddedPack and ClearEmbeddedPacks change
// it afterwards.
std::vector<RegisteredPack>& EmbeddedTable() {
  static std::vector<RegisteredPack> table = [] {
    std::vector<RegisteredPack> t;
    for (const auto& p : kCompiledPacks)
      if (p.name) t.push_back({p.name, p.data, p.size});
    return t;
  }();
  return table;
}

// Function-local statics, so each is initialised on first use, whatever the order of static
// construction.
std::string& PackExt() {
  static std::string ext = ".zip";
  return ext;
}
std::string& PrefsFolder() {
  static std::string folder;
  return folder;
}
std::string& ProgFolder() {
  static std::string folder;
  return folder;
}

// ASCII only: bytes outside a-z, including those of multibyte characters, pass through unchanged.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && Upper(s.substr(0, prefix.size())) == Upper(prefix);
}

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// Empty components are dropped, so doubled, leading or trailing separators give no empty parts,
// and an empty path gives none.
std::vector<std::string> SplitComponents(const std::string& path, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(sep, start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// ---- Letter case of loose files --------------------------------------------
// Data files name their paths in whatever case the artists typed. On a miss,
// a directory's entries are looked up case-folded from a cached listing,
// re-read when the directory changes.

struct Listing {
  // The directory's modification time when it was listed; a different time on a later stat makes
  // GetListing read the directory again.
  struct timespec mtime {};
  std::map<std::string, std::string> byUpper;  // first name in sorted order wins
};

std::map<std::string, Listing>& Listings() {
  static std::map<std::string, Listing> listings;
  return listings;
}

// Null when dir is not a directory. The pointer stays valid until Listings is cleared, because
// std::map does not move its nodes on insertion. A directory that opendir cannot read is cached
// with an empty listing.
const Listing* GetListing(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  auto& cache = Listings();
  auto it = cache.find(dir);
  if (it != cache.end() && it->second.mtime.tv_sec == st.st_mtim.tv_sec &&
      it->second.mtime.tv_nsec == st.st_mtim.tv_nsec)
    return &it->second;
  Listing listing;
  listing.mtime = st.st_mtim;
  if (DIR* d = ::opendir(dir.c_str())) {
    std::vector<std::string> names;
    while (dirent* ent = ::readdir(d)) {
      const std::string name = ent->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    // Sorting first makes the choice among names that differ only in case predictable: emplace
    // keeps the first one, so "Readme" wins over "readme" because uppercase sorts first.
    std::sort(names.begin(), names.end());
    for (const auto& n : names) listing.byUpper.emplace(Upper(n), n);
  }
  return &(cache[dir] = std::move(listing));
}

bool Exists(const std::string& native, struct stat* st) { return ::stat(native.c_str(), st) == 0; }

// root (native, trailing '/') + components, with each missing component
// matched ignoring case. Nothing when some component is not there.
std::optional<std::string> ResolveCase(const std::string& root, const std::vector<std::string>& parts,
                                       std::size_t count, struct stat* st) {
  // The exact path is tried first, so a hit costs one stat and no listing.
  std::string path = root;
  for (std::size_t i = 0; i < count; ++i) path += (i ? "/" : "") + parts[i];
  if (Exists(path, st)) return path;
  path = root;
  // Otherwise the path is walked one component at a time. Only a component missing as written is
  // looked up in its parent's listing, and the matched name is stat'ed again, which also fills st.
  for (std::size_t i = 0; i < count; ++i) {
    const std::string dir = path.empty() ? "/" : path;
    std::string candidate = path + (i ? "/" : "") + parts[i];
    if (!Exists(candidate, st)) {
      const Listing* listing = GetListing(dir);
      if (!listing) return std::nullopt;
      auto it = listing->byUpper.find(Upper(parts[i]));
      if (it == listing->byUpper.end()) return std::nullopt;
      candidate = path + (i ? "/" : "") + it->second;
      if (!Exists(candidate, st)) return std::nullopt;
    }
    path = std::move(candidate);
  }
  if (count == 0 && !Exists(path, st)) return std::nullopt;
  return path;
}

// ---- Confinement ---------------------------------------------------------

// A data path resolved below one of the allowed folders.
struct Located {
  bool embedded = false;
  std::string root;                // native, trailing '/' (not for embedded)
  std::vector<std::string> parts;  // components below root (or after "res:")
};

std::vector<std::string> NativeComponents(const std::string& folder) { return SplitComponents(folder, '/'); }

// Accepts either separator, %apppath% for the program folder, "res:" for embedded packs, and a
// leading backslash for an absolute path; any other path is relative to the application folder.
// forWriting refuses "res:" and leaves the program folder out of the allowed roots.
std::optional<Located> Locate(const std::string& rawPath, bool forWriting) {
  std::string path = rawPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  const std::string appPath = [] {
    std::string p = ProgramFolder();
    for (char& c : p)
      if (c == '/') c = '\\';
    return p;
  }();
  // Each search resumes after the inserted text, so a program folder that itself contains
  // %apppath% cannot cause an endless loop.
  for (std::size_t at = path.find("%apppath%"); at != std::string::npos; at = path.find("%apppath%", at)) {
    path.replace(at, 9, appPath);
    at += appPath.size();
  }

  Located loc;
  if (StartsWithNoCase(path, "res:")) {
    if (forWriting) return std::nullopt;
    loc.embedded = true;
    for (auto& part : SplitComponents(path.substr(4), '\\')) {
      if (part == ".") continue;
      // Inside "res:", ".." is refused outright rather than resolved.
      if (part == "..") return std::nullopt;
      loc.parts.push_back(part);
    }
    if (loc.parts.empty()) return std::nullopt;
    return loc;
  }

  const bool absolute = !path.empty() && path[0] == '\\';
  std::vector<std::string> full;
  if (!absolute) full = NativeComponents(os::ApplicationFolder());
  bool escaped = false;
  for (auto& part : SplitComponents(path, '\\')) {
    if (part == ".") continue;
    // ".." drops one component; going above the file-system root marks the path as escaped, and no
    // root accepts it then.
    if (part == "..") {
      if (full.empty()) {
        escaped = true;
        break;
      }
      full.pop_back();
      continue;
    }
    full.push_back(part);
  }

  // Example: with application folder /home/u/game, data\a.png gives full = home, u, game, data,
  // a.png. That root matches the first three, so root becomes "/home/u/game/" and parts becomes
  // data, a.png.
  std::vector<std::string> roots = {WithSlash(os::ApplicationFolder())};
  if (!PrefsFolder().empty()) roots.push_back(WithSlash(PrefsFolder()));
  if (!forWriting) roots.push_back(ProgramFolder());
  std::size_t best = 0;
  bool found = false;
  if (!escaped) {
    for (const auto& root : roots) {
      const auto rootParts = NativeComponents(root);
      // A root must be absolute and a strict prefix, so the root folder itself is never a data
      // path. When roots nest, the deepest match wins.
      if (root.empty() || root[0] != '/' || rootParts.size() >= full.size()) continue;
      if (!std::equal(rootParts.begin(), rootParts.end(), full.begin())) continue;
      if (!found || rootParts.size() > best) {
        best = rootParts.size();
        loc.root = "/";
        for (const auto& p : rootParts) loc.root += p + "/";
        found = true;
      }
    }
  }
  if (!found) {
    WriteLog(std::string("OpenResourceStream: refused ") + (forWriting ? "write" : "read") +
                 " outside the application folders: " + rawPath,
             LogLevel::Warning);
    return std::nullopt;
  }
  loc.parts.assign(full.begin() + static_cast<long>(best), full.end());
  return loc;
}

// ---- Readers ----------------------------------------------------------------

struct Reader {
  enum Kind { Nothing = 0, Folder = 1, Pack = 2 };
  Kind kind = Nothing;
  std::string key;     // upper-cased location, for the cache test
  std::string folder;  // native folder (kind 1)
  std::unique_ptr<ZipArchive> archive;

  // The parts from index from onwards name the file inside this reader: a case-resolved regular
  // file under folder, or an archive entry whose name is joined with '/'.
  std::unique_ptr<Stream> Open(const std::vector<std::string>& parts, std::size_t from) const {
    if (kind == Folder) {
      struct stat st;
      std::vector<std::string> rest(parts.begin() + static_cast<long>(from), parts.end());
      auto native = ResolveCase(folder, rest, rest.size(), &st);
      if (!native || !S_ISREG(st.st_mode)) return nullptr;
      return std::unique_ptr<Stream>(FileStream::OpenRead(*native));
    }
    if (kind == Pack) {
      std::string name;
      for (std::size_t i = from; i < parts.size(); ++i) name += (i > from ? "/" : "") + parts[i];
      const long entry = archive->Find(name);
      if (entry < 0) return nullptr;
      std::string bytes;
      // The whole entry is extracted into memory and served as a MemoryStream.
      if (!archive->Extract(static_cast<std::size_t>(entry), bytes)) return nullptr;
      return std::make_unique<MemoryStream>(std::move(bytes));
    }
    return nullptr;
  }
};

// The reader that served the last successful open; OpenResourceStream tries it first.
std::unique_ptr<Reader>& CachedReader() {
  static std::unique_ptr<Reader> cached;
  return cached;
}

// Upper-cased location of the first count parts. For example, root "/home/u/game/" with data, gfx
// gives "/HOME/U/GAME/DATA\GFX"; embedded locations start with "RES:".
std::string KeyOf(const Located& loc, std::size_t count) {
  std::string key = loc.embedded ? "RES:" : loc.root;
  for (std::size_t i = 0; i < count; ++i) key += (i ? "\\" : "") + loc.parts[i];
  return Upper(key);
}

// Always returns a reader; its kind stays Nothing when the first count parts name no folder,
// archive or embedded pack.
std::unique_ptr<Reader> CreateReader(const Located& loc, std::size_t count) {
  auto reader = std::make_unique<Reader>();
  reader->key = KeyOf(loc, count);
  std::unique_ptr<ZipSource> source;
  if (loc.embedded) {
    // Below "res:" there is nothing until a pack name is given.
    if (count == 0) return reader;
    std::string name;
    for (std::size_t i = 0; i < count; ++i) name += (i ? "\\" : "") + loc.parts[i];
    const std::string upper = Upper(name);
    // Embedded names match case-insensitively, with backslashes, in the form RegisterEmbeddedPack
    // stores them.
    for (const auto& pack : EmbeddedTable())
      if (pack.upperName == upper) {
        source = ZipSource::FromMemory(pack.data, pack.size);
        break;
      }
  } else {
    struct stat st;
    auto native = ResolveCase(loc.root, loc.parts, count, &st);
    // A folder takes precedence over a file or pack of the same name.
    if (native && S_ISDIR(st.st_mode)) {
      reader->kind = Reader::Folder;
      reader->folder = WithSlash(*native);
      return reader;
    }
    // A file named exactly by the prefix is opened as an archive, whatever its extension.
    // Otherwise the prefix plus the pack extension is tried, so data becomes data.zip by default.
    if (native && S_ISREG(st.st_mode)) {
      source = ZipSource::FromFile(*native);
    } else if (count > 0) {
      std::vector<std::string> packParts(loc.parts.begin(), loc.parts.begin() + static_cast<long>(count));
      packParts.back() += PackExtension();
      auto packNative = ResolveCase(loc.root, packParts, count, &st);
      if (packNative && S_ISREG(st.st_mode)) source = ZipSource::FromFile(*packNative);
    }
  }
  if (source) {
    reader->archive = ZipArchive::Open(std::move(source));
    // An archive that fails to open leaves the kind as Nothing, so the caller moves on to the next
    // level.
    if (reader->archive) reader->kind = Reader::Pack;
  }
  return reader;
}

}  // namespace

std::unique_ptr<Stream> OpenResourceStream(const std::string& path, bool forReading) {
  if (!forReading) {
    auto native = ResolveWritePath(path);
    if (!native) return nullptr;
    return std::unique_ptr<Stream>(FileStream::OpenWrite(*native));
  }
  // Both a refused path and a path with no components give nothing.
  auto loc = Locate(path, false);
  if (!loc || loc->parts.empty()) return nullptr;
  const auto& parts = loc->parts;

  // The cached reader of the last success serves paths below its location.
  // A miss there is not the end: a nested folder or pack further in (a loose
  // data\extra beside data.rpk) must still be found, whatever was opened
  // before, so a miss falls through to the full search.
  auto& cached = CachedReader();
  // An embedded path needs at least a pack name before the file, so the search stops at 1 there.
  // For a folder path, count 0 is the root itself, searched with the whole path.
  const long lowest = loc->embedded ? 1 : 0;
  if (cached) {
    for (long count = static_cast<long>(parts.size()) - 1; count >= lowest; --count) {
      if (KeyOf(*loc, static_cast<std::size_t>(count)) == cached->key) {
        if (auto stream = cached->Open(parts, static_cast<std::size_t>(count))) return stream;
        break;
      }
    }
  }

  // From the deepest folder outwards: data\gfx\menu with a.png, then
  // data\gfx with menu\a.png, ... down to the root with the whole path.
  for (long count = static_cast<long>(parts.size()) - 1; count >= lowest; --count) {
    auto reader = CreateReader(*loc, static_cast<std::size_t>(count));
    // Levels that name nothing are skipped. A reader that exists but lacks the file also falls
    // through to shallower levels.
    if (reader->kind == Reader::Nothing) continue;
    if (auto stream = reader->Open(parts, static_cast<std::size_t>(count))) {
      // Only a reader that actually produced a stream replaces the cached one.
      cached = std::move(reader);
      return stream;
    }
  }
  return nullptr;
}

bool ReadResourceText(const std::string& path, std::string& text) {
  text.clear();
  // On failure to open, the result is false and text is left empty.
  auto stream = OpenResourceStream(path, true);
  if (!stream) return false;
  return stream->ReadRest(text);
}

void SetPackExtension(const std::string& extension) {
  PackExt() = extension;
  // The cached reader and listings are dropped, so a pack found under the old extension is not
  // reused.
  ResetResourceReader();
}
const std::string& PackExtension() { return PackExt(); }

// An empty path stays empty, which takes the preferences root out of Locate.
void SetPreferencesFolder(const std::string& nativePath) { PrefsFolder() = WithSlash(nativePath); }
const std::string& PreferencesFolder() { return PrefsFolder(); }

// Resolved once, on first call, from the executable's link, cut after the last '/'. The
// application folder is used when the link cannot be read, and SetProgramFolder before the first
// call takes its place.
const std::string& ProgramFolder() {
  std::string& folder = ProgFolder();
  if (folder.empty()) {
    char buffer[4096];
    // readlink does not terminate the buffer, so only the returned length n is used.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) {
      folder.assign(buffer, static_cast<std::size_t>(n));
      folder.erase(folder.rfind('/') + 1);
    } else {
      folder = os::ApplicationFolder();
    }
  }
  return folder;
}
void SetProgramFolder(const std::string& nativePath) { ProgFolder() = WithSlash(nativePath); }

// Slashes become backslashes and the name is upper-cased, the form CreateReader compares against;
// for example, "Packs/Base" is stored as PACKS\BASE.
void RegisterEmbeddedPack(const std::string& name, const void* data, std::size_t size) {
  std::string key = name;
  for (char& c : key)
    if (c == '/') c = '\\';
  EmbeddedTable().push_back({Upper(key), data, size});
  ResetResourceReader();
}

// Returns to the compiled-in packs, of which there are none, then resets the reader cache.
void ClearEmbeddedPacks() {
  EmbeddedTable().clear();
  for (const auto& p : kCompiledPacks)
    if (p.name) EmbeddedTable().push_back({Upper(p.name), p.data, p.size});
  ResetResourceReader();
}

// Drops the cached reader, with any archive it holds, and every cached directory listing.
void ResetResourceReader() {
  CachedReader().reset();
  Listings().clear();
}

// The native file path for writing, or nothing when Locate refuses the path. Example: root /g/,
// parts Saves, slot1, a.sav, with only /g/saves present. slot1 is missing, so the deepest existing
// folder is saves, giving /g/saves/slot1/a.sav.
std::optional<std::string> ResolveWritePath(const std::string& path) {
  auto loc = Locate(path, true);
  if (!loc || loc->parts.empty()) return std::nullopt;
  // Existing folders are reused whatever their letter case; the rest is
  // created as written.
  std::string native = loc->root;
  std::size_t matched = 0;
  struct stat st;
  // The search stops above 0, so without a deeper match the root is used as written; a
  // single-component path skips the search.
  for (std::size_t count = loc->parts.size() - 1; count > 0; --count) {
    if (auto dir = ResolveCase(loc->root, loc->parts, count, &st); dir && S_ISDIR(st.st_mode)) {
      native = WithSlash(*dir);
      matched = count;
      break;
    }
  }
  for (std::size_t i = matched; i < loc->parts.size(); ++i)
    native += loc->parts[i] + (i + 1 < loc->parts.size() ? "/" : "");
  // An existing file in another letter case is the same file.
  if (auto file = ResolveCase(loc->root, loc->parts, loc->parts.size(), &st); file && S_ISREG(st.st_mode))
    native = *file;
  return native;
}

}  // namespace kalio
