// Reading and writing the encrypted player files ("users.dat",
// "highscores.dat", "records.dat") so that no fault loses a player's data:
// the previous good file stays as ".bak", a file that failed to load is kept
// aside before anything overwrites it, and a damaged file falls back to its
// ".bak".
#pragma once

#include <cstdint>
#include <string>

#include "framework/abstract_object.h"
#include "framework/hier_storage.h"

namespace kalio {

class IEngine;

// Larger files are refused before decryption; a player file is a few KB.
inline constexpr std::uintmax_t kMaxPlayerFileSize = 4u * 1024u * 1024u;

struct PlayerFileResult {
  // The parsed root element; nothing when no readable copy was found.
  Ref<IHierStorage> root;
  // The file existed but could not be read; its next save keeps it aside.
  bool failed = false;
};

// path: native file name. Reads path, or its ".bak" when path is damaged;
// failures are logged as logPrefix + "Exception: " + reason.
PlayerFileResult LoadPlayerFile(IEngine* engine, const std::string& path, const std::string& key,
                                const std::string& rootName, const std::string& logPrefix);

// Writes text (encrypted with key when not empty) to fileName in the
// preferences folder through the engine. The file it replaces becomes
// ".bak", or, when keepAside (it failed to load), is renamed to ".bad" and
// the ".bak" is left alone.
void SavePlayerFile(IEngine* engine, const std::string& fileName, const std::string& text,
                    const std::string& key, bool keepAside);

}  // namespace kalio
