// The file cipher of protected data and player files: a 64-bit block cipher
// with a 128-bit key run over 8-byte blocks, each block on its own, and a
// short tail mixed with a key-derived or the last ciphertext block. Its round
// mixing differs from textbook XTEA on purpose: files written by other XTEA
// implementations do not decrypt, and ours must keep reading the shipped
// ones.
#pragma once

#include <string>

namespace kalio {

class TCipher_Xtea {
 public:
  // Only the first 16 bytes of the key text count; missing bytes are zero.
  explicit TCipher_Xtea(const std::string& key);

  enum Direction { Encrypt = 0, Decrypt = 1 };
  enum Format { Raw = 1, Hex = 16 };
  // The result has exactly the input's length (raw), or two upper-case hex
  // digits per byte (Hex, encrypting). Decrypting Hex input skips every
  // character that is not a hexadecimal digit; an odd final digit is ignored.
  std::string Code(const std::string& data, Direction direction, Format format = Hex) const;

  std::string EncryptBytes(std::string data) const;
  std::string DecryptBytes(std::string data) const;

 private:
  void EncryptBlock(unsigned char* block) const;
  void DecryptBlock(unsigned char* block) const;
  unsigned k_[4];
};

// Raw bytes to upper-case hexadecimal text, and back (non-hex skipped).
std::string HexEncode(const std::string& bytes);
std::string HexDecode(const std::string& text);

// Encrypts text and writes it in the hexadecimal form.
std::string CipherEncode(const std::string& text, const std::string& key);
// Reads the hexadecimal form and decrypts it.
std::string CipherDecode(const std::string& text, const std::string& key);

// The bytes of an encrypted file as text lines rejoined with CR LF and,
// when key is not empty, decrypted.
std::string DecodeCryptText(const std::string& raw, const std::string& key);
// Reads a file through the resource reader as text lines rejoined with CR LF
// and, when key is not empty, decrypts it. Unreadable files give "".
std::string LoadCryptFile(const std::string& fileName, const std::string& key);

}  // namespace kalio
