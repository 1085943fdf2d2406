// An engine whose preferences and application folders are fresh temporary
// folders, found through the program's own preferences lookup (which also
// tells the file layer where players' files may be read), saving through the
// real atomic writer and reading through the real decrypting reader.
// crashBeforeRename leaves the new text in a temporary file, as a crash
// between writing and renaming would; forgetFolder hands out the folder
// without the file layer knowing it, so every read there is refused.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../widgets/fake_engine.h"
#include "engine/engine_settings.h"
#include "framework/cipher.h"
#include "framework/resource_reader.h"
#include "platform/os.h"

namespace kalio::testing_support {

class TFolderEngine : public TFakeEngine {
 public:
  std::string prefs;
  std::string app;
  bool crashBeforeRename = false;
  bool forgetFolder = false;
  std::string clipboard;

  std::string GetClipboardText() override { return clipboard; }

  std::string GetApplicationPath() override { return app; }
  std::string GetPreferencesPath() override {
    if (!forgetFolder) return PreferencesPath();
    SetPreferencesFolder("");
    return prefs;
  }
  void SavePreferencesFile(const std::string& text, const std::string& fileName) override {
    if (crashBeforeRename) {
      std::ofstream(prefs + fileName + ".tmp", std::ios::binary) << text;
      return;
    }
    WriteTextFileAtomically(prefs, fileName, text);
  }
  std::string LoadCryptFile(const std::string& path, const std::string& key) override {
    return kalio::LoadCryptFile(path, key);
  }
};

class PlayerStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("kalio_players_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "prefs");
    std::filesystem::create_directories(root_ / "app");
    savedOverride_ = Environment().preferencesOverride;
    savedPreferences_ = PreferencesFolder();
    savedApplication_ = os::ApplicationFolder();
    // As --datadir and --prefdir set them at start-up.
    os::SetApplicationFolder((root_ / "app").string() + "/");
    Environment().preferencesOverride = (root_ / "prefs").string();
    engine_ = MakeRef<TFolderEngine>();
    engine_->prefs = PreferencesPath();
    engine_->app = os::ApplicationFolder();
  }
  void TearDown() override {
    os::SetApplicationFolder(savedApplication_);
    Environment().preferencesOverride = savedOverride_;
    SetPreferencesFolder(savedPreferences_);
    std::filesystem::remove_all(root_);
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  std::filesystem::path root_;
  Ref<TFolderEngine> engine_;
  std::string savedPreferences_;
  std::string savedOverride_;
  std::string savedApplication_;
};

}  // namespace kalio::testing_support
