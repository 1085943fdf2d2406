/*
 * Shared setup for the engine tests. The test game class is registered under "TestGame", and a
 * temporary application folder is created holding the game definition as data/ini/Kalio.ini.
 * UseApplicationFolder and TearDown reset the environment and resource reader, so each test starts
 * from defaults. RecordingEngineFixture builds an engine over the fixture's platform with the
 * fixture's audio backend. Its Start then runs the first frame and clears the records so that
 * counts begin after it.
 */
#include "engine/engine_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/engine_settings.h"
#include "framework/class_registry.h"
#include "framework/resource_reader.h"
#include "platform/os.h"
#include "platform/trace_log.h"

namespace kalio::testing {

void RegisterTestGame() {
  // The static flag makes registration happen once per process, however many fixtures call it.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterObjectClass<TTestGame>("TestGame");
}

TempAppFolder::TempAppFolder(const std::string& gameXml) {
  char pattern[] = "/tmp/kalio-app-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place. The trailing slash lets later paths be appended
  // directly.
  path_ = std::string(mkdtemp(pattern)) + "/";
  std::filesystem::create_directories(path_ + "data/ini");
  std::ofstream(path_ + "data/ini/Kalio.ini") << gameXml;
}

TempAppFolder::~TempAppFolder() {
  std::error_code ec;
  // The error_code overload reports failure there instead of throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

void EngineFixture::UseApplicationFolder(const std::string& folder, const std::string& gameDataKey) {
  RegisterTestGame();
  Environment() = EngineEnvironment();
  Environment().gameDataKey = gameDataKey;
  os::SetApplicationFolder(folder);
  ResetResourceReader();
  tracelog::SetFile("");
}

void EngineFixture::TearDown() {
  Environment() = EngineEnvironment();
  ResetResourceReader();
}

bool EngineFixture::Logged(const std::string& message) const {
  return std::find(log.begin(), log.end(), message) != log.end();
}

void RecordingEngineFixture::MakeEngineWithResourceAudio() {
  ASSERT_TRUE(audio.Init());
  EngineDeps deps;
  deps.platform = &platform;
  engine = MakeRef<TEngine>(deps);
  engine->SetAudioBackend(&audio);
}

void RecordingEngineFixture::Start() {
  ASSERT_TRUE(engine->Init(kGameDefinitionFile));
  engine->SetActive(true);
  engine->ApplyParams();
  // The clock advances 8 before the first tick. Sleeps and updates from that start-up frame are
  // then dropped, so tests only see their own.
  platform.now += 8;
  engine->Tick();
  platform.sleeps.clear();
  Game()->updates.clear();
}

}  // namespace kalio::testing
