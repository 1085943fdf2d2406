#include "check.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "check_board.h"
#include "check_levels.h"
#include "check_shop.h"
#include "client_data_check.h"
#include "engine/engine_settings.h"
#include "engine/image_decoders.h"
#include "engine/resource_interfaces.h"
#include "framework/cipher.h"
#include "framework/class_registry.h"
#include "framework/expression.h"
#include "framework/multi_languages.h"
#include "framework/params.h"
#include "framework/path_function_classes.h"
#include "framework/persist_object.h"
#include "framework/resource_reader.h"
#include "framework/zip_reader.h"
#include "platform/input_script.h"
#include "platform/os.h"
#include "platform/trace_log.h"
#include "recording_storage.h"
#include "widgets/button_control.h"
#include "widgets/control_widget.h"
#include "widgets/flash_scenario.h"
#include "widgets/text_widget.h"
#include "widgets/widget_classes.h"

namespace kalio::datacheck {

std::string Finding::Line() const { return file + ": " + element + ": " + message; }

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// As the storage's boolean reader with the default "no".
bool IsYes(pugi::xml_node e, const char* name) {
  const std::string v = e.attribute(name).value();
  return v == "yes" || v == "-1";
}

// Values built from template parameters are only known when the template is
// used.
bool HasMacro(const std::string& v) { return v.find('%') != std::string::npos; }

// The elements a loader creates a function from.
bool IsFunctionElement(pugi::xml_node e) {
  const std::string name = e.name();
  return name == "function_widget" || name == "preparation_function" || name == "function";
}

// A composite path walks its sub-paths, an arbitrary one computes its
// sub-functions: without them the point never moves.
bool HasSegments(pugi::xml_node path, bool pathsOnly);

// Template markup is checked as a document of its own (Checker::CheckTemplates).
bool InTemplateText(pugi::xml_node e) {
  for (pugi::xml_node n = e.parent(); n && n.type() == pugi::node_element; n = n.parent())
    if (std::string(n.name()) == "widgetstring") return true;
  return false;
}

// ---- What a registered type is ------------------------------------------------

struct TypeTraits {
  bool known = false;
  // What the type's registration declares it asks for by name.
  TypeFacts facts;
  bool widget = false;
  bool group = false;
  bool control = false;
  bool button = false;
  bool text = false;
  bool image = false;
  bool function = false;
  bool path = false;
  // A path made of sub-paths (composite) or of sub-functions (arbitrary).
  bool compositePath = false;
  bool arbitraryPath = false;
  bool flashStep = false;
  bool eval = false;
};

const TypeTraits& TraitsOf(const std::string& type) {
  static std::map<std::string, TypeTraits> cache;
  const std::string key = Lower(type);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  TypeTraits t;
  if (const ClassRecord* record = TClassesRegistry::Instance().Find(type)) {
    t.known = true;
    t.facts = record->facts;
    try {
      Ref<TAbstractObject> probe = CreateWithParams(*record, "");
      TAbstractObject* p = probe.get();
      t.widget = dynamic_cast<IWidget*>(p) != nullptr;
      t.group = dynamic_cast<TVisualGroupWidget*>(p) != nullptr;
      t.control = dynamic_cast<TControlWidget*>(p) != nullptr;
      t.button = dynamic_cast<TButtonControl*>(p) != nullptr;
      t.text = dynamic_cast<TTextWidget*>(p) != nullptr;
      t.image = dynamic_cast<IImageResource*>(p) != nullptr;
      t.function = dynamic_cast<IFunction*>(p) != nullptr;
      t.path = dynamic_cast<IPathFunction*>(p) != nullptr;
      t.compositePath = dynamic_cast<TCompositePathFunction*>(p) != nullptr;
      t.arbitraryPath = dynamic_cast<TArbitraryPathFunction*>(p) != nullptr;
      t.flashStep = dynamic_cast<TFlashScenario*>(p) != nullptr;
      t.eval = dynamic_cast<TEvalFunction*>(p) != nullptr;
    } catch (const std::exception&) {
    }
  }
  return cache.emplace(key, t).first->second;
}

bool HasSegments(pugi::xml_node path, bool pathsOnly) {
  for (pugi::xml_node f = path.child("functions").child("function"); f; f = f.next_sibling("function")) {
    const TypeTraits& t = TraitsOf(f.attribute("type").value());
    if (pathsOnly ? t.path : t.function) return true;
  }
  return false;
}

// ---- Files as the game resolves them -----------------------------------------

enum class Resolve { Exact, CaseDiffers, Missing };

struct Resolution {
  Resolve result = Resolve::Missing;
  std::string actual;  // the spelling found, when the case differs
};

// The directory entry whose name equals name exactly, else ignoring case.
bool FindEntry(const fs::path& dir, const std::string& name, std::string& found, bool& exact) {
  std::error_code ec;
  if (fs::exists(dir / name, ec) && !ec) {
    // The file system may itself ignore case: compare with the listing.
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
      if (it->path().filename().string() == name) {
        found = name;
        exact = true;
        return true;
      }
  }
  ec.clear();
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (SameIgnoringCase(entry, name)) {
      found = entry;
      exact = false;
      return true;
    }
  }
  return false;
}

std::vector<std::string> SplitDataPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  const std::string app = "%apppath%";
  for (size_t at = path.find(app); at != std::string::npos; at = path.find(app)) path.erase(at, app.size());
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(path);
  while (std::getline(in, part, '\\'))
    if (!part.empty() && part != ".") parts.push_back(part);
  return parts;
}

// Walks the data path from the application folder, component by component,
// into folders first and into a pack where a folder is missing (a folder
// always wins over a pack of the same name, as in the game's search).
Resolution ResolveDataPath(const fs::path& root, const std::string& dataPath) {
  Resolution r;
  if (SameIgnoringCase(dataPath.substr(0, std::min<size_t>(4, dataPath.size())), "res:")) return r;
  const std::vector<std::string> parts = SplitDataPath(dataPath);
  if (parts.empty()) return r;
  fs::path dir = root;
  std::string spelled;
  bool allExact = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string found;
    bool exact = false;
    const bool last = i + 1 == parts.size();
    std::error_code ec;
    if (FindEntry(dir, parts[i], found, exact) && (last || fs::is_directory(dir / found, ec))) {
      allExact = allExact && exact;
      spelled += (spelled.empty() ? "" : "\\") + found;
      dir /= found;
      if (last) {
        if (!fs::is_regular_file(dir, ec)) return r;
        r.result = allExact ? Resolve::Exact : Resolve::CaseDiffers;
        r.actual = spelled;
        return r;
      }
      continue;
    }
    if (last) return r;
    // A pack standing in for the folder: BASE.rpk, or BASE as a file.
    std::string packName;
    bool packExact = false;
    if (!FindEntry(dir, parts[i] + PackExtension(), packName, packExact) &&
        !(FindEntry(dir, parts[i], packName, packExact) && fs::is_regular_file(dir / packName, ec)))
      return r;
    auto zip = ZipArchive::Open(ZipSource::FromFile((dir / packName).string()));
    if (!zip) return r;
    std::string entry;
    for (size_t k = i + 1; k < parts.size(); ++k) entry += (entry.empty() ? "" : "/") + parts[k];
    spelled += (spelled.empty() ? "" : "\\") + packName;
    for (size_t e = 0; e < zip->Count(); ++e) {
      const std::string& name = zip->Entry(e).name;
      if (!SameIgnoringCase(name, entry)) continue;
      r.result = allExact && packExact && name == entry ? Resolve::Exact : Resolve::CaseDiffers;
      r.actual = spelled + ":" + name;
      return r;
    }
    return r;
  }
  return r;
}

// ---- Documents ----------------------------------------------------------------

struct Doc {
  std::string file;    // the data path findings name
  std::string prefix;  // element path of the place the document sits in (templates)
  Ref<IHierStorage> root;
  pugi::xml_document mirror;
  ReadLog log;
  // Elements whose type is not registered: their content is nobody's.
  std::set<const void*> untyped;
  // Elements whose own attributes and children are not judged (their
  // reader is unknown) but whose content is.
  std::set<const void*> unjudged;
  // Extra attribute and child names an outside reader takes from an element.
  std::map<const void*, std::set<std::string>> allowed;
};

std::string ElementPath(const Doc& doc, pugi::xml_node e) {
  std::vector<std::string> steps;
  for (pugi::xml_node n = e; n && n.type() == pugi::node_element; n = n.parent()) {
    std::string step = n.name();
    const std::string name = n.attribute("name").value();
    if (!name.empty()) step += "[" + name + "]";
    steps.push_back(step);
  }
  std::string path = doc.prefix;
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
  return path;
}

// What the game does with a resource file that does not load: the finding
// that the file does not load says so.
std::string ResourceFileLost(const std::string& dataPath) {
  return "; the game logs \" TEngine.LoadResources: Error file data = " + dataPath +
         "\" and defines none of its resources";
}

class Checker : public LevelDataHost {
 public:
  explicit Checker(const CheckOptions& options) : options_(options) {}

  std::vector<Finding> Run();

  // LevelDataHost
  void ReportAt(pugi::xml_node element, const std::string& message) override;
  pugi::xml_node ReadDefinition(pugi::xml_node from, const std::string& dataPath) override;
  Ref<TAbstractObject> LoadObjectAt(pugi::xml_node element, const std::string& type) override;

 private:
  void Report(const std::string& file, const std::string& element, const std::string& message) {
    findings_.push_back({file, element, message});
  }
  void Report(const Doc& doc, pugi::xml_node e, const std::string& message) {
    Report(doc.file, ElementPath(doc, e), message);
  }

  // consequence: what the game does when the file does not load, added to
  // the finding that says so.
  bool CheckFile(const std::string& fromFile, const std::string& fromElement, const std::string& dataPath,
                 const std::string& consequence = "");
  Doc* LoadDoc(const std::string& dataPath, bool encrypted, const std::string& consequence = "");
  Doc* AddDoc(const std::string& file, const std::string& prefix, Ref<IHierStorage> root, std::string* error);
  // The document an element of a mirror belongs to.
  Doc* DocOf(pugi::xml_node element);
  Ref<IHierStorage> Wrapped(Doc& doc, pugi::xml_node e);
  Ref<TAbstractObject> LoadObject(Doc& doc, pugi::xml_node e, const std::string& type);

  void CheckGame(Doc& game);
  void CheckResourceFile(const std::string& dataPath);
  void CheckImage(Doc& doc, pugi::xml_node r, const std::string& file);
  void CheckCustomSettings(const std::string& dataPath, const std::string& key);
  void CheckLanguage();
  void CheckScripts();
  void CheckTemplates(Doc& doc);
  void ScanFunction(Doc& doc, pugi::xml_node e);
  void ScanFlashStep(Doc& doc, pugi::xml_node e);
  // Every group between e and its window must let the mouse in.
  void NeedOpenGroups(Doc& doc, pugi::xml_node e, const std::string& what);

  void ScanDoc(Doc& doc);
  void ScanReads(Doc& doc, pugi::xml_node e);
  void ScanWidget(Doc& doc, pugi::xml_node e);
  bool TemplateReachable(pugi::xml_node e, const std::string& name);
  void NeedScreen(const std::string& file, const std::string& element, const std::string& name,
                  const std::string& what);
  bool ScreenExists(const std::string& name) const { return screens_.count(Lower(name)) > 0; }
  bool FindWidgetPath(pugi::xml_node window, const std::string& path);

  CheckOptions options_;
  fs::path root_;
  std::vector<Finding> findings_;
  std::vector<std::unique_ptr<Doc>> docs_;
  std::set<std::string> resources_;                // lower-cased names
  std::map<std::string, pugi::xml_node> screens_;  // lower-cased name -> window element
  struct Use {
    std::string file, element, name;
  };
  std::vector<Use> resourceUses_;
  std::vector<Use> screenUses_;
};

bool Checker::CheckFile(const std::string& fromFile, const std::string& fromElement,
                        const std::string& dataPath, const std::string& consequence) {
  const Resolution r = ResolveDataPath(root_, dataPath);
  if (r.result == Resolve::Missing) {
    Report(fromFile, fromElement, "file '" + dataPath + "' not found" + consequence);
    return false;
  }
  if (r.result == Resolve::CaseDiffers)
    Report(fromFile, fromElement, "file '" + dataPath + "' differs in letter case from '" + r.actual + "'");
  return true;
}

// Reads and parses a definition file; encrypted ones are decrypted with the
// game data key, as the engine's loaders do.
Doc* Checker::LoadDoc(const std::string& dataPath, bool encrypted, const std::string& consequence) {
  std::string raw;
  if (!ReadResourceText(dataPath, raw)) {
    Report(dataPath, "", "can not be read" + consequence);
    return nullptr;
  }
  std::string text = raw;
  if (encrypted) {
    const size_t first = raw.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (first != std::string::npos && raw[first] == '<') {
      Report(dataPath, "",
             "is plain XML; the game reads it as cipher text with the game data key" + consequence);
      return nullptr;
    }
    text = LoadCryptFile(dataPath, Environment().gameDataKey);
  }
  std::string error;
  Ref<IHierStorage> root = CreateStorageFromUTF8(text, &error);
  if (!root) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    const bool looksLikeXml = first != std::string::npos && text[first] == '<' &&
                              std::count_if(text.begin(), text.end(),
                                            [](char c) { return static_cast<unsigned char>(c) < 9; }) == 0;
    if (encrypted && !looksLikeXml)
      Report(dataPath, "", "does not decrypt to XML with the game data key" + consequence);
    else
      Report(dataPath, "", "XML error: " + error + consequence);
    return nullptr;
  }
  return AddDoc(dataPath, "", root, nullptr);
}

Doc* Checker::AddDoc(const std::string& file, const std::string& prefix, Ref<IHierStorage> root,
                     std::string* error) {
  auto doc = std::make_unique<Doc>();
  doc->file = file;
  doc->prefix = prefix;
  doc->root = root;
  Ref<IHierStorageRoot> storage = GetRootStorage(root.get());
  const std::string xml = storage ? storage->GetXmlText() : root->GetXml();
  const pugi::xml_parse_result parsed = doc->mirror.load_string(xml.c_str());
  if (!parsed) {
    if (error) *error = parsed.description();
    return nullptr;
  }
  docs_.push_back(std::move(doc));
  return docs_.back().get();
}

Doc* Checker::DocOf(pugi::xml_node element) {
  for (const auto& doc : docs_)
    if (doc->mirror == element.root()) return doc.get();
  return nullptr;
}

void Checker::ReportAt(pugi::xml_node element, const std::string& message) {
  if (Doc* doc = DocOf(element)) Report(*doc, element, message);
}

pugi::xml_node Checker::ReadDefinition(pugi::xml_node from, const std::string& dataPath) {
  Doc* doc = DocOf(from);
  if (!doc || !CheckFile(doc->file, ElementPath(*doc, from), dataPath)) return {};
  Doc* read = LoadDoc(dataPath, true);
  return read ? read->mirror.document_element() : pugi::xml_node();
}

Ref<TAbstractObject> Checker::LoadObjectAt(pugi::xml_node element, const std::string& type) {
  Doc* doc = DocOf(element);
  return doc ? LoadObject(*doc, element, type) : nullptr;
}

// The storage node of a mirror element, reached through recording nodes
// from the root (so the path itself counts as read, as a loader would).
Ref<IHierStorage> Checker::Wrapped(Doc& doc, pugi::xml_node e) {
  std::vector<std::pair<std::string, int>> steps;
  for (pugi::xml_node n = e; n.parent() && n.parent().type() == pugi::node_element; n = n.parent()) {
    int index = 0;
    for (pugi::xml_node s = n.previous_sibling(n.name()); s; s = s.previous_sibling(n.name())) ++index;
    steps.emplace_back(n.name(), index);
  }
  Ref<IHierStorage> node = WrapForRecording(doc.root, doc.mirror.document_element(), &doc.log);
  for (auto it = steps.rbegin(); node && it != steps.rend(); ++it)
    node = node->GetChild(it->first, it->second);
  return node;
}

// Creates the element's object by type and loads it through recording
// nodes; an unregistered type is reported and its content left alone.
Ref<TAbstractObject> Checker::LoadObject(Doc& doc, pugi::xml_node e, const std::string& type) {
  if (!TraitsOf(type).known) {
    Report(doc, e, "unknown type '" + type + "'");
    doc.untyped.insert(e.internal_object());
    return nullptr;
  }
  // What the loaders log is what the game would log: a value they could
  // not take.
  std::vector<std::string> logged;
  tracelog::SetEcho([&logged](const std::string& line) {
    const size_t dash = line.find(" - ");
    logged.push_back(dash == std::string::npos ? line : line.substr(dash + 3));
  });
  Ref<TAbstractObject> object;
  try {
    object = CreateObject(type, e.attribute("name").value());
    Ref<IHierStorage> node = Wrapped(doc, e);
    if (auto* persist = dynamic_cast<IStoragePersist*>(object.get()); persist && node)
      persist->Load(node.get());
  } catch (const std::exception& ex) {
    Report(doc, e, std::string("loading fails: ") + ex.what());
    object = nullptr;
  }
  tracelog::SetEcho(nullptr);
  for (const std::string& line : logged)
    // The flash step's scan reports this one at the step itself; an
    // expression that does not parse is reported at its function
    // (ScanFunction), also where the game never binds it (templates).
    if (!line.ends_with(TFlashScenario::kUnequalCounts) && line.rfind("TEvalFunction.InitParser:", 0) != 0)
      Report(doc, e, "loading logs: " + line);
  return object;
}

void Checker::NeedScreen(const std::string& file, const std::string& element, const std::string& name,
                         const std::string& what) {
  if (name.empty() || HasMacro(name)) return;
  screenUses_.push_back({file, element, name + "\n" + what});
}

// ---- The game definition ------------------------------------------------------

void Checker::CheckGame(Doc& game) {
  pugi::xml_node root = game.mirror.document_element();
  const std::string type = root.attribute("type").value();
  // The engine reads these before it creates the object; the rest of the
  // layout is the game object's, which its own loader notes.
  game.allowed[root.internal_object()] = {"name",
                                          "type",
                                          "splashlogosgs",
                                          "splashgs",
                                          "closequerygs",
                                          "maings",
                                          "params",
                                          "global_replaceable_object_params",
                                          "custom_settings",
                                          "cursors",
                                          "resourcefiles",
                                          "sounds",
                                          "gamescreens"};
  if (TraitsOf(type).known) {
    LoadObject(game, root, type);
  } else {
    Report(game, root, "unknown type '" + type + "'");
  }

  // Screens first: their names are what actions and scripts refer to.
  const pugi::xml_node screens = root.child("gamescreens");
  std::set<std::string> screenTypes;  // as registered
  for (pugi::xml_node s = screens.child("gamescreen"); s; s = s.next_sibling("gamescreen")) {
    const std::string name = s.attribute("name").value();
    const std::string stype = s.attribute("type").value();
    if (!screens_.emplace(Lower(name), s.child("window")).second)
      Report(game, s, "second screen named '" + name + "' (the game keeps the first)");
    if (const ClassRecord* record = TClassesRegistry::Instance().Find(stype))
      screenTypes.insert(record->name);
    game.allowed[s.internal_object()] = {"name", "type", "cursor_name", "window"};
    if (TraitsOf(stype).known) {
      LoadObject(game, s, stype);
    } else {
      // Every screen keeps its widgets in the same window, so the window is
      // checked whatever the screen's own type reads.
      Report(game, s, "unknown type '" + stype + "'");
      game.unjudged.insert(s.internal_object());
    }
    pugi::xml_node window = s.child("window");
    if (!window) {
      Report(game, s, "screen has no window");
      continue;
    }
    // The screen reads the window's position and load flag and its music.
    game.allowed[window.internal_object()] = {"left", "top", "FlagLoadWidgetsWithGameScreen", "musics"};
    if (pugi::xml_node musics = window.child("musics")) game.log.At(musics).consumed = true;
    LoadObject(game, window, "appearance_effect_widget");
    // A screen asks its window for templates.
    for (const std::string& name : TraitsOf(stype).facts.templates)
      if (!TemplateReachable(window, name)) Report(game, window, "template '" + name + "' not found");
  }

  // The levels and salons the level screens play, and the clients they
  // send in.
  for (pugi::xml_node s = screens.child("gamescreen"); s; s = s.next_sibling("gamescreen")) {
    if (s.child("levels") || s.child("salons")) {
      CheckLevelData(s, *this);
      CheckBoardData(s, *this);
    }
    CheckClientData(s, *this);
    CheckShopData(s, *this);
  }

  // The start-up sequence: an absent logo, splash or quit screen is allowed
  // by default, one the definition names is not; the main screen must exist.
  for (const char* attr : {"splashlogosgs", "splashgs", "closequerygs"}) {
    const std::string name = root.attribute(attr).value();
    NeedScreen(game.file, ElementPath(game, root), name, attr);
  }
  const std::string mainName = root.attribute("maings") ? root.attribute("maings").value() : "GS_Main";
  NeedScreen(game.file, ElementPath(game, root), mainName, "maings");
  // Screens a screen type names without "optional" must exist.
  for (const std::string& screenType : screenTypes)
    for (const std::string& name : TraitsOf(screenType).facts.screens)
      NeedScreen(game.file, ElementPath(game, screens), name, "a screen of type '" + screenType + "'");

  for (pugi::xml_node c = root.child("custom_settings").child("custom_setting"); c;
       c = c.next_sibling("custom_setting")) {
    const std::string file = c.attribute("filename").value();
    if (!file.empty() && CheckFile(game.file, ElementPath(game, c), file))
      CheckCustomSettings(file, c.attribute("key").value());
  }

  for (pugi::xml_node f = root.child("resourcefiles").child("resourcefile"); f;
       f = f.next_sibling("resourcefile")) {
    const std::string file = f.attribute("filename").value();
    if (file.empty()) {
      Report(game, f, "resource file without \"filename\"");
      continue;
    }
    if (CheckFile(game.file, ElementPath(game, f), file, ResourceFileLost(file))) CheckResourceFile(file);
  }
}

void Checker::CheckResourceFile(const std::string& dataPath) {
  Doc* doc = LoadDoc(dataPath, true, ResourceFileLost(dataPath));
  if (!doc) return;
  pugi::xml_node content = doc->mirror.document_element().child("content");
  // As the engine walks it: the content's resources, each by its type.
  Ref<IHierStorage> root = WrapForRecording(doc->root, doc->mirror.document_element(), &doc->log);
  root->GetChildCount("content");
  if (Ref<IHierStorage> c = root->GetChild("content", 0)) c->GetChildCount("resource");
  for (pugi::xml_node r = content.child("resource"); r; r = r.next_sibling("resource")) {
    const std::string name = r.attribute("name").value();
    resources_.insert(Lower(name));
    LoadObject(*doc, r, r.attribute("type").value());
  }
  // Members of groups are resources too.
  for (pugi::xpath_node x : doc->mirror.select_nodes("//resource")) {
    pugi::xml_node r = x.node();
    resources_.insert(Lower(r.attribute("name").value()));
    const std::string file = r.attribute("file").value();
    if (file.empty() || !TraitsOf(r.attribute("type").value()).known) continue;
    if (CheckFile(doc->file, ElementPath(*doc, r), file) && TraitsOf(r.attribute("type").value()).image)
      CheckImage(*doc, r, file);
    std::string fonts = r.attribute("fonts").value();
    std::istringstream in(fonts);
    for (std::string font; std::getline(in, font, ',');)
      if (!font.empty()) resourceUses_.push_back({doc->file, ElementPath(*doc, r), font});
  }
}

// A custom-settings file: read with its own key (none: plain text), its
// commands patch screens by name.
void Checker::CheckCustomSettings(const std::string& dataPath, const std::string& key) {
  std::string error;
  Ref<IHierStorage> root = CreateStorageFromUTF8(LoadCryptFile(dataPath, key), &error);
  if (!root) {
    Report(dataPath, "", key.empty() ? "XML error: " + error : "does not parse with its key: " + error);
    return;
  }
  Doc* doc = AddDoc(dataPath, "", root, nullptr);
  if (!doc) return;
  for (pugi::xml_node c = doc->mirror.document_element().child("commands").child("command"); c;
       c = c.next_sibling("command")) {
    const std::string type = c.attribute("type").value();
    if (!TraitsOf(type).known) {
      Report(*doc, c, "unknown type '" + type + "'");
      doc->untyped.insert(c.internal_object());
    }
    NeedScreen(doc->file, ElementPath(*doc, c), c.attribute("gamescreenname").value(), "the command");
  }
}

// An image the decoder refuses leaves its resource without a surface, and
// nothing draws: the game says nothing about it.
void Checker::CheckImage(Doc& doc, pugi::xml_node r, const std::string& file) {
  const std::string format = Lower(r.attribute("format").value());
  std::string bytes, error;
  DecodedImage image;
  if (format == "png") {
    if (ReadResourceText(file, bytes) && !DecodePng(bytes, image, error))
      Report(doc, r, "file '" + file + "' does not decode as PNG: " + error);
  } else if (format == "jpeg") {
    if (ReadResourceText(file, bytes) && !DecodeJpeg(bytes, image, error))
      Report(doc, r, "file '" + file + "' does not decode as JPEG: " + error);
  } else if (format == "jpng" && file.size() > 4) {
    // The colour comes from the JPEG beside the PNG, which holds the alpha.
    if (ReadResourceText(file, bytes) && (!DecodePng(bytes, image, error) || !image.grey))
      Report(doc, r, "file '" + file + "' is not a greyscale PNG mask" + (error.empty() ? "" : ": " + error));
    const std::string jpeg = file.substr(0, file.size() - 4) + ".jpg";
    if (CheckFile(doc.file, ElementPath(doc, r), jpeg) && ReadResourceText(jpeg, bytes) &&
        !DecodeJpeg(bytes, image, error))
      Report(doc, r, "file '" + jpeg + "' does not decode as JPEG: " + error);
  } else {
    Report(doc, r, "image without \"format\" (png, jpeg or jpng) is never decoded");
  }
}

void Checker::CheckLanguage() {
  const std::string file = Environment().languageFile;
  if (!CheckFile(file, "", file)) return;
  TMultiLanguages table;
  if (!table.LoadFile(file))
    Report(file, "", "language file does not load (unreadable, not XML, or no \"strings\")");
}

// ---- Templates -----------------------------------------------------------------

bool Checker::TemplateReachable(pugi::xml_node e, const std::string& name) {
  for (pugi::xml_node n = e; n && n.type() == pugi::node_element; n = n.parent())
    for (pugi::xml_node f = n.child("widgetfactories").child("widgetfactory"); f;
         f = f.next_sibling("widgetfactory"))
      if (SameIgnoringCase(f.attribute("name").value(), name)) return true;
  return false;
}

// The widget inside every template is a definition of its own: it is parsed
// and loaded like a group's child, with its macros left as written.
void Checker::CheckTemplates(Doc& doc) {
  std::vector<pugi::xml_node> factories;
  for (pugi::xpath_node x : doc.mirror.select_nodes("//widgetfactory")) factories.push_back(x.node());
  for (pugi::xml_node f : factories) {
    if (doc.untyped.count(f.internal_object())) continue;
    pugi::xml_node ws = f.child("widgetstring");
    std::string text;
    if (ws.first_child() && ws.first_child().type() == pugi::node_element) {
      std::ostringstream out;
      for (pugi::xml_node c = ws.first_child(); c; c = c.next_sibling()) c.print(out, "", pugi::format_raw);
      text = out.str();
    } else {
      text = ws.text().get();
    }
    if (text.empty()) continue;
    std::string error;
    Ref<IHierStorage> root = CreateStorageFromUTF8(text, &error);
    const std::string where = ElementPath(doc, f);
    if (!root) {
      Report(doc.file, where, "template text is not XML: " + error);
      continue;
    }
    Doc* inner = AddDoc(doc.file, where + "/widgetstring", root, &error);
    if (!inner) continue;
    pugi::xml_node w = inner->mirror.document_element();
    if (HasMacro(w.attribute("type").value())) continue;
    LoadObject(*inner, w, w.attribute("type").value());
    ScanDoc(*inner);
  }
}

// ---- Scans over a loaded document ------------------------------------------------

void Checker::ScanDoc(Doc& doc) {
  pugi::xml_node root = doc.mirror.document_element();
  // Types first: the content of an element nobody could create is not
  // looked at further.
  static const std::set<std::string> created = {"widget", "resource", "gamescreen", "widgetfactory"};
  for (pugi::xpath_node x : doc.mirror.select_nodes("//*[@type]")) {
    pugi::xml_node e = x.node();
    if (e == root || doc.untyped.count(e.internal_object()) || doc.unjudged.count(e.internal_object()) ||
        InTemplateText(e))
      continue;
    const std::string type = e.attribute("type").value();
    const ElementReads* reads = doc.log.Find(e);
    const bool typed = created.count(e.name()) || (reads && reads->attributes.count("type"));
    if (!typed || HasMacro(type) || TraitsOf(type).known) continue;
    bool inside = false;
    for (pugi::xml_node n = e.parent(); n && n.type() == pugi::node_element; n = n.parent())
      inside = inside || (n != root && doc.untyped.count(n.internal_object()));
    if (inside) continue;
    Report(doc, e,
           std::string(IsFunctionElement(e) ? "unknown function type '" : "unknown type '") + type + "'");
    doc.untyped.insert(e.internal_object());
  }
  ScanReads(doc, root);
  for (pugi::xpath_node x : doc.mirror.select_nodes("//*")) {
    pugi::xml_node e = x.node();
    bool owned = true;
    for (pugi::xml_node n = e; n && n.type() == pugi::node_element; n = n.parent())
      if (n != root && doc.untyped.count(n.internal_object())) owned = false;
    if (!owned || InTemplateText(e)) continue;
    const std::string where = ElementPath(doc, e);
    const std::string resource = e.attribute("resourcename").value();
    if (!resource.empty() && !HasMacro(resource)) resourceUses_.push_back({doc.file, where, resource});
    if (Lower(e.attribute("actiontype").value()) == "showgamescreen")
      NeedScreen(doc.file, where, e.attribute("gamescreenname").value(), "the button's action");
    const std::string next = e.attribute("next").value();
    const std::string show = "showgamescreen:";
    if (SameIgnoringCase(next.substr(0, std::min(next.size(), show.size())), show)) {
      const std::string rest = next.substr(show.size());
      NeedScreen(doc.file, where, rest.substr(0, rest.find(':')), "\"next\"");
    }
    const std::string outstorage = e.attribute("_outstorage").value();
    if (!outstorage.empty()) {
      Ref<IParamCollection> ref = ParamsFromString(outstorage);
      Ref<IParam> file = ref ? ref->GetItem(Value("file")) : nullptr;
      if (file) CheckFile(doc.file, where, file->GetValue().AsString());
    }
    if (std::string(e.name()) == "widget" || e == root || std::string(e.name()) == "window")
      ScanWidget(doc, e);
    if (IsFunctionElement(e)) ScanFunction(doc, e);
  }
}

// A type in a function's place that is no function (the loader drops it),
// and paths without segments.
void Checker::ScanFunction(Doc& doc, pugi::xml_node e) {
  const std::string type = e.attribute("type").value();
  if (type.empty() || HasMacro(type)) return;
  const TypeTraits& t = TraitsOf(type);
  if (!t.known) return;  // reported as an unknown type
  if (!t.function) {
    Report(doc, e, "type '" + type + "' is not a function type");
    return;
  }
  if ((t.compositePath && !HasSegments(e, true)) || (t.arbitraryPath && !HasSegments(e, false)))
    Report(doc, e, "path with no segments: its point never moves");
  if (t.eval) {
    // The game parses it when the function is bound, with the declared
    // cells as its variables.
    const std::string expression = e.attribute("expression").value();
    if (HasMacro(expression)) return;
    std::vector<float> cells(256);
    TExpression parser;
    size_t used = 0;
    for (pugi::xml_node d = e.child("paramdefs").child("paramdef"); d && used < cells.size();
         d = d.next_sibling("paramdef"))
      parser.DefineVariable(d.attribute("name").value(), &cells[used++]);
    std::string error;
    if (!parser.Parse(expression, &error)) Report(doc, e, "expression does not parse: " + error);
  }
}

// Attributes and child elements of every element a loader visited that no
// loader read.
void Checker::ScanReads(Doc& doc, pugi::xml_node e) {
  if (e != doc.mirror.document_element() && doc.untyped.count(e.internal_object())) return;
  const ElementReads* reads = doc.log.Find(e);
  if (reads && reads->consumed) return;
  if (reads && reads->visited && !doc.unjudged.count(e.internal_object())) {
    std::set<std::string> allowed = {"name", "type"};
    if (auto it = doc.allowed.find(e.internal_object()); it != doc.allowed.end())
      allowed.insert(it->second.begin(), it->second.end());
    // A widget's own extra parameters and aliases are properties it has.
    for (const char* list : {"extraparams", "aliases"})
      if (Ref<IParamCollection> params = ParamsFromString(e.attribute(list).value()))
        for (int i = 0; i < params->Count(); ++i)
          if (Ref<IParam> p = params->ParamAt(i)) allowed.insert(p->GetName());
    const std::string type = e.attribute("type").value();
    const std::string owner = type.empty() ? std::string(e.name()) : type;
    for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute())
      if (!reads->attributes.count(a.name()) && !allowed.count(a.name()))
        Report(doc, e, "property '" + std::string(a.name()) + "' is unknown to '" + owner + "'");
    for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      if (!reads->children.count(c.name()) && !allowed.count(c.name())) {
        Report(doc, c, "element '" + std::string(c.name()) + "' is unknown to '" + owner + "'");
        continue;
      }
      ScanReads(doc, c);
    }
    return;
  }
  for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) ScanReads(doc, c);
}

// The traps of interactive widgets, and templates a type asks for by name.
void Checker::ScanWidget(Doc& doc, pugi::xml_node e) {
  const std::string type = e.attribute("type").value();
  const bool window = std::string(e.name()) == "window" && e.parent().name() == std::string("gamescreen");
  const TypeTraits& t = window ? TraitsOf("appearance_effect_widget") : TraitsOf(type);
  if (!t.known || !t.widget) return;
  // Inside a template the group chain is the one it is created in, which
  // only the running game knows.
  const bool inTemplate = !doc.prefix.empty();
  if (!inTemplate)
    for (const std::string& name : t.facts.templates)
      if (!TemplateReachable(e, name)) Report(doc, e, "template '" + name + "' not found");
  if (t.text && e.attribute("width").as_int(0) == 0) Report(doc, e, "text widget of width 0 shows nothing");
  if (t.flashStep) ScanFlashStep(doc, e);
  // Controls that only show something need no mouse.
  if (!t.control || t.facts.displayOnly) return;
  if (!IsYes(e, "enabled")) Report(doc, e, "control without enabled=\"yes\" ignores the player");
  if (!IsYes(e, "mousestop")) Report(doc, e, "control without mousestop=\"yes\" is never found by the mouse");
  NeedOpenGroups(doc, e, "the control");
  if (!t.button) return;
  for (pugi::xml_node c = e.child("widgets").child("widget"); c; c = c.next_sibling("widget"))
    if (IsYes(c, "mousestop"))
      Report(doc, c, "child of a button is a mouse stop and takes the button's clicks");
}

void Checker::NeedOpenGroups(Doc& doc, pugi::xml_node e, const std::string& what) {
  for (pugi::xml_node n = e.parent(); n && n.type() == pugi::node_element; n = n.parent()) {
    if (std::string(n.name()) == "window" || std::string(n.name()) == "widgetstring") break;
    if (std::string(n.name()) != "widget") continue;
    if (TraitsOf(n.attribute("type").value()).group && !IsYes(n, "mousestop"))
      Report(doc, n,
             "group holding " + what + " '" + std::string(e.attribute("name").value()) +
                 "' has no mousestop=\"yes\"");
  }
}

// The traps of flash steps: "left" or "top" where the anchor is meant, a
// step waiting for a release it never gets, and mouse stops left over that
// take the screen's clicks and do nothing with them. Unequal counts of
// "properties" and "value" are what the step's loader logs.
void Checker::ScanFlashStep(Doc& doc, pugi::xml_node e) {
  auto count = [](const std::string& list) -> long {
    return list.empty() ? 0 : 1 + std::count(list.begin(), list.end(), ';');
  };
  const std::string properties = e.attribute("properties").value();
  const long names = count(properties), values = count(e.attribute("value").value());
  if (names != values)
    Report(doc, e,
           std::to_string(names) + (names == 1 ? " name" : " names") + " in \"properties\" but " +
               std::to_string(values) + " in \"value\": the step stays idle");
  std::istringstream list(properties);
  for (std::string name; std::getline(list, name, ';');)
    if (name == "left" || name == "top")
      Report(doc, e,
             "step sets '" + name + "', which widgets only report: it moves 'anchor_" + name +
                 "', so write that");
  std::string duration = e.attribute("duration").value();
  duration.erase(0, duration.find_first_not_of(' '));
  duration.erase(duration.find_last_not_of(' ') + 1);
  const bool waits = SameIgnoringCase(duration, "waitmouseup");
  const bool mousestop = e.attribute("mousestop") ? IsYes(e, "mousestop") : waits;
  if (waits && !mousestop) {
    Report(doc, e, "step waits for a mouse release but is no mouse stop (mousestop=\"no\"): it never ends");
    return;
  }
  if (!mousestop) return;
  const bool acts = !std::string(e.attribute("properties").value()).empty() ||
                    !std::string(e.attribute("next").value()).empty() ||
                    !std::string(e.attribute("previos").value()).empty() || IsYes(e, "show_on_start") ||
                    IsYes(e, "hide_on_end") || IsYes(e, "dead_on_end") || IsYes(e, "linked_dead_on_end");
  if (!acts) {
    Report(doc, e, "mouse-stop step that does nothing takes the screen's clicks while it runs (left over?)");
    return;
  }
  NeedOpenGroups(doc, e, "the mouse-stop step");
}

// ---- Scripts ------------------------------------------------------------------------

// A "window:/a/b" path (or a path relative to the window) through the
// window's children by name.
bool Checker::FindWidgetPath(pugi::xml_node window, const std::string& path) {
  std::string rest = path;
  if (SameIgnoringCase(rest.substr(0, std::min<size_t>(7, rest.size())), "window:")) rest = rest.substr(7);
  std::vector<pugi::xml_node> stack = {window};
  std::istringstream in(rest);
  for (std::string step; std::getline(in, step, '/');) {
    if (step.empty() || step == ".") continue;
    if (step == "..") {
      if (stack.size() > 1) stack.pop_back();
      continue;
    }
    pugi::xml_node found;
    for (pugi::xml_node c = stack.back().child("widgets").child("widget"); c && !found;
         c = c.next_sibling("widget"))
      if (SameIgnoringCase(c.attribute("name").value(), step)) found = c;
    if (!found) return false;
    stack.push_back(found);
  }
  return true;
}

void Checker::CheckScripts() {
  for (const std::string& path : options_.scripts) {
    platform::ScriptParseResult parsed = platform::LoadInputScript(path);
    if (!parsed.ok) {
      Report(path, "", parsed.error);
      continue;
    }
    std::string current;
    for (const platform::ScriptCommand& c : parsed.script.commands) {
      const std::string where = "line " + std::to_string(c.line);
      std::string shown;
      if (c.kind == platform::ScriptCommandKind::ExpectScreen) shown = c.text;
      if (c.kind == platform::ScriptCommandKind::Extension &&
          (c.name == "showgamescreen" || c.name == "showscreen") && !c.args.empty())
        shown = c.args[0];
      if (!shown.empty()) {
        if (!ScreenExists(shown)) Report(path, where, "screen '" + shown + "' does not exist");
        current = shown;
        continue;
      }
      if (c.kind != platform::ScriptCommandKind::ClickWidget) continue;
      bool found = false;
      if (!current.empty() && ScreenExists(current)) {
        found = FindWidgetPath(screens_.at(Lower(current)), c.text);
      } else {
        for (const auto& [name, window] : screens_) found = found || FindWidgetPath(window, c.text);
      }
      if (!found)
        Report(path, where,
               "widget '" + c.text + "' not found" + (current.empty() ? "" : " on screen '" + current + "'"));
    }
  }
}

std::vector<Finding> Checker::Run() {
  std::error_code ec;
  const fs::path absolute = fs::absolute(options_.root, ec).lexically_normal();
  if (ec || !fs::is_directory(absolute, ec)) {
    Report(options_.root, "", "not a folder");
    return findings_;
  }
  root_ = absolute;
  std::string native = absolute.string();
  if (native.empty() || native.back() != '/') native += '/';
  // As the game sets up its folders: the executable sits in the
  // application folder, and packs carry the ".rpk" extension.
  os::SetApplicationFolder(native);
  SetProgramFolder(native);
  SetPackExtension(".rpk");
  ResetResourceReader();
  ClearStorageCache();
  Environment() = EngineEnvironment();

  std::string text;
  if (ResolveDataPath(root_, kStartupParamsFile).result != Resolve::Missing) {
    CheckFile(kStartupParamsFile, "", kStartupParamsFile);
    std::string error;
    if (ReadResourceText(kStartupParamsFile, text) && !ParseXmlBuffer(text, &error))
      Report(kStartupParamsFile, "", "XML error: " + error);
  }
  LoadStartupParams();

  if (CheckFile(kGameDefinitionFile, "", kGameDefinitionFile))
    if (Doc* game = LoadDoc(kGameDefinitionFile, true)) CheckGame(*game);
  CheckLanguage();

  // Templates add documents while the list is walked.
  for (size_t i = 0; i < docs_.size(); ++i) {
    if (!docs_[i]->prefix.empty()) continue;
    ScanDoc(*docs_[i]);
    CheckTemplates(*docs_[i]);
  }
  for (const Use& use : resourceUses_)
    if (!resources_.count(Lower(use.name)))
      Report(use.file, use.element, "resource '" + use.name + "' is not defined");
  for (const Use& use : screenUses_) {
    const size_t cut = use.name.find('\n');
    const std::string name = use.name.substr(0, cut);
    if (!ScreenExists(name))
      Report(use.file, use.element,
             "screen '" + name + "' named by " + use.name.substr(cut + 1) + " does not exist");
  }
  CheckScripts();
  ClearStorageCache();
  // A group holding several controls is named once.
  std::vector<Finding> unique;
  std::set<std::string> seen;
  for (const Finding& f : findings_)
    if (seen.insert(f.Line()).second) unique.push_back(f);
  return unique;
}

}  // namespace

std::vector<Finding> CheckApplication(const CheckOptions& options) { return Checker(options).Run(); }

}  // namespace kalio::datacheck
