#include "engine/engine_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "framework/class_registry.h"
#include "platform/os.h"

namespace kalio::testing {

void RegisterTestGame() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterObjectClass<TTestGame>("TestGame");
}

TempAppFolder::TempAppFolder(const std::string& gameXml) {
  char pattern[] = "/tmp/kalio-app-XXXXXX";
  path_ = std::string(mkdtemp(pattern)) + "/";
  std::filesystem::create_directories(path_ + "data/ini");
  std::ofstream(path_ + "data/ini/Kalio.ini") << gameXml;
}

TempAppFolder::~TempAppFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace kalio::testing
