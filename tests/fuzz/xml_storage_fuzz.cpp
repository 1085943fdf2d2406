// Fuzz target: protected definition files. The input is cipher text; it is
// decoded as the game decodes its files, parsed into a storage, and walked
// through the node interface.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/cipher.h"
#include "framework/hier_storage.h"
#include "platform/os.h"

namespace {

// The key the seed corpus is encrypted with.
constexpr const char* kKey = "fuzz-key";

void Walk(kalio::IHierStorage* node, int depth, int& budget) {
  if (!node || depth > 64 || --budget < 0) return;
  node->GetNodeName();
  const int values = node->GetValueCount();
  for (int i = 0; i < values && i < 32; ++i) {
    node->ReadValue(node->GetValueName(i), "");
    node->ReadValueAt(i, "");
  }
  node->GetText();
  node->GetContent();
  node->SelectNode("../item[@name=a]/x");
  node->FindChildByPath("a/b", "children");
  for (const char* name : {"item", "widget", "param", "children"}) {
    const int count = node->GetChildCount(name);
    for (int i = 0; i < count && i < 16; ++i) Walk(node->GetChild(name, i).get(), depth + 1, budget);
  }
}

void Exercise(const std::string& bytes) {
  auto root = kalio::ParseXmlBuffer(bytes);
  if (!root) return;
  int budget = 2000;
  Walk(root->Root().get(), 0, budget);
  // What is written must read back.
  const std::string text = root->GetXmlText();
  if (!kalio::CreateStorageFromUTF8(text)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    // "_outstorage" references must not reach real files.
    kalio::os::SetApplicationFolder("/nonexistent-kalio-fuzz/");
    return true;
  }();
  (void)once;
  const std::string input(reinterpret_cast<const char*>(data), size);
  Exercise(kalio::CipherDecode(input, kKey));
  Exercise(input);
  kalio::ClearStorageCache();
  return 0;
}
