// Per-level records ("records.dat"): tables of records named by level
// number, each a parameter collection.
#pragma once

#include <string>
#include <vector>

#include "framework/abstract_object.h"
#include "framework/params.h"
#include "shell/player_file.h"

namespace kalio {

class IEngine;
class IHierStorage;

class TLevelRecord : public virtual TAbstractObject {
 public:
  explicit TLevelRecord(const std::string& name);
  std::string GetName() const { return name_; }
  // The name as a number; -1 when it is not one.
  int GetLevelNumber() const;
  IParamCollection* GetParams() const { return params_.get(); }
  // A missing or non-numeric value gives def, stored when writeDefault.
  int GetInt(const std::string& name, int def, bool writeDefault = false);
  std::string GetText(const std::string& name, const std::string& def, bool writeDefault = false);
  void SetInt(const std::string& name, int value);
  void SetText(const std::string& name, const std::string& value);

  void Load(IHierStorage* node);
  void Save(IHierStorage* node) const;

 private:
  std::string name_;
  Ref<TParamCollection> params_;
};

class TLevelRecordTable : public virtual TAbstractObject {
 public:
  explicit TLevelRecordTable(const std::string& name) : name_(name) {}
  std::string GetName() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  int Count() const { return static_cast<int>(records_.size()); }
  Ref<TLevelRecord> GetRecord(int level) const;
  // Gets or creates the level's record and copies every entry of values.
  Ref<TLevelRecord> SetRecord(int level, const IParamCollection* values);

  void Load(IHierStorage* node);
  void Save(IHierStorage* node) const;

 private:
  std::string name_;
  std::vector<Ref<TLevelRecord>> records_;
};

class TLevelRecords : public virtual TAbstractObject {
 public:
  // One table per "level_record_table" entry (its "name"); this game's
  // definition is empty.
  explicit TLevelRecords(const std::string& definition);
  const std::vector<Ref<TLevelRecordTable>>& GetTables() const { return tables_; }
  TLevelRecordTable* FindTable(const std::string& name) const;
  Ref<TLevelRecord> SetRecord(const IParamCollection* values, const std::string& table, int level);

  void Load(IHierStorage* root);
  void Save(IHierStorage* root) const;
  void LoadLevelRecords(IEngine* engine);
  void SaveLevelRecords(IEngine* engine);

 private:
  std::vector<Ref<TLevelRecordTable>> tables_;
  PlayerFileSave saveMode_ = PlayerFileSave::Replace;
};

}  // namespace kalio
