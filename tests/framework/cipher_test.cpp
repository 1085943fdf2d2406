/*
 * Tests CipherEncode and CipherDecode, which turn text into upper-case hex and back under a key,
 * working block by block with a shorter final tail. It also tests HexDecode and LoadCryptFile,
 * which reads a file written by the fixture, rejoins its lines and decodes them. Known vectors pin
 * the exact output. Other tests check block independence, key padding and truncation, round trips
 * at every length from 0 to 40, tolerant hex parsing and files read without a key.
 */
#include "framework/cipher.h"

#include <gtest/gtest.h>

#include "storage_fixture.h"

namespace kalio {
namespace {

TEST(Cipher, KnownVectors) {
  struct Case {
    std::string key, plain, hex;
  };
  // Each case is checked in both directions; the hex is always twice the plain length, even for
  // the 3- and 11-byte inputs whose tail is shorter than 8 bytes.
  const Case cases[] = {
      {"0123456789ABCDEF", "abc", "D01327"},
      {"ABCDEFGHIJKLMNOP", "ABCDEFGH", "FF79005966C90F23"},
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHabc", "FF79005966C90F239E1B63"},
      {"", std::string(8, '\0'), "AA2296E56C61F345"},
      // Only the first 16 bytes of a key count.
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGH", "FF79005966C90F23"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CipherEncode(c.plain, c.key), c.hex) << c.key << "/" << c.plain;
    EXPECT_EQ(CipherDecode(c.hex, c.key), c.plain) << c.key << "/" << c.hex;
  }
}

TEST(Cipher, BlocksAreIndependentAndShortKeysArePadded) {
  // Two identical 8-byte blocks plus "9" give 34 hex digits; the blocks encode to identical
  // 16-digit runs, so no state carries from one block to the next.
  const std::string a = CipherEncode("12345678123456789", "k");
  ASSERT_EQ(a.size(), 34u);
  EXPECT_EQ(a.substr(0, 16), a.substr(16, 16));
  // A short key is the same as the key padded with zero bytes.
  EXPECT_EQ(a, CipherEncode("12345678123456789", std::string("k\0\0\0", 4)));
  // Keys are case-sensitive: "k" and "K" give different output.
  EXPECT_NE(a, CipherEncode("12345678123456789", "K"));
}

TEST(Cipher, RoundTripEveryLength) {
  std::string plain;
  for (int len = 0; len <= 40; ++len) {
    const std::string hex = CipherEncode(plain, "round trip key!!");
    EXPECT_EQ(hex.size(), plain.size() * 2);
    EXPECT_EQ(CipherDecode(hex, "round trip key!!"), plain) << len;
    // Lower-case digits and stray characters are read the same.
    std::string noisy;
    // Each digit is lower-cased and followed by a space, CR and LF, which decoding must skip.
    for (char c : hex) noisy += std::string(1, static_cast<char>(std::tolower(c))) + " \r\n";
    EXPECT_EQ(CipherDecode(noisy, "round trip key!!"), plain) << len;
    // The next byte depends on len and wraps past 127, so non-ASCII bytes are also covered.
    plain.push_back(static_cast<char>(len * 37 + 200));
  }
}

TEST(Cipher, OddFinalDigitIsIgnored) {
  // The lone trailing "7" is dropped, leaving three whole bytes.
  EXPECT_EQ(CipherDecode("D013277", "0123456789ABCDEF"), "abc");
  EXPECT_EQ(HexDecode("A"), "");
}

class CryptFileTest : public testing_support::AppFolderTest {};

TEST_F(CryptFileTest, LinesAreRejoinedAndDecrypted) {
  std::string plain = "<users>";
  for (int i = 0; i < 30; ++i) plain += "<user name=\"player " + std::to_string(i) + "\"/>";
  plain += "</users>";
  const std::string hex = CipherEncode(plain, "player-key");
  std::string wrapped;
  // Wraps the hex into 64-digit lines ending in CR LF, which LoadCryptFile must strip before
  // decoding.
  for (std::size_t i = 0; i < hex.size(); i += 64) wrapped += hex.substr(i, 64) + "\r\n";
  Put("users.dat", wrapped);
  EXPECT_EQ(LoadCryptFile("users.dat", "player-key"), plain);
  // Without a key every line comes back followed by CR LF, whatever broke it.
  Put("plain.txt", "one\ntwo\r\nthree\rfour\n");
  EXPECT_EQ(LoadCryptFile("plain.txt", ""), "one\r\ntwo\r\nthree\r\nfour\r\n");
  Put("last.txt", "no break at the end");
  EXPECT_EQ(LoadCryptFile("last.txt", ""), "no break at the end\r\n");
  // A missing file gives an empty string.
  EXPECT_EQ(LoadCryptFile("missing.dat", "player-key"), "");
}

}  // namespace
}  // namespace kalio
