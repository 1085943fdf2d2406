/*
 * Tests parameter spaces. Param defs read from a paramdefs element are placed as cells in columns
 * and rows, with conflicts and out-of-limit cells logged and skipped. Static cells own their
 * value, while other cells are bound to an outer space's cells by name, outname or position. The
 * tests also cover copies of the cell matrix, reads and writes outside the columns, and the
 * conversions between cells and numbers. LogCapture counts the log lines.
 */
#include "framework/param_spaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/log_capture.h"

namespace kalio {
namespace {

using testing_support::LogCapture;

// Returns an unbound space; callers must call Bind before reading values.
Ref<TParamSpace> SpaceFrom(const std::string& paramdefs) {
  Ref<IHierStorage> node =
      CreateStorageFromUTF8("<function><paramdefs>" + paramdefs + "</paramdefs></function>");
  Ref<TParamSpace> space = CreateWithParams<TParamSpace>();
  space->LoadDefs(node.get());
  return space;
}

struct Position {
  const char* name;
  int col;
  int row;
};

TEST(ParamDefs, RowsAreAppendedAndTakenPositionsIgnored) {
  LogCapture log;
  Ref<TParamSpace> space = SpaceFrom(R"(
      <paramdef name="a" col="1"/>
      <paramdef name="b" col="1" row="3"/>
      <paramdef name="c" col="1"/>
      <paramdef name="d"/>
      <paramdef name="twin" col="1" row="3" static="yes" value="9"/>
      <paramdef name="e" col="3" row="-1"/>)");
  // Trace: "a" has no row and takes row 0 of column 1; "b" asks for row 3; "c" has no row and
  // follows the highest row, giving 4; "d" has no column and goes to (0, 0); the -1 row of "e"
  // ends at row 0 of the empty column 3.
  const Position expected[] = {{"a", 1, 0}, {"b", 1, 3}, {"c", 1, 4}, {"d", 0, 0}, {"e", 3, 0}};
  TParamDefCollection* defs = space->Defs();
  ASSERT_EQ(defs->Count(), 5);
  for (const Position& p : expected) {
    const TParamDef* def = defs->Find(p.name);
    ASSERT_TRUE(def) << p.name;
    EXPECT_EQ(def->col_, p.col) << p.name;
    EXPECT_EQ(def->row_, p.row) << p.name;
    EXPECT_EQ(defs->FindAt(p.col, p.row), def) << p.name;
  }
  // The second def at (1, 3) is ignored: b keeps the cell.
  EXPECT_FALSE(defs->Find("twin"));
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_NE(log.messages[0].find("declared by b already"), std::string::npos) << log.messages[0];
  // There are 4 columns because the highest is 3; column 1 has length 5 because rows 0 to 4 are
  // counted, holes included; column 2 is empty.
  EXPECT_EQ(space->ColCount(), 4);
  EXPECT_EQ(space->ColLength(0), 1);
  EXPECT_EQ(space->ColLength(1), 5);
  EXPECT_EQ(space->ColLength(2), 0);
  EXPECT_EQ(space->NameAt(1, 2), "");  // a hole between c and b... (rows 1, 2 undeclared)
  space->Bind(nullptr);
  EXPECT_EQ(space->GetValue(1, 3), 0);  // not 9: the twin never took the cell
  // The save keeps every def as written, the ignored one too.
  Ref<IHierStorageRoot> root = CreateRootStorage("function");
  space->SaveDefs(root->Root().get());
  Ref<TParamSpace> again = CreateWithParams<TParamSpace>();
  again->LoadDefs(root->Root().get());
  // All six written defs come back, "twin" included, and "c" keeps its resolved row 4.
  EXPECT_EQ(again->Defs()->Declared().size(), 6u);
  EXPECT_EQ(again->Defs()->Find("c")->row_, 4);
}

TEST(ParamDefs, CellsOutsideTheLimitsAreRefusedNotAllocated) {
  LogCapture log;
  // A huge row, a huge column and a negative column each log once and are not kept, so only "ok"
  // holds a cell.
  Ref<TParamSpace> space = SpaceFrom(R"(<paramdef name="far" col="1" row="2000000000"/>
      <paramdef name="wide" col="100000"/><paramdef name="neg" col="-1"/><paramdef name="ok" col="1"/>)");
  EXPECT_EQ(space->Defs()->Count(), 1);
  EXPECT_EQ(log.messages.size(), 3u);
  space->Bind(nullptr);
  EXPECT_EQ(space->Matrix().CellCount(), 1);
}

TEST(ParamSpace, StaticCellsOwnTheirValueAndRebindingStartsThemAgain) {
  Ref<TParamSpace> space = SpaceFrom(R"(<paramdef name="speed" col="1" static="yes" value="2.5"/>)");
  space->Bind(nullptr);
  // Name lookup ignores case, and the value is stored as a float, so 2.5f.
  EXPECT_EQ(space->GetValueByName("SPEED"), 2.5f);
  space->SetValueByName("speed", 7);
  EXPECT_EQ(space->GetValue(1, 0), 7);
  // Binding again resets the static cell to its declared value, 2.5.
  space->Bind(nullptr);
  EXPECT_EQ(space->GetValue(1, 0), 2.5f);
}

TEST(ParamSpace, BindsToOuterCellsByOwnNameOutnameAndPosition) {
  Ref<TParamSpace> outer = SpaceFrom(R"(<paramdef name="speed" col="1" static="yes" value="3"/>
      <paramdef name="angle" col="1" static="yes" value="4"/>
      <paramdef name="target" col="2" row="1" static="yes" value="5"/>)");
  outer->Bind(nullptr);
  LogCapture log;
  Ref<TParamSpace> inner = SpaceFrom(R"(
      <paramdef name="speed" col="1"/>
      <paramdef name="a" col="1" outname="angle"/>
      <paramdef name="t" col="1" outcol="2" outrow="1"/>
      <paramdef name="first" col="1" outcol="1"/>
      <paramdef name="lost" col="1" outname="nowhere"/>
      <paramdef name="mine" col="1" static="yes" value="6" outname="angle"/>)");
  // Rows are speed 0, a 1, t 2, first 3, lost 4 and mine 5: speed binds by its own name, a by
  // outname, t by outcol and outrow, first by outcol alone, lost's outname is missing and logs
  // once, and mine is static and keeps its own cell.
  inner->Bind(outer.get());
  EXPECT_EQ(inner->GetValueByName("speed"), 3);  // own name
  EXPECT_EQ(inner->GetValueByName("a"), 4);
  EXPECT_EQ(inner->GetValueByName("t"), 5);
  EXPECT_EQ(inner->GetValueByName("first"), 3);  // outrow defaults to 0
  EXPECT_EQ(inner->GetValueByName("mine"), 6);   // static: its own cell
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0], "TParamSpace.GetParamAddressByName. Param not found: ParamName = nowhere");
  // Linked cells are the outer ones; the unbound one is private.
  inner->SetValueByName("speed", 10);
  EXPECT_EQ(outer->GetValueByName("speed"), 10);
  inner->SetValueByName("lost", 11);
  EXPECT_EQ(inner->GetValueByName("lost"), 11);
  // Gives the outer name a row refers to; row 5 ("mine") still reports its outname "angle"
  // although its cell is its own.
  EXPECT_EQ(inner->ExchangeNameAt(1, 1), "angle");
  EXPECT_EQ(inner->ExchangeNameAt(1, 0), "speed");
  EXPECT_EQ(inner->ExchangeNameAt(1, 5), "angle");
}

TEST(ParamSpace, OuterCellsOutliveTheOuterSpacesBinding) {
  Ref<TParamSpace> outer = SpaceFrom(R"(<paramdef name="v" col="1" static="yes" value="1"/>)");
  outer->Bind(nullptr);
  Ref<TParamSpace> inner = SpaceFrom(R"(<paramdef name="v" col="1"/>)");
  inner->Bind(outer.get());
  // The outer space is rebound and then freed: the inner cell still reads
  // the storage it was linked to, never freed memory.
  outer->Bind(nullptr);
  outer.reset();
  inner->SetValue(1, 0, 8);
  EXPECT_EQ(inner->GetValue(1, 0), 8);
}

TEST(ParamSpace, CopiesArePrivateButShareLinkedCells) {
  Ref<TParamSpace> outer = SpaceFrom(R"(<paramdef name="shared" col="1" static="yes" value="1"/>)");
  outer->Bind(nullptr);
  Ref<TParamSpace> space = SpaceFrom(R"(<paramdef name="own" col="0" static="yes" value="2"/>
      <paramdef name="shared" col="1"/>)");
  space->Bind(outer.get());
  space->SetValue(0, 0, 5);
  // The copy takes a snapshot of private cells but keeps links, so writes to linked cells still
  // reach the outer space.
  TCellMatrix copy = space->CopyMatrix();
  EXPECT_EQ(copy.Get(0, 0), 5);  // current contents
  copy.Set(0, 0, 9);
  EXPECT_EQ(space->GetValue(0, 0), 5);
  copy.Set(1, 0, 4);
  EXPECT_EQ(outer->GetValue(1, 0), 4);
  EXPECT_TRUE(copy.IsLinked(1, 0));
}

TEST(ParamSpace, ReadsOutsideTheColumnsAreZeroAndWritesDropped) {
  Ref<TParamSpace> space = SpaceFrom(R"(<paramdef name="x" col="1" static="yes" value="3"/>)");
  space->Bind(nullptr);
  // Each position lies outside the declared cells: column 1 has only row 0, column 0 has no cells,
  // and the rest are negative, past the last column or at the largest int row; each write is
  // dropped and each read gives 0.
  for (auto [col, row] : {std::pair{1, 1}, {0, 0}, {-1, 0}, {1, -1}, {5, 0}, {1, 2147483647}}) {
    space->SetValue(col, row, 42);
    EXPECT_EQ(space->GetValue(col, row), 0) << col << "," << row;
  }
  EXPECT_EQ(space->GetValueByName("absent"), 0);
  space->SetValueByName("absent", 1);  // dropped
  // After all the dropped writes, "x" still holds its declared 3.
  EXPECT_EQ(space->GetValue(1, 0), 3);
}

TEST(Cells, ConversionsAreDefinedForEveryDouble) {
  const float inf = std::numeric_limits<float>::infinity();
  // Converting to a cell narrows to float: values out of float range become infinities, and NaN
  // stays NaN.
  EXPECT_EQ(ToCell(1e300), inf);
  EXPECT_EQ(ToCell(-1e300), -inf);
  EXPECT_TRUE(std::isnan(ToCell(std::nan(""))));
  EXPECT_EQ(ToCell(0.5), 0.5f);
  EXPECT_EQ(TruncToInt(-2.7), -2);
  // Truncation goes toward zero and clamps to the int range; NaN yields the second argument.
  EXPECT_EQ(TruncToInt(1e30), 2147483647);
  EXPECT_EQ(TruncToInt(-1e30), -2147483647 - 1);
  EXPECT_EQ(TruncToInt(std::nan(""), -1), -1);
  // Halves round to even (2.5 gives 2, 3.5 gives 4), and negative infinity clamps to the smallest
  // int.
  EXPECT_EQ(RoundToInt(2.5), 2);
  EXPECT_EQ(RoundToInt(3.5), 4);
  EXPECT_EQ(RoundToInt(-inf), -2147483647 - 1);
}

}  // namespace
}  // namespace kalio
