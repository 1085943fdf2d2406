// Every data file the program reads is opened through OpenResourceStream: a
// relative data path names a loose file in a folder or an entry of a pack (a
// zip archive standing in for a folder, either as BASE + pack extension, as a
// file without extension, or compiled into the program as "res:NAME"). The
// caller never learns where the bytes came from.
//
// Data paths use '\' ('/' is the same) and may hold "%apppath%" (the
// executable's folder). Relative paths resolve against the application
// folder. Loose files are found whatever the letter case of the path; pack
// entries are matched ignoring ASCII case.
//
// Paths come from data and player files, so they are confined: a read
// resolves only inside the application folder, the executable's folder or
// the preferences folder; a write only inside the application or the
// preferences folder. Anything else is refused with one log line.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "framework/stream.h"

namespace kalio {

// Nothing when the path is not found, not allowed, or its pack entry is
// damaged. Writing opens (creates or truncates) a file; "res:" paths and
// missing folders give nothing.
std::unique_ptr<Stream> OpenResourceStream(const std::string& path, bool forReading = true);
// All bytes of the path; false (text empty) when it cannot be read.
bool ReadResourceText(const std::string& path, std::string& text);

// ".zip" until start-up sets ".rpk".
void SetPackExtension(const std::string& extension);
const std::string& PackExtension();

// The preferences folder (native); empty until the engine sets it.
void SetPreferencesFolder(const std::string& nativePath);
const std::string& PreferencesFolder();

// The folder of the executable, native, trailing '/' ("%apppath%").
const std::string& ProgramFolder();
// For tests and tools: what "%apppath%" stands for.
void SetProgramFolder(const std::string& nativePath);

// The "res:" table. The shipped program compiles in none; tests and tools
// add their own. The bytes must stay valid while registered.
void RegisterEmbeddedPack(const std::string& name, const void* data, std::size_t size);
void ClearEmbeddedPacks();

// Forgets the cached reader and the directory listings (tests, and after
// the application folder changes).
void ResetResourceReader();

// The native path a write of this data path goes to, with existing folders
// matched whatever their letter case; nothing (logged) when the path leaves
// the application and preferences folders or is a "res:" path.
std::optional<std::string> ResolveWritePath(const std::string& path);

}  // namespace kalio
