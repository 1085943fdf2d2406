/*
 * Checks a game screen's shop and medal data. A depth-first walk over every widget of the screen's
 * window sends shop boards to the shop-item check and medal boards to the medal check, both
 * matched by type without letter case. It also records whether a shop board named "gameboard"
 * exists, and reports its absence only when the screen itself is of the shop screen type.
 */
#include "check_shop.h"

#include <charconv>
#include <string>

#include "framework/keyed_collection.h"

namespace kalio::datacheck {

namespace {

constexpr const char* kShopScreenType = "KalioGameScreenShop";
constexpr const char* kShopBoardType = "GameBoardControlShop";
constexpr const char* kMedalBoardType = "Kalio_control_upgrade_skills";

// A whole number of 0 or more, as written.
bool IsCount(const std::string& text) {
  // from_chars parses the text into an int. It rejects empty text, signs other than a leading '-',
  // spaces, trailing characters and numbers out of int range. Examples: "12" passes; "-1" parses
  // but fails the sign test; "3x" stops before the end; "" fails.
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value >= 0;
}

// Returns the first match without letter case, or def.
std::string ItemParam(pugi::xml_node item, const std::string& name, const std::string& def) {
  for (pugi::xml_node p = item.child("param"); p; p = p.next_sibling("param"))
    if (KeysEqual(p.attribute("name").value(), name)) return p.attribute("value").value();
  return def;
}

// A widget's value: its attribute, else its "extraparams" pair; def when
// it has neither.
std::string WidgetValue(pugi::xml_node widget, const std::string& name, const std::string& def) {
  // A real attribute wins over an extraparams pair of the same name.
  for (pugi::xml_attribute a = widget.first_attribute(); a; a = a.next_attribute())
    if (KeysEqual(a.name(), name)) return a.value();
  const std::string extra = widget.attribute("extraparams").value();
  for (size_t start = 0; start < extra.size();) {
    // Pairs are separated by backslashes. The search starts one past start, so a leading backslash
    // stays in the pair and is stripped below. Example: "\cost=5\skill=x" gives "\cost=5", then
    // "cost=5", so "cost" is "5". The value is everything after the first '='; pairs without '='
    // are skipped.
    size_t end = extra.find('\\', start + 1);
    if (end == std::string::npos) end = extra.size();
    std::string pair = extra.substr(start, end - start);
    if (!pair.empty() && pair[0] == '\\') pair.erase(0, 1);
    const size_t eq = pair.find('=');
    if (eq != std::string::npos && KeysEqual(pair.substr(0, eq), name)) return pair.substr(eq + 1);
    start = end;
  }
  return def;
}

// Pre-order, depth-first: each widget is visited before the widgets nested in it, at any depth.
template <class F>
void EachWidget(pugi::xml_node parent, const F& f) {
  for (pugi::xml_node w = parent.child("widgets").child("widget"); w; w = w.next_sibling("widget")) {
    f(w);
    EachWidget(w, f);
  }
}

// An item's name is the level it is offered from. An item with a bad level skips the cost check,
// and a missing cost reads as "0", which passes.
void CheckShopItems(pugi::xml_node board, LevelDataHost& host) {
  for (pugi::xml_node group = board.child("shop_items").child("group"); group;
       group = group.next_sibling("group"))
    for (pugi::xml_node type = group.child("item_type"); type; type = type.next_sibling("item_type"))
      for (pugi::xml_node item = type.child("item"); item; item = item.next_sibling("item")) {
        const std::string where =
            std::string(group.attribute("name").value()) + "/" + type.attribute("name").value();
        const std::string level = item.attribute("name").value();
        if (!IsCount(level)) {
          host.ReportAt(item, "shop item '" + where + "' names level '" + level +
                                  "', not a whole number of 0 or more: it is never offered");
          continue;
        }
        const std::string cost = ItemParam(item, "cost", "0");
        if (!IsCount(cost))
          host.ReportAt(item, "shop item '" + where + "' from level " + level + " costs '" + cost +
                                  "', not a whole number of 0 or more: it can never be bought");
      }
}

void CheckMedals(pugi::xml_node medalBoard, LevelDataHost& host) {
  // "medal_group" widgets can sit at any depth. Their direct child widgets are the containers,
  // each named by kind, and the containers' direct child widgets are the medals.
  EachWidget(medalBoard, [&host](pugi::xml_node w) {
    if (!KeysEqual(w.attribute("name").value(), "medal_group")) return;
    for (pugi::xml_node container = w.child("widgets").child("widget"); container;
         container = container.next_sibling("widget")) {
      const std::string kind = container.attribute("name").value();
      for (pugi::xml_node medal = container.child("widgets").child("widget"); medal;
           medal = medal.next_sibling("widget")) {
        const std::string name = medal.attribute("name").value();
        const std::string cost = WidgetValue(medal, "cost", "0");
        if (!IsCount(cost))
          host.ReportAt(medal, "medal '" + name + "' costs '" + cost +
                                   "', not a whole number of 0 or more: it can never be bought");
        // The skill test applies only inside a container named "minigamesmedals".
        if (KeysEqual(kind, "minigamesmedals") && WidgetValue(medal, "skill", "").empty())
          host.ReportAt(medal, "mini-game medal '" + name + "' has no 'skill': it is never shown");
      }
    }
  });
}

}  // namespace

void CheckShopData(pugi::xml_node screen, LevelDataHost& host) {
  pugi::xml_node window = screen.child("window");
  bool hasBoard = false;
  EachWidget(window, [&](pugi::xml_node w) {
    const std::string type = w.attribute("type").value();
    if (KeysEqual(type, kShopBoardType)) {
      // Every shop board gets its items checked wherever it sits, but only one named "gameboard"
      // counts toward hasBoard.
      hasBoard = hasBoard || KeysEqual(w.attribute("name").value(), "gameboard");
      CheckShopItems(w, host);
    } else if (KeysEqual(type, kMedalBoardType)) {
      CheckMedals(w, host);
    }
  });
  // Screens of other types still get their boards and medals checked above.
  if (KeysEqual(screen.attribute("type").value(), kShopScreenType) && !hasBoard)
    host.ReportAt(screen, "shop screen '" + std::string(screen.attribute("name").value()) +
                              "' has no widget '" + "gameboard' of type '" + kShopBoardType +
                              "': it closes at once");
}

}  // namespace kalio::datacheck
