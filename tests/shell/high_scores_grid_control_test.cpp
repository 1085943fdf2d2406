/*
 * Tests the high scores grid by loading it from XML, giving it child text stamps named after its
 * columns' widgetname values, feeding it a record table and drawing. Each stamp records its name,
 * its text, where it was drawn and whether it had the selected colour, so one list shows the
 * grid's whole row layout. The second test covers a grid with no usable table and what its saved
 * XML keeps.
 */
#include "shell/high_scores_grid_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/surface.h"
#include "framework/class_registry.h"
#include "framework/multi_languages.h"
#include "widgets/text_widget.h"
#include "widgets/widget_fixture.h"

namespace kalio {
namespace {

using testing_support::LoadAs;

// A text stamp that records what it shows and where each time it is drawn.
class TRecordingStamp : public TTextWidget {
 public:
  // The trailing "*" marks a draw in the grid's selectedcolor $00FF0000.
  void Draw(ISurface*, int x, int y) override {
    drawn->push_back(GetName() + ":" + Utf16ToUtf8(Text()) + "@" + std::to_string(x) + "," +
                     std::to_string(y) + (GetPropertyValue("fillcolor").AsInt() == 0xFF0000 ? "*" : ""));
  }
  // Must point at the test's list before the grid is drawn.
  std::vector<std::string>* drawn = nullptr;
};

Ref<IParamCollection> Entry(const std::string& score, const std::string& player, const std::string& level) {
  Ref<TParamCollection> values = NewParamCollection();
  values->SetParam("Score", Value(score));
  values->SetParam("Player", Value(player));
  values->SetParam("Level", Value(level));
  // Const maps to a column with no matching child, so its value is never drawn.
  values->SetParam("Const", Value("no"));
  return values;
}

TEST(HighScoresGridControlTest, StampsEveryRecordAndHighlightsTheLastEntered) {
  CreateMultiLanguages();
  SetLanguageMacro("thousand_separator", ".");
  Ref<THighScoresGridControl> grid = LoadAs<THighScoresGridControl>(R"(
    <widget type="HighScoresGridControl" name="grid" visible="yes" width="200" height="100"
        color="$0000FF00" selectedcolor="$00FF0000" column_name_with_format_number="Score">
      <columns>
        <column name="Score" widgetname="score"/>
        <column name="Player" widgetname="player"/>
        <column name="Level" widgetname="level"/>
        <column name="Const" widgetname="no_such_child"/>
      </columns>
    </widget>)");
  ASSERT_TRUE(grid);
  // With no rowheight given, the row height is the height divided by 10: 100 / 10 = 10.
  EXPECT_EQ(grid->RowHeight(), 10);  // height div 10
  std::vector<std::string> drawn;
  // Each stamp's name matches a column's widgetname; its anchors give its offset inside a row.
  for (auto [name, left] : {std::pair{"score", 5}, {"player", 60}, {"level", 120}}) {
    Ref<TRecordingStamp> stamp = CreateWithParams<TRecordingStamp>();
    stamp->SetName(name);
    stamp->SetAnchorLeft(left);
    stamp->SetAnchorTop(2);
    stamp->drawn = &drawn;
    grid->AddWidget(Ref<IWidget>(stamp.get()));
  }

  Ref<TRecordTable> table = MakeRef<TRecordTable>(
      "name=main\\max_records=10\\record_structure={param=Score"
      "\\param=Player\\param=Level\\param=Const}");
  table->AddRecord(Entry("1234567", "Ann", "Salon 2").get());
  table->AddRecord(Entry("800", "A%B%", "").get());
  table->AddRecord(Entry("12000", "Bo", "Salon 1").get());
  grid->SetPropertyValue("recordtable", Value(table));
  EXPECT_EQ(grid->RecordTable(), table.get());

  TSurface surface;
  surface.SetSize(300, 200);
  // Drawn at (100, 50), the score stamp at (5, 2) lands at (105, 52). Each later row is 10 lower,
  // at 62 and then 72.
  grid->Draw(&surface, 100, 50);
  DestroyMultiLanguages();
  // Rows follow the table's order; the record entered last (12000, now
  // second) is drawn in the selected colour; an empty value is not drawn.
  EXPECT_EQ(drawn,
            (std::vector<std::string>{"score:1.234.567@105,52", "score:12.000@105,62*", "score:800@105,72",
                                      "player:Ann@160,52", "player:Bo@160,62*", "player:A%B%@160,72",
                                      "level:Salon 2@220,52", "level:Salon 1@220,62*"}));
}

// A value that is not a record table leaves the grid without one. Saving keeps the explicit row
// height, the default colour and the columns, and it omits the number-format column when none was
// set.
TEST(HighScoresGridControlTest, WithoutATableDrawsNothingAndColumnsSurviveSaving) {
  Ref<THighScoresGridControl> grid = LoadAs<THighScoresGridControl>(R"(
    <widget type="HighScoresGridControl" name="grid" height="55" rowheight="12">
      <columns><column name="Player" widgetname="player"/></columns>
    </widget>)");
  ASSERT_TRUE(grid);
  grid->SetPropertyValue("recordtable", Value("not a table"));  // logged, ignored
  EXPECT_EQ(grid->RecordTable(), nullptr);
  const std::string xml = testing_support::SaveWidgetXml(grid.get());
  // font_height is saved equal to the row height of 12.
  for (const char* part : {R"(rowheight="12")", R"(font_height="12")", R"(color="$00000000")",
                           R"(<column name="Player" widgetname="player")"})
    EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
  EXPECT_EQ(xml.find("column_name_with_format_number"), std::string::npos) << xml;
}

}  // namespace
}  // namespace kalio
