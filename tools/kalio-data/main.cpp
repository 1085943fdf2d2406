// kalio-data: the command-line tool for the people who make and check the
// game's data: encrypts and decrypts protected files, builds and lists packs,
// and shows what the game reads for a data path.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "check.h"
#include "framework/cipher.h"
#include "framework/resource_reader.h"
#include "framework/zip_reader.h"
#include "framework/zip_writer.h"
#include "game/register_classes.h"
#include "platform/os.h"
#include "platform/trace_log.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: kalio-data COMMAND [ARGS]\n"
    "  encrypt --key KEY [IN [OUT]]   raw bytes to the hexadecimal cipher text\n"
    "  decrypt --key KEY [IN [OUT]]   cipher text (non-hex characters skipped) to raw bytes\n"
    "  pack DIR OUT.rpk               zip every file below DIR (deflate, '/' names)\n"
    "  ls PACK                        list the entries of a pack with their sizes\n"
    "  cat --root APPDIR PATH         the bytes the game reads for PATH from APPDIR\n"
    "  check --root APPDIR [--script FILE]...\n"
    "                                 validate the whole application folder as the game\n"
    "                                 reads it: one line per finding, exit 1 if any\n"
    "IN and OUT default to standard input and output; '-' names them too.\n";

// Callers pass 2 for wrong usage and leave the default 1 for work that failed, so scripts can tell
// the two apart.
int Fail(const std::string& message, int code = 1) {
  std::fprintf(stderr, "kalio-data: %s\n", message.c_str());
  return code;
}

// An empty name or "-" reads all of standard input, and that path always reports success. Files
// are opened in binary so the bytes pass through unchanged. Reaching end of file sets eof and fail
// but not bad, so only a bad stream counts as a failed read.
bool ReadInput(const std::string& name, std::string& out) {
  if (name.empty() || name == "-") {
    out.assign(std::istreambuf_iterator<char>(std::cin), {});
    return true;
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

// Standard output succeeds only if every byte was written and the flush worked. A file is
// truncated first, and the stream state after flush also reflects any earlier failed write.
bool WriteOutput(const std::string& name, const std::string& data) {
  if (name.empty() || name == "-") {
    return std::fwrite(data.data(), 1, data.size(), stdout) == data.size() && std::fflush(stdout) == 0;
  }
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out.flush());
}

// Splits "--name VALUE" options from the positional arguments.
bool ParseArgs(int argc, char** argv, int first, std::string& key, bool& hasKey, std::string& root,
               std::vector<std::string>& positional) {
  // Options may appear anywhere among the positional arguments, and a repeated --key or --root
  // keeps the last value. The value is always the next argument, even if it starts with "--". A
  // lone "--" has size 2, so it is kept as a positional argument, and so is "-".
  for (int i = first; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--key" || a == "--root") {
      if (i + 1 >= argc) return false;
      if (a == "--key") hasKey = true;
      (a == "--key" ? key : root) = argv[++i];
    } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      return false;
    } else {
      positional.push_back(a);
    }
  }
  return true;
}

int Crypt(bool encrypt, const std::string& key, const std::vector<std::string>& args) {
  // IN and OUT are optional, so "encrypt --key k in.bin" reads the file and writes to standard
  // output.
  if (args.size() > 2) return Fail("too many arguments", 2);
  std::string in;
  const std::string inName = args.empty() ? "-" : args[0];
  if (!ReadInput(inName, in)) return Fail("can not read " + inName);
  const std::string out = encrypt ? kalio::CipherEncode(in, key) : kalio::CipherDecode(in, key);
  const std::string outName = args.size() > 1 ? args[1] : "-";
  if (!WriteOutput(outName, out)) return Fail("can not write " + outName);
  return 0;
}

int Pack(const std::vector<std::string>& args) {
  if (args.size() != 2) return Fail("pack needs DIR and OUT", 2);
  const fs::path dir = args[0];
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return Fail("not a folder: " + args[0]);
  std::vector<std::string> names;
  // increment(ec) stops the walk at the first error, and the check after the loop reports it.
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // The generic string uses '/' on every platform, so DIR/sub/a.xml is stored as "sub/a.xml".
    if (it->is_regular_file()) names.push_back(fs::relative(it->path(), dir).generic_string());
  }
  if (ec) return Fail("can not list " + args[0]);
  // Sorting makes the entry order the same whatever order the filesystem lists the files in.
  std::sort(names.begin(), names.end());
  kalio::ZipWriter zip;
  for (const std::string& name : names) {
    std::string data;
    if (!ReadInput((dir / name).string(), data)) return Fail("can not read " + (dir / name).string());
    // Because the test is >=, a name exactly kMaxNameLength long is refused as well. The file has
    // already been read by the time this check runs.
    if (name.size() >= kalio::ZipArchive::kMaxNameLength)
      return Fail("name too long for the game's packs: " + name);
    zip.Add(name, data, kalio::ZipWriter::Deflated);
  }
  if (!WriteOutput(args[1], zip.Finish())) return Fail("can not write " + args[1]);
  return 0;
}

int List(const std::vector<std::string>& args) {
  if (args.size() != 1) return Fail("ls needs PACK", 2);
  auto zip = kalio::ZipArchive::Open(kalio::ZipSource::FromFile(args[0]));
  if (!zip) return Fail("not a readable pack: " + args[0]);
  for (std::size_t i = 0; i < zip->Count(); ++i) {
    const auto& e = zip->Entry(i);
    // Prints the uncompressed size first, then the compressed size.
    std::printf("%12llu %12llu  %s\n", static_cast<unsigned long long>(e.size),
                static_cast<unsigned long long>(e.compressedSize), e.name.c_str());
  }
  return 0;
}

int Cat(const std::string& root, const std::vector<std::string>& args) {
  if (root.empty() || args.size() != 1) return Fail("cat needs --root APPDIR and PATH", 2);
  std::error_code ec;
  const fs::path absolute = fs::absolute(root, ec);
  if (ec || !fs::is_directory(absolute, ec)) return Fail("not a folder: " + root);
  // As the game sets up its folders: the executable sits in the application
  // folder, and packs carry the ".rpk" extension.
  kalio::os::SetApplicationFolder(absolute.lexically_normal().string());
  kalio::SetProgramFolder(kalio::os::ApplicationFolder());
  kalio::SetPackExtension(".rpk");
  // Trace lines go to standard error so that standard output carries only the bytes that were
  // read.
  kalio::tracelog::SetEcho([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
  std::string bytes;
  if (!kalio::ReadResourceText(args[0], bytes)) return Fail("not found or damaged: " + args[0]);
  if (!WriteOutput("-", bytes)) return Fail("can not write to standard output");
  return 0;
}

int Check(int argc, char** argv) {
  kalio::datacheck::CheckOptions options;
  // check parses its own arguments because --script can repeat and ParseArgs would reject it. A
  // positional argument, or --root or --script with no value after it, is a usage error.
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--root" || a == "--script") && i + 1 < argc) {
      if (a == "--root")
        options.root = argv[++i];
      else
        options.scripts.push_back(argv[++i]);
    } else {
      return Fail("check needs --root APPDIR and optional --script FILE", 2);
    }
  }
  if (options.root.empty()) return Fail("check needs --root APPDIR", 2);
  std::error_code ec;
  // A missing folder exits with 2 here, while cat reports the same problem with exit code 1.
  if (!fs::is_directory(options.root, ec)) return Fail("not a folder: " + options.root, 2);
  kalio::RegisterGameClasses();
  const auto findings = kalio::datacheck::CheckApplication(options);
  for (const auto& finding : findings) std::printf("%s\n", finding.Line().c_str());
  std::fflush(stdout);
  // A clean application gives exit code 0, and any finding gives 1.
  return findings.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // With no command the usage text goes to standard error with exit code 2. An explicit --help or
  // -h prints it to standard output with exit code 0.
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(kUsage, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  // The tool writes no trace log file of its own.
  kalio::tracelog::SetFile("");
  const std::string command = argv[1];
  // check is dispatched before ParseArgs, which would reject its --script option.
  if (command == "check") return Check(argc, argv);
  std::string key, root;
  bool hasKey = false;
  std::vector<std::string> args;
  // Options a command does not use are still accepted and ignored, so "ls --key k p.rpk" lists the
  // pack.
  if (!ParseArgs(argc, argv, 2, key, hasKey, root, args)) return Fail("bad arguments (see --help)", 2);
  if (command == "encrypt" || command == "decrypt") {
    // An empty key is a key like any other (all zero words).
    if (!hasKey) return Fail(command + " needs --key KEY", 2);
    return Crypt(command == "encrypt", key, args);
  }
  if (command == "pack") return Pack(args);
  if (command == "ls") return List(args);
  if (command == "cat") return Cat(root, args);
  return Fail("unknown command '" + command + "' (see --help)", 2);
}
