// A throw-away application folder for the resource-reader and storage tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/resource_reader.h"
#include "platform/os.h"

namespace kalio::testing_support {

class AppFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kalio-storage-XXXXXX";
    root_ = mkdtemp(pattern);
    previous_ = os::ApplicationFolder();
    os::SetApplicationFolder(root_);
    SetPackExtension(".rpk");
    ResetResourceReader();
  }
  void TearDown() override {
    os::SetApplicationFolder(previous_);
    SetPreferencesFolder("");
    ClearEmbeddedPacks();
    ResetResourceReader();
    std::filesystem::remove_all(root_);
  }
  // Writes bytes to a path below the application folder ('/' separated).
  void Put(const std::string& rel, const std::string& bytes) {
    const std::filesystem::path p = std::filesystem::path(root_) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& rel) {
    std::ifstream in(std::filesystem::path(root_) / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Opens a data path and reads it whole; "<none>" when nothing opens.
  static std::string Read(const std::string& path) {
    auto s = OpenResourceStream(path, true);
    if (!s) return "<none>";
    std::string out;
    s->ReadRest(out);
    return out;
  }

  std::string root_;
  std::string previous_;
};

}  // namespace kalio::testing_support
