#include "game/bot/auto_player.h"

#include <algorithm>
#include <cstdio>

#include "framework/keyed_collection.h"
#include "game/board/game_board_game.h"
#include "game/kalio_game_screen_main.h"
#include "game/screens/kalio_game_screen_game.h"
#include "game/screens/kalio_game_screen_map.h"
#include "game/screens/kalio_game_screen_statistics.h"
#include "game/shop/game_board_shop.h"
#include "game/shop/kalio_game_screen_shop.h"
#include "game/shop/shop_item.h"
#include "platform/trace_log.h"
#include "shell/game.h"
#include "shell/game_screen_new_user.h"
#include "shell/game_screen_splash.h"
#include "widgets/widget_collection.h"

namespace kalio {

namespace {

std::vector<Ref<IStation>> Stations(ILevelBoard* board) {
  std::vector<Ref<IStation>> list;
  Ref<IStationCollection> stations = board->GetStations();
  for (int i = 0; stations && i < stations->Count(); ++i)
    if (Ref<IStation> station = stations->GetStation(i)) list.push_back(station);
  return list;
}

std::string TypeOf(IStation* station) {
  Ref<IParamsPropertyObject> type = station->GetStationType();
  return type ? type->GetName() : std::string();
}

// Where a click takes the station, on its screen: the middle of its box,
// else (a station at work may show nothing but its client) its first
// client, else its place.
TPoint Middle(IStation* station) {
  const TRect r = station->GetRect();
  std::vector<TPoint> candidates = {{(r.left + r.right) / 2, (r.top + r.bottom) / 2}};
  if (Ref<IClient> client = station->GetFirstClient()) {
    const TRect c = client->GetRect();
    candidates.push_back({(c.left + c.right) / 2, (c.top + c.bottom) / 2});
    candidates.push_back(
        {RoundHalfEven(client->GetAnchorLeft()) + 2, RoundHalfEven(client->GetAnchorTop()) + 2});
  }
  TPoint at = candidates.front();
  for (const TPoint& p : candidates)
    if (station->HitTestStation(p, false, false)) {
      at = p;
      break;
    }
  const TPoint origin = station->ScreenToParent(TPoint{0, 0});
  return TPoint{at.x - origin.x, at.y - origin.y};
}

}  // namespace

IWidgetOwner* TAutoPlayer::TopWindow(TEngine& engine) {
  Ref<IGame> game = engine.GetGame();
  auto* shell = dynamic_cast<TGame*>(game.get());
  if (!shell || !shell->GetScreens()) return nullptr;
  Ref<IGameScreenSlave> top = shell->GetScreens()->Get(Value(shell->GetTopScreenName()));
  return top ? top->GetWindowOwner() : nullptr;
}

Ref<ILevelBoard> TAutoPlayer::TopBoard(TEngine& engine) {
  IWidgetOwner* window = TopWindow(engine);
  Ref<IWidget> widget = window ? window->FindWidget("window:/gameboard") : nullptr;
  return Ref<ILevelBoard>(dynamic_cast<ILevelBoard*>(widget.get()));
}

bool TAutoPlayer::Rested(IStation* station, uint32_t now) const {
  auto it = clicked_.find(station->GetName());
  return it == clicked_.end() || now - it->second >= kPatienceMs;
}

namespace {

// A point of the hall on no station, in the coordinates of the board's
// screen: the one nearest the middle of the hall on a coarse grid.
std::vector<TPoint> FreeFloor(const std::vector<Ref<IStation>>& stations) {
  if (stations.empty()) return {};
  constexpr int kStep = 32;
  static constexpr TPoint kHall{512, 420};
  std::vector<TPoint> points;
  for (int y = kStep; y < 768; y += kStep)
    for (int x = kStep; x < 1024; x += kStep) points.push_back({x, y});
  std::stable_sort(points.begin(), points.end(), [](TPoint a, TPoint b) {
    auto far = [](TPoint p) { return (p.x - kHall.x) * (p.x - kHall.x) + (p.y - kHall.y) * (p.y - kHall.y); };
    return far(a) < far(b);
  });
  for (const TPoint& p : points) {
    bool onStation = false;
    for (const Ref<IStation>& station : stations)
      if (station->HitTestStation(p, false, true)) {
        onStation = true;
        break;
      }
    if (onStation) continue;
    const TPoint origin = stations.front()->ScreenToParent(TPoint{0, 0});
    return {TPoint{p.x - origin.x, p.y - origin.y}};
  }
  return {};
}

}  // namespace

std::vector<TPoint> TAutoPlayer::Decide(ILevelBoard* board, uint32_t now) {
  const int state = board->GetGameState();
  if (state != ILevelBoard::kStatePlaying && state != ILevelBoard::kStateClosing) return {};
  const std::vector<Ref<IStation>> stations = Stations(board);
  // A client still carried (its drop went elsewhere, or a step of the
  // tutorial took it back): put down on the floor, it goes back to its
  // station and is taken again at the next decision.
  if (board->GetInteractionMode() == TGameBoardControlGame::kModeCarrying) return FreeFloor(stations);
  if (board->GetInteractionMode() != TGameBoardControlGame::kModeNormal) return {};
  // A finished client to a free station that offers its next service.
  for (const Ref<IStation>& from : stations) {
    Ref<IClient> client = from->GetState() == IStation::kClientDone ? from->GetFirstClient() : nullptr;
    if (!client || TypeOf(from.get()) == kCashStationType) continue;
    for (const Ref<IStation>& to : stations)
      if (to != from && to->CanServe(client.get())) return {Middle(from.get()), Middle(to.get())};
  }
  // The worker to a client waiting for it.
  for (const Ref<IStation>& station : stations)
    if (station->GetState() == IStation::kClientWaiting && station->CanMainWorkerQueue() &&
        Rested(station.get(), now)) {
      clicked_[station->GetName()] = now;
      return {Middle(station.get())};
    }
  // Nothing else: a service hurried.
  for (const Ref<IStation>& station : stations)
    if (station->GetState() == IStation::kServing && Rested(station.get(), now)) {
      clicked_[station->GetName()] = now;
      return {Middle(station.get())};
    }
  return {};
}

void TAutoPlayer::Track(ILevelBoard* board, uint32_t now) {
  const int state = board->GetGameState();
  const bool playing = state == ILevelBoard::kStatePlaying || state == ILevelBoard::kStateClosing;
  if (playing_ && !playing && state != ILevelBoard::kStateNone) {
    ++played_;
    playedAt_ = now;
    WriteLog("Autoplay: day " + std::to_string(played_) + " of " + std::to_string(days_) + " played, level " +
             std::to_string(board->GetLevel()) + ", state " + std::to_string(state));
  }
  playing_ = playing;
}

void TAutoPlayer::Post(const std::vector<platform::Message>& messages) {
  for (const platform::Message& m : messages) platform_->PostMessage(m.message, m.wParam, m.lParam);
}

bool TAutoPlayer::ClickWidget(TEngine& engine, IWidgetOwner* window, const std::string& path) {
  Ref<IWidget> widget = window ? window->FindWidget(path) : nullptr;
  if (!widget) return false;
  for (IWidget* w = widget.get(); w; w = dynamic_cast<IWidget*>(w->GetOwner()))
    if (!w->IsVisible()) return false;
  const TRect r = widget->GetRect();
  const TPoint origin = widget->ScreenToParent(TPoint{0, 0});
  const TPoint p =
      engine.GameToClient(TPoint{(r.left + r.right) / 2 - origin.x, (r.top + r.bottom) / 2 - origin.y});
  Post(platform::ClickMessages(p.x, p.y, 0));
  return true;
}

bool TAutoPlayer::ClickFirst(TEngine& engine, IWidgetOwner* window, const std::vector<std::string>& paths) {
  for (const std::string& path : paths)
    if (ClickWidget(engine, window, path)) return true;
  return false;
}

void TAutoPlayer::Fail(TEngine& engine, const std::string& reason) {
  failed_ = true;
  reason_ = reason;
  WriteLog("Autoplay: stopped: " + reason, LogLevel::Error);
  std::fprintf(stderr, "autoplay: %s\n", reason.c_str());
  engine.Close();
}

// What the screens show that a day changes, as the player sees it.
void TAutoPlayer::Describe(TGameScreen* screen, const std::string& name) {
  std::string seen;
  if (auto* map = dynamic_cast<TKalioGameScreenMap*>(screen)) {
    seen = "level " + std::to_string(map->GetCurrentLevel()) + " to play";
  } else if (dynamic_cast<TKalioGameScreenStatistics*>(screen) && screen->ShowParams()) {
    const IParamCollection* r = screen->ShowParams();
    auto number = [r](const char* key) { return r->GetParamValue(key, Value(0)).AsInt(0); };
    seen = "level " + std::to_string(number("level")) + ", earned " +
           std::to_string(number("level_money") + number("level_tips")) + ", goal " +
           std::to_string(number("goal_money"));
  }
  WriteLog("Autoplay: on " + name + (seen.empty() ? "" : ": " + seen));
}

bool TAutoPlayer::CheapestMedal(IWidgetOwner* window, int money, std::string& path, int& cost) {
  const std::string groupPath = std::string(kMedalBoardPath) + "/medal_group";
  Ref<IWidget> group = window->FindWidget(groupPath);
  TWidgetCollection* containers = group ? group->GetChildren() : nullptr;
  bool found = false;
  for (int c = 0; containers && c < containers->WidgetCount(); ++c) {
    IWidget* container = containers->WidgetAt(c);
    TWidgetCollection* medals = container ? container->GetChildren() : nullptr;
    for (int m = 0; medals && m < medals->WidgetCount(); ++m) {
      IWidget* medal = medals->WidgetAt(m);
      if (!medal ||
          medal->GetPropertyValueDef("state", Value(0)).AsInt(0) != IKalioControlUpgradeSkills::kAvailable)
        continue;
      const int price = static_cast<int>(medal->GetPropertyValueDef("cost", Value(0)).AsInt(0));
      if (price > money || (found && price >= cost)) continue;
      found = true;
      cost = price;
      path = groupPath + "/" + container->GetName() + "/" + medal->GetName();
    }
  }
  return found;
}

// What a careful player buys: the item the shop recommends, as long as the
// money suffices; once nothing is recommended (every upgrade bought), the
// cheapest item still on sale (a hand to hire); with nothing else left, the
// cheapest medal on the medal board (opened from the player's own figure).
// Each purchase goes through the purchase dialog ("buttons1/button_buy"); at
// most kMaxPurchases a visit, then out through "button_done".
void TAutoPlayer::Shop(TEngine& engine, IWidgetOwner* window) {
  Ref<IWidget> dialog = window->FindWidget("window:/Kalio_upgrade_control");
  if (dialog && dialog->IsVisible()) {
    if (ClickWidget(engine, window, "window:/Kalio_upgrade_control/buttons1/button_buy")) {
      ++purchases_;
      ++visitPurchases_;
      medalClicked_.clear();
      WriteLog("Autoplay: buying " + shopping_ + " for " + std::to_string(shoppingCost_));
      return;
    }
    ClickFirst(engine, window,
               {"window:/Kalio_upgrade_control/buttons2/button_cancel",
                "window:/Kalio_upgrade_control/buttons1/button_cancel"});
    shopDone_ = true;
    return;
  }
  Ref<IWidget> widget = window->FindWidget("window:/gameboard");
  auto* board = dynamic_cast<TGameBoardControlShop*>(widget.get());
  // The medal board: the cheapest medal on offer the money pays for, once;
  // else closed, and the visit is over.
  if (board && board->GetMode() == IGameBoardControlShop::kModeMedals) {
    std::string path;
    int cost = 0;
    if (!shopDone_ && visitPurchases_ < kMaxPurchases &&
        CheapestMedal(window, board->GetMoney(), path, cost) && path != medalClicked_) {
      medalClicked_ = path;
      shopping_ = path.substr(path.rfind('/') + 1);
      shoppingCost_ = cost;
      ClickWidget(engine, window, path);
      return;
    }
    shopDone_ = true;
    if (!ClickWidget(engine, window, std::string(kMedalBoardPath) + "/button_close"))
      Fail(engine, "no button_close on the medal board");
    return;
  }
  Ref<IWidget> item;
  if (board && !shopDone_ && visitPurchases_ < kMaxPurchases &&
      board->GetMode() == IGameBoardControlShop::kModeBrowsing) {
    item = board->GetRecommendedItem();
    if (!item) {
      Ref<TShopItemWidget> cheapest;
      Ref<TShopItemWidget> figure;
      for (const Ref<TShopItemWidget>& onSale : board->Items()) {
        // The player's own figure opens the medal board, its price the
        // cheapest medal's.
        if (KeysEqual(onSale->GroupName(), TGameBoardControlShop::kWorkersGroup) &&
            KeysEqual(onSale->ItemTypeName(), TGameBoardControlShop::kMainWorker)) {
          figure = onSale;
          continue;
        }
        if (onSale->Cost() > 0 && (!cheapest || onSale->Cost() < cheapest->Cost())) cheapest = onSale;
      }
      // With nothing else left to buy, the medals.
      item = cheapest ? cheapest : figure && figure->Cost() > 0 ? figure : nullptr;
    }
  }
  const int cost = item ? static_cast<int>(item->GetPropertyValueDef("cost", Value(0)).AsInt(0)) : 0;
  // The same item again right after buying it: the purchase did not take.
  if (item && cost <= board->GetMoney() && !(visitPurchases_ > 0 && item->GetName() == shopping_)) {
    shopping_ = item->GetName();
    shoppingCost_ = cost;
    ClickWidget(engine, window, "window:/gameboard/" + item->GetName());
    return;
  }
  shopDone_ = true;
  if (!ClickWidget(engine, window, "window:/button_done")) Fail(engine, "no button_done on the shop");
}

void TAutoPlayer::Navigate(TEngine& engine, uint32_t now) {
  auto* shell = dynamic_cast<TGame*>(engine.GetGame().get());
  const std::string name = shell ? shell->GetTopScreenName() : std::string();
  Ref<IGameScreenSlave> top = shell && shell->GetScreens() ? shell->GetScreens()->Get(Value(name)) : nullptr;
  if (!top) return;
  if (name != topSeen_) {
    topSeen_ = name;
    topSince_ = now;
  }
  auto* screen = dynamic_cast<TGameScreen*>(top.get());
  // Screens take no clicks at first; one acted on is given time to answer.
  if (screen && (screen->IsShowPending() || screen->SinceShown() < kSettleMs)) return;
  if (name == actedOn_ && now - actedAt_ < kRetryMs) return;
  if (now - topSince_ > kStuckMs)
    return Fail(engine, "no way on from " + name + " in " + std::to_string((now - topSince_) / 1000) + " s");
  IWidgetOwner* window = top->GetWindowOwner();
  const bool done = played_ >= days_;
  if (name != described_) {
    if (dynamic_cast<TKalioGameScreenShop*>(screen)) {
      shopDone_ = false;
      visitPurchases_ = 0;
      shopping_.clear();
      medalClicked_.clear();
    }
    described_ = name;
    Describe(screen, name);
  }
  bool acted = true;
  if (dynamic_cast<TGameScreenSplashLogos*>(screen)) {
    const TPoint p = engine.GameToClient(TPoint{100, 100});
    Post(platform::ClickMessages(p.x, p.y, 0));
  } else if (dynamic_cast<TGameScreenSplash*>(screen)) {
    acted = ClickWidget(engine, window, "window:/button_play");  // still loading otherwise
  } else if (dynamic_cast<TGameScreenNewUser*>(screen)) {
    // Into the name box first, as a person would.
    ClickWidget(engine, window, "window:/edit_name");
    Post(platform::TypeMessages(kPlayerName));
    platform::KeyChord enter;
    platform::ParseKeyChord("Enter", enter);
    Post(platform::KeyMessages(enter));
  } else if (dynamic_cast<TKalioGameScreenMain*>(screen)) {
    if (done) {
      WriteLog("Autoplay: " + std::to_string(played_) + " days played; back on the main menu");
      closing_ = true;
      closeAt_ = now;
      return;
    }
    if (!ClickWidget(engine, window, "window:/button_play")) return Fail(engine, "no button_play on " + name);
  } else if (dynamic_cast<TKalioGameScreenMap*>(screen)) {
    const std::string button = done ? "window:/button_menu" : "window:/button_start";
    if (!ClickFirst(engine, window,
                    {button, done ? "window:/buttons/button_menu" : "window:/buttons/button_start"}))
      return Fail(engine, "no " + button.substr(8) + " on " + name);
  } else if (auto* statistics = dynamic_cast<TKalioGameScreenStatistics*>(screen)) {
    // The results are read to the end, as a person would (for a while).
    if (statistics->Revealing() && now - topSince_ < kReadResultsMs) return;
    if (!ClickFirst(engine, window,
                    {"window:/button_next", "window:/button_continue", "window:/button_ok",
                     "window:/button_close", "window:/button_map"}))
      return Fail(engine, "no button to go on from " + name);
  } else if (dynamic_cast<TKalioGameScreenShop*>(screen)) {
    Shop(engine, window);
  } else if (dynamic_cast<TKalioGameScreenGame*>(screen)) {
    // A day that is not being played: it starts or ends by itself; after
    // the last day the pause menu leads out, once the day has had its time
    // to end in its statistics (which record it).
    acted = done && now - playedAt_ > kLastDayEndMs &&
            ClickFirst(engine, window, {"window:/button_menu", "window:/button_pause"});
  } else if (name == TKalioGameScreenGame::kMiniMenuScreen) {
    acted =
        ClickFirst(engine, window,
                   {done ? "window:/button_main_menu" : "window:/button_unpause", "window:/button_close"});
  } else if (name == TKalioGameScreenGame::kQueryMainMenuScreen) {
    acted = ClickFirst(engine, window, {done ? "window:/button_yes" : "window:/button_no"});
  } else {
    // Any other dialog: the way it is closed.
    acted = ClickFirst(
        engine, window,
        {"window:/button_close", "window:/button_ok", "window:/button_continue", "window:/button_next",
         "window:/button_exit", "window:/button_cancel", "window:/button_no"});
  }
  if (acted) {
    actedOn_ = name;
    actedAt_ = now;
  }
}

bool TAutoPlayer::CloseShownHint(TEngine& engine) {
  IWidgetOwner* window = TopWindow(engine);
  Ref<IWidget> hints = window ? window->FindWidget(kHintsPath) : nullptr;
  // Read, then closed with its button.
  if (!hints || !hints->IsVisible() ||
      !ClickWidget(engine, window, std::string(kHintsPath) + "/button_close"))
    return false;
  WriteLog("Autoplay: closing a hint on " + dynamic_cast<TGame*>(engine.GetGame().get())->GetTopScreenName());
  return true;
}

void TAutoPlayer::Pump(TEngine& engine, uint32_t now) {
  if (closing_) {
    if (static_cast<int32_t>(now - closeAt_) >= 0) {
      closing_ = false;
      engine.Close();
    }
    return;
  }
  if (failed_) return;
  if (static_cast<int32_t>(now - nextDecision_) < 0) return;
  nextDecision_ = now + kThinkMs;
  if (CloseShownHint(engine)) return;
  Ref<ILevelBoard> board = TopBoard(engine);
  if (board) Track(board.get(), now);
  const int state = board ? board->GetGameState() : ILevelBoard::kStateNone;
  if (!board || played_ >= days_ ||
      (state != ILevelBoard::kStatePlaying && state != ILevelBoard::kStateClosing)) {
    Navigate(engine, now);
    return;
  }
  topSince_ = now;
  for (TPoint at : Decide(board.get(), now)) {
    const TPoint p = engine.GameToClient(at);
    Post(platform::ClickMessages(p.x, p.y, 0));
  }
}

std::unique_ptr<IAutoPlayer> MakeAutoPlayer(int days, platform::IPlatform* platform) {
  return std::make_unique<TAutoPlayer>(days, platform);
}

}  // namespace kalio
