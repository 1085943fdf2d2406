/*
 * Keeps one process-wide string table that turns %key% text into the loaded language. LoadLanguage
 * empties the table, fills it from the default file and then lays the chosen language's file over
 * it, so a key the language lacks keeps its default entry. Translate walks text left to right and
 * expands each %...% in place, recursing into table entries with a depth count; run-time macros
 * are checked before the table. The free functions reach the table through Instance(), which is
 * null outside CreateMultiLanguages and DestroyMultiLanguages.
 */
#include "framework/multi_languages.h"

#include <charconv>
#include <memory>
#include <system_error>

#include "framework/hier_storage.h"

namespace kalio {

namespace {

// Folds only A to Z, byte by byte, so keys and lookups agree without any locale; bytes above 127
// pass unchanged.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
  // The size test lets strings of different length fail without building two lowered copies.
  return a.size() == b.size() && LowerAscii(a) == LowerAscii(b);
}

// Surrounding blanks are spaces and control characters.
std::string Trim(const std::string& s) {
  // Every byte at or below ' ' counts, so tabs and line breaks around an entry's text in the XML
  // are cut too.
  size_t begin = 0, end = s.size();
  while (begin < end && static_cast<unsigned char>(s[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(s[end - 1]) <= ' ') --end;
  return s.substr(begin, end - begin);
}

// "%0x2%" names error 2: the digits after "0x" are decimal, and 0 or
// anything unreadable names no error.
std::string SystemErrorText(const std::string& digits) {
  int code = 0;
  // from_chars reads base 10 only, so "%0x1A%" gives nothing: parsing stops at 'A' and the
  // end-pointer test below rejects it.
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
  // A trailing character, an int overflow or a code of 0 gives empty text, so the whole %...%
  // vanishes from the output.
  if (ec != std::errc() || ptr != digits.data() + digits.size() || code == 0) return {};
  return std::system_category().message(code);
}

std::unique_ptr<TMultiLanguages>& Instance() {
  // Built on first call and reset by DestroyMultiLanguages, after which MultiLanguages() gives
  // null.
  static std::unique_ptr<TMultiLanguages> instance;
  return instance;
}

std::string& DefaultFile() {
  // A function-local static, so SetDefaultLanguageFile can replace it before the first
  // LoadLanguage.
  static std::string path = "res:iniresource/default.lng";
  return path;
}

}  // namespace

bool TMultiLanguages::LoadLanguage(const std::string& name) {
  // Clearing first means no entry of a previously loaded language survives a switch.
  strings_.clear();
  // The default entries go in first; LoadFile assigns into strings_, so the language file's
  // entries then replace them key by key.
  bool loaded = LoadFile(DefaultFile());
  try {
    std::string file;
    // The first installed language with exactly that name wins; the comparison keeps case.
    for (const Language& language : languages_)
      if (language.name == name) {
        file = language.file;
        break;
      }
    // E.g. "French" with no installed entry gives "Languages\French.lng"; an empty name loads only
    // the default file.
    if (file.empty() && !name.empty()) file = "Languages\\" + name + ".lng";
    // loaded stays true from the default file when this one fails, so false means neither file
    // loaded.
    if (!file.empty() && LoadFile(file)) loaded = true;
  } catch (const std::exception&) {
    // A broken extra language leaves the default one in place.
  }
  return loaded;
}

bool TMultiLanguages::LoadFile(const std::string& path) {
  Ref<IHierStorageRoot> doc = LoadStorageFromResource(path);
  if (!doc) return false;
  Ref<IHierStorage> root = doc->Root();
  if (!root) return false;
  // id_ and name_ are overwritten by every file that has a root, so after LoadLanguage they hold
  // the last such file's values.
  id_ = root->ReadValue("id", Value("")).ToString();
  name_ = root->ReadValue("name", Value("")).ToString();
  Ref<IHierStorage> strings = root->GetChild("strings", 0);
  if (!strings) return false;
  const int count = strings->GetChildCount("string");
  for (int i = 0; i < count; ++i) {
    Ref<IHierStorage> entry = strings->GetChild("string", i);
    if (!entry) continue;
    std::string key = entry->ReadValue("name", Value("")).ToString();
    if (key.empty()) continue;
    // Keys are stored lower-cased, so "Label_Player" and "label_player" are one entry and the
    // later replaces the earlier; the element text is kept untrimmed.
    strings_[LowerAscii(key)] = entry->GetText();
  }
  return true;
}

std::string TMultiLanguages::Translate(const std::string& text, bool trimEntries) const {
  std::string out;
  // Depth starts at 0 for the caller's own text; only nested table entries count toward
  // kMaxTranslateDepth.
  TranslateInto(text, trimEntries, 0, out);
  return out;
}

void TMultiLanguages::TranslateInto(const std::string& text, bool trimEntries, int depth,
                                    std::string& out) const {
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t open = text.find('%', pos);
    if (open == std::string::npos) {
      out.append(text, pos, std::string::npos);
      return;
    }
    out.append(text, pos, open - pos);
    const size_t close = text.find('%', open + 1);
    if (close == std::string::npos) {
      // A '%' with no partner is copied through with the rest, e.g. "50% off" stays as written.
      out.append(text, open, std::string::npos);
      return;
    }
    // pos moves past the closing '%' before any branch, so every continue resumes after the key.
    pos = close + 1;
    // Two adjacent signs, as in "100%%", yield one literal '%'.
    if (close == open + 1) {
      out += '%';
      continue;
    }
    const std::string key = text.substr(open + 1, close - open - 1);
    if (key.rfind("0x", 0) == 0) {
      out += SystemErrorText(key.substr(2));
      continue;
    }
    bool isMacro = false;
    // Macros are tried before the table with exact case, so a macro hides a table entry of the
    // same name; macro values are not expanded further.
    for (size_t i = 0; i < macroNames_.size(); ++i)
      if (macroNames_[i] == key) {
        out += macroValues_[i];
        isMacro = true;
        break;
      }
    if (isMacro) continue;
    // An entry that leads back to its own key would expand for ever; past
    // the depth limit the key is left as written.
    if (depth >= kMaxTranslateDepth) {
      // E.g. an entry "a" whose text is "%a%" nests 16 levels deep and the innermost copy stays as
      // "%a%".
      out.append(text, open, close - open + 1);
      continue;
    }
    auto it = strings_.find(LowerAscii(key));
    // An unknown key yields nothing: its %key% is dropped from the output.
    if (it == strings_.end()) continue;
    std::string expanded;
    // The entry is expanded into its own buffer so trimming touches only that entry, not text
    // already in out.
    TranslateInto(it->second, trimEntries, depth + 1, expanded);
    out += trimEntries ? Trim(expanded) : expanded;
  }
}

void TMultiLanguages::SetMacro(const std::string& name, const std::string& value) {
  for (size_t i = 0; i < macroNames_.size(); ++i)
    if (EqualsIgnoreCase(macroNames_[i], name)) {
      // The stored name takes the new spelling, which matters because TranslateInto matches macro
      // names with exact case.
      macroNames_[i] = name;
      macroValues_[i] = value;
      return;
    }
  macroNames_.push_back(name);
  macroValues_.push_back(value);
}

std::string TMultiLanguages::GetString(const std::string& key) const {
  auto it = strings_.find(LowerAscii(key));
  return it == strings_.end() ? std::string() : it->second;
}

void TMultiLanguages::AddLanguage(const std::string& name, const std::string& file) {
  languages_.push_back({name, file});
}

// Replacing an existing table destroys it, so a pointer from an earlier MultiLanguages() call no
// longer points at a live table.
void CreateMultiLanguages() { Instance() = std::make_unique<TMultiLanguages>(); }
void DestroyMultiLanguages() { Instance().reset(); }
TMultiLanguages* MultiLanguages() { return Instance().get(); }

void SetDefaultLanguageFile(const std::string& path) { DefaultFile() = path; }
const std::string& DefaultLanguageFile() { return DefaultFile(); }

bool LoadLanguage(const std::string& name) {
  TMultiLanguages* table = MultiLanguages();
  return table ? table->LoadLanguage(name) : false;
}

std::string Translate(const std::string& text) { return Translate(text, false); }

std::string Translate(const std::string& text, bool trimEntries) {
  const TMultiLanguages* table = MultiLanguages();
  // Without a table the text comes back unexpanded, %key% markers included.
  return table ? table->Translate(text, trimEntries) : text;
}

void SetLanguageMacro(const std::string& name, const std::string& value) {
  if (TMultiLanguages* table = MultiLanguages()) table->SetMacro(name, value);
}

std::string GetLanguageId() {
  const TMultiLanguages* table = MultiLanguages();
  return table ? table->Id() : std::string();
}

}  // namespace kalio
