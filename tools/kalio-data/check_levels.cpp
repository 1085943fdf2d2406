/*
 * Checks the level data of one game screen. It first maps the salons by folded name, checking each
 * salon's worker and client path graphs as it goes. It then follows every level reference: it
 * reads the definition file through the host, loads the object by its type, checks that the object
 * is a level definition, and checks that the salon it plays in exists. Read and load failures are
 * reported by the host, so the loop only skips those levels.
 */
#include "check_levels.h"

#include <map>
#include <vector>

#include "framework/keyed_collection.h"
#include "framework/params.h"

namespace kalio::datacheck {

namespace {

// The type a level file without "type" is read as.
constexpr const char* kDefaultLevelType = "cn_KalioLevelDef";
// The element a level definition saves itself as.
constexpr const char* kLevelTag = "level";

// A parameter of a parameter object ("properties"/"param"), or nothing.
pugi::xml_attribute Param(pugi::xml_node object, const std::string& name) {
  // Returns the first param whose name matches without letter case; an empty attribute (value "")
  // when there is none.
  for (pugi::xml_node p = object.child("properties").child("param"); p; p = p.next_sibling("param"))
    if (KeysEqual(p.attribute("name").value(), name)) return p.attribute("value");
  return {};
}

// Both casts must succeed and the storage tag must be "level"; any other loaded object gives
// false.
bool IsLevelDefinition(TAbstractObject* object) {
  auto* params = dynamic_cast<IParamsPropertyObject*>(object);
  auto* persist = dynamic_cast<IStoragePersist*>(object);
  return params && persist && persist->GetStorageTag() == kLevelTag;
}

void CheckGraph(pugi::xml_node graph, LevelDataHost& host) {
  // Spots whose names differ only in case count as one; the later ones are dropped and never get
  // an index.
  std::map<std::string, int> spots;  // folded name -> index
  std::vector<std::string> names;
  for (pugi::xml_node s = graph.child("spots").child("spot"); s; s = s.next_sibling("spot"))
    if (spots.emplace(FoldKey(s.attribute("name").value()), static_cast<int>(names.size())).second)
      names.push_back(s.attribute("name").value());
  // Which spots hang together, by the segments between spots that exist.
  std::vector<int> group(names.size());
  // Union-find over spot indices: each spot starts as its own group.
  for (size_t i = 0; i < group.size(); ++i) group[i] = static_cast<int>(i);
  // Follows parent links up to the group's representative.
  auto root = [&group](int i) {
    while (group[static_cast<size_t>(i)] != i) i = group[static_cast<size_t>(i)];
    return i;
  };
  for (pugi::xml_node s = graph.child("segments").child("segment"); s; s = s.next_sibling("segment")) {
    int ends[2] = {-1, -1};
    const char* attributes[2] = {"from", "to"};
    // The loop stops at the first missing end, so a segment is reported at most once and is never
    // joined. When "from" is missing, "to" is not looked at.
    for (int e = 0; e < 2; ++e) {
      const std::string name = s.attribute(attributes[e]).value();
      auto found = spots.find(FoldKey(name));
      if (found != spots.end()) {
        ends[e] = found->second;
        continue;
      }
      host.ReportAt(s, "segment names spot '" + name + "', which the graph does not have");
      break;
    }
    // Joins two groups by pointing one representative at the other.
    if (ends[0] >= 0 && ends[1] >= 0) group[static_cast<size_t>(root(ends[0]))] = root(ends[1]);
  }
  std::string apart;
  // Each spot is compared with spot 0's group. Example: spots A, B, C and one segment A–B: C's
  // root differs from A's, so the report is "spots 'C' cannot be reached from 'A'". Graphs with 0
  // or 1 spots report nothing.
  for (size_t i = 1; i < names.size(); ++i)
    if (root(static_cast<int>(i)) != root(0)) apart += (apart.empty() ? "'" : ", '") + names[i] + "'";
  if (!apart.empty())
    host.ReportAt(graph,
                  "spots " + apart + " cannot be reached from '" + names[0] + "' (no route leads there)");
}

}  // namespace

void CheckLevelData(pugi::xml_node screen, LevelDataHost& host) {
  std::map<std::string, pugi::xml_node> salons;  // folded name -> salon
  for (pugi::xml_node s = screen.child("salons").child("salon_def"); s; s = s.next_sibling("salon_def")) {
    // On duplicate folded names, the first salon is kept.
    salons.emplace(FoldKey(s.attribute("name").value()), s);
    for (const char* graph : {"worker_paths", "client_paths"})
      if (pugi::xml_node g = s.child(graph)) CheckGraph(g, host);
  }
  for (pugi::xml_node level = screen.child("levels").child("level"); level;
       level = level.next_sibling("level")) {
    const std::string file = Param(level, "filename").value();
    if (file.empty()) {
      host.ReportAt(level, "level without \"filename\" has no definition");
      continue;
    }
    pugi::xml_node root = host.ReadDefinition(level, file);
    if (!root) continue;
    const std::string type =
        root.attribute("type").empty() ? kDefaultLevelType : root.attribute("type").value();
    // Creation or load failures are already reported by the host.
    Ref<TAbstractObject> object = host.LoadObjectAt(root, type);
    if (!object) continue;
    if (!IsLevelDefinition(object.get())) {
      host.ReportAt(root, "type '" + type + "' is not a level definition; the level does not start");
      continue;
    }
    // The reference's parameters win over the file's.
    pugi::xml_attribute named = Param(level, "SalonName");
    // The SalonName lookup falls back from the reference to the file, then to "1".
    if (!named) named = Param(root, "SalonName");
    const std::string salon = named ? named.value() : "1";
    if (!salons.count(FoldKey(salon)))
      host.ReportAt(level, "salon '" + salon + "' does not exist; the level does not start");
  }
}

}  // namespace kalio::datacheck
