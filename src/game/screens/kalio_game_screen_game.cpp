/*
 * Runs one level (a day) on the board widget, and inherits hint handling from the hints base.
 * OnShow takes the level and replay flag from the player's profile or the show parameters, then
 * calls StartLevel. StartLevel may first detour through the shop, whose closing restarts it with
 * `forced` set. It then starts the board and may show a story picture. The board's events and the
 * child screens' closings drive the rest. Every way out goes through LeaveLevel, which may show
 * the final comics once. CloseWithResults then hands the level, the replay flag, the board's
 * results and the triggering widget's name back to the map. `level_`, `replay_` and
 * `leavingWidget_` carry this state between the calls.
 */
#include "game/screens/kalio_game_screen_game.h"

#include "framework/hier_storage.h"
#include "game/defs/groups_storage.h"
#include "platform/trace_log.h"
#include "shell/user_profile.h"

namespace kalio {

namespace {

// Returns `def` both when `params` is null and when the parameter is absent.
std::string TextParam(const IParamCollection* params, const std::string& name, const std::string& def) {
  return params ? params->GetParamValue(name, Value(def)).AsString() : def;
}

// The bought item a story event waits for: category, group, item.
struct NeededItem {
  int event;
  const char* category;
  const char* group;
  const char* item;
};
// Only these four story events depend on a purchase. Event 4, for example, shows only once the
// player owns item "1" of group "bath" in category "station_types".
constexpr NeededItem kNeededItems[] = {{3, "workers", "warm_up", "0"},
                                       {4, "station_types", "bath", "1"},
                                       {6, "workers", "couch", "0"},
                                       {9, "workers", "solarium", "0"}};

}  // namespace

// Yields null both when the board widget is missing and when the widget found is not an
// ILevelBoard, so every caller checks the result.
Ref<ILevelBoard> TKalioGameScreenGame::Board() {
  Ref<IWidget> board = FindWidget(kBoardPath);
  return Ref<ILevelBoard>(dynamic_cast<ILevelBoard*>(board.get()));
}

Ref<IUserProfile> TKalioGameScreenGame::Profile() {
  TUserProfileCollection* profiles = owner_ ? owner_->GetUserProfiles() : nullptr;
  return profiles ? profiles->GetCurrent() : nullptr;
}

void TKalioGameScreenGame::SaveProfiles() {
  if (TUserProfileCollection* profiles = owner_ ? owner_->GetUserProfiles() : nullptr)
    profiles->SaveUserProfiles(GetEngine());
}

bool TKalioGameScreenGame::ShowChild(const std::string& name, const IParamCollection* params) {
  // Checks that the owner actually has a screen of that name before asking it to show one. This
  // lets optional screens such as the shop be absent, in which case the function returns false.
  return owner_ && owner_->GetScreens() && owner_->GetScreens()->Get(Value(name)) &&
         owner_->ShowScreen(name, params);
}

bool TKalioGameScreenGame::HistoryEventApplies(int event, const std::string& boughtItems) {
  // Event numbers below 1, including the -1 that StartLevel uses for "no reference", never show a
  // story picture.
  if (event < 1) return false;
  for (const NeededItem& needed : kNeededItems) {
    if (needed.event != event) continue;
    // With an empty purchase string, the storage stays empty and FindItem finds nothing. A table
    // event then does not apply, while an event not in the table still returns true below.
    Ref<TGroupsStorage> bought = CreateWithParams<TGroupsStorage>();
    if (Ref<IHierStorage> node = boughtItems.empty() ? nullptr : CreateStorageFromUTF8(boughtItems))
      LoadObject(bought.get(), node.get());
    return static_cast<bool>(bought->FindItem(needed.category, needed.group, needed.item));
  }
  // Any event of 1 or more that has no entry in the table always applies.
  return true;
}

void TKalioGameScreenGame::OnShow(const IParamCollection* params) {
  TKalioGameScreenHints::OnShow(params);
  Ref<IUserProfile> profile = Profile();
  // The profile's "level" is the default. A "Level" show parameter overrides it, and with no
  // profile the level is 1.
  level_ = profile ? static_cast<int>(profile->GetParams()->GetParamValue("level", Value(1)).AsInt(1)) : 1;
  replay_ = false;
  if (params) {
    level_ = static_cast<int>(params->GetParamValue("Level", Value(level_)).AsInt(level_));
    replay_ = params->GetParamValue("Replay", Value(false)).AsBool(false);
  }
  // Clears the widget name left by the previous run, so a stale value cannot reach the
  // final-comics close path.
  leavingWidget_.clear();
  StartLevel(false);
}

void TKalioGameScreenGame::StartLevel(bool forced) {
  Ref<ILevelDefRefCollection> levels =
      owner_ ? owner_->GetParam(kLevelDefRefsParam).AsObjectOf<ILevelDefRefCollection>() : nullptr;
  Ref<ILevelDefRef> ref = levels ? levels->GetRef(level_) : nullptr;
  // The shop opens before levels 2 and up, except bonus levels and levels played on the
  // hidden-object screen. Its closing calls StartLevel(true), so the shop is shown once per start.
  // If it cannot be shown, the code falls through and the level starts now.
  if (!forced && level_ >= 2 && ref && ref->GetLevelType() != "bonus" &&
      ref->GetScreenName() != kHiddenObjectsScreen) {
    Ref<TParamCollection> params = NewParamCollection();
    params->SetParam("level", Value(level_));
    if (ShowChild(kShopScreen, params.get())) return;
    WriteLog("TKalioGameScreenGame.StartLevel: " + std::string(kShopScreen) +
                 " cannot be shown; the level starts at once",
             LogLevel::Warning);
  }
  Ref<IUserProfile> profile = Profile();
  // The tutorial runs only on a first, non-replay play of level 1, while the profile's
  // "showing_tutorial" is still "no" (the default). Closing the tutorial-complete screen sets it
  // to "yes".
  const bool tutorial =
      profile && level_ == 1 && !replay_ &&
      profile->GetParams()->GetParamValue("showing_tutorial", Value("no")).AsString() == "no";
  if (Ref<ILevelBoard> board = Board())
    board->StartLevel(level_, replay_, tutorial);
  else
    WriteLog("TKalioGameScreenGame.StartLevel: no " + std::string(kBoardPath), LogLevel::Warning);
  // With no level reference the event is -1, which HistoryEventApplies rejects. The story picture
  // is requested only after the board has started.
  const int event = ref ? ref->GetHistoryEvent() : -1;
  if (HistoryEventApplies(event, profile ? profile->GetDataStorage() : std::string())) {
    Ref<TParamCollection> params = NewParamCollection();
    params->SetParam("Level", Value(level_));
    params->SetParam("Replay", Value(replay_));
    params->SetParam("history_event", Value(event));
    ShowChild(kHistoryEventScreen, params.get());
  }
}

void TKalioGameScreenGame::Hide() {
  // The board's level is ended before the base screen hides.
  if (Ref<ILevelBoard> board = Board()) board->EndLevel();
  TKalioGameScreenHints::Hide();
}

void TKalioGameScreenGame::OnFocusChanged(bool focused) {
  TKalioGameScreenHints::OnFocusChanged(focused);
  // Only a level the player sees uncovered pauses into the menu.
  if (!focused && IsActive()) ShowChild(kMiniMenuScreen, nullptr);
}

void TKalioGameScreenGame::OnEvent(IWidget* sender, int code, const IParamCollection* params) {
  TKalioGameScreenHints::OnEvent(sender, code, params);
  switch (code) {
    // If the statistics screen cannot be shown, the day's results go straight back to the map with
    // no widget name.
    case ILevelBoard::kEventLevelFinished:
      if (!ShowChild(kStatisticsScreen, params)) {
        WriteLog("TKalioGameScreenGame: " + std::string(kStatisticsScreen) +
                     " cannot be shown; the results go back at once",
                 LogLevel::Warning);
        LeaveLevel("");
      }
      return;
    case kEventLevelFailed: {
      // Copies every parameter the board sent and adds "Replay" as "yes"/"no". If the failure
      // screen is missing, the player leaves the level.
      Ref<TParamCollection> failed = NewParamCollection();
      for (int i = 0; params && i < params->Count(); ++i)
        if (Ref<IParam> param = params->GetItem(Value(i)))
          failed->SetParam(param->GetName(), param->GetValue());
      failed->SetParam("Replay", Value(replay_ ? "yes" : "no"));
      if (!ShowChild(kLevelFailedScreen, failed.get())) LeaveLevel("");
      return;
    }
    case ILevelBoard::kEventLevelInfo:
      ShowChild(kLevelInfoScreen, params);
      return;
    case ILevelBoard::kEventDayChoice:
      ShowChild(kUserCustomsScreen, params);
      return;
    // Code 1 is a widget click. It is the only code that falls through to the button handling
    // below; every other unlisted code is ignored here.
    case 1:
      break;
    default:
      return;
  }
  const std::string name = sender ? sender->GetName() : std::string();
  Ref<ILevelBoard> board = Board();
  // "button_skip" stops the tutorial, "button_restart" restarts without the shop, and
  // "button_hint" passes notification 1 to the board.
  if (name == "button_skip") {
    if (board) board->SetTutorialRunning(false);
  } else if (name == "button_restart") {
    StartLevel(true);
  } else if (name == "button_hint") {
    if (board) board->Notify(1, nullptr);
  }
}

void TKalioGameScreenGame::OnChildClosed(const std::string& name, const IParamCollection* params) {
  TKalioGameScreenHints::OnChildClosed(name, params);
  const std::string button = TextParam(params, "Button", "");
  if (name == kShopScreen) {
    // Forced, so closing the shop starts the level instead of opening the shop again.
    StartLevel(true);
  } else if (name == kTutorialCompleteScreen) {
    if (Ref<IUserProfile> profile = Profile()) {
      // Marks the tutorial as seen and saves the profile, so StartLevel no longer sets the
      // tutorial flag.
      profile->GetParams()->SetParam("showing_tutorial", Value("yes"));
      SaveProfiles();
    }
  } else if (name == kStatisticsScreen) {
    LeaveLevel(TextParam(params, "widgetname", ""));
  } else if (name == kComicsFinalScreen) {
    // Uses the widget name that LeaveLevel stored before it showed the comics.
    CloseWithResults(leavingWidget_);
  } else if (name == kGameVipScreen) {
    if (Ref<ILevelBoard> board = Board())
      board->SetCounter(kVipMoneyCounter,
                        params ? static_cast<int>(params->GetParamValue("vip_money", Value(0)).AsInt(0)) : 0);
    LeaveLevel(leavingWidget_);
  } else if (name == kMiniMenuScreen) {
    if (button == "button_main_menu") {
      // If the confirmation screen is missing, the action runs directly. For the main menu that
      // means closing with no results; the restart branch below restarts at once.
      if (!ShowChild(kQueryMainMenuScreen, nullptr)) CloseSelf(nullptr);
    } else if (button == "button_options") {
      ShowChild(kOptionsScreen, nullptr);
    } else if (button == "button_rules") {
      ShowChild(kRulesScreen, nullptr);
    } else if (button == "button_restart") {
      if (!ShowChild(kQueryRestartScreen, nullptr)) StartLevel(true);
    }
  } else if (name == kQueryRestartScreen) {
    if (button == "button_yes") StartLevel(true);
  } else if (name == kQueryMainMenuScreen) {
    if (button == "button_yes") CloseSelf(nullptr);
  } else if (name == kLevelFailedScreen) {
    if (button == "button_restart") {
      StartLevel(true);
    } else if (button == "button_shop") {
      Ref<TParamCollection> shop = NewParamCollection();
      shop->SetParam("level", Value(level_));
      // The shop gets the current level. Without a shop, the level simply restarts.
      if (!ShowChild(kShopScreen, shop.get())) StartLevel(true);
    } else if (button == "button_exit") {
      LeaveLevel(button);
    }
  } else if (name == kUserCustomsScreen && params) {
    if (Ref<ILevelBoard> board = Board())
      board->ApplyDayCosts(params->GetParamValue("custom_choice", Value("0")).AsString());
  }
}

void TKalioGameScreenGame::LeaveLevel(const std::string& widgetName) {
  Ref<IUserProfile> profile = Profile();
  // The final comics play only after level 72, on a non-replay, and only while the profile flag is
  // not yet "yes".
  if (level_ == kLastLevel && !replay_ && profile &&
      profile->GetParams()->GetParamValue("showing_comics_final", Value("no")).AsString() != "yes") {
    // The flag is saved before the comics are shown, so a failed show does not bring them back on
    // the next finish.
    profile->GetParams()->SetParam("showing_comics_final", Value("yes"));
    SaveProfiles();
    leavingWidget_ = widgetName;
    // When the comics are shown, closing waits for their child-closed event. Otherwise the results
    // go back at once below.
    if (ShowChild(kComicsFinalScreen, nullptr)) return;
  }
  CloseWithResults(widgetName);
}

void TKalioGameScreenGame::CloseWithResults(const std::string& widgetName) {
  Ref<TParamCollection> result = NewParamCollection();
  result->SetParam("Level", Value(level_));
  result->SetParam("Replay", Value(replay_ ? "yes" : "no"));
  // The board fills in its results after "Level" and "Replay". "widgetname" is set last, after the
  // board's fill.
  if (Ref<ILevelBoard> board = Board()) board->FillResults(result.get());
  result->SetParam("widgetname", Value(widgetName));
  CloseSelf(result.get());
}

}  // namespace kalio
