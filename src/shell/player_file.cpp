#include "shell/player_file.h"

#include <filesystem>
#include <system_error>

#include "engine/engine_interfaces.h"
#include "framework/cipher.h"
#include "platform/trace_log.h"

namespace kalio {

namespace fs = std::filesystem;

namespace {

// The root when path holds a readable document of rootName; reason otherwise.
Ref<IHierStorage> ReadDocument(IEngine* engine, const std::string& path, const std::string& key,
                               const std::string& rootName, std::string& reason) {
  std::error_code ec;
  std::uintmax_t size = fs::file_size(path, ec);
  if (ec) {
    reason = "cannot read " + path;
    return {};
  }
  if (size > kMaxPlayerFileSize) {
    reason = "file too large: " + path;
    return {};
  }
  std::string text = engine->LoadCryptFile(path, key);
  std::string error;
  Ref<IHierStorage> root = CreateStorageFromUTF8(text, &error);
  if (!root) {
    reason = "damaged file " + path + (error.empty() ? "" : ": " + error);
    return {};
  }
  if (root->GetNodeName() != rootName) {
    reason = "unexpected root element \"" + root->GetNodeName() + "\" in " + path;
    return {};
  }
  return root;
}

}  // namespace

PlayerFileResult LoadPlayerFile(IEngine* engine, const std::string& path, const std::string& key,
                                const std::string& rootName, const std::string& logPrefix) {
  PlayerFileResult result;
  std::string reason;
  result.root = ReadDocument(engine, path, key, rootName, reason);
  if (result.root) return result;
  result.failed = true;
  WriteLog(logPrefix + "Exception: " + reason);
  std::error_code ec;
  std::string backup = path + ".bak";
  if (!fs::exists(backup, ec)) return result;
  result.root = ReadDocument(engine, backup, key, rootName, reason);
  if (result.root)
    WriteLog(logPrefix + "loaded the backup " + backup);
  else
    WriteLog(logPrefix + "Exception: " + reason);
  return result;
}

void SavePlayerFile(IEngine* engine, const std::string& fileName, const std::string& text,
                    const std::string& key, bool keepAside) {
  std::string target = engine->GetPreferencesPath() + fileName;
  std::error_code ec;
  if (fs::exists(target, ec)) {
    if (keepAside) {
      fs::rename(target, target + ".bad", ec);
    } else {
      // Copied through a temporary name so a crash leaves either the old or
      // the new backup whole; the file itself is untouched until the engine
      // renames the new one over it.
      fs::copy_file(target, target + ".bak.tmp", fs::copy_options::overwrite_existing, ec);
      if (!ec) fs::rename(target + ".bak.tmp", target + ".bak", ec);
    }
    if (ec) WriteLog("SavePlayerFile: cannot keep the previous " + target + ": " + ec.message());
  }
  engine->SavePreferencesFile(key.empty() ? text : CipherEncode(text, key), fileName);
}

}  // namespace kalio
