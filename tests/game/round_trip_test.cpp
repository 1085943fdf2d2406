// Load, save, load, save: every registered type and every shipped definition
// file. The second save must equal the first, and what a definition says
// must survive its first save: an attribute or child element it gives that
// the save leaves out or changes is a value the type loses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "framework/cipher.h"
#include "framework/class_registry.h"
#include "framework/hier_storage.h"
#include "framework/persist_object.h"

namespace kalio {
namespace {

namespace fs = std::filesystem;

// The object saved into a fresh element named tag, as XML text.
std::string SaveXml(TAbstractObject* object, const std::string& tag) {
  // Creates an empty storage root whose element is named tag, so the element name comes from the
  // caller and not from the object. An empty string comes back when no root can be made or when
  // the object does not implement IStoragePersist, because dynamic_cast gives null then.
  Ref<IHierStorageRoot> root = CreateRootStorage(tag);
  auto* persist = dynamic_cast<IStoragePersist*>(object);
  if (!root || !persist) return "";
  // Save writes its attributes and children into the root element. The caller passes the
  // definition's own element name as the tag, so the saved element lines up with the given one
  // when CollectLosses compares them later.
  persist->Save(root->Root().get());
  return root->Root()->GetXml();
}

// The element's type created by name and loaded from it.
Ref<TAbstractObject> LoadXml(const std::string& xml) {
  // Parses the UTF-8 text into a storage node. When no node can be made from the text, this
  // returns nullptr without trying to create an object, and RoundTrip reports that as "does not
  // load".
  Ref<IHierStorage> node = CreateStorageFromUTF8(xml);
  return node ? CreateObjectFromNode(node.get()) : nullptr;
}

// Builds one step of a loss path. An element with a name attribute shows it in brackets, so a
// widget named r gives "widget[r]". An element without a name gets its index among same-named
// siblings instead, so the second unnamed frame gives "frame#1". An empty name attribute counts as
// no name.
std::string PathStep(pugi::xml_node e, int index) {
  std::string step = e.name();
  const std::string name = e.attribute("name").value();
  if (!name.empty()) return step + "[" + name + "]";
  return step + "#" + std::to_string(index);
}

// Attributes a loader also reads under another spelling; the save writes the
// usual one.
const std::map<std::string, std::string> kSpellings = {{"TotalUpdates", "total_updates"}};

// Values a loader replaces whatever the definition says, so that the save
// holds the replacement: the attribute of a child of the named element.
struct Replaced {
  // The name of the element that holds the element carrying the attribute. It is compared with the
  // parent of the given element, not with the given element itself.
  const char* parent;
  // The attribute name, compared exactly and case-sensitively against each attribute of the given
  // element.
  const char* attribute;
};
// The game keeps cursor widgets hidden and draws the current one itself.
const Replaced kReplaced[] = {{"cursor", "visible"}};

// True only when both the parent's element name and the attribute name match an entry. For
// example, in the Game definition the widget "pic" inside a cursor element has visible="no", and
// that attribute is skipped. The root element's parent is the document node, whose name is empty,
// so the root never matches "cursor".
bool IsReplaced(pugi::xml_node given, const char* attribute) {
  for (const Replaced& r : kReplaced)
    if (std::string(given.parent().name()) == r.parent && std::string(attribute) == r.attribute) return true;
  return false;
}

// What given says that saved does not: attributes missing or with another
// value, child elements missing (children are matched by name and order),
// one line each.
void CollectLosses(pugi::xml_node given, pugi::xml_node saved, const std::string& path, std::string& out) {
  // Only attributes the definition gives are checked. Extra attributes the save adds, such as
  // defaults, are never reported as losses.
  for (pugi::xml_attribute a = given.first_attribute(); a; a = a.next_attribute()) {
    // A replaced attribute is skipped whatever value the save holds, including no value at all.
    if (IsReplaced(given, a.name())) continue;
    pugi::xml_attribute s = saved.attribute(a.name());
    // The other spelling is tried only when the saved element lacks the attribute under the name
    // the definition used. A definition that says TotalUpdates is therefore satisfied by a saved
    // total_updates.
    if (auto spelled = kSpellings.find(a.name()); !s && spelled != kSpellings.end())
      s = saved.attribute(spelled->second.c_str());
    // Values are compared as exact strings. A numeric or boolean value that comes back in another
    // form, such as "1.5" saved as "1.50", is reported as a loss even though it reads back the
    // same.
    if (!s)
      out += path + ": \"" + a.name() + "\"=\"" + a.value() + "\" is not saved\n";
    else if (std::string(s.value()) != a.value())
      out += path + ": \"" + a.name() + "\"=\"" + a.value() + "\" is saved as \"" + s.value() + "\"\n";
  }
  // Counts, per element name, how many children of that name have been met so far. This lets the
  // k-th given child of a name be paired with the k-th saved child of the same name, whatever
  // other elements sit between them.
  std::map<std::string, int> seen;
  for (pugi::xml_node c = given.first_child(); c; c = c.next_sibling()) {
    // Text, comments and processing instructions are not compared; only element children are.
    if (c.type() != pugi::node_element) continue;
    // Post-increment gives the count before this child. The first frame gets 0 and the second gets
    // 1, which is also the index PathStep shows for unnamed elements.
    const int index = seen[c.name()]++;
    // Walks index steps along same-named siblings. For the second frame this is child("frame")
    // followed by one next_sibling("frame"). If the save has fewer elements of that name, match
    // becomes null and the loop stops early.
    pugi::xml_node match = saved.child(c.name());
    for (int i = 0; match && i < index; ++i) match = match.next_sibling(c.name());
    const std::string where = path + "/" + PathStep(c, index);
    // A missing element is reported once, and its subtree is not visited, so its own attributes
    // add no further lines.
    if (!match)
      out += where + ": element is not saved\n";
    else
      CollectLosses(c, match, where, out);
  }
}

// Load, save, load, save of one definition; an empty string when both
// saves agree and the first keeps everything the definition says.
std::string RoundTrip(const std::string& definition) {
  // The definition is parsed separately from the object load, so the text itself can be compared
  // against the save once the object has been written out.
  pugi::xml_document given;
  // load_string returns a parse result that converts to false on any XML error. The object loader
  // is not tried in that case.
  if (!given.load_string(definition.c_str())) return "the definition is not XML";
  // The root element name, such as "widget" or "resource", becomes the element name of both saves.
  // Either save can then be compared with the definition element to element.
  const std::string tag = given.document_element().name();
  // The first load creates the object from the definition text exactly as given.
  Ref<TAbstractObject> first = LoadXml(definition);
  if (!first) return "does not load";
  const std::string saved = SaveXml(first.get(), tag);
  // Reloading the first save proves that the save alone can reconstruct an object.
  Ref<TAbstractObject> second = LoadXml(saved);
  if (!second) return "its save does not load: " + saved;
  // typeid of a dereferenced polymorphic object gives its dynamic type. This catches a save that
  // loads as a base type or as a different registered type.
  if (typeid(*second.get()) != typeid(*first.get())) return "its save loads as another type: " + saved;
  // The second save comes from an object built only from the first save. If the two saves match,
  // saving is stable after one cycle.
  const std::string again = SaveXml(second.get(), tag);
  // The saves are compared as raw text. Attribute order, element order and formatting must all
  // match byte for byte, not just the values.
  if (again != saved) return "the second save differs:\n" + saved + "\n" + again;
  // The first save is parsed as XML so that its values can be matched against the definition node
  // by node.
  pugi::xml_document out;
  if (!out.load_string(saved.c_str())) return "its save is not XML: " + saved;
  std::string losses;
  // The path starts with the root element's step at index 0, so the losses of a widget named r
  // read like "widget[r]/sounds#0/sound[click]: ...".
  CollectLosses(given.document_element(), out.document_element(), PathStep(given.document_element(), 0),
                losses);
  // Empty only when the type check, both loads, the save comparison and the loss check all passed.
  // Otherwise it holds one line per loss.
  return losses;
}

// Definitions that give the type's values, or the children it needs; any
// other type is tried as an element of its storage tag with a name.
const std::map<std::string, std::string>& Representative() {
  // A function-local static is built once on the first call and then shared by every later lookup
  // in the tests. Each key must be a registered class name, and each value's type attribute names
  // the same class.
  static const std::map<std::string, std::string> table = {
      // Resources.
      {"ImageResource", R"(<resource type="ImageResource" name="img" file="data\gfx\a.png" loadbydemand="yes"
          format="png"/>)"},
      {"FontResource",
       R"(<resource type="FontResource" name="font" file="data\gfx\f.png" format="png"><symbols>
          <symbol name="65" scancode="65" left="1" top="2" width="3" height="4" wleft="-1" wright="2"/>
          </symbols></resource>)"},
      {"FontSubstituteResource",
       R"(<resource type="FontSubstituteResource" name="sub" fonts="font_a,font_b"/>)"},
      {"SoundResource", R"(<resource type="SoundResource" name="snd" file="data\sounds\a.wav"
          master_volume="40" maxplaybacks="3"/>)"},
      {"MusicResource",
       R"(<resource type="MusicResource" name="mus" file="data\music\a.ogg" format="ogg"/>)"},
      {"SoundGroupResource", R"(<resource type="SoundGroupResource" name="sg"><resources>
          <resource type="SoundResource" name="m1" file="data\sounds\a.wav"/>
          <resource type="SoundResource" name="m2" file="data\sounds\b.wav" master_volume="50"/>
          </resources></resource>)"},
      {"MusicGroupResource", R"(<resource type="MusicGroupResource" name="mg"><resources>
          <resource type="MusicResource" name="m1" file="data\music\a.ogg" format="ogg"/>
          </resources></resource>)"},
      // Sounds and music of widgets and screens.
      {"Sound", R"(<sound type="Sound" name="click" resourcename="snd_click" volume="80" pan="-20"
          mutemusic="yes" loop="yes" playfadingtime="100" stopfadingtime="200" startdelaytime_min="10"
          startdelaytime_max="20" cycledelaytime="300"/>)"},
      {"Music", R"(<music type="Music" name="theme" resourcename="mus_theme"/>)"},
      // Widgets.
      {"rect_widget", R"(<widget type="rect_widget" name="r" visible="yes" z="3" transparentlevel="200"
          anchor_left="1.5" anchor_top="-2" mousestop="yes" width="10" height="4" color="$80FF0000"
          paused="yes" currenttime="40" timetolive="900" time_rate="0.25" aliases="\c=color"
          redefinedparams="width=height" extraparams="\k=v"><sounds><sound name="click"
          resourcename="snd_click" volume="80"/></sounds></widget>)"},
      {"group_widget",
       R"(<widget type="group_widget" name="g" paused="no" visible="yes" transparentlevel="128"
          caching="no" process_mouse_type="give_to_all_by_pos"><widgetfactories><widgetfactory
          type="WidgetFactory" name="t" usemacros="no" redefinedparams="a=b"><widgetstring><widget
          type="rect_widget" name="x"/></widgetstring></widgetfactory></widgetfactories><widgets>
          <widget type="rect_widget" name="c1" paused="no" visible="yes" z="2" width="1" height="1"
          color="$00000000"/></widgets></widget>)"},
      {"surface_widget", R"(<widget type="surface_widget" name="s" paused="no" visible="yes"
          drawmode="fillcolor" fillcolor="$FF00FF00"/>)"},
      {"linked_surface_widget", R"(<widget type="linked_surface_widget" name="l" paused="no" visible="no"
          drawmode="copyrect" fillcolor="$00000000" linked_widget_name="../other"/>)"},
      {"replicator_widget", R"(<widget type="replicator_widget" name="rep" paused="no" visible="yes" cols="3"
          rows="2"><widgets><widget type="rect_widget" name="tile" paused="no" visible="yes" width="4"
          height="5" color="$FF000000"/></widgets></widget>)"},
      {"WidgetFactory", R"(<widgetfactory type="WidgetFactory" name="t" usemacros="no"
          redefinedparams="a=b"><widgetstring><widget type="rect_widget" name="%n%"/></widgetstring>
          </widgetfactory>)"},
      {"image_widget", R"(<widget type="image_widget" name="i" paused="no" visible="yes" width="10" height="8"
          resourcename="img" resourceleft="2" resourcetop="3" drawmode="fillcolor" blendingmode="screen"
          fillcolor="$FF102030"/>)"},
      {"animation_widget", R"(<widget type="animation_widget" name="a" paused="no" visible="yes" width="10"
          height="8" resourcename="img" resourceleft="2" resourcetop="3" drawmode="copyrect"
          blendingmode="normal" framescount="4" resourcewidth="20" resourceheight="16" startdelaytime="5"
          cycledelaytime="6" loop="yes" stoponfirst="yes" hide_on_end="yes" reverse="yes"
          animationtime="400"/>)"},
      {"sequence_animation_widget",
       R"(<widget type="sequence_animation_widget" name="q" paused="no" visible="yes"
          width="10" height="8" resourcename="img" drawmode="copyrect" blendingmode="normal" framescount="3"
          resourcewidth="30" resourceheight="8" default_duration="50"><frame subimage_index="2"/><frame
          subimage_index="0" duration="120"/></widget>)"},
      {"blink_widget", R"(<widget type="blink_widget" name="b" paused="no" visible="yes" width="10" height="8"
          resourcename="img" drawmode="copyrect" blendingmode="normal" loop="yes" loops_count="3"
          firstperiod="100" secondperiod="200" start_transparentlevel="10" peak_transparentlevel="250"
          end_transparentlevel="30" startdelaytime="7" cycledelaytime="8" stoponfirst="yes"/>)"},
      {"text_widget", R"(<widget type="text_widget" name="t" paused="no" visible="yes" width="100" height="20"
          resourcename="font" drawmode="copyrect" blendingmode="normal" text="Hello" textlineheight="14"
          usefixedwidth="yes" multiline="yes" fixedwidth="9" textalign="center" textvertalign="bottom"/>)"},
      {"sound_widget", R"(<widget type="sound_widget" name="s" paused="no" resourcename="sound"><sounds><sound
          name="sound" resourcename="snd_click" volume="70"/></sounds></widget>)"},
      // Effects and scenarios.
      {"func_appearance_effect", R"(<widget type="func_appearance_effect" name="e" paused="no" visible="no"
          durationtime="200" sound_effect_name="whoosh" surfaceparamname="steps/surface1"/>)"},
      {"appearance_effect_widget", R"(<widget type="appearance_effect_widget" name="w" paused="no"
          visible="yes" enable_effects="no" skip_process_mouse="no"><effects type="appearance_effects"
          name="effects" paused="no" visible="yes"><widgets><widget type="func_appearance_effect"
          name="show_effect" visible="no" durationtime="200"/></widgets></effects></widget>)"},
      {"sequience_transition_effect", R"(<widget type="sequience_transition_effect" name="steps" paused="no"
          visible="yes" durationtime="200"><widgets><widget type="surface_widget" name="step0"
          visible="no" transparentlevel="60" drawmode="copyrect" fillcolor="$00000000"/></widgets></widget>)"},
      {"transparent_scenario", R"(<widget type="transparent_scenario" name="t" paused="no" visible="yes"
          start_trans_level="10" end_trans_level="200" makeinvisible="yes"/>)"},
      {"move_scenario",
       R"(<widget type="move_scenario" name="m" paused="no" visible="yes" start_trans_level="10"
          end_trans_level="200" makeinvisible="no" startposx="1" startposy="2" endposx="30" endposy="40"/>)"},
      {"statemachine_widget",
       R"(<widget type="statemachine_widget" name="sm" paused="no" visible="yes"><actiondef
          name="a" state="1" probability="50" duration="300" nextstate="2" widgetname="w1"/></widget>)"},
      {"states_widget", R"(<widget type="states_widget" name="st" paused="no" visible="yes" state="2"/>)"},
      // Transform widgets.
      {"smooth_move_widget", R"(<widget type="smooth_move_widget" name="s" paused="no" visible="yes"
          anchor_left="10.5" anchor_top="-3.5" blendingmode="screen" sampling_step="0.5" caching="yes"><widgets>
          <widget type="rect_widget" name="r" paused="no" visible="yes" width="4" height="3"
          color="$FF000000"/></widgets></widget>)"},
      {"zoom_widget", R"(<widget type="zoom_widget" name="z" paused="no" visible="yes" blendingmode="normal"
          smooth="yes" zoomx="2" zoomy="-0.5" centerx="3" centery="1.5"/>)"},
      {"rotate_widget", R"(<widget type="rotate_widget" name="r" paused="no" visible="yes"
          blendingmode="overlay" sampling_step="0" zoom="1.5" angle="30"/>)"},
      {"rotate_widget_timed", R"(<widget type="rotate_widget_timed" name="r" paused="no" visible="yes"
          blendingmode="normal" rotate="yes" startangle="15" rotationtime="2000"/>)"},
      {"masked_widget", R"(<widget type="masked_widget" name="m" paused="no" visible="yes"
          blendingmode="addition" resourcename="mask_img"/>)"},
      {"contour_widget", R"(<widget type="contour_widget" name="c" paused="no" visible="yes"
          blendingmode="normal" showcontour="no" smooth="yes" contourcolor="$FF00FF00" contourthickness="3"
          alphalimit="20"/>)"},
      {"cutsector_widget", R"(<widget type="cutsector_widget" name="c" paused="no" visible="yes"
          blendingmode="normal" centerx="4" centery="5.5" startangle="-45" endangle="45"/>)"},
      {"scrollarea_widget", R"(<widget type="scrollarea_widget" name="s" paused="no" visible="yes"
          blendingmode="maxopaque" width="20" height="10" shiftleft="3" shifttop="-2"/>)"},
      {"mask_widget", R"(<widget type="mask_widget" name="m" paused="no" visible="yes" blendingmode="bltfast">
          <widgets><widget type="rect_widget" name="r" paused="no" visible="yes" width="4" height="3"
          color="$FF000000"/></widgets></widget>)"},
      // Flash steps and curves.
      {"flash_scenario", R"(<widget type="flash_scenario" name="f" paused="yes" widgets_owner=".."
          linked_owner="window:" linked_widget_name="panel/star" duration="rnd:100:50" actiontype="tracking"
          properties="left;z" value="int_inc:30;rnd:1-5" show_on_start="yes" hide_on_end="yes" dead_on_end="yes"
          linked_dead_on_end="yes" play_next="no" stop_previos="yes" reset_by_pause="yes" mousestop="yes"
          previos="a;rnd:b,c" next="showgamescreen:GS_Shop" z="4"/>)"},
      {"curve_widget", R"(<widget type="curve_widget" name="c" paused="no" visible="yes" curve_time="5000"
          draw_shift="2" smooth="no" stepping="yes" drawtime="800" drawmode="copyrect" blendingmode="addition"
          fillcolor="$FF102030"><widgets><widget type="rect_widget" name="brush" paused="no" visible="yes"
          width="2" height="2" color="$FF000000"/></widgets><function type="path_segment" name="p"/></widget>)"},
      // Controls.
      {"ButtonControl", R"(<widget type="ButtonControl" name="b" paused="no" visible="yes" mousestop="yes"
          width="40" height="20" enabled="yes" tabstop="yes" maskwidget="mask" sound_effect_name="ding"
          actiontype="showgamescreen" GSParams="\a=1" gamescreenname="GS_Options" url="https://example.org/"
          file_to_run="readme.html" props_to_change="\x=y"/>)"},
      {"EditControl", R"(<widget type="EditControl" name="e" paused="no" visible="yes" width="100" height="20"
          enabled="yes" value="abc" max="12" capitalize="yes" refused_chars="%{"/>)"},
      {"ListBoxControl", R"(<widget type="ListBoxControl" name="l" paused="no" visible="yes" width="100"
          height="50" rowheight="12" color="$FF112233" selectedcolor="$FF445566"/>)"},
      {"TrackBarControl", R"(<widget type="TrackBarControl" name="t" paused="no" visible="yes" width="100"
          height="20" min="-5" max="50" frequency="5" vertical="yes"/>)"},
      {"ProgressBarControl",
       R"(<widget type="ProgressBarControl" name="p" paused="no" visible="yes" width="100"
          height="20" vertical="yes"/>)"},
      {"NumLabelControl", R"(<widget type="NumLabelControl" name="n" paused="no" visible="yes" width="100"
          height="20" animation="no" maxincrementaldurationtime="500" minincrementalvaluepersecond="20"/>)"},
      {"SequenceControl", R"(<widget type="SequenceControl" name="s" paused="no" visible="yes" width="10"
          height="10" step_duration_time="75"/>)"},
      {"control_text_vizualization", R"(<widget type="control_text_vizualization" name="v" paused="no"
          visible="yes" width="100" height="20" startdelaytime="30" letterdelaytime="40"/>)"},
      {"HighScoresGridControl", R"(<widget type="HighScoresGridControl" name="h" paused="no" visible="yes"
          width="200" height="100" rowheight="12" font_height="10" color="$FF112233" selectedcolor="$FF445566"
          column_name_with_format_number="score"><columns><column name="name" widgetname="col_name"/>
          </columns></widget>)"},
      // The game and its screens.
      {"Game", R"(<game type="Game" name="g" splashlogosgs="GS_Logos" splashgs="GS_S" closequerygs="GS_Q"
          maings="GS_M"><params><param name="ShowHints" value="no"/></params><cursors
          default_cursor_name="arrow"><cursor name="arrow" hotspotx="3" hotspoty="4"><widget
          type="rect_widget" name="pic" paused="no" visible="no" width="2" height="2" color="$FF000000"/>
          </cursor></cursors><resourcefiles><resourcefile name="ui" filename="data\res\ui.xml"
          loadmode="synch"/></resourcefiles><gamescreens><gamescreen type="GameScreen" name="GS_M"><window
          left="5" top="6"/></gamescreen></gamescreens></game>)"},
      {"GameScreen", R"(<gamescreen type="GameScreen" name="GS_A" cursor_name="hand"><window left="5" top="6">
          <widgets><widget type="rect_widget" name="r" width="3" height="3"/></widgets></window>
          </gamescreen>)"},
      {"GameScreenSplash", R"(<gamescreen type="GameScreenSplash" name="GS_S" wait_button_name="go"/>)"},
      {"GameScreenSplashProgress",
       R"(<gamescreen type="GameScreenSplashProgress" name="GS_P" wait_button_name="" total_updates="150"/>)"},
      {"GameScreenSplashSelfRefresh",
       R"(<gamescreen type="GameScreenSplashSelfRefresh" name="GS_R" refresh_on_first_show="yes"/>)"},
      {"GameScreenSplashResourceLoad", R"(<gamescreen type="GameScreenSplashResourceLoad" name="GS_L"
          refresh_on_first_show="no" total_updates="300" close_after_load="yes"/>)"},
      {"GameScreenUserProfiles",
       R"(<gamescreen type="GameScreenUserProfiles" name="GS_U" add_create_new_user_name_listitem="no"/>)"},
      {"KalioGameScreenOptions", R"(<gamescreen type="KalioGameScreenOptions" name="GS_O" frequency="5"/>)"},
      // The main menu with the level, salon and service definitions.
      {"KalioGameScreenMain",
       R"(<gamescreen type="KalioGameScreenMain" name="GS_Main"><window left="5" top="6"/>
          <levels><level name="1" level="1"><properties><param name="filename" value="data\levels\1.xml"/>
          <param name="DisplayName" value="Monday"/></properties></level></levels><salons><salon_def name="1">
          <properties><param name="resources" value="salon1;common"/></properties><locations><group
          name="station_types"><item_type name="dress"><item name="0"><param name="upgrade_level" value="2"/>
          </item></item_type></group></locations><widgetfactories><widgetfactory type="WidgetFactory" name="rug"
          usemacros="no"><widgetstring><widget type="rect_widget" name="rug"/></widgetstring></widgetfactory>
          </widgetfactories><worker_paths><spots><spot name="a" posx="1" posy="2" z="3"/><spot name="b"
          posx="40" posy="2" z="0"/></spots><segments><segment from="a" to="b"/></segments></worker_paths>
          <client_paths><spots><spot name="cash" posx="5" posy="6" z="0"/></spots><segments/></client_paths>
          <hidden_objects count="3"><object name="key"/></hidden_objects><trinkets><trinket
          value="ring;120;300;310;200;15;0.8"/></trinkets></salon_def></salons><services><service
          name="makeup"><properties><param name="cost_def" value="15"/></properties></service></services>
          <station_types><station_type name="cash"><properties><param name="z" value="3"/></properties>
          </station_type></station_types></gamescreen>)"},
      {"cn_KalioLevelDef", R"(<level type="cn_KalioLevelDef" name="1"><properties><param name="SalonName"
          value="2"/><param name="time" value="300"/></properties><places><group name="p"><item_type name="q">
          <item name="0"/></item_type></group></places><new_items><group name="workers"><item_type name="main">
          <item name="0"><param name="upgrade_level" value="1"/></item></item_type></group></new_items>
          <user_customs><user_custom name="calm"><properties><param name="icon" value="calm.png"/></properties>
          </user_custom></user_customs><client_appearance mode="waves"><wave clients="3"/></client_appearance>
          </level>)"},
      // The stations' family: pools, trinkets and tools.
      {"animation_pool", R"(<animation_pool type="animation_pool" name="ClientService"><properties><param
          name="client_type" value="no"/><param name="service" value="yes"/></properties><widgetfactories>
          <widgetfactory type="WidgetFactory" name="lady_makeup"><widgetstring><widget type="rect_widget"
          name="anim"/></widgetstring></widgetfactory></widgetfactories></animation_pool>)"},
      {"KalioTrinketManager",
       R"(<trinkets type="KalioTrinketManager" name="trinket_manager"><properties><param
          name="trinket0" value="ring;120;300;310;200;15;0.8"/></properties></trinkets>)"},
      {"Kalio_tool_station_coffee", R"(<widget type="Kalio_tool_station_coffee" name="coffee1" paused="no"
          visible="yes" upgrade_level="2" extraparams="\is_automatic=yes"><spots><spot name="coffee_cup1"
          posx="10" posy="20" z="3"/></spots><widgetfactories><widgetfactory type="WidgetFactory"
          name="tool_coffee_cup"><widgetstring><widget type="rect_widget" name="%name%"/></widgetstring>
          </widgetfactory></widgetfactories><widgets><widget type="group_widget" name="coffee_cups" paused="no"
          visible="yes"/></widgets></widget>)"},
      {"Kalio_tool_station_booklet", R"(<widget type="Kalio_tool_station_booklet" name="booklet1" paused="no"
          visible="yes" upgrade_level="1"><spots><spot name="booklet1" posx="5" posy="6" z="15"/></spots>
          </widget>)"},
      {"Kalio_station", R"(<widget type="Kalio_station" name="station_dress1" paused="no" visible="yes"
          upgrade_level="1" is_cash_station="yes" extraparams="\MainWorkerCanAddToQueue=no"><spots><spot
          name="client0" posx="10" posy="20" z="0"/><spot name="worker" posx="-5" posy="8" z="0"/></spots>
          <widgets><widget type="rect_widget" name="normal" paused="no" visible="yes" width="4" height="4"
          color="$00000000"/></widgets></widget>)"},
      {"Kalio_worker", R"(<widget type="Kalio_worker" name="main1" paused="no" visible="yes" anchor_left="30"
          anchor_top="40" station_type="dress" show_queue="yes" posx="12" posy="14" speed="150"
          extraparams="\move_time_rate=1.5\charity=10"/>)"},
      // Functions and paths.
      {"function_eval", R"(<function type="function_eval" name="e" trace="yes" expression="y := x * 2">
          <paramdefs><paramdef name="y" col="0" static="yes" value="1.5"/><paramdef name="x" row="2" col="1"
          outname="speed"/><paramdef name="z" col="1" outrow="1" outcol="2"/><paramdef name="w" col="3"/>
          </paramdefs></function>)"},
      {"function_complex", R"(<function type="function_complex" name="c" trace="no"><paramdefs><paramdef
          name="a" col="1" static="yes" value="2"/></paramdefs><preparation_function type="function_complex"
          name="prep"><functions><function type="function_sum" name="before"/></functions></preparation_function>
          <functions><function type="function_sin" name="s"><paramdefs><paramdef name="a" col="1"/></paramdefs>
          </function><function type="function_selector_func" name="f"/></functions></function>)"},
      {"path_composite", R"(<function type="path_composite" name="p" loop="yes"><functions><function
          type="path_segment" name="s1" loop="no"/><function type="path_bezier" name="s2"/></functions>
          </function>)"},
      // Particle systems.
      {"function_particle_system", R"(<widget type="function_particle_system" name="p" paused="no" visible="yes"
          width="10" height="20" init_creation_count="5" delta_step="40" static_images="no" drawmode="copyrect"
          blendingmode="addition"><paramdefs><paramdef name="dead" col="0" static="yes"/></paramdefs><function
          type="function_complex" name="main"><functions><function type="function_sum" name="Create"/>
          </functions></function><widgets><widget type="rect_widget" name="dot" width="2" height="2"
          color="$FFFFFFFF"/></widgets></widget>)"},
      {"multi_particle_system", R"(<widget type="multi_particle_system" name="m" paused="no" visible="yes"
          width="10" height="20" delta_step="0" static_images="yes" use_local_images="yes" drawmode="fillcolor"
          blendingmode="screen" alignToAnchor="yes" particlestyle="afterglow" transparentlevel="200"><widgets>
          <widget type="rect_widget" name="dot" width="2" height="2" color="$FFFFFFFF"/></widgets>
          <particle_types><particle_type name="spark" static_images="no" use_local_images="no"
          particlestyle="ordinary" transparentlevel="90"><paramdefs><paramdef name="dead" col="0"
          static="yes"/></paramdefs><function type="function_complex" name="main"/><particle_types>
          <particle_type name="ember"/></particle_types></particle_type></particle_types></widget>)"},
      // The commands of custom-settings files.
      {"param_command", R"(<command type="param_command" name="c" paramname="ShowHints" value="no"/>)"},
      {"add_widget_command", R"(<command type="add_widget_command" name="c" gamescreenname="GS_Main"
          parent_widget_name="panel"><storage_string><widget type="rect_widget" name="x"/></storage_string>
          </command>)"},
      {"widget_change_property_value_command",
       R"(<command type="widget_change_property_value_command" name="c"
          gamescreenname="GS_Main" widgetname="title" paramname="text" value="Hi"/>)"},
      {"load_resource_command", R"(<command type="load_resource_command" name="c" groupname="extra">
          <storage_string><resources/></storage_string></command>)"},
  };
  return table;
}

TEST(RoundTrip, EveryRegisteredType) {
  // Checks every table key against the registry first. A type that is renamed or removed then
  // fails here instead of silently dropping out of coverage.
  for (const auto& [name, definition] : Representative())
    EXPECT_TRUE(TClassesRegistry::Instance().Find(name)) << "no type " << name;
  // Every registered record is round-tripped. Records with no table entry fall back to a bare
  // definition that has only type and name.
  for (const ClassRecord& record : TClassesRegistry::Instance().Records()) {
    // Adds the record name to every failure message raised inside this loop iteration.
    SCOPED_TRACE(record.name);
    auto it = Representative().find(record.name);
    std::string definition;
    if (it != Representative().end()) {
      definition = it->second;
    } else {
      // A bare instance is created only to ask for its storage tag. The definition that is then
      // round-tripped is built from text and loaded anew.
      Ref<TAbstractObject> fresh = CreateWithParams(record, "");
      auto* persist = dynamic_cast<IStoragePersist*>(fresh.get());
      // ASSERT_TRUE returns from the whole test body, so the records after the first one that
      // cannot be persisted are not checked in that run.
      ASSERT_TRUE(persist) << "does not load or save";
      // Types that report no storage tag are written as an element named "object".
      const std::string tag = persist->GetStorageTag().empty() ? "object" : persist->GetStorageTag();
      // For a type whose tag is widget this gives <widget type="Name" name="sample"/>. Every
      // loader then sees at least a type and a name.
      definition = "<" + tag + " type=\"" + record.name + "\" name=\"sample\"/>";
    }
    // On failure, the definition that was tried is printed next to the losses RoundTrip returned.
    EXPECT_EQ(RoundTrip(definition), "") << definition;
  }
}

// ---- Shipped definitions ------------------------------------------------------

std::string ReadBytes(const fs::path& path) {
  // Binary mode keeps every byte as stored, which matters for the files that are decoded before
  // parsing. A file that cannot be opened gives an empty string, because the iterator is at its
  // end at once.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every typed element whose ancestors are untyped: a document's own objects
// (the game, each resource of a resource file).
void CollectObjects(pugi::xml_node e, std::vector<pugi::xml_node>& out) {
  // Descends only through elements without a type attribute. Once a typed element is found, its
  // nested typed children are left to that object's own load and are not round-tripped separately.
  for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    // The mere presence of a type attribute makes an element an object, even when its value is
    // empty.
    if (c.attribute("type"))
      out.push_back(c);
    else
      CollectObjects(c, out);
  }
}

// Each object of a definition file, round-tripped on its own.
void RoundTripFile(const std::string& file, const std::string& text) {
  // Puts the file's relative path in front of every failure reported while this file is processed.
  SCOPED_TRACE(file);
  pugi::xml_document doc;
  // ASSERT_TRUE here returns only from RoundTripFile, so a file that does not parse ends its own
  // checks and the caller's loop goes on to the next file.
  ASSERT_TRUE(doc.load_string(text.c_str())) << "not XML";
  std::vector<pugi::xml_node> objects;
  // Starting from the document node lets the root element itself be collected when it is typed, as
  // with a file whose root is a game element.
  CollectObjects(doc, objects);
  // A file without any typed element is reported but does not stop the test. The loop below then
  // has nothing to do.
  EXPECT_FALSE(objects.empty()) << "no typed element";
  for (pugi::xml_node object : objects) {
    std::ostringstream xml;
    // format_raw prints the object's whole subtree with no indentation or line breaks. RoundTrip
    // parses that text again as a standalone definition.
    object.print(xml, "", pugi::format_raw);
    // Each object is reported by its element name and name attribute. Several objects of one file
    // can then be told apart in a single failure run.
    EXPECT_EQ(RoundTrip(xml.str()), "") << object.name() << " " << object.attribute("name").value();
  }
}

// The definition files of an application folder: ".xml" and ".ini" below
// data, but the start-up parameters (plain settings, no objects).
std::vector<fs::path> DefinitionFiles(const fs::path& data) {
  // Collects paths from the whole tree below data. The iterator throws a filesystem error if data
  // does not exist, which is why both tests check for a known file first.
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(data)) {
    // The extension comparison is exact, so upper-case or other extensions are not included.
    const std::string ext = entry.path().extension().string();
    // Only this exact file name is left out, in any subfolder. All other ".ini" files are treated
    // as definition files.
    if ((ext == ".xml" || ext == ".ini") && entry.path().filename() != "startupParams.ini")
      files.push_back(entry.path());
  }
  // Directory iteration order is unspecified, and sorting makes the files, and therefore the
  // failure output, come in the same order on every run.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(RoundTrip, EveryShippedDefinitionSource) {
  // Reads the files from the folder that the KALIO_CONTENT_DIR macro names, as plain text.
  const fs::path data = fs::path(KALIO_CONTENT_DIR) / "data";
  // Checks for a known file before walking the tree. A wrong folder then fails with the path
  // shown, instead of throwing or finding no files.
  ASSERT_TRUE(fs::exists(data / "ini/Kalio.ini")) << data;
  // Each file is reported by its path relative to data with forward slashes, whatever the
  // platform's separator.
  for (const fs::path& file : DefinitionFiles(data))
    RoundTripFile(fs::relative(file, data).generic_string(), ReadBytes(file));
}

// Runs the same per-file round trip as the test above, over the folder the KALIO_GAME_DIR macro
// names.
TEST(RoundTrip, EveryDefinitionOfTheBuiltGame) {
  const fs::path data = fs::path(KALIO_GAME_DIR) / "data";
  // This is the precondition for the walk below: without the built folder, DefinitionFiles would
  // throw rather than report anything useful.
  ASSERT_TRUE(fs::exists(data / "ini/Kalio.ini")) << "the content is built before the tests";
  // Each file's bytes go through CipherDecode with the KALIO_GAME_DATA_KEY macro before parsing.
  // Only the decoded text is round-tripped, and the file is still reported by its relative path.
  for (const fs::path& file : DefinitionFiles(data))
    RoundTripFile(fs::relative(file, data).generic_string(),
                  CipherDecode(ReadBytes(file), KALIO_GAME_DATA_KEY));
}

}  // namespace
}  // namespace kalio
