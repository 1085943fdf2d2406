// kalio-data check: reads a whole application folder the way the game does
// (start-up parameters, the encrypted game definition, every resource file
// it lists, the language file, optionally scripted-input files) and reports
// what the game would silently get wrong: definitions that do not parse,
// files that only resolve by ignoring letter case, names of resources,
// screens and templates that do not exist, unregistered types, properties
// no loader reads, and the usual traps of interactive widgets.
#pragma once

#include <string>
#include <vector>

namespace kalio::datacheck {

struct Finding {
  std::string file;     // the data path, as the game names it
  std::string element;  // element path inside the file ("" for the file itself)
  std::string message;
  // "FILE: ELEMENT: MESSAGE"
  std::string Line() const;
};

struct CheckOptions {
  std::string root;                  // the application folder
  std::vector<std::string> scripts;  // scripted-input files (native paths)
};

// Points the process's resource reader, start-up parameters and storage
// cache at the folder. The class registry must be filled before the call.
std::vector<Finding> CheckApplication(const CheckOptions& options);

}  // namespace kalio::datacheck
