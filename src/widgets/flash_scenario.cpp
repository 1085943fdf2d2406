/*
 * Implements the flash scenario step: it loads and saves its settings, parses its duration and
 * property specs, and runs them frame by frame. A run begins in Start, which the first Update
 * after a restart calls. Start picks this run's duration, resolves the target, and has
 * PrepareProperties compute each property's start, delta and end. Later Updates interpolate
 * linearly, test the tracking ranges, or only wait for time, a sound or a click. Pause ends a run
 * through End, which writes end values, applies the end flags and runs the "next" list or screen
 * action. The ending_ and paused_ flags stop lists that lead back into the same step from ending
 * it twice.
 */
#include "widgets/flash_scenario.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

#include "framework/cell_matrix.h"
#include "framework/param_string.h"
#include "framework/storage_values.h"
#include "platform/os.h"
#include "platform/trace_log.h"
#include "widgets/control_widget.h"

namespace kalio {

namespace {

// Items between the separators, empty ones kept (their count matters);
// nothing for an empty text.
std::vector<std::string> SplitKeep(const std::string& text, char sep) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  // Each pass takes the text up to the next separator, so "a;;b" gives "a", "" and "b", and a
  // trailing separator gives a final empty item: "a;" gives "a" and "".
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(sep, start);
    items.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return items;
    start = at + 1;
  }
}

std::string Join(const std::vector<std::string>& items, char sep) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += sep;
    out += items[i];
  }
  return out;
}

std::string Trimmed(const std::string& s) {
  // A text of only spaces, tabs and line breaks comes back empty. Otherwise both ends are cut at
  // the first and last other character.
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The text before the first ':' in lower case, and the rest.
bool SplitWord(const std::string& text, std::string& word, std::string& rest) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  word = text.substr(0, colon);
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Only the word is lowered. The rest keeps its case and may hold further colons, as in
  // "playsound:name:100:200".
  rest = text.substr(colon + 1);
  return true;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && AsciiEqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// The text is trimmed before conversion, so blanks around a number in a duration part do not reach
// ToInt.
int ParseWholeNumber(const std::string& text) { return Value(Trimmed(text)).ToInt(); }

double Number(const Value& v) {
  const double d = v.ToDouble();
  // Infinities and NaN throw ValueError, so a spec such as "inf" never becomes an end value or a
  // range bound.
  if (!std::isfinite(d)) throw ValueError(v.ToString() + " is not a finite number");
  return d;
}

// A uniform draw in [0, 1) from the engine's one generator.
double UniformDraw() { return std::uniform_real_distribution<double>(0.0, 1.0)(os::Random()); }

// These properties move in fractions unless a spec says "int". Every other property is rounded to
// a whole number by default.
bool IsFloatByDefault(const std::string& name) {
  for (const char* n : {"anchor_left", "anchor_top", "zoom", "zoomx", "zoomy", "angle"})
    if (name == n) return true;
  return false;
}

// Low end and width of a range spec: "a:b" is a and width b, "a-b" is a
// and width b - a, a single number is 0 and width that number.
void ParseRange(const std::string& spec, double& low, double& width) {
  if (const size_t colon = spec.find(':'); colon != std::string::npos) {
    low = Number(Value(Trimmed(spec.substr(0, colon))));
    width = Number(Value(Trimmed(spec.substr(colon + 1))));
    return;
  }
  // A '-' after the first character separates (the first may be a sign).
  if (const size_t dash = spec.find('-', 1); dash != std::string::npos) {
    low = Number(Value(Trimmed(spec.substr(0, dash))));
    // So "10-30" gives low 10 and width 20, and "-5-5" gives low -5 and width 10. A lone "-5"
    // finds no dash after its sign and falls through to low 0 and width -5.
    width = Number(Value(Trimmed(spec.substr(dash + 1)))) - low;
    return;
  }
  low = 0;
  width = Number(Value(Trimmed(spec)));
}

}  // namespace

std::string TFlashScenario::TargetPropertyName(const std::string& name) {
  // The anchor is what a step that moves "left" or "top" means: those two
  // are the corner of the widget's box, which widgets only report (a
  // resource widget's box sits off its anchor by its resource offset), so
  // writing them would do nothing. The step reads and writes the anchor,
  // and "int_inc:30" on "left" moves the widget 30 pixels right.
  if (name == "left") return "anchor_left";
  if (name == "top") return "anchor_top";
  return name;
}

// ---- Properties ----

TLinkedProperty TFlashScenario::ParseLinkedProperty(const std::string& name, const std::string& written) {
  TLinkedProperty p;
  p.name = name;
  p.written = written;
  p.spec = written;
  // isint starts from the property's default, and only a valid modifier list changes it.
  p.isint = !IsFloatByDefault(name);
  // Modifiers come before the first ':' when every word there is one.
  const size_t colon = written.find(':');
  if (colon == std::string::npos) return p;
  bool intMod = false, floatMod = false, inc = false, rnd = false, str = false;
  // SplitKeep keeps empty words, so "int__inc:5" fails as a modifier list and the whole text stays
  // the spec. A bare ":5" has no words at all and gives spec "5" with the defaults. "abc:5" also
  // stays whole, since "abc" is no modifier.
  for (const std::string& word : SplitKeep(written.substr(0, colon), '_')) {
    if (word == "int")
      intMod = true;
    else if (word == "float")
      floatMod = true;
    else if (word == "inc")
      inc = true;
    else if (word == "rnd")
      rnd = true;
    else if (word == "str")
      str = true;
    else
      return p;
  }
  p.spec = written.substr(colon + 1);
  if (intMod) p.isint = true;
  // When both "int" and "float" appear, float wins because it is applied second.
  if (floatMod) p.isint = false;
  p.increment = inc;
  p.random = rnd;
  p.isstring = str;
  return p;
}

void TFlashScenario::SetNamesAndValues(const std::vector<std::string>& names,
                                       const std::vector<std::string>& values) {
  linkedproperties_.clear();
  // With unequal counts nothing is parsed, and the raw texts are kept so that reading back and
  // saving return them exactly as received.
  countsDiffer_ = names.size() != values.size();
  propertiesText_ = Join(names, ';');
  valueText_ = Join(values, ';');
  if (countsDiffer_) return;
  for (size_t i = 0; i < names.size(); ++i)
    linkedproperties_.push_back(ParseLinkedProperty(names[i], values[i]));
}

std::string TFlashScenario::JoinedNames() const {
  // Matching counts rebuild the text from the parsed entries; otherwise the text is handed back as
  // it came in. JoinedValues does the same.
  if (countsDiffer_) return propertiesText_;
  std::vector<std::string> names;
  for (const TLinkedProperty& p : linkedproperties_) names.push_back(p.name);
  return Join(names, ';');
}

std::string TFlashScenario::JoinedValues() const {
  if (countsDiffer_) return valueText_;
  std::vector<std::string> values;
  for (const TLinkedProperty& p : linkedproperties_) values.push_back(p.written);
  return Join(values, ';');
}

bool TFlashScenario::ParseDuration(const std::string& raw) {
  const std::string text = Trimmed(raw);
  // Every duration field is reset first, so nothing from an earlier text survives, waitmouseup_
  // included.
  duration_ = -1;
  rndrange_ = 0;
  waitmouseup_ = false;
  soundmode_ = false;
  soundname_.clear();
  soundafter_ = 0;
  soundfallback_ = -1;
  // An empty text means no set duration (-1). Start then leaves hasduration_ false, and the step
  // runs until something pauses it.
  if (text.empty()) return true;
  try {
    if (AsciiEqualsNoCase(text, "waitmouseup")) {
      waitmouseup_ = true;
      return true;
    }
    std::string word, rest;
    if (!SplitWord(text, word, rest)) {
      // A plain number such as "500" becomes the duration in milliseconds.
      duration_ = ParseWholeNumber(text);
      return true;
    }
    const std::vector<std::string> parts = SplitKeep(rest, ':');
    if (word == "rnd") {
      // "rnd:R" or "rnd:D:R": D + 1 … D + R ms, D being -1 when absent.
      if (parts.size() == 1) {
        const int range = ParseWholeNumber(parts[0]);
        duration_ = -1;
        // "rnd:200" gives duration -1 and range 200; "rnd:100:50" gives base 100 and range 50.
        // Start draws the actual length from these.
        rndrange_ = range;
      } else if (parts.size() == 2) {
        const int base = ParseWholeNumber(parts[0]);
        const int range = ParseWholeNumber(parts[1]);
        duration_ = base;
        rndrange_ = range;
      } else {
        throw ValueError("rnd takes one or two numbers");
      }
      return true;
    }
    if (word == "playsound") {
      if (parts.empty() || parts.size() > 3 || Trimmed(parts[0]).empty())
        throw ValueError("playsound takes a sound and up to two times");
      // For "playsound:click:100:500" this sets sound "click", after-time 100 and fallback 500.
      // Missing times default to 0 and -1.
      soundname_ = Trimmed(parts[0]);
      soundafter_ = parts.size() > 1 ? ParseWholeNumber(parts[1]) : 0;
      soundfallback_ = parts.size() > 2 ? ParseWholeNumber(parts[2]) : -1;
      soundmode_ = true;
      return true;
    }
    // Another word before ':' leaves the duration unset.
    return true;
  } catch (const std::exception&) {
    // Any failed conversion leaves the step with no duration, no random range and no sound mode,
    // and the caller logs the failure.
    duration_ = -1;
    rndrange_ = 0;
    soundmode_ = false;
    return false;
  }
}

std::string TFlashScenario::LogPath() {
  // The log path is the owner's path, a slash and this step's name. It is the name alone when
  // there is no owner or the owner's path is empty.
  if (!owner_) return name_;
  const std::string base = owner_->GetPath();
  return base.empty() ? name_ : base + "/" + name_;
}

void TFlashScenario::LogLoadError(const std::string& what) {
  WriteLog("TFlashScenario.Load - Name = " + LogPath() + ": " + what);
}

void TFlashScenario::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "duration") {
      const int duration = value.ToInt();
      // A duration set at run time is only a whole number. It still goes through ParseDuration,
      // which also clears the rnd, sound and waitmouseup settings. The number is kept as the text
      // that DoSave writes.
      ParseDuration(std::to_string(duration));
      durationText_ = std::to_string(duration);
      return;
    }
    if (name == "widget") {
      Ref<IWidget> w = value.AsObjectOf<IWidget>();
      // An unassigned value clears the explicit target and hands the choice back to the path
      // lookup. Any other value that is not a widget is rejected and logged.
      if (!w && !value.IsUnassigned()) throw ValueError("not a widget");
      explicitTarget_ = w;
      needresolve_ = !w;
      return;
    }
    if (name == "linked_widget_name" || name == "widgets_owner" || name == "linked_owner") {
      std::string& field = name == "linked_widget_name" ? linked_widget_name_
                           : name == "widgets_owner"    ? widgets_owner_
                                                        : linked_owner_;
      field = value.ToString();
      // Changing any part of the path drops the explicit target, so the paths decide again.
      explicitTarget_.reset();
      needresolve_ = true;
      return;
    }
    if (name == "actiontype") {
      const int action = value.ToInt();
      if (action < Linear || action > Tracking) throw ValueError("actiontype out of range");
      actiontype_ = action;
      return;
    }
    if (name == "properties") {
      // Renamed by position; the values stay.
      std::vector<std::string> names = SplitKeep(value.ToString(), ';');
      std::vector<std::string> values = SplitKeep(JoinedValues(), ';');
      // Resizing makes the counts equal, so this also clears countsDiffer_. For example, names
      // "a;b" over values "1;2;3" keep "1;2", and an extra name gets an empty value.
      values.resize(names.size());
      SetNamesAndValues(names, values);
      return;
    }
    if (name == "value") {
      std::vector<std::string> values = SplitKeep(value.ToString(), ';');
      std::vector<std::string> names = SplitKeep(JoinedNames(), ';');
      // The mirror of "properties": new values keep the names by position, extra values get empty
      // names, and surplus names are dropped.
      names.resize(values.size());
      SetNamesAndValues(names, values);
      return;
    }
    if (name == "show_on_start") {
      show_on_start_ = value.ToBool();
      return;
    }
    if (name == "hide_on_end") {
      hide_on_end_ = value.ToBool();
      return;
    }
    if (name == "previos") {
      previos_ = value.ToString();
      return;
    }
    if (name == "next") {
      next_ = value.ToString();
      return;
    }
    if (name == "mousestop") {
      mousestop_ = value.ToBool();
      return;
    }
    if (name == "z") {
      z_ = value.ToInt();
      return;
    }
  } catch (const std::exception& e) {
    // A value that fails to convert is logged here and never reaches the base class.
    LogSetPropertyError("TFlashScenario", name, e.what());
    return;
  }
  // Names this class does not handle fall through to the base widget.
  TAbstractWidget::SetPropertyValue(name, value);
}

Value TFlashScenario::GetPropertyValue(const std::string& name) {
  // This reads back the parsed base duration, not the written text: -1 for an empty, "rnd:R",
  // "playsound" or "waitmouseup" spec.
  if (name == "duration") return Value(duration_);
  if (name == "widget") {
    // Without an explicit widget, this reports whatever the paths lead to at this moment.
    Ref<IWidget> target = Target();
    return target ? Value(target) : Value::Null();
  }
  if (name == "linked_widget_name") return Value(linked_widget_name_);
  if (name == "widgets_owner") return Value(widgets_owner_);
  if (name == "linked_owner") return Value(linked_owner_);
  if (name == "actiontype") return Value(actiontype_);
  if (name == "properties") return Value(JoinedNames());
  if (name == "value") return Value(JoinedValues());
  if (name == "show_on_start") return Value(show_on_start_);
  if (name == "hide_on_end") return Value(hide_on_end_);
  if (name == "previos") return Value(previos_);
  if (name == "next") return Value(next_);
  if (name == "mousestop") return Value(mousestop_);
  if (name == "z") return Value(z_);
  return TAbstractWidget::GetPropertyValue(name);
}

void TFlashScenario::DoLoad(IHierStorage* node) {
  TAbstractWidget::DoLoad(node);
  widgets_owner_ = ReadString(node, "widgets_owner", "");
  linked_owner_ = ReadString(node, "linked_owner", "");
  linked_widget_name_ = ReadString(node, "linked_widget_name", "");
  explicitTarget_.reset();
  needresolve_ = true;
  durationText_ = ReadString(node, "duration", "");
  // A bad duration is logged, and loading goes on with no duration.
  if (!ParseDuration(durationText_)) LogLoadError("Error in converting duration value");
  actiontype_ = ReadEnum(node, "actiontype", kActionTypes, Linear);
  SetNamesAndValues(SplitKeep(ReadString(node, "properties", ""), ';'),
                    SplitKeep(ReadString(node, "value", ""), ';'));
  if (countsDiffer_) LogLoadError(kUnequalCounts);
  show_on_start_ = ReadBool(node, "show_on_start", false);
  hide_on_end_ = ReadBool(node, "hide_on_end", false);
  dead_on_end_ = ReadBool(node, "dead_on_end", false);
  linked_dead_on_end_ = ReadBool(node, "linked_dead_on_end", false);
  play_next_ = ReadBool(node, "play_next", true);
  stop_previos_ = ReadBool(node, "stop_previos", false);
  reset_by_pause_ = ReadBool(node, "reset_by_pause", false);
  // The mousestop default follows the parsed duration, so a "waitmouseup" step takes clicks unless
  // told otherwise. That is why this line must come after ParseDuration.
  mousestop_ = ReadBool(node, "mousestop", waitmouseup_);
  previos_ = ReadString(node, "previos", "");
  next_ = ReadString(node, "next", "");
  z_ = ReadInt(node, "z", 0);
  // Clearing started_ makes the next Update begin a fresh run with the loaded settings.
  started_ = false;
}

void TFlashScenario::DoSave(IHierStorage* node) {
  TAbstractWidget::DoSave(node);
  if (!widgets_owner_.empty()) WriteString(node, "widgets_owner", widgets_owner_, true);
  if (!linked_owner_.empty()) WriteString(node, "linked_owner", linked_owner_, true);
  if (!linked_widget_name_.empty()) WriteString(node, "linked_widget_name", linked_widget_name_, true);
  // The duration is saved as written, so "rnd" and "playsound" specs keep their form.
  if (!durationText_.empty()) WriteString(node, "duration", durationText_, true);
  if (actiontype_ != Linear) WriteEnum(node, "actiontype", kActionTypes, actiontype_);
  if (const std::string names = JoinedNames(); !names.empty()) WriteString(node, "properties", names, true);
  if (const std::string values = JoinedValues(); !values.empty()) WriteString(node, "value", values, true);
  const std::pair<const char*, bool> flags[] = {
      {"show_on_start", show_on_start_}, {"hide_on_end", hide_on_end_},
      {"dead_on_end", dead_on_end_},     {"linked_dead_on_end", linked_dead_on_end_},
      {"stop_previos", stop_previos_},   {"reset_by_pause", reset_by_pause_}};
  for (auto [name, on] : flags)
    if (on) WriteBool(node, name, true, true);
  // play_next defaults to true, so only false is written.
  if (!play_next_) WriteBool(node, "play_next", false, true);
  // Saved only when it differs from the load default, which is the waitmouseup setting; loading
  // the file then gives back the same value.
  if (mousestop_ != waitmouseup_) WriteBool(node, "mousestop", mousestop_, true);
  if (!previos_.empty()) WriteString(node, "previos", previos_, true);
  if (!next_.empty()) WriteString(node, "next", next_, true);
  if (z_ != 0) WriteInt(node, "z", z_, true);
}

// ---- Owner, target and lists ----

void TFlashScenario::SetOwner(IWidgetOwner* owner) {
  // A new owner makes any explicit target stale, so lookups go back to the paths.
  explicitTarget_.reset();
  needresolve_ = true;
  TAbstractWidget::SetOwner(owner);
}

void TFlashScenario::Detach() {
  // Releases the reference held on the explicit target before the base class detaches.
  explicitTarget_.reset();
  TAbstractWidget::Detach();
}

Ref<IWidget> TFlashScenario::OwnerWidget() { return owner_ ? owner_->FindWidget(widgets_owner_) : nullptr; }

Ref<IWidget> TFlashScenario::Target() {
  if (!needresolve_) return explicitTarget_;
  // With no owner, or all three path fields empty, there is nothing to look up.
  if (!owner_ || (linked_owner_.empty() && linked_widget_name_.empty() && widgets_owner_.empty()))
    return nullptr;
  // When linked_owner_ is set it names the base widget; otherwise widgets_owner_ does. The target
  // is linked_widget_name_ inside that base. For example, linked_owner "hud" and name "star" give
  // hud's child "star".
  Ref<IWidget> base = linked_owner_.empty() ? OwnerWidget() : owner_->FindWidget(linked_owner_);
  return base ? base->FindWidget(linked_widget_name_) : nullptr;
}

// Any key answers with the target, so a path that passes through this step reaches the animated
// widget.
Ref<IWidget> TFlashScenario::GetChild(const std::string&) { return Target(); }

void TFlashScenario::PlayScreenMusic(const std::string& name, bool play) {
  if (!owner_) return;
  // The music comes from the owner's game screen when that screen offers musics. A missing screen,
  // collection, music or engine quietly does nothing.
  auto* screen = dynamic_cast<IScreenMusics*>(owner_->GetGameScreen().get());
  IMusicCollection* musics = screen ? screen->GetMusics() : nullptr;
  Ref<IMusic> music = musics ? musics->GetMusic(Value(name)) : nullptr;
  IEngine* engine = owner_->GetEngine();
  if (!music || !engine) return;
  if (play)
    engine->PlayMusic(music.get());
  else
    engine->StopMusic(music.get());
}

void TFlashScenario::RunEntry(const std::string& raw, bool stop) {
  const std::string entry = Trimmed(raw);
  if (entry.empty()) return;
  std::string word, rest;
  // Only a recognised "word:" prefix makes an action. Any other entry, colons included, is looked
  // up whole as a widget name inside OwnerWidget.
  if (SplitWord(entry, word, rest)) {
    if (word == "playsound") {
      PlaySound(rest, false, 0, 0);
      return;
    }
    if (word == "stopsound") {
      StopSound(rest);
      return;
    }
    if (word == "playmusic" || word == "stopmusic") {
      PlayScreenMusic(rest, word == "playmusic");
      return;
    }
    if (word == "rnd") {
      const std::vector<std::string> choices = SplitKeep(rest, ',');
      // "rnd:a,b,c" picks one of the comma-separated entries at random and runs it like any entry,
      // so a choice may be an action or a widget name.
      if (!choices.empty()) RunEntry(choices[size_t(os::RandomInt(int(choices.size())))], stop);
      return;
    }
  }
  Ref<IWidget> base = OwnerWidget();
  Ref<IWidget> w = base ? base->FindWidget(entry) : nullptr;
  if (!w) return;
  if (stop) {
    // Stop mode pauses before hiding. For a flash scenario that pause ends the step, which may run
    // its own lists.
    w->Pause();
    w->SetVisible(false);
    return;
  }
  // play_next picks between starting the widget over and letting it carry on from where it was
  // paused.
  if (play_next_)
    w->Restart();
  else
    w->Resume();
  w->SetVisible(true);
}

void TFlashScenario::RunList(const std::string& list, bool stop) {
  for (const std::string& entry : SplitKeep(list, ';')) RunEntry(entry, stop);
}

bool TFlashScenario::RunScreenAction(const std::string& raw) {
  const std::string text = Trimmed(raw);
  // 15 is the length of "closegamescreen". The word must stand alone or be followed by ':', so a
  // longer word is not taken for it.
  const bool close = StartsWithNoCase(text, "closegamescreen") && (text.size() == 15 || text[15] == ':');
  const bool show = StartsWithNoCase(text, "showgamescreen:");
  if (!close && !show) return false;
  // Once recognised, the text counts as handled even when no owner or screen owner is found, so
  // End never runs it as a widget list.
  if (!owner_) return true;
  auto* handler = dynamic_cast<IEventHandler*>(owner_->GetWindow().get());
  Ref<TAbstractObject> screenOwner = handler ? handler->GetScreenOwner() : nullptr;
  auto* screens = dynamic_cast<IGameScreenOwner*>(screenOwner.get());
  if (!screens) return true;
  if (close) {
    // Parameters start after "closegamescreen:" (16 characters). A bare trailing ':' gives none.
    Ref<IParamCollection> params = text.size() > 16 ? ParamsFromString(text.substr(16)) : nullptr;
    Ref<TAbstractObject> screen = owner_->GetGameScreen();
    screens->HideScreen(screen.get(), params.get());
    return true;
  }
  const std::string rest = text.substr(15);
  const size_t colon = rest.find(':');
  // rest is what follows "showgamescreen:". For "showgamescreen:menu:x" the screen is "menu" and
  // the parameter text is "x"; with no second colon there are no parameters.
  const std::string screenName = Trimmed(rest.substr(0, colon));
  Ref<IParamCollection> params =
      colon == std::string::npos ? nullptr : ParamsFromString(rest.substr(colon + 1));
  if (!screenName.empty()) screens->ShowScreen(screenName, params.get());
  return true;
}

// ---- Running ----

bool TFlashScenario::PrepareProperties(IWidget* target) {
  const bool tracking = runaction_ == Tracking;
  try {
    for (TLinkedProperty& p : linkedproperties_) {
      p.startvalue = target->GetPropertyValue(TargetPropertyName(p.name));
      p.delta = Value(0);
      double low = 0, width = 0;
      // A spec is read as a range only for random or tracking properties; otherwise it is a single
      // number.
      if (p.random || tracking) ParseRange(p.spec, low, width);
      if (p.isstring) {
        // String properties never interpolate. The end is the spec, or with "inc" the start text,
        // a ';' and the spec: start "a" and spec "b" give "a;b".
        p.endvalue = Value(p.increment ? p.startvalue.AsString() + ";" + p.spec : p.spec);
        continue;
      }
      // An unassigned or empty start value counts as 0.
      const double start =
          p.startvalue.IsUnassigned() || p.startvalue.AsString().empty() ? 0.0 : Number(p.startvalue);
      if (tracking) {
        // Tracking keeps the range low in delta and the high in endvalue. With start 100,
        // "inc:10:20" gives the range 110 to 130, which TrackingReached tests.
        if (p.increment) low += start;
        p.delta = Value(low);
        p.endvalue = Value(low + width);
        continue;
      }
      p.startvalue = Value(start);
      // A random end falls in [low, low + width): "rnd:10-20" draws from 10 up to 20.
      double end = p.random ? low + width * UniformDraw() : Number(Value(Trimmed(p.spec)));
      if (p.random && p.isint) end = std::trunc(end);
      // The end is where the step leaves the property whatever its
      // duration; the delta is the way there.
      const double endvalue = p.increment ? start + end : end;
      // With start 50 and "int_inc:30", the end is 80. With a positive duration the delta is 30.
      p.endvalue = p.isint ? Value(RoundToInt(endvalue)) : Value(endvalue);
      // A duration of zero or less keeps the delta at 0, so ApplyLinear holds the start value and
      // End jumps to the end value.
      if (effectiveduration_ > 0) p.delta = Value(endvalue - start);
    }
  } catch (const std::exception&) {
    LogLoadError("Error in converting values");
    return false;
  }
  return true;
}

void TFlashScenario::Start() {
  // The duration of this run.
  soundwaiting_ = false;
  hasduration_ = false;
  if (soundmode_) {
    IEngine* engine = owner_ ? owner_->GetEngine() : nullptr;
    // A handle whose sound is still playing is reused rather than starting the sound again.
    if (!soundhandle_ || !engine || !engine->IsSoundPlaying(soundhandle_))
      soundhandle_ = PlaySound(soundname_, false, 0, 0);
    if (soundhandle_) {
      soundwaiting_ = true;
      // While the sound plays, hasduration_ stays false, so Update ends nothing by time until the
      // sound stops.
      effectiveduration_ = soundafter_;
    } else {
      // No sound handle: the fallback time becomes the duration, where -1 means none.
      effectiveduration_ = soundfallback_;
      hasduration_ = effectiveduration_ >= 0;
    }
  } else {
    // With base 100 and range 50 the run lasts 101 plus RandomInt(50) milliseconds.
    effectiveduration_ = rndrange_ > 0 ? duration_ + 1 + os::RandomInt(rndrange_) : duration_;
    hasduration_ = effectiveduration_ >= 0;
  }

  runaction_ = countsDiffer_ ? Idle : actiontype_;
  Ref<IWidget> target = Target();
  if (!target)
    runaction_ = Idle;
  else if (runaction_ != Idle && !PrepareProperties(target.get()))
    runaction_ = Idle;
  if (target && show_on_start_) target->SetVisible(true);

  started_ = true;
  currenttime_ = 0;
  clicked_ = false;
  // Starting a step stops the steps named in its "previos" list.
  RunList(previos_, true);
}

void TFlashScenario::ApplyLinear(IWidget* target) {
  // t is the elapsed fraction: 250 ms into 1000 gives 0.25, so start 50 with delta 30 gives 57.5,
  // rounded by RoundToInt for an int property.
  const double t = effectiveduration_ > 0 ? double(currenttime_) / effectiveduration_ : double(currenttime_);
  for (const TLinkedProperty& p : linkedproperties_) {
    if (p.isstring) continue;
    const double v = p.startvalue.AsDouble() + p.delta.AsDouble() * t;
    target->SetPropertyValue(TargetPropertyName(p.name), p.isint ? Value(RoundToInt(v)) : Value(v));
  }
}

bool TFlashScenario::TrackingReached(IWidget* target) {
  for (const TLinkedProperty& p : linkedproperties_) {
    const std::optional<double> v = target->GetPropertyValue(TargetPropertyName(p.name)).TryDouble();
    // Every property must read as a number within [delta, endvalue]. A value that does not read as
    // a number, or lies outside, keeps the step running, and with no properties the test holds at
    // once.
    if (!v || *v < p.delta.AsDouble() || *v > p.endvalue.AsDouble()) return false;
  }
  return true;
}

void TFlashScenario::Update(int dt) {
  TAbstractWidget::Update(dt);
  if (!started_) {
    Start();
    // The first frame only starts the run when the step is linear with a nonzero duration, or when
    // the duration is 1. Otherwise the same frame goes on to the end check, so a zero-duration
    // step ends at once.
    if ((runaction_ == Linear && effectiveduration_ != 0) || effectiveduration_ == 1) return;
  }
  if (soundwaiting_) {
    IEngine* engine = owner_ ? owner_->GetEngine() : nullptr;
    // When the sound stops, or there is no engine, the step ends at once if it has no after-time.
    if (!engine || !engine->IsSoundPlaying(soundhandle_)) {
      soundhandle_ = 0;
      soundwaiting_ = false;
      if (soundafter_ <= 0) {
        Pause();
        return;
      }
      // The after-time counts from the moment the sound stopped: if it stops at 1200 ms with 300
      // after, the step ends at 1500 ms.
      effectiveduration_ = currenttime_ + soundafter_;
      hasduration_ = true;
    }
  }
  if (hasduration_ && currenttime_ >= effectiveduration_) {
    Pause();
    return;
  }
  if (runaction_ == Idle) return;
  Ref<IWidget> target = Target();
  if (!target) return;
  if (runaction_ == Tracking) {
    // A tracking run moves nothing itself; it ends once every property has reached its range.
    if (TrackingReached(target.get())) Pause();
    return;
  }
  ApplyLinear(target.get());
}

void TFlashScenario::End() {
  // A sound still waited on or held by handle is stopped, so ending early cuts it off.
  if (soundwaiting_ || (soundmode_ && soundhandle_)) {
    StopSound(soundname_);
    soundwaiting_ = false;
    soundhandle_ = 0;
  }
  if (Ref<IWidget> target = Target()) {
    // Only a linear run writes end values, string ends included. Tracking and idle runs leave the
    // properties where they are.
    if (runaction_ == Linear)
      for (const TLinkedProperty& p : linkedproperties_)
        target->SetPropertyValue(TargetPropertyName(p.name), p.endvalue);
    if (hide_on_end_) target->SetVisible(false);
    if (linked_dead_on_end_) target->SetDead(true);
  }
  started_ = false;
  // Paused before the lists run: a "next" that leads back here restarts
  // this step and must find it ended.
  paused_ = true;
  if (dead_on_end_) SetDead(true);
  // With "stop_previos" the steps before this one are stopped again as it
  // ends (they were stopped when it started).
  if (stop_previos_) RunList(previos_, true);
  // "next" is tried as a screen action first and run as a list of steps only when it is not one.
  if (!RunScreenAction(next_)) RunList(next_, false);
}

void TFlashScenario::Pause() {
  // An ended step (paused and not started) has nothing more to end, and a
  // list that leads back to a step while it ends does not end it again.
  if (ending_ || (paused_ && !started_)) {
    paused_ = true;
    return;
  }
  ending_ = true;
  // A step paused before it ever started still computes its run, so End has end values to write
  // and runs its lists.
  if (!started_) Start();
  End();
  ending_ = false;
}

void TFlashScenario::SetPaused(bool paused) {
  // Without reset_by_pause, pausing only freezes the step. With it, a pause ends the step and
  // unpausing starts it over.
  if (!reset_by_pause_) {
    paused_ = paused;
    return;
  }
  if (paused)
    Pause();
  else
    Restart();
}

void TFlashScenario::Restart() {
  // Clearing started_ makes the next Update call Start again.
  started_ = false;
  TAbstractWidget::Restart();
}

// ---- Mouse ----

Ref<IWidget> TFlashScenario::GetWidgetAt(TPoint) {
  // The point is ignored, so a running mouse-stop step answers at every point.
  return mousestop_ && started_ ? Ref<IWidget>(this) : nullptr;
}

bool TFlashScenario::HandleMouse(uint32_t message, TPoint, uint64_t) {
  if (!mousestop_ || !started_) return false;
  switch (message) {
    case kMsgLButtonDown:
    case kMsgRButtonDown:
    case kMsgMButtonDown:
      clicked_ = true;
      return true;
    case kMsgLButtonUp:
    case kMsgRButtonUp:
    case kMsgMButtonUp:
      // A release ends the step when a press was seen, or at once for a waitmouseup step, which
      // needs no press.
      if (clicked_ || waitmouseup_) Pause();
      return true;
    default:
      // Every other message is swallowed while the step stops the mouse.
      return true;
  }
}

}  // namespace kalio
