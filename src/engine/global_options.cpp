/*
 * Keeps the player's options in one process-wide TGlobalOptions, which the free functions create
 * and destroy; they answer false while it does not exist. The XML document is read from
 * options.dat on the first Get or Set and then kept in memory, so later changes to the file are
 * not seen. Run-only overrides sit in a map that Get consults before the document. Set rewrites
 * the whole document on each call.
 */
#include "engine/global_options.h"

#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "engine/engine_settings.h"
#include "framework/cipher.h"
#include "framework/hier_storage.h"
#include "platform/os.h"
#include "platform/trace_log.h"

namespace kalio {
namespace {

constexpr const char* kRootName = "options";

class TGlobalOptions {
 public:
  // An override answers without loading the file. A missing option answers true with an empty
  // value; false comes only from an exception.
  bool Get(const std::string& name, std::string& value) {
    try {
      if (auto it = overrides_.find(name); it != overrides_.end()) {
        value = it->second;
        return true;
      }
      Load();
      Ref<IHierStorage> child = storage_->Root()->GetChild(name, 0);
      value = child ? child->GetText() : std::string();
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

  void Override(const std::string& name, const std::string& value) { overrides_[name] = value; }

  bool Set(const std::string& name, const std::string& value) {
    try {
      // Erasing the override first lets the player's own choice take effect for the rest of the
      // run.
      overrides_.erase(name);
      Load();
      Ref<IHierStorage> root = storage_->Root();
      Ref<IHierStorage> child = root->GetChild(name, 0);
      if (!child) child = root->AddChild(name);
      child->SetText(Value(value));
      std::string text = storage_->GetXmlText();
      const std::string& key = Environment().optionsKey;
      // With an empty key the XML is written as plain text. Load decodes under the same condition,
      // so both sides must see the same key.
      if (!key.empty()) text = CipherEncode(text, key);
      // If the write fails, the in-memory document keeps the new value, and GetOption answers it
      // for the rest of the run.
      return WriteTextFileAtomically(PreferencesPath(), kOptionsFileName, text);
    } catch (const std::exception&) {
      return false;
    }
  }

 private:
  void Load() {
    // Loads only once; after that, storage_ stays set.
    if (storage_) return;
    std::string text;
    {
      std::ifstream in(PreferencesPath() + kOptionsFileName, std::ios::binary);
      if (in) {
        std::stringstream ss;
        ss << in.rdbuf();
        text = ss.str();
      }
    }
    if (!text.empty()) {
      const std::string& key = Environment().optionsKey;
      if (!key.empty()) text = CipherDecode(text, key);
      Ref<IHierStorageRoot> doc = CreateRootStorage(kRootName);
      // The document is kept only when it parses and its root is named "options"; otherwise it is
      // dropped.
      if (doc && doc->LoadFromString(text) && doc->Root() && doc->Root()->GetNodeName() == kRootName)
        storage_ = doc;
    }
    // Unreadable, undecryptable or malformed: start over with an empty store.
    if (!storage_) storage_ = CreateRootStorage(kRootName);
  }

  Ref<IHierStorageRoot> storage_;
  // Options of this run only; never written.
  std::map<std::string, std::string> overrides_;
};

std::unique_ptr<TGlobalOptions>& Store() {
  static std::unique_ptr<TGlobalOptions> store;
  return store;
}

}  // namespace

void CreateGlobalOptions() {
  // A second call keeps the existing store and its overrides.
  if (!Store()) Store() = std::make_unique<TGlobalOptions>();
}

void DestroyGlobalOptions() { Store().reset(); }

bool GetOption(const std::string& name, std::string& value) {
  return Store() ? Store()->Get(name, value) : false;
}

bool SetOption(const std::string& name, const std::string& value) {
  return Store() ? Store()->Set(name, value) : false;
}

bool SetOptionOverride(const std::string& name, const std::string& value) {
  if (!Store()) return false;
  Store()->Override(name, value);
  return true;
}

}  // namespace kalio
