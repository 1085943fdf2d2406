// The options store: settings the player changed, kept between runs in
// "options.dat" in the preferences folder as an encrypted XML document whose
// root "options" has one child element per option holding its value as text.
#pragma once

#include <string>

namespace kalio {

// The process-wide store exists between these two calls; outside them every
// operation answers false.
void CreateGlobalOptions();
void DestroyGlobalOptions();

// The text of the first child element of that name ("" when none).
bool GetOption(const std::string& name, std::string& value);
// Sets the option and rewrites the whole file at once.
bool SetOption(const std::string& name, const std::string& value);
// For this run only (a command-line choice): GetOption answers `value` for
// `name`, while the file keeps what it holds, until SetOption changes that
// option (the player's own choice ends the override and is saved as usual).
// False when the store does not exist.
bool SetOptionOverride(const std::string& name, const std::string& value);

}  // namespace kalio
