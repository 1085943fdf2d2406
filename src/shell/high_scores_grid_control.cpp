/*
 * Draws a high-score table as a grid by using one child widget per column as a stamp. For each
 * column the stamp gets a fill colour and text for every record and is drawn once per row, shifted
 * down by rowheight_. The row at the table's last index gets selectedcolor_, the rest color_.
 * Layout and colours come from properties and from DoLoad/DoSave. The table itself is set only
 * through "recordtable" or SetRecordTable and is not saved.
 */
#include "shell/high_scores_grid_control.h"

#include <charconv>

#include "framework/hier_storage.h"
#include "framework/multi_languages.h"
#include "framework/storage_values.h"

namespace kalio {

namespace {

// The stamp's text goes through the language table; a value is shown as it
// is stored (fixed entries were translated when loaded), so a "%" in a
// player's name must not start a key.
std::string LiteralText(const std::string& value) {
  // Without MultiLanguages() the text is returned unchanged.
  if (!MultiLanguages()) return value;
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    out += c;
    // Each "%" is doubled, so "A%B" becomes "A%%B".
    if (c == '%') out += '%';
  }
  return out;
}

// Digits grouped when the whole value is a number; anything else as it is.
std::string NumberText(const std::string& value) {
  int64_t n = 0;
  const char* end = value.data() + value.size();
  // The whole text must parse as a 64-bit integer: "1234567" is grouped with the current
  // separator, while "12a" or "" stays as it is.
  auto [ptr, ec] = std::from_chars(value.data(), end, n);
  if (ec != std::errc() || ptr != end) return value;
  return FormatThousands(n, ThousandsSeparator());
}

}  // namespace

// A failed conversion is logged and the property left unchanged; names not handled here go to
// TControlWidget.
void THighScoresGridControl::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "recordtable") {
      Ref<TRecordTable> table = value.AsObjectOf<TRecordTable>();
      // An unassigned value clears the table; any other value that is not a record table is an
      // error.
      if (!table && !value.IsUnassigned()) throw ValueError("not a record table");
      return SetRecordTable(table);
    }
    if (name == "rowheight") return void(rowheight_ = value.ToInt());
    if (name == "font_height") return void(fontHeight_ = value.ToInt());
    if (name == "color") return void(color_ = static_cast<int>(value.ToInt64()));
    if (name == "selectedcolor") return void(selectedcolor_ = static_cast<int>(value.ToInt64()));
    if (name == "column_name_with_format_number") return void(numberColumn_ = value.ToString());
  } catch (const std::exception& e) {
    LogSetPropertyError("THighScoresGridControl", name, e.what());
    return;
  }
  TControlWidget::SetPropertyValue(name, value);
}

Value THighScoresGridControl::GetPropertyValue(const std::string& name) {
  // Null when there is no table, the same value that "recordtable" accepts to clear it.
  if (name == "recordtable") return table_ ? Value(table_) : Value::Null();
  if (name == "rowheight") return Value(rowheight_);
  if (name == "font_height") return Value(fontHeight_);
  if (name == "color") return Value(color_);
  if (name == "selectedcolor") return Value(selectedcolor_);
  if (name == "column_name_with_format_number") return Value(numberColumn_);
  return TControlWidget::GetPropertyValue(name);
}

void THighScoresGridControl::SetRecordTable(const Ref<TRecordTable>& table) {
  table_ = table;
  SetChanged(true);
}

void THighScoresGridControl::DoLoad(IHierStorage* node) {
  TControlWidget::DoLoad(node);
  // The row height defaults to a tenth of height_ (300 gives 30); font height is read after it
  // because its default is the row height.
  rowheight_ = ReadInt(node, "rowheight", height_ / 10);
  fontHeight_ = ReadInt(node, "font_height", rowheight_);
  color_ = ReadInt(node, "color", 0);
  selectedcolor_ = ReadInt(node, "selectedcolor", 0);
  numberColumn_ = ReadString(node, "column_name_with_format_number", "");
  // Columns are replaced, not appended; without a "columns" node the grid has none and draws
  // nothing.
  columns_.clear();
  if (node->GetChildCount("columns") == 0) return;
  Ref<IHierStorage> columns = node->GetChild("columns", 0);
  const int count = columns->GetChildCount("column");
  for (int i = 0; i < count; ++i) {
    Ref<IHierStorage> column = columns->GetChild("column", i);
    // A missing "name" or "widgetname" is stored as "".
    columns_.push_back({ReadString(column.get(), "name", ""), ReadString(column.get(), "widgetname", "")});
  }
}

void THighScoresGridControl::DoSave(IHierStorage* node) {
  TControlWidget::DoSave(node);
  WriteInt(node, "rowheight", rowheight_, true);
  WriteInt(node, "font_height", fontHeight_, true);
  WriteHex(node, "color", color_, true);
  WriteHex(node, "selectedcolor", selectedcolor_, true);
  // The number column and the columns node are written only when set, matching the defaults DoLoad
  // falls back to.
  if (!numberColumn_.empty()) WriteString(node, "column_name_with_format_number", numberColumn_, true);
  if (columns_.empty()) return;
  Ref<IHierStorage> columns = node->AddChild("columns");
  for (const Column& c : columns_) {
    Ref<IHierStorage> column = columns->AddChild("column");
    WriteString(column.get(), "name", c.name, true);
    WriteString(column.get(), "widgetname", c.widgetname, true);
  }
}

void THighScoresGridControl::Draw(ISurface* surface, int x, int y) {
  // With no table nothing is drawn, not even ordinary children.
  if (!table_) return;
  TRecordCollection* records = table_->GetRecords();
  const int last = table_->GetLastIndex();
  for (const Column& column : columns_) {
    Ref<IWidget> stamp = GetChild(column.widgetname);
    // A column whose stamp child is missing is skipped.
    if (!stamp) continue;
    // The stamp is made visible while it draws cells, and its own visibility is put back
    // afterwards.
    const bool wasVisible = stamp->IsVisible();
    stamp->SetVisible(true);
    for (int i = 0; i < records->Count(); ++i) {
      Ref<IRecord> record = records->Get(i);
      const std::string value = record->GetParams()->GetParamValue(column.name, Value("")).AsString();
      // An empty value leaves that cell blank.
      if (value.empty()) continue;
      // The row equal to the table's last index gets selectedcolor_; -1 matches no row.
      stamp->SetPropertyValue("fillcolor", Value(i == last ? selectedcolor_ : color_));
      stamp->SetPropertyValue("text_utf8",
                              Value(LiteralText(column.name == numberColumn_ ? NumberText(value) : value)));
      // Row 2 with rowheight_ 30 and anchor top 12.5 draws at y + RoundHalfEven(12.5) + 60 = y +
      // 72.
      stamp->Draw(surface, x + RoundHalfEven(stamp->GetAnchorLeft()),
                  y + RoundHalfEven(stamp->GetAnchorTop()) + i * rowheight_);
    }
    stamp->SetVisible(wasVisible);
  }
}

}  // namespace kalio
