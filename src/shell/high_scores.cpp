/*
 * Keeps named score tables whose records are parameter collections, held in order of their "Score"
 * field from highest to lowest and cut to each table's maximum length. THighScores builds its
 * tables from a definition text and passes each request to the table of that name. A table checks
 * entry with CanEnter, inserts or updates a record, re-sorts with Sort and keeps the row of the
 * last entry in lastIndex_. Saved data is a storage tree of "recordtable" nodes, each holding
 * "records" whose "record" nodes hold "param" children. LoadHighScores and SaveHighScores move
 * that tree through the player-file helpers, and saveMode_ carries from the load to the next save.
 */
#include "shell/high_scores.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "engine/engine_interfaces.h"
#include "engine/engine_settings.h"
#include "framework/hier_storage.h"
#include "framework/multi_languages.h"
#include "framework/param_string.h"
#include "shell/player_file.h"

namespace kalio {

namespace {

// The same file name is joined to the preferences path and to the application path.
constexpr const char* kHighScoresFile = "highscores.dat";

// Creation counter shared by every table of the process.
uint64_t g_recordCounter = 0;

// Pre-increment, so the first name of a run is "Record1", then "Record2"; a name is never handed
// out twice in one process.
std::string NextRecordName() { return "Record" + std::to_string(++g_recordCounter); }

// A decimal integer with nothing else around it; fallback otherwise.
int ParseScore(const Value& value, int fallback) {
  // An unassigned value gives the fallback before any conversion is tried.
  if (value.IsUnassigned()) return fallback;
  // A string skips TryInt and is held to the strict text parse below; other values that convert to
  // an integer are taken directly.
  std::optional<int64_t> direct = value.IsString() ? std::nullopt : value.TryInt();
  if (direct) return static_cast<int>(*direct);
  std::string text = value.AsString();
  int result = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
  // from_chars must use up the whole text: "42" gives 42, while "42x", "", " 42" or a value beyond
  // int range give the fallback. A leading "-" is accepted, so "-5" gives -5.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return fallback;
  return result;
}

// A null collection behaves like one without the parameter: the default comes back.
Value ValueOr(const IParamCollection* values, const std::string& name, const Value& def) {
  return values ? values->GetParamValue(name, def) : def;
}

}  // namespace

// --- TRecord ---

TRecord::TRecord(const std::vector<std::string>& fields)
    : name_(NextRecordName()), params_(NewParamCollection()) {
  // Every field starts as "", so a fresh record's GetScore is -1 until "Score" is set.
  for (const std::string& field : fields) params_->SetParam(field, Value(""));
}

// -1 for an empty or non-numeric "Score", so Sort places such records below every real score.
int TRecord::GetScore() const { return ParseScore(params_->Get("Score"), -1); }

void TRecord::Load(IHierStorage* node, const std::vector<std::string>& fields) {
  // The stored name wins over the generated one; TRecordTable::Load replaces it again afterwards.
  name_ = node->ReadValue("name", Value(name_)).AsString(name_);
  // Without a "params" node every field keeps the empty value set by the constructor.
  Ref<IHierStorage> params = node->GetChild("params", 0);
  if (!params) return;
  int count = params->GetChildCount("param");
  for (int i = 0; i < count; ++i) {
    Ref<IHierStorage> param = params->GetChild("param", i);
    std::string name = param->ReadValue("name", Value("")).AsString();
    // Parameters with no name or with a name outside the table's structure are dropped, so a file
    // cannot add fields the table does not define.
    if (name.empty() || std::find(fields.begin(), fields.end(), name) == fields.end()) continue;
    // The element text is stored as a string, whatever type it was written from.
    params_->SetParam(name, Value(param->GetText()));
  }
  // Only the shipped fixed entries are written as language keys; a
  // player's own entry is kept as typed, or a "%" in a name would lose it.
  if (params_->GetParamValue("Const", Value("")).AsString() != "yes") return;
  for (const std::string& field : fields)
    params_->SetParam(field, Value(Translate(params_->GetParamValue(field, Value("")).AsString())));
}

// Writes every parameter in collection order, each value as text; the "params" node is added even
// when there are none. Load matches parameters by name, so their order does not matter when
// reading back.
void TRecord::Save(IHierStorage* node) const {
  node->WriteValue("name", Value(name_));
  Ref<IHierStorage> params = node->AddChild("params");
  for (int i = 0; i < params_->Count(); ++i) {
    Ref<IParam> param = params_->ParamAt(i);
    Ref<IHierStorage> child = params->AddChild("param");
    child->WriteValue("name", Value(param->GetName()));
    child->SetText(Value(param->GetValue().AsString()));
  }
}

// --- TRecordCollection ---

Ref<IRecord> TRecordCollection::Get(int index) const {
  // An index out of range gives an empty reference instead of failing; CanEnter relies on this.
  if (index < 0 || index >= Count()) return {};
  return items_[static_cast<size_t>(index)];
}

// Compares pointers, so two records with the same name are still told apart.
int TRecordCollection::IndexOf(const IRecord* record) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == record) return static_cast<int>(i);
  return -1;
}

bool TRecordCollection::Move(const IRecord* record, int index) {
  int from = IndexOf(record);
  if (from < 0) return false;
  // The reference is copied before the slot is erased so the record is still held when it is
  // inserted again.
  Ref<IRecord> keep = items_[static_cast<size_t>(from)];
  items_.erase(items_.begin() + from);
  // Clamped against the shortened length: with 3 records, Move(r, 5) clamps to 2, which is the
  // end.
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, keep);
  return true;
}

bool TRecordCollection::Delete(int index) {
  if (index < 0 || index >= Count()) return false;
  items_.erase(items_.begin() + index);
  return true;
}

// The first record with that name, or nullptr when none has it.
IRecord* TRecordCollection::FindByName(const std::string& name) const {
  for (const Ref<IRecord>& item : items_)
    if (item->GetName() == name) return item.get();
  return nullptr;
}

// --- TRecordTable ---

TRecordTable::TRecordTable(const std::string& definition) : records_(MakeRef<TRecordCollection>()) {
  // Unknown keys are ignored; a repeated "name" or "max_records" overwrites the earlier one, while
  // each "record_structure" appends more fields.
  for (const auto& [key, value] : ParamPairs(definition)) {
    if (key == "name") {
      name_ = value;
    } else if (key == "max_records") {
      // A value that is not a whole number gives 10: "abc" gives 10, "5" gives 5.
      maxRecords_ = ParseScore(Value(value), 10);
    } else if (key == "record_structure") {
      // Only "param" entries with a value become fields. Their order sets the parameter order of
      // new records and so the save order.
      for (const auto& [fieldKey, field] : ParamPairs(value))
        if (fieldKey == "param" && !field.empty()) fields_.push_back(field);
    }
  }
}

// Scores below 1 never enter. While the table is short any positive score enters; once full, the
// score must beat the last record strictly: with the last at 500, 500 is refused and 501 accepted.
bool TRecordTable::CanEnter(int score) const {
  if (score < 1) return false;
  if (records_->Count() < maxRecords_) return true;
  Ref<IRecord> last = records_->Get(records_->Count() - 1);
  // An empty reference (no records while maxRecords_ is 0 or less) or an unreadable last score
  // counts as 0, so any score of 1 or more passes.
  int lastScore = last ? ParseScore(last->GetParams()->Get("Score"), 0) : 0;
  return lastScore < score;
}

Ref<IRecord> TRecordTable::AddRecord(const IParamCollection* values) {
  // A missing or unreadable "Score" parses to -1 and is refused.
  int score = ParseScore(ValueOr(values, "Score", Value::Null()), -1);
  if (score <= 0 || !CanEnter(score)) return {};
  Ref<TRecord> record = MakeRef<TRecord>(fields_);
  for (const std::string& field : fields_) {
    Value value = ValueOr(values, field, Value::Null());
    // Only table fields are copied, as strings, so GetScore parses the same text a loaded record
    // would; names outside the structure are ignored and absent fields stay "".
    if (!value.IsUnassigned()) record->GetParams()->SetParam(field, Value(value.AsString()));
  }
  Insert(record);
  return record;
}

Ref<IRecord> TRecordTable::AddPlayerRecord(const IParamCollection* values) {
  // A missing "Player" becomes "", which matches records whose player is empty.
  std::string player = ValueOr(values, "Player", Value("")).AsString();
  for (int i = 0; i < records_->Count(); ++i) {
    IParamCollection* params = records_->Get(i)->GetParams();
    // Refused when any record that is not fixed (its "Const" is not "yes") already names this
    // player; fixed entries with the same name do not block.
    if (params->Get("Player").AsString() == player && params->Get("Const").AsString() != "yes") return {};
  }
  return AddRecord(values);
}

bool TRecordTable::SubmitRecord(const IParamCollection* values) {
  std::string player = ValueOr(values, "Player", Value("")).AsString();
  // A missing score counts as 0, which CanEnter refuses.
  int score = ParseScore(ValueOr(values, "Score", Value("0")), 0);
  // The test is against the table as it stands, including the player's own older entry.
  if (!CanEnter(score)) return false;
  Ref<IRecord> own;
  // The loop stops at the first non-fixed record with the same player name.
  for (int i = 0; i < records_->Count() && !own; ++i) {
    Ref<IRecord> record = records_->Get(i);
    IParamCollection* params = record->GetParams();
    if (params->Get("Player").AsString() == player &&
        params->GetParamValue("Const", Value("no")).AsString() != "yes")
      own = record;
  }
  // Without an own entry this is a plain AddRecord, which checks the score again and inserts.
  if (!own) return static_cast<bool>(AddRecord(values));
  IParamCollection* params = own->GetParams();
  // Each parameter the record has is overwritten by the value of the same name, including "Score",
  // so the entry takes the submitted score as given. Names absent from values keep their old text.
  for (int i = 0; i < params->Count(); ++i) {
    Ref<IParam> param = params->ParamAt(i);
    Value value = ValueOr(values, param->GetName(), Value::Null());
    if (!value.IsUnassigned()) param->SetValue(Value(value.AsString()));
  }
  // Sort's result becomes the return value: an update that leaves the order intact returns false.
  bool moved = Sort();
  // lastIndex_ follows the entry to its new row so the grid highlights it.
  lastIndex_ = records_->IndexOf(own.get());
  return moved;
}

// Appends, sorts, finds the record's row, then trims from the end until the length is back within
// maxRecords_.
void TRecordTable::Insert(const Ref<IRecord>& record) {
  records_->Add(record);
  Sort();
  lastIndex_ = records_->IndexOf(record.get());
  while (records_->Count() > maxRecords_) {
    records_->Delete(records_->Count() - 1);
    // With maxRecords_ 10 and the new record sorted to row 10 of 11, that row is deleted and
    // lastIndex_ 10 >= 10 becomes -1.
    if (lastIndex_ >= records_->Count()) lastIndex_ = -1;
  }
}

// Adjacent pairs are checked first with >=, so scores 5, 5, 3 count as ordered and nothing moves.
bool TRecordTable::Sort() {
  int count = records_->Count();
  bool ordered = true;
  for (int i = 0; i + 1 < count && ordered; ++i)
    ordered = records_->Get(i)->GetScore() >= records_->Get(i + 1)->GetScore();
  if (ordered) return false;
  // Each pass takes the best of the records not yet placed (positions 0..i)
  // to the end, so the placed records collect behind them, highest first.
  for (int i = count - 1; i >= 0; --i) {
    // Scores 3, 7, 5 pass through 3, 5, 7, then 3, 7, 5, then 7, 5, 3.
    Ref<IRecord> best = records_->Get(0);
    for (int j = i; j >= 1; --j) {
      Ref<IRecord> other = records_->Get(j);
      // Strict >: among equal top scores the record kept is row 0 when it has that score,
      // otherwise the one at the highest row.
      if (other->GetScore() > best->GetScore()) best = other;
    }
    // Move clamps the index, so count - 1 is the last slot once the record is erased.
    records_->Move(best.get(), count - 1);
  }
  return true;
}

// Only records and the highlight go; the definition (name, fields, maximum) stays.
void TRecordTable::Clear() {
  lastIndex_ = -1;
  records_->Clear();
}

// Records are appended to any already in the table; OnChildClosed clears the tables before
// reloading.
void TRecordTable::Load(IHierStorage* node) {
  Ref<IHierStorage> records = node->GetChild("records", 0);
  if (!records) return;
  int count = records->GetChildCount("record");
  for (int i = 0; i < count; ++i) {
    // Each record is built with the table's fields, so fields missing from the file stay "".
    Ref<TRecord> record = MakeRef<TRecord>(fields_);
    record->Load(records->GetChild("record", i).get(), fields_);
    // A stored name may repeat one already in the table, or one the counter
    // gives later in this run: every loaded record gets a fresh name.
    record->SetName(NextRecordName());
    records_->Add(record);
  }
  // A hand-edited or foreign file may be out of order or too long; the
  // entry test compares with the last record only.
  Sort();
  while (records_->Count() > maxRecords_) records_->Delete(records_->Count() - 1);
  // A loaded table highlights no row.
  lastIndex_ = -1;
}

// Only records for which Supports<TRecord> gives a record are written.
void TRecordTable::Save(IHierStorage* node) const {
  node->WriteValue("name", Value(name_));
  Ref<IHierStorage> records = node->AddChild("records");
  for (int i = 0; i < records_->Count(); ++i) {
    Ref<IRecord> record = records_->Get(i);
    if (auto own = Supports<TRecord>(record)) own->Save(records->AddChild("record").get());
  }
}

// --- THighScores ---

THighScores::THighScores(const std::string& definition) {
  // One table per "record_table" entry, in order; other keys are ignored.
  for (const auto& [key, value] : ParamPairs(definition))
    if (key == "record_table") tables_.push_back(MakeRef<TRecordTable>(value));
}

// The first table with that name, or nullptr; the forwarding methods below turn nullptr into false
// or an empty reference.
TRecordTable* THighScores::FindTable(const std::string& name) const {
  for (const Ref<TRecordTable>& table : tables_)
    if (table->GetName() == name) return table.get();
  return nullptr;
}

bool THighScores::CanEnter(int score, const std::string& table) const {
  TRecordTable* found = FindTable(table);
  return found && found->CanEnter(score);
}

Ref<IRecord> THighScores::AddRecord(const IParamCollection* values, const std::string& table) {
  TRecordTable* found = FindTable(table);
  return found ? found->AddRecord(values) : Ref<IRecord>();
}

Ref<IRecord> THighScores::AddPlayerRecord(const IParamCollection* values, const std::string& table) {
  TRecordTable* found = FindTable(table);
  return found ? found->AddPlayerRecord(values) : Ref<IRecord>();
}

bool THighScores::SubmitRecord(const IParamCollection* values, const std::string& table) {
  TRecordTable* found = FindTable(table);
  return found && found->SubmitRecord(values);
}

void THighScores::ClearTables() {
  for (const Ref<TRecordTable>& table : tables_) table->Clear();
}

void THighScores::ResetLastIndexes() {
  for (const Ref<TRecordTable>& table : tables_) table->ResetLastIndex();
}

// Stored tables are matched by their "name". A stored table with no defined counterpart is
// skipped, and a defined table absent from the file keeps its records.
void THighScores::Load(IHierStorage* root) {
  Ref<IHierStorage> tables = root->GetChild("recordtables", 0);
  if (!tables) return;
  int count = tables->GetChildCount("recordtable");
  for (int i = 0; i < count; ++i) {
    Ref<IHierStorage> node = tables->GetChild("recordtable", i);
    TRecordTable* table = FindTable(node->ReadValue("name", Value("")).AsString());
    if (table) table->Load(node.get());
  }
}

// Every table is written, in definition order, even when it has no records.
void THighScores::Save(IHierStorage* root) const {
  Ref<IHierStorage> tables = root->AddChild("recordtables");
  for (const Ref<TRecordTable>& table : tables_) table->Save(tables->AddChild("recordtable").get());
}

void THighScores::LoadHighScores(IEngine* engine, bool fromApplicationFolder) {
  constexpr const char* kLog = " THighScores.LoadHighScores: ";
  std::error_code ec;
  std::string own = engine->GetPreferencesPath() + kHighScoresFile;
  // The ".bak" copy counts as presence, so the player file is tried when only the backup exists;
  // an error from exists counts as absence.
  bool ownThere = std::filesystem::exists(own, ec) || std::filesystem::exists(own + ".bak", ec);
  PlayerFileResult file;
  if (ownThere && !fromApplicationFolder) {
    file = LoadPlayerFile(own, Environment().highScoresKey, "highscores", kLog);
    // saveMode_ comes only from the player's own file, so the next save treats that file as
    // LoadPlayerFile decided.
    saveMode_ = file.save;
  }
  // The shipped file is used when the own file is absent, skipped on request, or failed to load.
  if (!file.root) {
    // The shipped table is read-only: its failures never mark the own file.
    std::string shipped = engine->GetApplicationPath() + kHighScoresFile;
    // Without a shipped file the tables stay as they are.
    if (!std::filesystem::exists(shipped, ec)) return;
    file = LoadPlayerFile(shipped, Environment().highScoresKey, "highscores", kLog);
  }
  if (file.root) Load(file.root.get());
}

// The document is built fresh from all tables on each save; nothing is written when the storage
// cannot be created.
void THighScores::SaveHighScores(IEngine* engine) {
  Ref<IHierStorageRoot> document = CreateRootStorage("highscores");
  if (!document || !document->Root()) return;
  Save(document->Root().get());
  // The returned mode replaces saveMode_ for the next save.
  saveMode_ =
      SavePlayerFile(engine, kHighScoresFile, document->GetXmlText(), Environment().highScoresKey, saveMode_);
}

}  // namespace kalio
