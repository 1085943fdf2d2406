#include "check_board.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/keyed_collection.h"

namespace kalio::datacheck {

namespace {

constexpr const char* kDefaultScreen = "GS_Game";
constexpr const char* kBoardName = "gameboard";
constexpr const char* kClientServicePool = "ClientService";

// A parameter of a parameter object ("properties"/"param"), or nothing.
pugi::xml_attribute Param(pugi::xml_node object, const std::string& name) {
  for (pugi::xml_node p = object.child("properties").child("param"); p; p = p.next_sibling("param"))
    if (KeysEqual(p.attribute("name").value(), name)) return p.attribute("value");
  return {};
}

std::string ParamOr(pugi::xml_node object, const std::string& name, const std::string& def) {
  pugi::xml_attribute a = Param(object, name);
  return a ? a.value() : def;
}

// A parameter of a group storage item ("param" children).
std::string ItemParam(pugi::xml_node item, const std::string& name, const std::string& def) {
  for (pugi::xml_node p = item.child("param"); p; p = p.next_sibling("param"))
    if (KeysEqual(p.attribute("name").value(), name)) return p.attribute("value").value();
  return def;
}

pugi::xml_node ChildNamed(pugi::xml_node parent, const char* element, const std::string& name) {
  for (pugi::xml_node c = parent.child(element); c; c = c.next_sibling(element))
    if (KeysEqual(c.attribute("name").value(), name)) return c;
  return {};
}

// The templates the board reaches: its own and its ancestors'.
bool TemplateReachable(pugi::xml_node board, const std::string& name) {
  for (pugi::xml_node n = board; n && n.type() == pugi::node_element; n = n.parent())
    if (ChildNamed(n.child("widgetfactories"), "widgetfactory", name)) return true;
  return false;
}

// The template name a pool settles on when every optional key part is
// dropped (what any key with these known parts reaches at last); empty
// when a mandatory part is not among them.
std::string LastTemplateName(pugi::xml_node pool, const std::map<std::string, std::string>& parts) {
  std::string name;
  for (pugi::xml_node p = pool.child("properties").child("param"); p; p = p.next_sibling("param")) {
    if (std::string(p.attribute("value").value()) == "no") continue;
    auto it = parts.find(FoldKey(p.attribute("name").value()));
    if (it == parts.end()) return "";
    if (!it->second.empty()) name += (name.empty() ? "" : "_") + it->second;
  }
  return name;
}

struct Board {
  pugi::xml_node level;  // the first level that plays on it
  pugi::xml_node widget;
};

class BoardCheck {
 public:
  BoardCheck(pugi::xml_node screen, LevelDataHost& host) : screen_(screen), host_(host) {}

  void Run() {
    std::map<std::string, std::set<std::string>> checked;  // board path -> salons checked there
    for (pugi::xml_node level = screen_.child("levels").child("level"); level;
         level = level.next_sibling("level")) {
      pugi::xml_node salon = SalonOf(level);
      if (!salon) continue;
      pugi::xml_node board = BoardOf(level);
      if (!board) continue;
      if (!checked[Where(board)].insert(FoldKey(salon.attribute("name").value())).second) continue;
      CheckTemplates(level, salon, board);
      CheckClientServices(level, salon, board);
    }
  }

 private:
  // The salon the level is played in (the reference's "SalonName" over the
  // file's, default "1"); nothing when it does not exist (reported with the
  // level data).
  pugi::xml_node SalonOf(pugi::xml_node level) {
    pugi::xml_attribute named = Param(level, "SalonName");
    std::string salon = named ? named.value() : "";
    if (!named) {
      const std::string file = ParamOr(level, "filename", "");
      pugi::xml_node root = file.empty() ? pugi::xml_node() : host_.ReadDefinition(level, file);
      if (!root) return {};
      salon = ParamOr(root, "SalonName", "1");
    }
    return ChildNamed(screen_.child("salons"), "salon_def", salon);
  }

  pugi::xml_node BoardOf(pugi::xml_node level) {
    const std::string name = ParamOr(level, "GS_Name", kDefaultScreen);
    pugi::xml_node screen = ChildNamed(screen_.parent(), "gamescreen", name);
    // Whether the screen exists is the map's concern, which opens it.
    if (!screen) return {};
    pugi::xml_node board = ChildNamed(screen.child("window").child("widgets"), "widget", kBoardName);
    // Said once, at the first level played there.
    if (!board && reported_.insert("screen\n" + FoldKey(name)).second)
      host_.ReportAt(level, "screen '" + name + "' has no widget '" + kBoardName + "' to play the level on");
    return board;
  }

  static std::string Where(pugi::xml_node board) {
    return std::to_string(reinterpret_cast<uintptr_t>(board.internal_object()));
  }

  // Stations of normal and bonus levels and tools: a bought item of level L
  // (1 up to the salon's "upgrade_level", default 1) is made from the
  // template of that level.
  void CheckTemplates(pugi::xml_node level, pugi::xml_node salon, pugi::xml_node board) {
    const std::string salonName = salon.attribute("name").value();
    const std::pair<const char*, const char*> kinds[] = {
        {"station_types", "station_"}, {"bonus_stations", "station_"}, {"tools", "tool_"}};
    for (const auto& [category, prefix] : kinds) {
      pugi::xml_node groups = ChildNamed(salon.child("locations"), "group", category);
      for (pugi::xml_node group = groups.child("item_type"); group; group = group.next_sibling("item_type"))
        for (pugi::xml_node item = group.child("item"); item; item = item.next_sibling("item")) {
          const int most = std::atoi(ItemParam(item, "upgrade_level", "1").c_str());
          for (int l = 1; l <= most; ++l) {
            const std::string name =
                prefix + std::string(group.attribute("name").value()) + std::to_string(l);
            if (!TemplateReachable(board, name) && reported_.insert(Where(board) + name).second)
              host_.ReportAt(item, "template '" + name + "' for salon '" + salonName +
                                       "' not found from the board of level " +
                                       level.attribute("name").value());
          }
        }
    }
  }

  // The services the salon's stations perform, each shown by its client
  // animation ("client_animation_name", default the service's name) from
  // the board's "ClientService" pool.
  void CheckClientServices(pugi::xml_node level, pugi::xml_node salon, pugi::xml_node board) {
    std::set<std::string> stationTypes;
    for (const char* category : {"station_types", "bonus_stations"}) {
      pugi::xml_node groups = ChildNamed(salon.child("locations"), "group", category);
      for (pugi::xml_node group = groups.child("item_type"); group; group = group.next_sibling("item_type"))
        stationTypes.insert(FoldKey(group.attribute("name").value()));
    }
    pugi::xml_node pool = ChildNamed(board.child("animation_pools"), "animation_pool", kClientServicePool);
    for (pugi::xml_node service = screen_.child("services").child("service"); service;
         service = service.next_sibling("service")) {
      if (!stationTypes.count(FoldKey(ParamOr(service, "station_type_name", "")))) continue;
      const std::string animation =
          ParamOr(service, "client_animation_name", service.attribute("name").value());
      if (!pool) {
        if (reported_.insert(Where(board) + "\npool").second)
          host_.ReportAt(board, "no animation pool '" + std::string(kClientServicePool) +
                                    "' for the services of salon '" + salon.attribute("name").value() +
                                    "' (level " + level.attribute("name").value() + ")");
        return;
      }
      // A client type is not known here: only the name every client type
      // falls back to is looked for.
      const std::string name = LastTemplateName(pool, {{FoldKey("service"), animation}});
      if (name.empty() || ChildNamed(pool.child("widgetfactories"), "widgetfactory", name)) continue;
      if (reported_.insert(Where(board) + "\n" + name).second)
        host_.ReportAt(service, "animation pool '" + std::string(kClientServicePool) + "' has no template '" +
                                    name + "' for the service on the board of level " +
                                    level.attribute("name").value());
    }
  }

  pugi::xml_node screen_;
  LevelDataHost& host_;
  std::set<std::string> reported_;
};

}  // namespace

void CheckBoardData(pugi::xml_node screen, LevelDataHost& host) { BoardCheck(screen, host).Run(); }

}  // namespace kalio::datacheck
