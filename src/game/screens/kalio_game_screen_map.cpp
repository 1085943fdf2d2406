/*
 * Drives the level map. OnShow finds the map, figure, level and salon widgets, then sets the
 * counters, the level states and the My Hall button from the current profile. `currentLevel_` is
 * the profile's level and the reference point for every state. Clicks, arrow keys and hovering
 * over the edge buttons scroll the map within a range taken from the owner's "ShiftLeft" and the
 * map's "MaxShiftLeft". Clicks start or replay levels through StartLevel. A level screen's closing
 * comes back through OnChildClosed to ApplyResults, which updates the profile and moves on. The
 * new-salon screen at the end shows only the salon named in its parameters.
 */
#include "game/screens/kalio_game_screen_map.h"

#include <algorithm>

#include "engine/engine_interfaces.h"
#include "framework/multi_languages.h"
#include "platform/messages.h"
#include "platform/trace_log.h"
#include "shell/user_profile.h"
#include "widgets/text_widget.h"

namespace kalio {

namespace {

// The map holds salon plates "salon1" to "salon6".
constexpr int kSalonPlates = 6;

// Formats an amount with the locale's thousands separator.
std::string Money(int64_t n) { return FormatThousands(n, ThousandsSeparator()); }

int IntParam(const IParamCollection* params, const std::string& name, int def) {
  return params ? static_cast<int>(params->GetParamValue(name, Value(def)).AsInt(def)) : def;
}

std::string TextParam(const IParamCollection* params, const std::string& name, const std::string& def) {
  return params ? params->GetParamValue(name, Value(def)).AsString() : def;
}

int IntProperty(IWidget* widget, const std::string& name, int def) {
  return widget ? static_cast<int>(widget->GetPropertyValueDef(name, Value(def)).AsInt(def)) : def;
}

// True when `s` begins with `prefix`, because rfind starting at position 0 can only match there.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

// ---- attaching -------------------------------------------------------------------------

void TKalioGameScreenMap::SetOwner(IGameScreenOwner* owner) {
  TGameScreen::SetOwner(owner);
  // The level references are taken again in FindWidgets when the owner was not set yet.
  levels_ = owner_ ? owner_->GetParam(kLevelDefRefsParam).AsObjectOf<ILevelDefRefCollection>() : nullptr;
}

void TKalioGameScreenMap::FindWidgets() {
  if (!levels_ && owner_) levels_ = owner_->GetParam(kLevelDefRefsParam).AsObjectOf<ILevelDefRefCollection>();
  figure_ = FindWidget("map/personage");
  map_ = FindWidget("map");
  levelWidgets_.clear();
  if (Ref<IWidget> levels = FindWidget("map/levels"))
    if (TWidgetCollection* children = levels->GetChildren())
      for (const Ref<IWidget>& child : children->Snapshot())
        levelWidgets_["level" + std::to_string(IntProperty(child.get(), "level", -1))] = child;
  // The salon list: the name plates that say which levels they hold.
  salons_.clear();
  // Only plates that declare both "level_min" and "level_max" take part in the salon states.
  if (Ref<IWidget> plates = FindWidget("map/salons"))
    for (int n = 1; n <= kSalonPlates; ++n)
      if (Ref<IWidget> salon = plates->GetChild("salon" + std::to_string(n)))
        if (!salon->GetPropertyValue("level_min").IsUnassigned() &&
            !salon->GetPropertyValue("level_max").IsUnassigned())
          salons_.push_back(salon);
}

void TKalioGameScreenMap::ReleaseWidgets() {
  levelWidgets_.clear();
  salons_.clear();
  map_.reset();
  figure_.reset();
  currentSalon_.reset();
  photo_.reset();
  hoveredSalon_.reset();
  levels_.reset();
  TGameScreen::ReleaseWidgets();
}

// ---- profile ---------------------------------------------------------------------------

Ref<IUserProfile> TKalioGameScreenMap::Profile() const {
  TUserProfileCollection* profiles = owner_ ? owner_->GetUserProfiles() : nullptr;
  return profiles ? profiles->GetCurrent() : nullptr;
}

void TKalioGameScreenMap::SaveProfiles() {
  if (TUserProfileCollection* profiles = owner_ ? owner_->GetUserProfiles() : nullptr)
    profiles->SaveUserProfiles(GetEngine());
}

Ref<ILevelDefRef> TKalioGameScreenMap::LevelRef(int level) const {
  return levels_ ? levels_->GetRef(level) : nullptr;
}

bool TKalioGameScreenMap::ShowChild(const std::string& name, const IParamCollection* params) {
  return owner_ && owner_->ShowScreen(name, params);
}

// ---- showing ---------------------------------------------------------------------------

void TKalioGameScreenMap::OnShow(const IParamCollection* params) {
  TGameScreen::OnShow(params);
  FindWidgets();
  // Clears the previous selection: resets its state, hides the photo and the ellipse, and empties
  // the label. RefreshStates then picks the current salon again.
  SetCurrentSalon(nullptr);
  currentSalon_.reset();
  SizeSalonPlates();
  ShowCounters();
  RefreshStates();
  RefreshMyHallButton();
}

// The story's first pictures wait for the map's show effect, as every
// screen opened over a screen that is still appearing does.
void TKalioGameScreenMap::OnShown(const IParamCollection* params) {
  TGameScreen::OnShown(params);
  if (Ref<IUserProfile> profile = Profile()) {
    IParamCollection* p = profile->GetParams();
    // The intro comics play once per player. The flag is saved before the screen opens, and the
    // comics' closing starts the current level.
    if (p->GetParamValue("showing_comics_intro", Value("no")).AsString() != "yes") {
      p->SetParam("showing_comics_intro", Value("yes"));
      SaveProfiles();
      ShowChild(kComicsIntroScreen, nullptr);
    }
  }
}

void TKalioGameScreenMap::Activate() {
  TGameScreen::Activate();
  PlaySoundByName(kAmbientSound);
}

void TKalioGameScreenMap::Deactivate() {
  if (Window()) Window()->StopSound(kAmbientSound);
  TGameScreen::Deactivate();
}

void TKalioGameScreenMap::ShowCounters() {
  Ref<IUserProfile> profile = Profile();
  if (!profile) return;
  IParamCollection* p = profile->GetParams();
  // A profile without "Level" is given level 1 and saved before it is read.
  if (p->GetParamValue("Level", Value()).IsUnassigned()) {
    p->SetParam("Level", Value(1));
    SaveProfiles();
  }
  currentLevel_ = static_cast<int>(p->GetParamValue("Level", Value(1)).AsInt(1));
  if (Ref<IWidget> stars = FindWidget("stars"))
    stars->SetPropertyValue("text_utf8", Value(Money(p->GetParamValue("skills", Value(0)).AsInt(0))));
  if (Ref<IWidget> earnings = FindWidget("earnings"))
    earnings->SetPropertyValue("text_utf8", Value(Money(p->GetParamValue("earnings", Value(0)).AsInt(0))));
}

int TKalioGameScreenMap::LevelState(int level) const {
  Ref<IUserProfile> profile = Profile();
  // Levels past the current one are locked, as is every level when there is no profile or no level
  // list. Earlier levels are expert once their best "level_money" reaches the reference's expert
  // money. For example, a best of 700 against an expert money of 700 is expert, while a best of
  // 650 is only done.
  if (!profile || !levels_ || levels_->Count() == 0 || level > currentLevel_) return kLevelLocked;
  if (level == currentLevel_) return kLevelToPlay;
  const int best = static_cast<int>(
      profile->GetParams()->GetParamValue("level_money" + std::to_string(level), Value(0)).AsInt(0));
  Ref<ILevelDefRef> ref = LevelRef(level);
  return best < (ref ? ref->GetExpertMoney() : 0) ? kLevelDone : kLevelExpert;
}

void TKalioGameScreenMap::RefreshStates() {
  Ref<IWidget> marker = FindWidget("map/PS_current_level");
  if (!marker) marker = FindWidget("PS_current_level");
  if (marker) marker->SetVisible(false);
  // Walks the level widgets in reverse key order, sets each widget's state, and moves the
  // current-level marker onto the widget whose level can be played now.
  for (auto it = levelWidgets_.rbegin(); it != levelWidgets_.rend(); ++it) {
    IWidget* widget = it->second.get();
    const int state = LevelState(IntProperty(widget, "level", -1));
    widget->SetPropertyValue("state", Value(state));
    if (state == kLevelToPlay && marker) {
      marker->SetAnchorLeft(widget->GetAnchorLeft());
      marker->SetAnchorTop(widget->GetAnchorTop());
      marker->SetVisible(true);
    }
  }
  PlaceFigure();
  for (const Ref<IWidget>& salon : salons_) {
    const int min = IntProperty(salon.get(), "level_min", 0);
    const int max = IntProperty(salon.get(), "level_max", 0);
    // Salon plate states: 3 when the salon is not reached yet (or there is no profile), 0 when it
    // lies wholly behind, and 2 when it holds the current level. With min 13 and max 24, a current
    // level of 10 gives 3, 30 gives 0, and 20 gives 2. Reaching state 2 makes that salon the
    // current one.
    const int state = !Profile() || currentLevel_ < min ? 3 : max < currentLevel_ ? 0 : 2;
    salon->SetPropertyValue("reached", Value(state != 3));
    salon->SetPropertyValue("state", Value(state));
    if (state == 2) SetCurrentSalon(salon.get());
  }
}

void TKalioGameScreenMap::PlaceFigure() {
  if (!figure_) return;
  auto it = levelWidgets_.find("level" + std::to_string(currentLevel_));
  if (it != levelWidgets_.end()) {
    figure_->SetAnchorLeft(it->second->GetAnchorLeft());
    figure_->SetAnchorTop(it->second->GetAnchorTop());
  } else {
    // With no widget for the current level, the figure goes to its own "final_mapx"/"final_mapy",
    // or 1000,500.
    figure_->SetAnchorLeft(IntProperty(figure_.get(), "final_mapx", 1000));
    figure_->SetAnchorTop(IntProperty(figure_.get(), "final_mapy", 500));
  }
  // A zero-step scroll that follows the figure, so the figure ends up in view.
  Scroll(0, true);
}

void TKalioGameScreenMap::SetCurrentSalon(IWidget* salon) {
  if (currentSalon_) currentSalon_->SetPropertyValue("state", Value(0));
  if (photo_) photo_->SetVisible(false);
  photo_.reset();
  currentSalon_ = Ref<IWidget>(salon);
  if (salon) {
    salon->SetPropertyValue("state", Value(0));
    // The salon's photo is shown only when the salon's last level is the current level.
    if (IntProperty(salon, "level_max", 0) == currentLevel_)
      if ((photo_ = salon->GetChild("photo_level"))) photo_->SetVisible(true);
  }
  if (Ref<IWidget> ellipse = FindWidget("map/map_ellipse")) {
    if (salon) {
      ellipse->SetAnchorLeft(salon->GetAnchorLeft());
      ellipse->SetAnchorTop(salon->GetAnchorTop());
    }
    // The ellipse follows the salon and is visible only while a photo is up.
    ellipse->SetVisible(static_cast<bool>(photo_));
  }
  if (Ref<IWidget> label = FindWidget("label_level"))
    label->SetPropertyValue("text", Value(salon ? "%label_" + salon->GetName() + "%" : std::string()));
}

void TKalioGameScreenMap::SizeSalonPlates() {
  Ref<IWidget> plates = FindWidget("map/salons");
  if (!plates) return;
  for (int n = 1; n <= kSalonPlates; ++n) {
    Ref<IWidget> salon = plates->GetChild("salon" + std::to_string(n));
    Ref<IWidget> name = salon ? salon->GetChild("salon_name") : nullptr;
    auto* text = dynamic_cast<TTextWidget*>(name.get());
    if (!text) continue;
    const int width = text->GetTextWidth(text->Text());
    // Names up to 49 pixels wide keep the plate's default size. Wider names add 10-pixel columns.
    // For example, a 130-pixel name gives cols = (130−40)/10 = 9, a background at −(90+100)/2 =
    // −95, and the third part at 9·10+50 = 140.
    if (width <= 49) continue;
    const int cols = (width - 40) / 10;
    salon->SetPropertyValue("cols", Value(cols));
    salon->SetPropertyValue("anchor_left_bg", Value(-(cols * 10.0 + 100.0) / 2.0));
    salon->SetPropertyValue("anchor_left3", Value(cols * 10 + 50));
  }
  // Restarts the "visible_salons" child once the plates have been resized.
  if (Ref<IWidget> visible = plates->GetChild("visible_salons")) visible->Restart();
}

void TKalioGameScreenMap::RefreshMyHallButton() {
  Ref<IWidget> button = FindWidget("buttons/button_MyHall");
  Ref<IUserProfile> profile = Profile();
  if (button)
    button->SetVisible(profile &&
                       profile->GetParams()->GetParamValue("ShowingMyHall", Value("no")).AsString() == "yes");
}

// ---- scrolling and hovering ------------------------------------------------------------

void TKalioGameScreenMap::Scroll(int d, bool follow) {
  if (!map_ || !owner_) return;
  // With s = ShiftLeft and m = MaxShiftLeft, the map's left edge may range from lo = s−2m to hi =
  // −s. For s = 0 and m = 200, that range is −400 to 0. When s ≥ m, the range collapses and the
  // map is pinned at −m.
  const int s = static_cast<int>(owner_->GetParam("ShiftLeft").AsInt(0));
  const int w = static_cast<int>(owner_->GetParam("ScreenWidth").AsInt(1024));
  const int m = IntProperty(map_.get(), "MaxShiftLeft", kDefaultMaxShiftLeft);
  int lo = s - 2 * m;
  int hi = -s;
  if (s >= m) {
    lo = hi = -m;
    map_->SetAnchorLeft(-m);
  } else {
    map_->SetAnchorLeft(std::clamp(static_cast<int>(map_->GetAnchorLeft()) + d, lo, hi));
    // When following, a figure whose left edge lies at or before the map's left minus lo makes the
    // map jump to hi. A figure whose right edge reaches past one screen width from there makes it
    // jump to lo. With the map at 0 and lo = −400, the threshold is 400, so a figure at 300 with
    // half-width 30 (left edge 270) snaps the map to 0.
    if (follow && figure_) {
      const double p = figure_->GetAnchorLeft();
      const double half = figure_->GetWidth() / 2.0;
      if (p - half <= map_->GetAnchorLeft() - lo) map_->SetAnchorLeft(hi);
      if (p + half >= map_->GetAnchorLeft() - lo + w) map_->SetAnchorLeft(lo);
    }
  }
  const double x = map_->GetAnchorLeft();
  // Each edge button is shown only while the map can still move toward its side. The buttons are
  // pinned to the visible screen's edges.
  if (Ref<IWidget> left = FindWidget("button_left")) {
    left->SetVisible(x < hi);
    if (x < hi) left->SetAnchorLeft(-s);
  }
  if (Ref<IWidget> right = FindWidget("button_right")) {
    right->SetVisible(x > lo);
    if (x > lo) right->SetAnchorLeft(w + s - right->GetWidth());
  }
}

namespace {
bool PointerOn(IWidget* widget, TPoint cursor) {
  return widget && widget->IsVisible() && widget->HitTest(widget->ScreenToParent(cursor), false);
}
}  // namespace

void TKalioGameScreenMap::UpdateHover(int dt) {
  const TPoint cursor = GetCursorPos();
  int direction = 0;
  // A pointer on the left button scrolls the map with +1 per update (toward hi), and a pointer on
  // the right button with −1.
  if (PointerOn(FindWidget("button_left").get(), cursor))
    direction = 1;
  else if (PointerOn(FindWidget("button_right").get(), cursor))
    direction = -1;
  if (direction == 0) {
    hoverTime_ = 0;
    return;
  }
  hoverTime_ += dt;
  // Scrolling starts only after the pointer has stayed on a button longer than the delay. Leaving
  // the buttons resets the timer.
  if (hoverTime_ > kHoverDelayMs) Scroll(direction, false);
}

void TKalioGameScreenMap::UpdateSalonHover() {
  Ref<IWidget> plates = FindWidget("map/salons");
  if (!plates) plates = FindWidget("salons");
  Ref<IWidget> hovered;
  if (TWidgetCollection* children = plates ? plates->GetChildren() : nullptr) {
    const TPoint cursor = GetCursorPos();
    const std::vector<Ref<IWidget>> list = children->Snapshot();
    // Searches the children from last to first, so the last child in the snapshot that the cursor
    // hits wins.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      if ((*it)->HitTest((*it)->ScreenToParent(cursor), false)) {
        hovered = *it;
        break;
      }
  }
  // The photo's "tr1"/"tr2" change only when the hovered salon changes, and only for the current
  // salon's photo: 255/255 while it is hovered, 0/150 after the pointer leaves.
  if (hovered == hoveredSalon_) return;
  if (hoveredSalon_ && hoveredSalon_ == currentSalon_ && photo_) {
    photo_->SetPropertyValue("tr1", Value(0));
    photo_->SetPropertyValue("tr2", Value(150));
  }
  if (hovered && hovered == currentSalon_ && photo_) {
    photo_->SetPropertyValue("tr1", Value(255));
    photo_->SetPropertyValue("tr2", Value(255));
  }
  hoveredSalon_ = hovered;
}

void TKalioGameScreenMap::Update(int dt) {
  TGameScreen::Update(dt);
  if (owner_) {
    const double shift = owner_->GetParam("ShiftLeft").AsDouble(0);
    // The map is re-placed the first time and whenever the owner's "ShiftLeft" changes.
    if (!shiftKnown_ || shift != shiftSeen_) {
      shiftKnown_ = true;
      shiftSeen_ = shift;
      Scroll(0, true);
    }
  }
  UpdateHover(dt);
  UpdateSalonHover();
}

bool TKalioGameScreenMap::HandleKey(uint32_t message, uint64_t key, int64_t flags) {
  if (message == kMsgKeyDown && (key == kKeyLeft || key == kKeyRight)) {
    // The arrow keys scroll like the edge buttons: the left key moves the map by +kScrollStep.
    Scroll(key == kKeyLeft ? kScrollStep : -kScrollStep, false);
    return true;
  }
  return TGameScreen::HandleKey(message, key, flags);
}

// ---- clicks and levels -----------------------------------------------------------------

void TKalioGameScreenMap::OnEvent(IWidget* sender, int code, const IParamCollection* params) {
  TGameScreen::OnEvent(sender, code, params);
  if (code != 1 || !sender) return;
  const std::string name = sender->GetName();
  if (name == "button_start") {
    StartLevel(currentLevel_, false);
  } else if (name == "button_menu") {
    CloseSelf(nullptr);
  } else if (name == "button_left" || name == "button_right") {
    Scroll(name == "button_left" ? kScrollStep : -kScrollStep, false);
  } else if (StartsWith(name, "button_level")) {
    const int level = IntProperty(sender, "level", -1);
    // A level below the current one opens the replay screen with that level, and the current level
    // starts. Clicks on locked levels do nothing.
    if (level < currentLevel_)
      ShowChild(kReplayScreen, ParamsFromString("\\level=" + std::to_string(level)).get());
    else if (level == currentLevel_)
      StartLevel(currentLevel_, false);
  } else if (StartsWith(name, "salon")) {
    // A salon plate starts the current level only when it is the current salon.
    if (currentSalon_ && currentSalon_.get() == sender) StartLevel(currentLevel_, false);
  } else if (name == "button_Skills") {
    ShowChild(kSkillsScreen, ParamsFromString("\\Skills_need_to_upgrade=no").get());
  }
}

void TKalioGameScreenMap::StartLevel(int level, bool replay) {
  if (IEngine* engine = GetEngine()) engine->StopAllSounds();
  // Levels from kFirstClosedLevel on are not played. A first non-replay arrival shows the final
  // story once (the flag is saved first); after that, the level-selection screen opens instead.
  if (level >= kFirstClosedLevel) {
    Ref<IUserProfile> profile = Profile();
    if (!replay && profile &&
        profile->GetParams()->GetParamValue("show_final_history", Value("no")).AsString() != "yes") {
      profile->GetParams()->SetParam("show_final_history", Value("yes"));
      SaveProfiles();
      ShowChild(kFinalHistoryScreen, nullptr);
    } else {
      ShowChild(kSelectLevelScreen, nullptr);
    }
    return;
  }
  Ref<ILevelDefRef> ref = LevelRef(level);
  // The level reference may name its own screen. Otherwise the default level screen is used.
  const std::string screen =
      ref && !ref->GetScreenName().empty() ? ref->GetScreenName() : kDefaultLevelScreen;
  Ref<TParamCollection> params = NewParamCollection();
  params->SetParam("Level", Value(level));
  params->SetParam("Replay", Value(replay));
  if (!ShowChild(screen, params.get()))
    WriteLog("TKalioGameScreenMap.StartLevel: " + screen + " cannot be shown", LogLevel::Warning);
}

// A level the game has no reference for (past the last one it ships) is
// not started: the map shows the player where they stand.
void TKalioGameScreenMap::NextLevel() {
  Ref<ILevelDefRef> ref = LevelRef(currentLevel_);
  // Without a reference, or when the reference asks for the map, the map only refreshes. Otherwise
  // the next level starts directly.
  if (!ref || ref->GetShowMap())
    RefreshStates();
  else
    StartLevel(currentLevel_, false);
}

void TKalioGameScreenMap::ApplyResults(const IParamCollection* params) {
  const int level = IntParam(params, "level", 0);
  const bool completed = TextParam(params, "level_completed", "no") == "yes";
  const bool replay = TextParam(params, "Replay", "no") == "yes";
  const std::string n = std::to_string(level);
  Ref<IUserProfile> profile = Profile();
  IParamCollection* p = profile ? profile->GetParams() : nullptr;
  // "total_level_money<n>" holds the level's best total so far, and only improvements on it count.
  const int old = p ? static_cast<int>(p->GetParamValue("total_level_money" + n, Value(0)).AsInt(0)) : 0;
  const int now = IntParam(params, "total_level_money", 0);
  bool expertNow = false;
  Ref<TParamCollection> incomes;
  if (completed && p) {
    Ref<ILevelDefRef> ref = LevelRef(level);
    const int expert = ref ? ref->GetExpertMoney() : 0;
    // Expert points are awarded only when this run crosses the expert money for the first time.
    // With old = 500, expert = 700 and now = 800, both point counters rise by 1.
    if (old < expert && expert <= now) {
      for (const char* key : {"total_expert_points", "expert_points"})
        p->SetParam(key, Value(p->GetParamValue(key, Value(0)).AsInt(0) + 1));
      expertNow = true;
    }
    // With old = 500 and now = 800, "earnings" and "money" each rise by 300. The level's best
    // becomes 800, and the per-level stats for n are overwritten with this run's values.
    if (now > old) {
      // A replay pays only what it adds to the level's best.
      for (const char* key : {"earnings", "money"})
        p->SetParam(key, Value(p->GetParamValue(key, Value(0)).AsInt(0) + (now - old)));
      p->SetParam("total_level_money" + n, Value(now));
      for (const char* key : {"level_money", "clients", "died_clients", "out_clients"})
        p->SetParam(key + n, Value(IntParam(params, key, 0)));
    }
    // Only a first play advances the level and clears the replay choice. A replay instead keeps
    // the old and new incomes for the replay-update screen.
    if (!replay) {
      currentLevel_ += 1;
      p->SetParam("level", Value(currentLevel_));
      replayChosen_ = false;
    } else {
      incomes = NewParamCollection();
      incomes->SetParam("prev_income", Value(old));
      incomes->SetParam("new_income", Value(now));
    }
    auto it = levelWidgets_.find("level" + n);
    // Refreshes the finished level's widget so a new expert state shows at once.
    if (it != levelWidgets_.end()) it->second->SetPropertyValue("state", Value(LevelState(level)));
    SaveProfiles();
  }
  // A restart from the level screen plays the same level again, counting as a replay when it was
  // completed or already a replay. Nothing else follows.
  if (TextParam(params, "widgetname", "") == "button_restart") {
    StartLevel(level, completed || replay);
    return;
  }
  if (!completed) return;
  // A replay chosen from the replay screen reports the change in income. Otherwise the map moves
  // on to the next level.
  if (replayChosen_ && incomes)
    ShowChild(kReplayUpdateScreen, incomes.get());
  else
    NextLevel();
  // The My Hall screen is asked to check itself after a new expert result, or while My Hall is not
  // shown yet.
  if (expertNow || !p || p->GetParamValue("ShowingMyHall", Value("no")).AsString() != "yes")
    ShowChild(kMyHallScreen, ParamsFromString("\\check_my_hall=yes").get());
}

void TKalioGameScreenMap::OnChildClosed(const std::string& name, const IParamCollection* params) {
  TGameScreen::OnChildClosed(name, params);
  RefreshMyHallButton();
  // A closing screen counts as a level screen when it is the default or hidden-object screen, or
  // when it is the screen that the reference for the returned "level" names.
  const bool levelScreen = name == kDefaultLevelScreen || name == kHiddenObjectsScreen || [&] {
    Ref<ILevelDefRef> ref = LevelRef(IntParam(params, "level", 0));
    return ref && ref->GetScreenName() == name;
  }();
  if (levelScreen) {
    // A level screen that closes without results closes the map as well.
    if (!params) {
      CloseSelf(nullptr);
      return;
    }
    ApplyResults(params);
  } else if (name == kFramesScreen) {
    // The frames screen's closing advances the level, updates and saves the profile, moves on, and
    // announces a new record.
    currentLevel_ += 1;
    if (Ref<IUserProfile> profile = Profile()) profile->GetParams()->SetParam("level", Value(currentLevel_));
    NextLevel();
    ShowCounters();
    SaveProfiles();
    ShowChild(kHighScoresScreen, ParamsFromString("\\ShowNewRecord=yes").get());
    if (Ref<IWidget> ellipse = FindWidget("map/map_ellipse")) ellipse->SetVisible(false);
  } else if (name == kComicsIntroScreen) {
    StartLevel(currentLevel_, false);
  } else if (name == kFinalHistoryScreen) {
    WriteLog("TKalioGameScreenMap: the final story was told; report \"beta\"");
  } else if (name == kReplayScreen && params) {
    if (TextParam(params, "Button", "") == "button_replay") {
      replayChosen_ = true;
      const int level = IntParam(params, "Level", 0);
      // A replay is started only when the replay screen returned a level other than 0.
      if (level != 0) StartLevel(level, true);
    }
  }
}

// ---- new salon -------------------------------------------------------------------------

void TKalioGameScreenMapNewSalon::OnShow(const IParamCollection* params) {
  TGameScreen::OnShow(params);
  Ref<IWidget> salons = FindWidget("salons");
  TWidgetCollection* children = salons ? salons->GetChildren() : nullptr;
  // Needs a "SalonName" parameter and a non-empty salon list. All plates are hidden, then only the
  // named one is shown, and nothing is shown when no plate has that name.
  if (!params || !children || children->WidgetCount() == 0) return;
  for (const Ref<IWidget>& child : children->Snapshot()) child->SetVisible(false);
  if (Ref<IWidget> shown = salons->GetChild(TextParam(params, "SalonName", ""))) shown->SetVisible(true);
}

}  // namespace kalio
