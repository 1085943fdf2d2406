// "HighScoresGridControl": the records of a high-score table drawn as a
// grid, one row per record and one stamp child per column; the entry last
// entered or updated is drawn in the selected colour.
#pragma once

#include <string>
#include <vector>

#include "shell/high_scores.h"
#include "widgets/control_widget.h"

namespace kalio {

class THighScoresGridControl : public TControlWidget {
 public:
  struct Column {
    std::string name;        // the record field
    std::string widgetname;  // the child stamped for it
  };

  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  // Only the cells: the stamps are never drawn as ordinary children.
  void Draw(ISurface* surface, int x, int y) override;

  void SetRecordTable(const Ref<TRecordTable>& table);
  TRecordTable* RecordTable() const { return table_.get(); }
  const std::vector<Column>& Columns() const { return columns_; }
  int RowHeight() const { return rowheight_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

  Ref<TRecordTable> table_;
  std::vector<Column> columns_;
  int rowheight_ = 0;
  int fontHeight_ = 0;
  int color_ = 0;
  int selectedcolor_ = 0;
  std::string numberColumn_;
};

}  // namespace kalio
