// Reading and writing the encrypted player files ("users.dat",
// "highscores.dat", "records.dat") so that no fault loses a player's data:
// - the previous good file stays as ".bak";
// - a file that was read but is damaged (does not decrypt or parse) is set
//   aside under a name of its own (".bad", ".bad1", ...) before anything is
//   written in its place, and no set-aside file is ever overwritten;
// - a file that exists but cannot be read at all (refused, no permission,
//   an I/O error) is not damaged: it is left where it is, untouched, and the
//   store does not write over it for the rest of the run;
// - a damaged or unreadable file falls back to its ".bak".
#pragma once

#include <cstdint>
#include <string>

#include "framework/abstract_object.h"
#include "framework/hier_storage.h"

namespace kalio {

class IEngine;

// Larger files are refused before decryption; a player file is a few KB.
inline constexpr std::uintmax_t kMaxPlayerFileSize = 4u * 1024u * 1024u;

// What saving a store does with the file it loaded from.
enum class PlayerFileSave {
  Replace,    // the old file becomes ".bak"
  KeepAside,  // the old file was damaged: it is set aside first
  Leave,      // the old file could not be read: it is not written over
};

struct PlayerFileResult {
  // The parsed root element; nothing when no readable copy was found.
  Ref<IHierStorage> root;
  // How the next save treats the file.
  PlayerFileSave save = PlayerFileSave::Replace;
};

// path: native file name. Reads path, or its ".bak" when path is missing,
// damaged or unreadable; failures are logged as logPrefix + "Exception: " +
// reason.
PlayerFileResult LoadPlayerFile(const std::string& path, const std::string& key, const std::string& rootName,
                                const std::string& logPrefix);

// Writes text (encrypted with key when not empty) to fileName in the
// preferences folder through the engine, treating the file it replaces as
// mode says. Returns the mode for the next save: Replace once the file was
// written, Leave stays Leave (nothing is written).
PlayerFileSave SavePlayerFile(IEngine* engine, const std::string& fileName, const std::string& text,
                              const std::string& key, PlayerFileSave mode);

// The name a damaged file is set aside under: path + ".bad", or ".bad1",
// ".bad2", ... when that is taken.
std::string SetAsideName(const std::string& path);

}  // namespace kalio
