#include "game/bot/auto_player.h"

#include "platform/input_script.h"
#include "platform/trace_log.h"
#include "shell/game.h"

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

Ref<ILevelBoard> TAutoPlayer::TopBoard(TEngine& engine) {
  Ref<IGame> game = engine.GetGame();
  auto* shell = dynamic_cast<TGame*>(game.get());
  if (!shell || !shell->GetScreens()) return nullptr;
  Ref<IGameScreenSlave> top = shell->GetScreens()->Get(Value(shell->GetTopScreenName()));
  IWidgetOwner* window = top ? top->GetWindowOwner() : nullptr;
  Ref<IWidget> widget = window ? window->FindWidget("window:/gameboard") : nullptr;
  return Ref<ILevelBoard>(dynamic_cast<ILevelBoard*>(widget.get()));
}

bool TAutoPlayer::Rested(IStation* station, uint32_t now) const {
  auto it = clicked_.find(station->GetName());
  return it == clicked_.end() || now - it->second >= kPatienceMs;
}

std::vector<TPoint> TAutoPlayer::Decide(ILevelBoard* board, uint32_t now) {
  const int state = board->GetGameState();
  if ((state != ILevelBoard::kStatePlaying && state != ILevelBoard::kStateClosing) ||
      board->GetInteractionMode() != 0)
    return {};
  const std::vector<Ref<IStation>> stations = Stations(board);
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

void TAutoPlayer::Track(ILevelBoard* board) {
  const int state = board->GetGameState();
  const bool playing = state == ILevelBoard::kStatePlaying || state == ILevelBoard::kStateClosing;
  if (playing_ && !playing && state != ILevelBoard::kStateNone) {
    ++played_;
    WriteLog("Autoplay: day " + std::to_string(played_) + " of " + std::to_string(days_) + " played, level " +
             std::to_string(board->GetLevel()) + ", state " + std::to_string(state));
  }
  playing_ = playing;
}

void TAutoPlayer::Pump(TEngine& engine, uint32_t now) {
  if (closing_) {
    if (static_cast<int32_t>(now - closeAt_) >= 0) {
      closing_ = false;
      engine.Close();
    }
    return;
  }
  if (static_cast<int32_t>(now - nextDecision_) < 0) return;
  nextDecision_ = now + kThinkMs;
  Ref<ILevelBoard> board = TopBoard(engine);
  if (!board) return;
  Track(board.get());
  if (played_ >= days_) {
    closing_ = true;
    closeAt_ = now + kCloseDelayMs;
    return;
  }
  for (TPoint at : Decide(board.get(), now)) {
    const TPoint p = engine.GameToClient(at);
    for (const platform::Message& m : platform::ClickMessages(p.x, p.y, 0))
      platform_->PostMessage(m.message, m.wParam, m.lParam);
  }
}

std::unique_ptr<IAutoPlayer> MakeAutoPlayer(int days, platform::IPlatform* platform) {
  return std::make_unique<TAutoPlayer>(days, platform);
}

}  // namespace kalio
