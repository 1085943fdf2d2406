// The checker on the shop's definitions: prices and levels of the shop
// board's items, the medals' prices and skills, and the shop screen's
// board.
#include "check_shop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kalio::datacheck {
namespace {

// Records the findings as "element name: message".
class TRecordingHost : public LevelDataHost {
 public:
  // Records the element's name attribute, a colon and the message. pugixml gives "" for an absent
  // attribute, so an unnamed element yields ": message".
  void ReportAt(pugi::xml_node element, const std::string& message) override {
    findings.push_back(std::string(element.attribute("name").value()) + ": " + message);
  }
  // Both lookups come back empty. The cases below expect only the findings they list with these
  // empty results.
  pugi::xml_node ReadDefinition(pugi::xml_node, const std::string&) override { return {}; }
  Ref<TAbstractObject> LoadObjectAt(pugi::xml_node, const std::string&) override { return nullptr; }
  std::vector<std::string> findings;
};

// Parses the text, expects the parse to succeed, and checks its gamescreen element. A failed parse
// leaves an empty document, and child() then returns an empty node.
std::vector<std::string> Check(const std::string& screen) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(screen.c_str()));
  TRecordingHost host;
  CheckShopData(doc.child("gamescreen"), host);
  return host.findings;
}

// The items go inside item_type "dresser" of group "station_types", which is why findings name
// 'station_types/dresser'. The medals go into the group "minigamesmedals". The screen type and the
// board's widget name are parameters, so the board rule can be tested on both kinds of screen.
std::string ShopScreen(const std::string& type, const std::string& board, const std::string& items,
                       const std::string& medals = "") {
  return R"(<gamescreen type=")" + type + R"(" name="GS_Shop"><window><widgets>
      <widget type="GameBoardControlShop" name=")" +
         board + R"("><shop_items><group name="station_types"><item_type name="dresser">)" + items +
         R"(</item_type></group></shop_items></widget>
      <widget type="Kalio_control_upgrade_skills" name="medals"><widgets><widget type="group_widget"
          name="medal_group"><widgets><widget type="group_widget" name="minigamesmedals"><widgets>)" +
         medals + "</widgets></widget></widgets></widget></widgets></widget></widgets></window></gamescreen>";
}

// Builds an item named by its level that holds a cost param. Findings are reported on this item,
// so they begin with the level, as in Price("one", "100") giving "one: …".
std::string Price(const std::string& level, const std::string& cost) {
  return R"(<item name=")" + level + R"("><param name="cost" value=")" + cost + R"("/></item>)";
}

TEST(CheckShop, PricesAndLevelsOfTheShopItems) {
  struct Case {
    std::string level;
    std::string cost;
    std::string finding;  // empty: none
  };
  // Level and cost must each be a whole number of 0 or more. ("0", "0") passes, "-5" and "cheap"
  // fail on the cost, and "one" fails on the level, with a different consequence in the message.
  const Case cases[] = {
      {"1", "1500", ""},
      {"0", "0", ""},
      {"1", "-5",
       "1: shop item 'station_types/dresser' from level 1 costs '-5', not a whole number of 0 or "
       "more: it can never be bought"},
      {"1", "cheap",
       "1: shop item 'station_types/dresser' from level 1 costs 'cheap', not a whole number of 0 "
       "or more: it can never be bought"},
      {"one", "100",
       "one: shop item 'station_types/dresser' names level 'one', not a whole number of 0 or more: "
       "it is never offered"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level + " " + c.cost);
    const std::vector<std::string> findings =
        Check(ShopScreen("KalioGameScreenShop", "gameboard", Price(c.level, c.cost)));
    // An empty finding means no findings at all. Otherwise exactly that one finding is expected.
    EXPECT_EQ(findings, c.finding.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.finding});
  }
}

TEST(CheckShop, MedalsNeedAPriceAndTheMiniGamesASkill) {
  // extraparams holds backslash-led key=value pairs. "ok" has both a skill and a valid cost,
  // "free" has a cost of -1, and "nobody" has no skill.
  const std::string medals =
      R"(<widget type="states_widget" name="ok" extraparams="\skill=hats\cost=300"/>
         <widget type="states_widget" name="free" extraparams="\skill=hats\cost=-1"/>
         <widget type="states_widget" name="nobody" extraparams="\cost=10"/>)";
  // The findings are expected in document order: the bad cost first, then the absent skill.
  EXPECT_EQ(Check(ShopScreen("KalioGameScreenShop", "gameboard", "", medals)),
            (std::vector<std::string>{
                "free: medal 'free' costs '-1', not a whole number of 0 or more: it can never be bought",
                "nobody: mini-game medal 'nobody' has no 'skill': it is never shown"}));
}

// On a KalioGameScreenShop screen, a board named "board" instead of "gameboard" is reported on the
// screen element itself, so the line starts with "GS_Shop".
TEST(CheckShop, AShopScreenNeedsItsBoard) {
  EXPECT_EQ(Check(ShopScreen("KalioGameScreenShop", "board", "")),
            (std::vector<std::string>{"GS_Shop: shop screen 'GS_Shop' has no widget 'gameboard' of type "
                                      "'GameBoardControlShop': it closes at once"}));
  // Another screen may hold a shop board under any name.
  EXPECT_TRUE(Check(ShopScreen("GameScreen", "board", "")).empty());
}

}  // namespace
}  // namespace kalio::datacheck
