// High-score tables: records kept sorted by score, highest first, with a
// bounded length, and the store that loads and saves them as "highscores.dat".
#pragma once

#include <string>
#include <vector>

#include "framework/abstract_object.h"
#include "framework/params.h"
#include "shell/player_file.h"

namespace kalio {

class IEngine;
class IHierStorage;

class IRecord : public virtual TAbstractObject {
 public:
  virtual std::string GetName() const = 0;
  virtual void SetName(const std::string& name) = 0;
  virtual IParamCollection* GetParams() const = 0;
  // The "Score" field as an integer; -1 when missing or not a number.
  virtual int GetScore() const = 0;
};

class TRecord : public virtual IRecord {
 public:
  // One empty parameter per field of the structure; named "Record" and a
  // process-wide counter.
  explicit TRecord(const std::vector<std::string>& fields);
  std::string GetName() const override { return name_; }
  void SetName(const std::string& name) override { name_ = name; }
  IParamCollection* GetParams() const override { return params_.get(); }
  int GetScore() const override;

  void Load(IHierStorage* node, const std::vector<std::string>& fields);
  void Save(IHierStorage* node) const;

 private:
  std::string name_;
  Ref<TParamCollection> params_;
};

// Records in table order. The table finds records by identity, never by
// name: loaded names may coincide with generated ones.
class TRecordCollection : public virtual TAbstractObject {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  Ref<IRecord> Get(int index) const;
  void Add(const Ref<IRecord>& record) { items_.push_back(record); }
  // Moves record to index (clamped); false when it is not in the collection.
  bool Move(const IRecord* record, int index);
  bool Delete(int index);
  int IndexOf(const IRecord* record) const;
  IRecord* FindByName(const std::string& name) const;
  void Clear() { items_.clear(); }

 private:
  std::vector<Ref<IRecord>> items_;
};

class TRecordTable : public virtual TAbstractObject {
 public:
  // definition: "name", "max_records" (default 10) and "record_structure"
  // (a parameter text of "param" entries).
  explicit TRecordTable(const std::string& definition);

  std::string GetName() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  TRecordCollection* GetRecords() const { return records_.get(); }
  int GetMaxRecords() const { return maxRecords_; }
  const std::vector<std::string>& GetFields() const { return fields_; }
  int GetLastIndex() const { return lastIndex_; }
  void ResetLastIndex() { lastIndex_ = -1; }
  bool CanEnter(int score) const;
  Ref<IRecord> AddRecord(const IParamCollection* values);
  Ref<IRecord> AddPlayerRecord(const IParamCollection* values);
  // True when an entry was added, or an updated entry moved in the order.
  bool SubmitRecord(const IParamCollection* values);
  void Clear();

  // Reorders by score, highest first; false when already in order.
  bool Sort();

  void Load(IHierStorage* node);
  void Save(IHierStorage* node) const;

 private:
  void Insert(const Ref<IRecord>& record);

  std::string name_;
  std::vector<std::string> fields_;
  int maxRecords_ = 10;
  Ref<TRecordCollection> records_;
  int lastIndex_ = -1;
};

class THighScores : public virtual TAbstractObject {
 public:
  // The tables come from the "record_table" entries of definition.
  explicit THighScores(const std::string& definition);

  const std::vector<Ref<TRecordTable>>& GetTables() const { return tables_; }
  TRecordTable* FindTable(const std::string& name) const;
  bool CanEnter(int score, const std::string& table) const;
  Ref<IRecord> AddRecord(const IParamCollection* values, const std::string& table);
  Ref<IRecord> AddPlayerRecord(const IParamCollection* values, const std::string& table);
  bool SubmitRecord(const IParamCollection* values, const std::string& table);
  void ClearTables();
  void ResetLastIndexes();

  void Load(IHierStorage* root);
  void Save(IHierStorage* root) const;

  // The preferences folder's "highscores.dat", else (or when asked) the
  // table shipped in the application folder.
  void LoadHighScores(IEngine* engine, bool fromApplicationFolder);
  void SaveHighScores(IEngine* engine);

 private:
  std::vector<Ref<TRecordTable>> tables_;
  // What the next save does with the preferences file it loaded from.
  PlayerFileSave saveMode_ = PlayerFileSave::Replace;
};

// The game's own table definition: "main" with 10 records.
inline constexpr const char* kGameHighScoresDefinition =
    "\\record_table={name=main\\max_records=10\\record_structure={param=Score\\param=Player\\param=Level"
    "\\param=Const}}";

}  // namespace kalio
