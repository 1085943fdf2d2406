/*
 * Keeps per-level records as tables of named records, each record a parameter collection whose
 * values are all stored as text. TLevelRecords builds its tables from a definition string, finds
 * them by name and passes SetRecord calls to the matching table, which finds or makes the record
 * for a level number. Loading reads records.dat from the preferences folder, or the application's
 * shipped copy when the player has none, through LoadPlayerFile. Saving always writes the
 * preferences copy through SavePlayerFile and carries over the save mode the load chose. Load
 * fills only tables the definition created and merges into records already held.
 */
#include "shell/level_records.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "engine/engine_interfaces.h"
#include "engine/engine_settings.h"
#include "framework/hier_storage.h"
#include "framework/param_string.h"
#include "shell/player_file.h"

namespace kalio {

namespace {

constexpr const char* kRecordsFile = "records.dat";
// The level records share the high scores' root element name.
constexpr const char* kRecordsRoot = "highscores";

// Accepts only a whole decimal int with an optional minus sign: "12" gives 12, while "", "12a" and
// out-of-range text fail, so callers fall back to their default.
bool ParseInt(const std::string& text, int& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

TLevelRecord::TLevelRecord(const std::string& name) : name_(name), params_(NewParamCollection()) {}

int TLevelRecord::GetLevelNumber() const {
  int level = -1;
  return ParseInt(name_, level) ? level : -1;
}

// Values are stored as text, so a value set by SetText("x", "7") reads back as 7, and "seven"
// gives def; def is written only when parsing fails and writeDefault is set.
int TLevelRecord::GetInt(const std::string& name, int def, bool writeDefault) {
  int value = 0;
  if (ParseInt(params_->Get(name).AsString(), value)) return value;
  if (writeDefault) SetInt(name, def);
  return def;
}

// Unlike GetInt, any stored text, even empty text, is returned as is; def stands in only for an
// absent entry.
std::string TLevelRecord::GetText(const std::string& name, const std::string& def, bool writeDefault) {
  if (params_->Has(name)) return params_->Get(name).AsString();
  if (writeDefault) SetText(name, def);
  return def;
}

void TLevelRecord::SetInt(const std::string& name, int value) {
  params_->SetParam(name, Value(std::to_string(value)));
}

void TLevelRecord::SetText(const std::string& name, const std::string& value) {
  params_->SetParam(name, Value(value));
}

// The stored name replaces the one given at construction only when the node has one; parameters
// load into the existing collection rather than a new one.
void TLevelRecord::Load(IHierStorage* node) {
  name_ = node->ReadValue("name", Value(name_)).AsString(name_);
  if (Ref<IHierStorage> params = node->GetChild("params", 0)) params_->Load(params.get());
}

void TLevelRecord::Save(IHierStorage* node) const {
  node->WriteValue("name", Value(name_));
  if (Ref<IHierStorage> params = node->AddChild("params")) params_->Save(params.get());
}

// Linear search against the decimal text of level, so level 3 finds a record named "3"; an empty
// reference means there is none.
Ref<TLevelRecord> TLevelRecordTable::GetRecord(int level) const {
  std::string name = std::to_string(level);
  for (const Ref<TLevelRecord>& record : records_)
    if (record->GetName() == name) return record;
  return {};
}

Ref<TLevelRecord> TLevelRecordTable::SetRecord(int level, const IParamCollection* values) {
  Ref<TLevelRecord> record = GetRecord(level);
  if (!record) {
    record = MakeRef<TLevelRecord>(std::to_string(level));
    records_.push_back(record);
  }
  // With null values the call only makes sure the record exists; unnamed entries are skipped and
  // every other value is copied as its text, overwriting an entry of the same name.
  if (values)
    for (int i = 0; i < values->Count(); ++i) {
      Ref<IParam> param = values->ParamAt(i);
      if (param && !param->GetName().empty()) record->SetText(param->GetName(), param->GetValue().AsString());
    }
  return record;
}

void TLevelRecordTable::Load(IHierStorage* node) {
  Ref<IHierStorage> records = node->GetChild("levelrecords", 0);
  if (!records) return;
  int count = records->GetChildCount("levelrecord");
  for (int i = 0; i < count; ++i) {
    Ref<IHierStorage> child = records->GetChild("levelrecord", i);
    std::string name = child->ReadValue("name", Value("")).AsString();
    int level = -1;
    // Records are keyed by level: a repeated level loads into one record.
    Ref<TLevelRecord> record = ParseInt(name, level) ? GetRecord(level) : Ref<TLevelRecord>();
    // A name that is not a number gets a fresh record each time it appears, added after the
    // existing ones.
    if (!record) {
      record = MakeRef<TLevelRecord>(name);
      records_.push_back(record);
    }
    record->Load(child.get());
  }
}

void TLevelRecordTable::Save(IHierStorage* node) const {
  node->WriteValue("name", Value(name_));
  Ref<IHierStorage> records = node->AddChild("levelrecords");
  for (const Ref<TLevelRecord>& record : records_) record->Save(records->AddChild("levelrecord").get());
}

// Only level_record_table entries make tables, in the order they appear; loading never adds a
// table, it only fills these.
TLevelRecords::TLevelRecords(const std::string& definition) {
  for (const auto& [key, value] : ParamPairs(definition)) {
    if (key != "level_record_table") continue;
    std::string name;
    FindParamValue(value, "name", name);
    tables_.push_back(MakeRef<TLevelRecordTable>(name));
  }
}

TLevelRecordTable* TLevelRecords::FindTable(const std::string& name) const {
  for (const Ref<TLevelRecordTable>& table : tables_)
    if (table->GetName() == name) return table.get();
  return nullptr;
}

Ref<TLevelRecord> TLevelRecords::SetRecord(const IParamCollection* values, const std::string& table,
                                           int level) {
  TLevelRecordTable* found = FindTable(table);
  return found ? found->SetRecord(level, values) : Ref<TLevelRecord>();
}

void TLevelRecords::Load(IHierStorage* root) {
  Ref<IHierStorage> tables = root->GetChild("levelrecordtables", 0);
  if (!tables) return;
  int count = tables->GetChildCount("levelrecordtable");
  for (int i = 0; i < count; ++i) {
    Ref<IHierStorage> node = tables->GetChild("levelrecordtable", i);
    // A stored table whose name matches none from the definition is skipped, so its records are
    // not kept in memory and are left out of the next save.
    if (TLevelRecordTable* table = FindTable(node->ReadValue("name", Value("")).AsString()))
      table->Load(node.get());
  }
}

void TLevelRecords::Save(IHierStorage* root) const {
  Ref<IHierStorage> tables = root->AddChild("levelrecordtables");
  for (const Ref<TLevelRecordTable>& table : tables_) table->Save(tables->AddChild("levelrecordtable").get());
}

void TLevelRecords::LoadLevelRecords(IEngine* engine) {
  std::error_code ec;
  std::string path = engine->GetPreferencesPath() + kRecordsFile;
  // The player's own file counts as present when either it or its backup exists, so a lost main
  // file still falls back to the backup rather than to the shipped copy.
  bool own = std::filesystem::exists(path, ec) || std::filesystem::exists(path + ".bak", ec);
  if (!own) path = engine->GetApplicationPath() + kRecordsFile;
  // With neither copy present nothing is loaded and the tables stay as built.
  if (!std::filesystem::exists(path, ec) && !own) return;
  PlayerFileResult file =
      LoadPlayerFile(path, Environment().recordsKey, kRecordsRoot, " TLevelRecords.LoadLevelRecords: ");
  // The shipped copy is read-only: its failures never mark the own file.
  if (own) saveMode_ = file.save;
  if (file.root) Load(file.root.get());
}

void TLevelRecords::SaveLevelRecords(IEngine* engine) {
  // The document is rebuilt from the tables in memory each time, so only what was loaded or set is
  // written.
  Ref<IHierStorageRoot> document = CreateRootStorage(kRecordsRoot);
  if (!document || !document->Root()) return;
  Save(document->Root().get());
  saveMode_ =
      SavePlayerFile(engine, kRecordsFile, document->GetXmlText(), Environment().recordsKey, saveMode_);
}

}  // namespace kalio
