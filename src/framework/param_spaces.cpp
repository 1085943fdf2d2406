/*
 * Declares the named cells of a parameter space and binds them to a cell matrix. TParamDef reads
 * one cell's position and where its value comes from: a fixed value, or an outer cell found by
 * name or by position. TParamDefCollection accepts defs one by one, giving each a free position,
 * and builds its column index and name lookup lazily, dropping them after each add. TParamSpace
 * owns a collection; Bind sizes a TCellMatrix from the column lengths and either stores each
 * static value or links the cell to the outer space, and Unbind drops the matrix.
 */
#include "framework/param_spaces.h"

#include <algorithm>

#include "framework/keyed_collection.h"
#include "framework/storage_values.h"
#include "platform/trace_log.h"

namespace kalio {

// TParamDef

void TParamDef::Create() {
  TPersistObject::Create();
  storageTag_ = "paramdef";
}

void TParamDef::DoLoad(IHierStorage* node) {
  TPersistObject::DoLoad(node);
  // declaredRow_ keeps the row as written, because the collection may rewrite row_ when it is -1.
  declaredRow_ = ReadInt(node, "row", -1);
  row_ = declaredRow_;
  col_ = ReadInt(node, "col", 0);
  static_ = ReadBool(node, "static", false);
  // A non-static cell starts at 0 and gets its value through the outer cell once bound.
  value_ = static_ ? ReadFloat(node, "value", 0) : 0;
  outname_ = ReadString(node, "outname", "");
  // The binding is reset before the early returns, so a reloaded def keeps nothing from an earlier
  // load.
  outrow_ = -1;
  outcol_ = -1;
  bindsByPosition_ = false;
  // A static cell binds to nothing, and an explicit outname wins: outrow and outcol are then not
  // read.
  if (static_ || !outname_.empty()) return;
  outrow_ = ReadInt(node, "outrow", -1);
  outcol_ = ReadInt(node, "outcol", -1);
  if (outrow_ == -1 && outcol_ == -1) {
    // Neither name nor position: the outer cell of the same name.
    outname_ = name_;
    return;
  }
  bindsByPosition_ = true;
  // One coordinate alone defaults the other to 0, e.g. outcol=3 alone binds to outer cell (3, 0).
  if (outrow_ == -1) outrow_ = 0;
  if (outcol_ == -1) outcol_ = 0;
}

void TParamDef::DoSave(IHierStorage* node) {
  TPersistObject::DoSave(node);
  // Only the row as declared is written, so a row the collection appended is not fixed into the
  // file.
  if (declaredRow_ != -1) WriteInt(node, "row", declaredRow_, true);
  WriteInt(node, "col", col_, true);
  WriteBool(node, "static", static_, true);
  if (static_) WriteFloat(node, "value", value_, true);
  if (!outname_.empty()) WriteString(node, "outname", outname_, true);
  // The position is saved only when it chose the binding; a name defaulted from the def's own name
  // is written above as outname.
  if (bindsByPosition_ && !static_ && outname_.empty()) {
    WriteInt(node, "outrow", outrow_, true);
    WriteInt(node, "outcol", outcol_, true);
  }
}

void TParamDef::SetDeclaredPosition(int col, int row) {
  col_ = col;
  row_ = row;
  // Also sets declaredRow_, so DoSave writes back the row given here.
  declaredRow_ = row;
}

void TParamDef::SetOuterPosition(int col, int row) {
  outcol_ = col;
  outrow_ = row;
  bindsByPosition_ = true;
}

// TParamDefCollection

void TParamDefCollection::Create() {
  TPersistObject::Create();
  storageTag_ = "paramdefs";
}

void TParamDefCollection::Clear() {
  // Marked stale so the next lookup rebuilds from the empty list.
  declared_.clear();
  defs_.clear();
  indexed_ = false;
}

bool TParamDefCollection::Add(const Ref<TParamDef>& def) {
  if (!def) return false;
  // Pushed before any check, so refused defs still reach Declared() and DoSave.
  declared_.push_back(def);
  // row_ may be -1 here, meaning append; any other negative row, or a column or row past the
  // TCellMatrix limits, is refused.
  if (def->col_ < 0 || def->col_ >= TCellMatrix::kMaxColumns || def->row_ < -1 ||
      def->row_ >= TCellMatrix::kMaxColumnLength) {
    WriteLog("TParamDefCollection.Add: Name = " + def->GetName() + "; the cell (" +
             std::to_string(def->col_) + ", " + std::to_string(def->row_) + ") lies outside " +
             std::to_string(TCellMatrix::kMaxColumns) + " columns of " +
             std::to_string(TCellMatrix::kMaxColumnLength) + " cells; ignored");
    return false;
  }
  if (def->row_ == -1) {
    // Append: a column holding rows 0 and 2 has length 3, so the def gets row 3; gaps are not
    // filled.
    def->row_ = ColLength(def->col_);
    // A full column refuses the def without logging.
    if (def->row_ >= TCellMatrix::kMaxColumnLength) return false;
  } else if (TParamDef* taken = FindAt(def->col_, def->row_)) {
    WriteLog("TParamDefCollection.Add: Name = " + def->GetName() + "; the cell (" +
             std::to_string(def->col_) + ", " + std::to_string(def->row_) + ") is declared by " +
             taken->GetName() + " already; ignored");
    return false;
  }
  defs_.push_back(def);
  // Invalidated after each add so the next Find or ColLength sees this def.
  indexed_ = false;
  return true;
}

void TParamDefCollection::BuildIndex() {
  if (indexed_) return;
  lengths_.clear();
  table_.clear();
  byName_.clear();
  for (const Ref<TParamDef>& def : defs_) {
    const size_t col = size_t(def->col_);
    if (lengths_.size() <= col) {
      lengths_.resize(col + 1, 0);
      table_.resize(col + 1);
    }
    // A column's length is its highest row plus one, so empty rows below it still count.
    lengths_[col] = std::max(lengths_[col], def->row_ + 1);
    if (table_[col].size() <= size_t(def->row_)) table_[col].resize(size_t(def->row_) + 1, nullptr);
    table_[col][size_t(def->row_)] = def.get();
    // emplace keeps an existing key, so the first def of a name wins; unnamed defs are found only
    // by position.
    if (!def->GetName().empty()) byName_.emplace(FoldKey(def->GetName()), def.get());
  }
  indexed_ = true;
}

TParamDef* TParamDefCollection::Find(const std::string& name) {
  BuildIndex();
  auto it = byName_.find(FoldKey(name));
  return it == byName_.end() ? nullptr : it->second;
}

TParamDef* TParamDefCollection::FindAt(int col, int row) {
  BuildIndex();
  // Positions outside the built table, negative ones included, give null.
  if (col < 0 || row < 0 || size_t(col) >= table_.size() || size_t(row) >= table_[size_t(col)].size())
    return nullptr;
  return table_[size_t(col)][size_t(row)];
}

int TParamDefCollection::ColCount() {
  BuildIndex();
  return static_cast<int>(lengths_.size());
}

int TParamDefCollection::ColLength(int col) {
  BuildIndex();
  return col >= 0 && size_t(col) < lengths_.size() ? lengths_[size_t(col)] : 0;
}

std::vector<int> TParamDefCollection::ColLengths() {
  BuildIndex();
  // A copy, so later adds do not change a vector the caller holds.
  return lengths_;
}

void TParamDefCollection::DoLoad(IHierStorage* node) {
  TPersistObject::DoLoad(node);
  // Clear runs after the base load so defs of an earlier load never mix with these.
  Clear();
  const int count = node->GetChildCount("paramdef");
  for (int i = 0; i < count; ++i) {
    Ref<IHierStorage> child = node->GetChild("paramdef", i);
    if (!child) continue;
    Ref<TParamDef> def = CreateWithParams<TParamDef>();
    def->Load(child.get());
    // The result of Add is ignored; a refused def stays only in Declared().
    Add(def);
  }
}

void TParamDefCollection::DoSave(IHierStorage* node) {
  TPersistObject::DoSave(node);
  // Every def as declared, the ignored ones too: a save keeps the file.
  for (const Ref<TParamDef>& def : declared_) SaveObjectChild(def.get(), node, "paramdef");
}

// TParamSpace

void TParamSpace::Create() {
  TPersistObject::Create();
  storageTag_ = "paramspace";
  // defs_ is set here and replaced only in LoadDefs, so the methods below use it without a null
  // check.
  defs_ = CreateWithParams<TParamDefCollection>();
}

void TParamSpace::LoadDefs(IHierStorage* node) {
  // Unbind first: the old matrix was sized from the defs being replaced.
  Unbind();
  defs_ = CreateWithParams<TParamDefCollection>();
  // Without a "paramdefs" child the space keeps an empty collection.
  if (node && node->GetChildCount("paramdefs") > 0) LoadObjectChild(defs_.get(), node, "paramdefs", 0);
}

void TParamSpace::SaveDefs(IHierStorage* node) {
  // A space with no declared cells writes no element at all.
  if (defs_ && !defs_->Declared().empty()) SaveObjectChild(defs_.get(), node, "paramdefs");
}

bool TParamSpace::AddDef(const std::string& name, int col, int row, bool isStatic, double value,
                         const std::string& outname, int outcol, int outrow) {
  Ref<TParamDef> def = CreateWithParams<TParamDef>();
  def->SetName(name);
  def->SetDeclaredPosition(col, row);
  def->static_ = isStatic;
  // Follows DoLoad's rules: a static value is kept, and a non-static cell binds by outname, by
  // position with a missing coordinate as 0, or by its own name.
  def->value_ = isStatic ? value : 0;
  def->outname_ = outname;
  if (!isStatic && outname.empty()) {
    if (outcol == -1 && outrow == -1)
      def->outname_ = name;
    else
      def->SetOuterPosition(outcol == -1 ? 0 : outcol, outrow == -1 ? 0 : outrow);
  }
  return defs_->Add(def);
}

void TParamSpace::Bind(IParamSpace* outer) {
  // The matrix is rebuilt on each Bind, so earlier values and links are discarded.
  matrix_ = TCellMatrix(defs_->ColLengths());
  bound_ = true;
  for (int i = 0; i < defs_->Count(); ++i) {
    const TParamDef* def = defs_->At(i);
    if (def->static_) {
      matrix_.Set(def->col_, def->row_, def->value_);
    } else if (outer) {
      // An empty outname means the def binds by position; otherwise the outer space is asked by
      // name.
      const TCellRef ref = def->outname_.empty() ? outer->GetParamAddress(def->outcol_, def->outrow_)
                                                 : outer->GetParamAddressByName(def->outname_);
      matrix_.Link(def->col_, def->row_, ref);
    }
  }
}

void TParamSpace::Unbind() {
  matrix_ = TCellMatrix();
  bound_ = false;
}

float* TParamSpace::FindCell(const std::string& name) {
  const TParamDef* def = defs_->Find(name);
  // Unlike GetParamAddressByName, an unknown name is not logged; GetValueByName then gives 0 and
  // SetValueByName does nothing.
  return def ? matrix_.Cell(def->col_, def->row_) : nullptr;
}

float TParamSpace::GetValueByName(const std::string& name) {
  const float* cell = FindCell(name);
  return cell ? *cell : 0.0f;
}

void TParamSpace::SetValueByName(const std::string& name, double value) {
  if (float* cell = FindCell(name)) *cell = ToCell(value);
}

TCellRef TParamSpace::GetParamAddressByName(const std::string& name) {
  const TParamDef* def = defs_->Find(name);
  if (!def) {
    WriteLog("TParamSpace.GetParamAddressByName. Param not found: ParamName = " + name);
    return {};
  }
  return matrix_.RefAt(def->col_, def->row_);
}

std::string TParamSpace::NameAt(int col, int row) {
  const TParamDef* def = defs_->FindAt(col, row);
  return def ? def->GetName() : std::string();
}

std::string TParamSpace::ExchangeNameAt(int col, int row) {
  const TParamDef* def = defs_->FindAt(col, row);
  if (!def) return {};
  // The name under which this cell meets the outer space: its outname when set, else its own name,
  // as for static cells and cells bound by position.
  return def->outname_.empty() ? def->GetName() : def->outname_;
}

}  // namespace kalio
