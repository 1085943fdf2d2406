// The application folder: where data/ and lang/ live. Until start-up sets
// it, the current directory at the first call.
#include <unistd.h>

#include <string>

#include "platform/os.h"

namespace kalio::os {

namespace {
std::string& Folder() {
  static std::string folder;
  return folder;
}
}  // namespace

const std::string& ApplicationFolder() {
  std::string& folder = Folder();
  if (folder.empty()) {
    char buffer[4096];
    folder = getcwd(buffer, sizeof buffer) ? buffer : ".";
    if (folder.back() != '/') folder += '/';
  }
  return folder;
}

void SetApplicationFolder(const std::string& nativePath) {
  std::string& folder = Folder();
  folder = nativePath;
  if (!folder.empty() && folder.back() != '/') folder += '/';
}

}  // namespace kalio::os
