/*
 * Reads and writes the encrypted player files with a backup and set-aside scheme. ReadDocument
 * sorts one attempt into loaded, missing, unreadable or damaged. LoadPlayerFile tries the file and
 * then its ".bak", and turns the main file's outcome into the PlayerFileSave mode the caller must
 * hand back to SavePlayerFile. SavePlayerFile keeps the old file as ".bak" or moves a damaged one
 * aside before the engine writes the new text, and returns the mode for the following save.
 */
#include "shell/player_file.h"

#include <filesystem>
#include <system_error>

#include "engine/engine_interfaces.h"
#include "framework/cipher.h"
#include "framework/resource_reader.h"
#include "platform/trace_log.h"

namespace kalio {

namespace fs = std::filesystem;

namespace {

enum class ReadOutcome { Loaded, Missing, Unreadable, Damaged };

// The root when path holds a readable document of rootName; reason otherwise.
ReadOutcome ReadDocument(const std::string& path, const std::string& key, const std::string& rootName,
                         Ref<IHierStorage>& root, std::string& reason) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  // Any other status failure leaves a type that is not a regular file and falls through to
  // Unreadable, so only a file known to be absent counts as missing.
  if (status.type() == fs::file_type::not_found) {
    reason = "no file " + path;
    return ReadOutcome::Missing;
  }
  const std::uintmax_t size = fs::is_regular_file(status) ? fs::file_size(path, ec) : 0;
  if (ec || !fs::is_regular_file(status)) {
    reason = "cannot read " + path;
    return ReadOutcome::Unreadable;
  }
  // The size is checked before reading, so an oversized file is never loaded into memory; it
  // counts as damaged, not unreadable, and so is set aside on the next save.
  if (size > kMaxPlayerFileSize) {
    reason = "file too large: " + path;
    return ReadOutcome::Damaged;
  }
  std::string raw;
  if (!ReadResourceText(path, raw)) {
    reason = "cannot read " + path;
    return ReadOutcome::Unreadable;
  }
  std::string error;
  root = CreateStorageFromUTF8(DecodeCryptText(raw, key), &error);
  if (!root) {
    reason = "damaged file " + path + (error.empty() ? "" : ": " + error);
    return ReadOutcome::Damaged;
  }
  // A file that decrypts and parses but has another root name is damaged too; the root is dropped
  // so the caller sees none.
  if (root->GetNodeName() != rootName) {
    root.reset();
    reason = "unexpected root element in " + path;
    return ReadOutcome::Damaged;
  }
  return ReadOutcome::Loaded;
}

}  // namespace

PlayerFileResult LoadPlayerFile(const std::string& path, const std::string& key, const std::string& rootName,
                                const std::string& logPrefix) {
  PlayerFileResult result;
  std::string reason;
  const ReadOutcome outcome = ReadDocument(path, key, rootName, result.root, reason);
  // A missing main file logs nothing and keeps the Replace mode; only the backup is tried.
  if (outcome == ReadOutcome::Loaded) return result;
  if (outcome == ReadOutcome::Unreadable) {
    result.save = PlayerFileSave::Leave;
    WriteLog(logPrefix + "Exception: " + reason + "; it is left as it is and not written over");
  } else if (outcome == ReadOutcome::Damaged) {
    result.save = PlayerFileSave::KeepAside;
    WriteLog(logPrefix + "Exception: " + reason);
  }
  // The backup is tried for every outcome but Loaded; reason is reused, so the backup's own
  // failure is what gets logged next.
  const std::string backup = path + ".bak";
  Ref<IHierStorage> fromBackup;
  const ReadOutcome backupOutcome = ReadDocument(backup, key, rootName, fromBackup, reason);
  if (backupOutcome == ReadOutcome::Loaded) {
    result.root = fromBackup;
    WriteLog(logPrefix + "loaded the backup " + backup);
  } else if (backupOutcome != ReadOutcome::Missing) {
    WriteLog(logPrefix + "Exception: " + reason);
  }
  return result;
}

std::string SetAsideName(const std::string& path) {
  std::error_code ec;
  std::string name = path + ".bad";
  // symlink_status makes a link, even a broken one, count as taken: with path.bad and path.bad1
  // present the loop returns path.bad2.
  for (int n = 1; fs::symlink_status(name, ec).type() != fs::file_type::not_found; ++n)
    name = path + ".bad" + std::to_string(n);
  return name;
}

PlayerFileSave SavePlayerFile(IEngine* engine, const std::string& fileName, const std::string& text,
                              const std::string& key, PlayerFileSave mode) {
  const std::string target = engine->GetPreferencesPath() + fileName;
  if (mode == PlayerFileSave::Leave) {
    WriteLog("SavePlayerFile: not saved: " + target + " could not be read and is left as it is");
    return mode;
  }
  std::error_code ec;
  // When the target does not exist there is nothing to keep and the text is written straight away.
  if (fs::exists(target, ec)) {
    if (mode == PlayerFileSave::KeepAside) {
      const std::string aside = SetAsideName(target);
      fs::rename(target, aside, ec);
      if (!ec) WriteLog("SavePlayerFile: the damaged " + target + " is kept as " + aside);
    } else {
      // Copied through a temporary name so a crash leaves either the old or
      // the new backup whole; the file itself is untouched until the engine
      // renames the new one over it.
      fs::copy_file(target, target + ".bak.tmp", fs::copy_options::overwrite_existing, ec);
      if (!ec) fs::rename(target + ".bak.tmp", target + ".bak", ec);
    }
    // In Replace mode a failed backup is only logged and the save goes ahead.
    if (ec) {
      WriteLog("SavePlayerFile: cannot keep the previous " + target + ": " + ec.message());
      // A damaged file that cannot be moved aside is not written over.
      if (mode == PlayerFileSave::KeepAside) return mode;
    }
  }
  engine->SavePreferencesFile(key.empty() ? text : CipherEncode(text, key), fileName);
  // Every write ends in Replace, so a damaged file set aside once is not set aside again by later
  // saves.
  return PlayerFileSave::Replace;
}

}  // namespace kalio
