// Parameter spaces: the declared cells of a function or a particle system
// ("paramdefs"), the index of their columns, and the bound cells.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "framework/function_interfaces.h"
#include "framework/persist_object.h"

namespace kalio {

// One declared cell ("paramdef"). The element's "name" names the cell.
class TParamDef : public TPersistObject {
 public:
  void Create() override;
  // A def made in code: its row as if the definition gave it.
  void SetDeclaredPosition(int col, int row);
  // Binds to the outer cell at that position.
  void SetOuterPosition(int col, int row);

  // -1 (the default) appends after the last cell of the column; the
  // collection resolves it when the def is added.
  int row_ = -1;
  int col_ = 0;
  // The cell owns its storage and starts from `value_`.
  bool static_ = false;
  double value_ = 0;
  // The outer cell this one binds to, by name or by position.
  std::string outname_;
  int outrow_ = -1;
  int outcol_ = -1;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  // The row as the definition gave it (saved back as given).
  int declaredRow_ = -1;
  // Whether "outrow"/"outcol" chose the outer cell (and are saved back).
  bool bindsByPosition_ = false;
};

// The declared cells in declaration order, with lookup by name (letter case
// ignored, the first of a name wins) and a column index built on demand.
class TParamDefCollection : public TPersistObject {
 public:
  void Create() override;

  // Resolves a row of -1 to the end of its column. A def whose position is
  // taken, or lies outside the matrix limits, is not added (false; the
  // latter is logged).
  bool Add(const Ref<TParamDef>& def);
  void Clear();
  int Count() const { return static_cast<int>(defs_.size()); }
  TParamDef* At(int i) const { return i >= 0 && i < Count() ? defs_[size_t(i)].get() : nullptr; }
  TParamDef* Find(const std::string& name);
  TParamDef* FindAt(int col, int row);
  // Every def as loaded or added, the refused ones too (saved back as
  // they were written).
  const std::vector<Ref<TParamDef>>& Declared() const { return declared_; }

  int ColCount();
  int ColLength(int col);
  std::vector<int> ColLengths();

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  void BuildIndex();

  std::vector<Ref<TParamDef>> declared_;
  // The defs in force, in declaration order.
  std::vector<Ref<TParamDef>> defs_;
  bool indexed_ = false;
  std::unordered_map<std::string, TParamDef*> byName_;
  std::vector<int> lengths_;
  // Per column, per row: the def declaring the position (or null).
  std::vector<std::vector<TParamDef*>> table_;
};

// The declared cells and, once bound, the cell matrix.
class TParamSpace : public TPersistObject, public virtual IParamSpace {
 public:
  void Create() override;

  // The "paramdefs" child of a node (the node of the function or widget the
  // space belongs to).
  void LoadDefs(IHierStorage* node);
  void SaveDefs(IHierStorage* node);
  TParamDefCollection* Defs() const { return defs_.get(); }
  // Declares a cell (the definitions' "paramdef" in code).
  bool AddDef(const std::string& name, int col, int row, bool isStatic, double value,
              const std::string& outname = "", int outcol = -1, int outrow = -1);

  void Bind(IParamSpace* outer) override;
  void Unbind() override;
  bool IsBound() const override { return bound_; }
  int ColCount() override { return bound_ ? matrix_.ColCount() : defs_->ColCount(); }
  int ColLength(int col) override { return bound_ ? matrix_.ColLength(col) : defs_->ColLength(col); }
  float GetValue(int col, int row) override { return matrix_.Get(col, row); }
  void SetValue(int col, int row, double value) override { matrix_.Set(col, row, value); }
  float GetValueByName(const std::string& name) override;
  void SetValueByName(const std::string& name, double value) override;
  TCellRef GetParamAddressByName(const std::string& name) override;
  TCellRef GetParamAddress(int col, int row) override { return matrix_.RefAt(col, row); }
  const TCellMatrix& Matrix() const override { return matrix_; }
  TCellMatrix CopyMatrix() const override { return matrix_.Copy(); }
  std::string NameAt(int col, int row) override;
  std::string ExchangeNameAt(int col, int row) override;

 private:
  // The cell of a declared name, without logging.
  float* FindCell(const std::string& name);

  Ref<TParamDefCollection> defs_;
  TCellMatrix matrix_;
  bool bound_ = false;
};

}  // namespace kalio
