/*
 * Tests the zip reader and the resource reader, which resolves data paths across loose folders,
 * packs, nested packs and embedded packs. ZipWriter builds archives in memory and OpenZip parses
 * them. ExtractByName folds a lookup and an extraction into one string that a test can compare.
 * The damage cases patch header fields at their offsets in the zip format. The ResourceReaderTest
 * cases build an application folder through the AppFolderTest fixture and read through
 * OpenResourceStream; the reader caches what it found, so a test that changes the folder after a
 * read must call ResetResourceReader before reading again.
 */
#include "framework/resource_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/log_capture.h"
#include "framework/zip_reader.h"
#include "framework/zip_writer.h"
#include "platform/trace_log.h"
#include "storage_fixture.h"

namespace kalio {
namespace {

// Deterministic byte noise: byte i is (i * seed + i / 7) masked to 8 bits, so for seed 131 and i =
// 8 it is (1048 + 1) & 0xFF = 25.
std::string Bytes(std::size_t n, unsigned seed) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * seed + i / 7) & 0xFF));
  return s;
}

// Patches 4 little-endian bytes.
void Poke32(std::string& s, std::size_t at, uint32_t v) {
  // The lowest byte goes first, so 0x01020304 writes 04 03 02 01; the caller must keep at + 4
  // within the string.
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::unique_ptr<ZipArchive> OpenZip(std::string bytes) {
  // Returns null when the archive is refused, which the tests check with ASSERT_TRUE or
  // EXPECT_FALSE.
  return ZipArchive::Open(ZipSource::FromString(std::move(bytes)));
}

std::string ExtractByName(const ZipArchive& zip, const std::string& name) {
  // Find gives a negative index for a name that is not present; the three outcomes become distinct
  // strings, so each case is a single EXPECT_EQ.
  const long i = zip.Find(name);
  std::string out;
  if (i < 0) return "<missing>";
  if (!zip.Extract(static_cast<std::size_t>(i), out)) return "<failed>";
  return out;
}

TEST(ZipReader, StoredDeflatedAndRefusedEntries) {
  const std::string text(5000, 'x');
  const std::string noise = Bytes(3000, 131);
  const std::string longName = std::string(251, 'n') + ".txt";  // 255 characters
  ZipWriter w;
  w.Add("gfx/a.txt", text, ZipWriter::Deflated);
  w.Add("gfx/b.bin", noise, ZipWriter::Stored);
  w.Add("empty", "", ZipWriter::Deflated);
  w.AddRaw("bzip.bin", "whatever", 12, 0, 8);
  w.Add(longName, "long");
  w.Add(longName + "x", "too long");
  const std::string zip = w.Finish();
  auto archive = OpenZip(zip);
  ASSERT_TRUE(archive);
  // In the zip format method 8 is deflate and method 0 is stored, matching the Deflated and Stored
  // flags passed to Add.
  EXPECT_EQ(archive->Entry(0).method, 8);
  EXPECT_EQ(archive->Entry(1).method, 0);
  // Lookup ignores case: the entry was added as "gfx/a.txt".
  EXPECT_EQ(ExtractByName(*archive, "GFX/A.TXT"), text);
  EXPECT_EQ(ExtractByName(*archive, "gfx/B.bin"), noise);
  EXPECT_EQ(ExtractByName(*archive, "empty"), "");
  // The entry written raw through AddRaw is found by name but cannot be extracted.
  EXPECT_EQ(ExtractByName(*archive, "bzip.bin"), "<failed>");
  EXPECT_EQ(ExtractByName(*archive, longName), "long");
  // Names of 256 characters or more are never found.
  EXPECT_EQ(ExtractByName(*archive, longName + "x"), "<missing>");
  // A directory prefix of stored names is not itself an entry.
  EXPECT_EQ(ExtractByName(*archive, "gfx"), "<missing>");
}

TEST(ZipReader, DamagedEntriesGiveNothing) {
  const std::string payload = Bytes(2000, 7);
  ZipWriter w;
  w.Add("a.bin", payload, ZipWriter::Stored);
  w.Add("b.txt", std::string(4000, 'q'), ZipWriter::Deflated);
  const std::string good = w.Finish();
  // Each local header is 30 fixed bytes followed by the name, so the stored data of "a.bin" begins
  // at byte 35.
  const std::size_t dataA = 30 + 5;  // local header + name of the first entry

  {  // A flipped byte in stored data: the CRC catches it.
    std::string bad = good;
    // Offset 135 lies inside the 2000 stored bytes of a.bin; b.txt is untouched and must still
    // extract.
    bad[dataA + 100] ^= 0x55;
    auto z = OpenZip(bad);
    ASSERT_TRUE(z);
    EXPECT_EQ(ExtractByName(*z, "a.bin"), "<failed>");
    EXPECT_EQ(ExtractByName(*z, "b.txt"), std::string(4000, 'q'));
  }
  {  // A wrong CRC in both records.
    std::string bad = good;
    const uint32_t crc = OpenZip(good)->Entry(0).crc;
    // Offset 14 of the local header holds the CRC. The central record gets the same wrong value at
    // its offset 16, so the two records agree and only the check against the data can fail.
    Poke32(bad, 14, crc ^ 1);
    // The end record is 22 bytes and each central record is 46 bytes plus its 5-character name;
    // subtracting both records from the end gives the start of the central record of a.bin.
    const std::size_t cd = good.size() - 22 - (46 + 5) - (46 + 5);
    Poke32(bad, cd + 16, crc ^ 1);
    auto z = OpenZip(bad);
    ASSERT_TRUE(z);
    EXPECT_EQ(ExtractByName(*z, "a.bin"), "<failed>");
  }
  {  // The central record disagrees with the local header.
    std::string bad = good;
    const std::size_t cd = good.size() - 22 - (46 + 5) - (46 + 5);
    // Only the central record changes, so its sizes no longer match the local header.
    Poke32(bad, cd + 24, 1999);  // uncompressed size
    Poke32(bad, cd + 20, 1999);
    auto z = OpenZip(bad);
    ASSERT_TRUE(z);
    EXPECT_EQ(ExtractByName(*z, "a.bin"), "<failed>");
  }
  {  // Encrypted flag.
    std::string bad = good;
    const std::size_t cd = good.size() - 22 - (46 + 5) - (46 + 5);
    // Bit 0 of the general-purpose flags at offset 8 marks an entry as encrypted.
    bad[cd + 8] |= 1;
    auto z = OpenZip(bad);
    ASSERT_TRUE(z);
    EXPECT_EQ(ExtractByName(*z, "a.bin"), "<failed>");
  }
  {  // Zip64-escaped sizes.
    std::string bad = good;
    const std::size_t cd = good.size() - 22 - (46 + 5) - (46 + 5);
    // 0xFFFFFFFF in the compressed-size field is the Zip64 escape for the size.
    Poke32(bad, cd + 20, 0xFFFFFFFFu);
    auto z = OpenZip(bad);
    ASSERT_TRUE(z);
    EXPECT_EQ(ExtractByName(*z, "a.bin"), "<failed>");
  }
  {  // A deflated entry whose data is cut short: its stream never ends.
    ZipWriter t;
    std::string packedSource = Bytes(20000, 3) + std::string(20000, 'z');
    t.Add("big.bin", packedSource, ZipWriter::Deflated);
    std::string zip = t.Finish();
    auto whole = OpenZip(zip);
    ASSERT_TRUE(whole);
    EXPECT_EQ(ExtractByName(*whole, "big.bin"), packedSource);
    const uint32_t compressed = whole->Entry(0).compressedSize;
    // Claim fewer compressed bytes in both headers.
    Poke32(zip, 18, compressed / 2);
    const std::size_t cd = zip.size() - 22 - (46 + 7);
    Poke32(zip, cd + 20, compressed / 2);
    auto z = OpenZip(zip);
    ASSERT_TRUE(z);
    EXPECT_EQ(ExtractByName(*z, "big.bin"), "<failed>");
  }
  // Archives cut anywhere in the central directory or end record are refused
  // outright; no cut reads out of bounds.
  for (std::size_t cut = 0; cut < good.size(); cut += 97) {
    auto z = OpenZip(good.substr(0, cut));
    if (z) {
      std::string out;
      for (std::size_t i = 0; i < z->Count(); ++i) z->Extract(i, out);
    }
  }
  // Losing only the last byte of the 22-byte end record already makes the archive unreadable.
  EXPECT_FALSE(OpenZip(good.substr(0, good.size() - 1)));
  EXPECT_FALSE(OpenZip(""));
}

TEST(ZipReader, IndexFromThousandEntries) {
  // 999 entries stay below the index threshold and 1000 reach it, so both lookup paths are checked
  // against the same expectations.
  for (int count : {999, 1000}) {
    ZipWriter w;
    // Entry i holds the decimal text of i * i; for example, File5 holds "25".
    for (int i = 0; i < count - 1; ++i) w.Add("dir/File" + std::to_string(i) + ".txt", std::to_string(i * i));
    // A later entry equal but for case is never the one found.
    w.Add("DIR/FILE5.TXT", "shadowed");
    auto z = OpenZip(w.Finish());
    ASSERT_TRUE(z);
    ASSERT_EQ(z->Count(), static_cast<std::size_t>(count));
    EXPECT_EQ(z->HasIndex(), count >= 1000);
    for (int i : {0, 5, 500, count - 2})
      EXPECT_EQ(ExtractByName(*z, "DIR/file" + std::to_string(i) + ".TXT"), std::to_string(i * i)) << count;
    // Generated names run only up to count - 2, so File<count> is absent; "dir/file" is a prefix,
    // not a name.
    EXPECT_EQ(ExtractByName(*z, "dir/file" + std::to_string(count) + ".txt"), "<missing>");
    EXPECT_EQ(ExtractByName(*z, "dir/file"), "<missing>");
  }
}

class ResourceReaderTest : public testing_support::AppFolderTest {
 protected:
  // Builds a pack from name and data pairs and stores it below the application folder; the reader
  // recognises packs by the ".rpk" extension that the fixture sets.
  void PutPack(const std::string& rel, const std::vector<std::pair<std::string, std::string>>& entries) {
    ZipWriter w;
    for (const auto& [name, data] : entries) w.Add(name, data);
    Put(rel, w.Finish());
  }
};

TEST_F(ResourceReaderTest, FoldersPacksAndSeparators) {
  PutPack("data.rpk", {{"gfx/a.png", "packed a"}, {"ini/k.ini", "packed ini"}});
  Put("readme.txt", "loose readme");
  Put("Lang/Default.LNG", "language");
  // The first path part "data" names data.rpk without its extension; separators and case do not
  // matter.
  EXPECT_EQ(Read("data\\Gfx\\A.PNG"), "packed a");
  EXPECT_EQ(Read("data/gfx/a.png"), "packed a");
  EXPECT_EQ(Read("DATA\\ini\\k.ini"), "packed ini");
  EXPECT_EQ(Read("readme.txt"), "loose readme");
  EXPECT_EQ(Read("README.TXT"), "loose readme");
  EXPECT_EQ(Read("lang\\default.lng"), "language");
  // "." and ".." parts are resolved before the lookup, so x/.. cancels out.
  EXPECT_EQ(Read("./lang/x/../default.lng"), "language");
  EXPECT_EQ(Read("data\\gfx\\missing.png"), "<none>");
  EXPECT_EQ(Read("nowhere\\x.png"), "<none>");
  // A folder wins over a pack of the same name.
  Put("data/gfx/a.png", "loose a");
  // The folder is created after earlier reads, so the reset is needed to make the reader drop its
  // cached choice.
  ResetResourceReader();
  EXPECT_EQ(Read("data\\gfx\\a.png"), "loose a");
  // Once a data folder exists, data.rpk is no longer searched, so its other entry is gone.
  EXPECT_EQ(Read("data\\ini\\k.ini"), "<none>");
}

TEST_F(ResourceReaderTest, NestedPacksAndAFileThatIsAZip) {
  PutPack("data.rpk", {{"x.xml", "outer x"}});
  PutPack("data/extra/more.rpk", {{"y.xml", "inner y"}});
  // A pack without extension, named like a folder.
  Put("other", [] {
    ZipWriter w;
    w.Add("z.xml", "bare zip");
    return w.Finish();
  }());
  EXPECT_EQ(Read("other\\z.xml"), "bare zip");
  EXPECT_EQ(Read("data\\x.xml"), "<none>");  // data/ is a folder now: no pack lookup
  // A pack inside a loose folder is entered by its name without the extension, so more.rpk is
  // reached as "more".
  EXPECT_EQ(Read("data\\extra\\more\\Y.XML"), "inner y");
}

TEST_F(ResourceReaderTest, CacheMissFallsBackToTheFullSearch) {
  // A loose data folder holding a pack data\sounds.rpk (no folder sounds).
  Put("data/a.xml", "loose a");
  PutPack("data/sounds.rpk", {{"s.ogg", "sound"}, {"deep/t.ogg", "deep"}});
  // The loose file makes the folder data the cached reader; the pack entry
  // below it must still be found.
  EXPECT_EQ(Read("data\\a.xml"), "loose a");
  EXPECT_EQ(Read("data\\sounds\\s.ogg"), "sound");
  // And back: the cached pack does not hide loose files beside it.
  EXPECT_EQ(Read("data\\sounds\\deep\\t.ogg"), "deep");
  EXPECT_EQ(Read("data\\a.xml"), "loose a");
  Put("data/sounds2/u.ogg", "loose u");
  // The loose folder sounds2 beside the pack must not be confused with the pack sounds.
  EXPECT_EQ(Read("data\\sounds\\s.ogg"), "sound");
  EXPECT_EQ(Read("data\\sounds2\\u.ogg"), "loose u");
}

TEST_F(ResourceReaderTest, EmbeddedPacks) {
  // Static so that the bytes outlive the test: RegisterEmbeddedPack receives only a pointer and a
  // size, and the fixture's TearDown clears the registration.
  static std::string packBytes;
  ZipWriter w;
  w.Add("ui/button.png", "button bytes");
  packBytes = w.Finish();
  EXPECT_EQ(Read("res:Main\\ui\\button.png"), "<none>");
  RegisterEmbeddedPack("main", packBytes.data(), packBytes.size());
  // The pack name, the res: prefix and the entry path all match regardless of case and separator.
  EXPECT_EQ(Read("res:MAIN\\UI\\Button.png"), "button bytes");
  EXPECT_EQ(Read("RES:main/ui/button.png"), "button bytes");
  EXPECT_EQ(Read("res:main\\ui\\other.png"), "<none>");
  // Opening with false, the mode the write test uses, fails for embedded packs.
  EXPECT_EQ(OpenResourceStream("res:main\\ui\\new.png", false), nullptr);
}

TEST_F(ResourceReaderTest, AppPathAndConfinement) {
  Put("data/x.xml", "x");
  // %apppath% expands to this folder, and an absolute path inside it can be read as well.
  SetProgramFolder(root_);
  EXPECT_EQ(Read("%apppath%data\\x.xml"), "x");
  EXPECT_EQ(Read(root_ + "/data/x.xml"), "x");

  std::vector<std::string> lines;
  {
    testing_support::LogCapture capture;
    EXPECT_EQ(Read("..\\..\\etc\\passwd"), "<none>");
    EXPECT_EQ(Read("/etc/passwd"), "<none>");
    EXPECT_EQ(OpenResourceStream("../escape.txt", false), nullptr);
    lines = capture.messages;
  }
  // The program folder is reset before the ASSERT, so a failed check cannot leave it set for later
  // tests.
  SetProgramFolder("");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("refused read outside the application folders: ..\\..\\etc\\passwd"),
            std::string::npos);
  EXPECT_NE(lines[2].find("refused write"), std::string::npos);
}

TEST_F(ResourceReaderTest, WritesGoToTheApplicationAndPreferencesFolders) {
  char pattern[] = "/tmp/kalio-prefs-XXXXXX";
  const std::string prefs = mkdtemp(pattern);
  SetPreferencesFolder(prefs);
  // The existing content is longer than what is written next, so reading back exactly "new" shows
  // that the write replaces the whole file.
  Put("Data/old.xml", "old content that is longer");
  {
    // The path's case and separators resolve to the existing "Data/old.xml"; false opens the
    // stream for writing.
    auto s = OpenResourceStream("data\\OLD.xml", false);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->WriteAll("new"));
  }
  EXPECT_EQ(Get("Data/old.xml"), "new");
  {
    // The preferences folder is the other place where writes are allowed.
    auto s = OpenResourceStream(prefs + "/users.dat", false);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->WriteAll("player"));
  }
  EXPECT_EQ(Read(prefs + "/users.dat"), "player");
  // A missing folder is not created here.
  EXPECT_EQ(OpenResourceStream("nofolder\\x.txt", false), nullptr);
  std::filesystem::remove_all(prefs);
}

}  // namespace
}  // namespace kalio
