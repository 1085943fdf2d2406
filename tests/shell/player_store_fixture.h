// An engine whose preferences and application folders are fresh temporary
// folders, saving through the real atomic writer and reading through the
// real decrypting reader. crashBeforeRename leaves the new text in a
// temporary file, as a crash between writing and renaming would.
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

namespace kalio::testing_support {

class TFolderEngine : public TFakeEngine {
 public:
  std::string prefs;
  std::string app;
  bool crashBeforeRename = false;
  std::string clipboard;

  std::string GetClipboardText() override { return clipboard; }

  std::string GetApplicationPath() override { return app; }
  std::string GetPreferencesPath() override { return prefs; }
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
    engine_ = MakeRef<TFolderEngine>();
    engine_->prefs = (root_ / "prefs").string() + "/";
    engine_->app = (root_ / "app").string() + "/";
    // The reader opens files only inside the folders it knows.
    savedPreferences_ = PreferencesFolder();
    SetPreferencesFolder(root_.string());
  }
  void TearDown() override {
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
};

}  // namespace kalio::testing_support
