/*
 * Encrypts and decrypts byte strings with a 32-round cipher over 8-byte blocks, keyed by four
 * little-endian 32-bit words taken from the key text, and converts between raw bytes and
 * upper-case hex text. Code chooses the direction and format, and CipherEncode and CipherDecode
 * are its hex shortcuts. LoadCryptFile reads a file and passes it to DecodeCryptText, which
 * rejoins the lines with CR LF before hex-decoding and decrypting. The decoder skips non-digits,
 * so line breaks inside the hex text drop out.
 */
#include "framework/cipher.h"

#include <cstdint>

#include "framework/resource_reader.h"

namespace kalio {

namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;

// Little-endian: bytes 01 02 03 04 load as 0x04030201, and Store32 writes them back in the same
// order, so a block round-trips byte for byte.
uint32_t Load32(const unsigned char* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void Store32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

// Every non-hex character gives -1, which is how HexDecode skips separators and line breaks.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

TCipher_Xtea::TCipher_Xtea(const std::string& key) {
  unsigned char bytes[16] = {};
  // Example: key "abc" gives bytes a, b, c followed by thirteen zeros, so k_[0] is 'a' | 'b' << 8
  // | 'c' << 16 and k_[1] to k_[3] are 0.
  for (std::size_t i = 0; i < key.size() && i < 16; ++i) bytes[i] = static_cast<unsigned char>(key[i]);
  for (int i = 0; i < 4; ++i) k_[i] = Load32(bytes + 4 * i);
}

void TCipher_Xtea::EncryptBlock(unsigned char* block) const {
  uint32_t y = Load32(block), z = Load32(block + 4), sum = 0;
  for (int round = 0; round < 32; ++round) {
    // The key word for y is picked by the low two bits of sum before it steps, and the word for z
    // by bits 11 and 12 after. DecryptBlock repeats these picks in reverse, so the two must change
    // together.
    y += k_[sum & 3] + (((z << 4) ^ (z >> 5)) + (z ^ sum));
    sum += kDelta;
    z += k_[(sum >> 11) & 3] + (((y << 4) ^ (y >> 5)) + (y ^ sum));
  }
  Store32(block, y);
  Store32(block + 4, z);
}

void TCipher_Xtea::DecryptBlock(unsigned char* block) const {
  // Undoes the rounds in reverse order: first z, then sum steps back by kDelta, then y. Each line
  // subtracts what the matching encrypt line added.
  uint32_t y = Load32(block), z = Load32(block + 4), sum = 0xC6EF3720u;
  for (int round = 0; round < 32; ++round) {
    z -= k_[(sum >> 11) & 3] + (((y << 4) ^ (y >> 5)) + (y ^ sum));
    sum -= kDelta;
    y -= k_[sum & 3] + (((z << 4) ^ (z >> 5)) + (z ^ sum));
  }
  Store32(block, y);
  Store32(block + 4, z);
}

std::string TCipher_Xtea::EncryptBytes(std::string data) const {
  auto* p = reinterpret_cast<unsigned char*>(data.data());
  // Example: with 13 bytes, full is 8, so one block is encrypted and the last 5 bytes form the
  // tail.
  const std::size_t full = data.size() / 8 * 8;
  for (std::size_t i = 0; i < full; i += 8) EncryptBlock(p + i);
  // The tail is XORed with a mask rather than encrypted, so the output keeps the input's length
  // and the same XOR undoes it.
  if (full < data.size()) {
    unsigned char mask[8];
    // With no full block (input under 8 bytes), the mask comes from the key alone. Otherwise the
    // mask is the last block as it stands after the loop above has encrypted it.
    if (full == 0) {
      Store32(mask, k_[0] ^ k_[2] ^ kDelta);
      Store32(mask + 4, k_[1] ^ k_[3] ^ kDelta);
    } else {
      for (int i = 0; i < 8; ++i) mask[i] = p[full - 8 + i];  // the last ciphertext block
    }
    for (std::size_t i = full; i < data.size(); ++i) p[i] ^= mask[i - full];
  }
  return data;
}

std::string TCipher_Xtea::DecryptBytes(std::string data) const {
  auto* p = reinterpret_cast<unsigned char*>(data.data());
  const std::size_t full = data.size() / 8 * 8;
  // The tail is undone first: its mask is the last full block as it stands
  // in the input, before that block is decrypted.
  if (full < data.size()) {
    unsigned char mask[8];
    if (full == 0) {
      Store32(mask, k_[0] ^ k_[2] ^ kDelta);
      Store32(mask + 4, k_[1] ^ k_[3] ^ kDelta);
    } else {
      for (int i = 0; i < 8; ++i) mask[i] = p[full - 8 + i];
    }
    for (std::size_t i = full; i < data.size(); ++i) p[i] ^= mask[i - full];
  }
  for (std::size_t i = 0; i < full; i += 8) DecryptBlock(p + i);
  return data;
}

std::string TCipher_Xtea::Code(const std::string& data, Direction direction, Format format) const {
  if (direction == Encrypt) {
    std::string out = EncryptBytes(data);
    // Hex doubles the length; Raw returns ciphertext of the input's exact length.
    return format == Hex ? HexEncode(out) : out;
  }
  // Hex input is decoded before decrypting. With an odd digit count the last digit is lost, so the
  // data decrypts one byte shorter.
  return DecryptBytes(format == Hex ? HexDecode(data) : data);
}

std::string HexEncode(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    // The high nibble comes first: byte 0x3C becomes "3C".
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

std::string HexDecode(const std::string& text) {
  std::string out;
  out.reserve(text.size() / 2);
  int high = -1;
  for (char c : text) {
    const int d = HexDigit(c);
    if (d < 0) continue;
    // Digits pair up in order whatever separates them: "4 1\r\n42" gives the bytes 0x41 0x42.
    if (high < 0) {
      high = d;
    } else {
      out.push_back(static_cast<char>((high << 4) | d));
      high = -1;
    }
  }
  // A trailing digit left unpaired in high is dropped.
  return out;
}

std::string CipherEncode(const std::string& text, const std::string& key) {
  return TCipher_Xtea(key).Code(text, TCipher_Xtea::Encrypt, TCipher_Xtea::Hex);
}

std::string CipherDecode(const std::string& text, const std::string& key) {
  return TCipher_Xtea(key).Code(text, TCipher_Xtea::Decrypt, TCipher_Xtea::Hex);
}

std::string DecodeCryptText(const std::string& raw, const std::string& key) {
  // Read as text lines, each followed by CR LF (so the text ends with one):
  // a lone LF or CR ends a line as well.
  std::string text;
  text.reserve(raw.size() + raw.size() / 32 + 2);
  std::size_t i = 0;
  while (i < raw.size()) {
    // A CR LF pair counts as one line end (skipped below), and a lone CR or LF counts as one each.
    // For example, "ab\ncd" becomes "ab\r\ncd\r\n", while "ab\r\n" stays "ab\r\n" with no extra
    // empty line.
    const std::size_t end = raw.find_first_of("\r\n", i);
    text.append(raw, i, end == std::string::npos ? std::string::npos : end - i);
    text += "\r\n";
    if (end == std::string::npos) break;
    i = end + 1;
    if (raw[end] == '\r' && i < raw.size() && raw[i] == '\n') ++i;
  }
  // With an empty key the rejoined text is returned as it is. Otherwise it is read as hex, so the
  // CR LF pairs added above are skipped.
  if (key.empty()) return text;
  return CipherDecode(text, key);
}

std::string LoadCryptFile(const std::string& fileName, const std::string& key) {
  std::string raw;
  // A failed read gives "" and the decode never runs.
  if (!ReadResourceText(fileName, raw)) return {};
  return DecodeCryptText(raw, key);
}

}  // namespace kalio
