// The language table: every text the player sees is written in the
// definition files as keys between percent signs ("%label_player%"), and
// this table turns such text into the current language. It holds the
// string table of one language file and a few run-time macros the game sets
// (the player's name, a level's display name).
//
// A language file is XML read through the resource reader (a loose file, a
// pack entry or an embedded resource), not encrypted:
//   <lang id="1" name="English"><strings>
//     <string name="label_player">Player name</string>
//   </strings></lang>
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace kalio {

// Deeper nesting of entries than this is taken for an entry that contains
// its own key (directly or through others): the key is then left as written.
inline constexpr int kMaxTranslateDepth = 16;

class TMultiLanguages {
 public:
  struct Language {
    std::string name;
    std::string file;
  };

  // Empties the table, loads the default language file and then the named
  // language (an installed one, else "Languages\" + name + ".lng" when name
  // is not empty). True when any file loaded.
  bool LoadLanguage(const std::string& name);
  // Adds one file's strings to the table; a later entry replaces an earlier
  // one. False when the file cannot be read or parsed or has no "strings".
  bool LoadFile(const std::string& path);

  // Expands every %key% of text: "%%" gives "%", an unmatched "%" stays,
  // "%0xN%" gives the system's message for error N (decimal), a macro name
  // (exact case) gives its value, any other key the table's entry (keys
  // ignore case; "" when missing) expanded in turn, trimmed of surrounding
  // blanks when trimEntries is set.
  std::string Translate(const std::string& text, bool trimEntries = false) const;

  // Replaces the macro of that name (names ignore case here), else appends.
  void SetMacro(const std::string& name, const std::string& value);

  const std::string& Id() const { return id_; }
  const std::string& Name() const { return name_; }
  // The entry of key as written in the file; "" when there is none.
  std::string GetString(const std::string& key) const;
  size_t StringCount() const { return strings_.size(); }
  void AddLanguage(const std::string& name, const std::string& file);

 private:
  void TranslateInto(const std::string& text, bool trimEntries, int depth, std::string& out) const;

  std::string id_;
  std::string name_;
  // Keyed by the lower-cased key.
  std::unordered_map<std::string, std::string> strings_;
  std::vector<Language> languages_;
  std::vector<std::string> macroNames_;
  std::vector<std::string> macroValues_;
};

// The process-wide table exists between these two calls. Outside them the
// free functions below do nothing: LoadLanguage answers false and Translate
// gives its text unchanged.
void CreateMultiLanguages();
void DestroyMultiLanguages();
// Nothing when the table does not exist.
TMultiLanguages* MultiLanguages();

// The file LoadLanguage loads first: "res:iniresource/default.lng" until
// start-up names the one of the start-up parameters.
void SetDefaultLanguageFile(const std::string& path);
const std::string& DefaultLanguageFile();

bool LoadLanguage(const std::string& name);
std::string Translate(const std::string& text);
std::string Translate(const std::string& text, bool trimEntries);
void SetLanguageMacro(const std::string& name, const std::string& value);
// The "id" of the loaded language file.
std::string GetLanguageId();

}  // namespace kalio
