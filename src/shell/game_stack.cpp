// TGame: the stack of shown screens: showing, hiding, and cleaning up after
// screens that closed.
#include "platform/trace_log.h"
#include "shell/game.h"

namespace kalio {

int TGame::IndexOfShown(const std::string& name) const {
  // Searches from the top, so the highest shown screen of that name is found.
  for (size_t i = shown_.size(); i-- > 0;)
    if (KeysEqual(shown_[i].screen->GetName(), name)) return static_cast<int>(i);
  return -1;
}

int TGame::IndexOfShown(const IGameScreenSlave* screen) const {
  for (size_t i = shown_.size(); i-- > 0;)
    if (shown_[i].screen.get() == screen) return static_cast<int>(i);
  return -1;
}

std::vector<Ref<IGameScreenSlave>> TGame::ShownScreens() const {
  std::vector<Ref<IGameScreenSlave>> out;
  for (const ShownScreen& s : shown_) out.push_back(s.screen);
  return out;
}

IGameScreenSlave* TGame::TopScreen() const { return shown_.empty() ? nullptr : shown_.back().screen.get(); }

bool TGame::IsShown(const std::string& name) const { return IndexOfShown(name) >= 0; }

std::string TGame::GetTopScreenName() { return shown_.empty() ? "" : shown_.back().screen->GetName(); }

bool TGame::ShowScreen(const std::string& name, const IParamCollection* params) {
  Ref<IGameScreenSlave> screen;
  // A screen already on the stack is reused before the registry is asked.
  if (int i = IndexOfShown(name); i >= 0) screen = shown_[static_cast<size_t>(i)].screen;
  if (!screen) screen = screens_->Get(Value(name));
  if (!screen) {
    WriteLog("TGame.Show: GameScreen name=[" + name + "] not found");
    return false;
  }
  // The current top is paused and deactivated before the new screen shows, even when it is that
  // same screen.
  if (!shown_.empty()) {
    Ref<IGameScreenSlave> top = shown_.back().screen;
    if (engine_) engine_->SetScreenSoundsPaused(top->GetName(), true);
    top->Deactivate();
  }
  // A screen already on the stack keeps its position; only a new screen is pushed on top.
  if (int i = IndexOfShown(screen.get()); i >= 0) {
    // Shown again before it left the stack: an earlier close is void.
    shown_[static_cast<size_t>(i)].closing = false;
    shown_[static_cast<size_t>(i)].closeResult.reset();
  } else {
    shown_.push_back(ShownScreen{screen, nullptr, false});
  }
  screen->Show(params);
  if (engine_) engine_->Invalidate(PaintArea(screen.get()));
  return true;
}

bool TGame::HideScreen(TAbstractObject* object, const IParamCollection* params) {
  auto* screen = dynamic_cast<IGameScreenSlave*>(object);
  IGameScreenSlave* top = TopScreen();
  // Only the top screen may hide; any other request is logged and refused.
  if (!screen || screen != top) {
    WriteLog("TGame.Hide. Top level GS name is [" + (top ? top->GetName() : std::string()) +
             "], hide GS name is [" + (screen ? screen->GetName() : std::string()) + "]");
    return false;
  }
  // keep holds the screen while Hide and CleanStack may drop the stack's reference.
  Ref<IGameScreenSlave> keep(screen);
  if (engine_) engine_->StopScreenSounds(screen->GetName());
  ShownScreen& entry = shown_.back();
  // A screen that closes again while closing (a hook asking for the same)
  // keeps the result it was first closed with.
  if (!entry.closing) {
    entry.closing = true;
    entry.closeResult = params ? CloneParams(params) : nullptr;
  }
  screen->Hide();
  CleanStack();
  return true;
}

void TGame::CleanStack() {
  // Each pass removes the highest invisible entry, so several screens can leave in one call; it
  // stops when every entry is visible.
  for (;;) {
    int removed = -1;
    for (size_t i = shown_.size(); i-- > 0;)
      if (!shown_[i].screen->IsVisible()) {
        removed = static_cast<int>(i);
        break;
      }
    if (removed < 0) return;
    ShownScreen entry = shown_[static_cast<size_t>(removed)];
    shown_.erase(shown_.begin() + removed);
    // The removed screen's area is marked for redraw; a dim colour with a non-zero top byte has
    // its whole paint area invalidated too.
    entry.screen->AddDirtyRects();
    // Its dim goes with it.
    if (engine_ && (entry.screen->GetDimColour() >> 24) != 0)
      engine_->Invalidate(PaintArea(entry.screen.get()));
    // The screen just below the removed one resumes its sounds, is activated, and receives the
    // removed screen's name and first close result, which is null when it closed without
    // parameters.
    if (removed > 0 && static_cast<size_t>(removed) <= shown_.size()) {
      Ref<IGameScreenSlave> below = shown_[static_cast<size_t>(removed - 1)].screen;
      if (engine_) engine_->SetScreenSoundsPaused(below->GetName(), false);
      below->Activate();
      below->OnChildClosed(entry.screen->GetName(), entry.closeResult.get());
    }
  }
}

}  // namespace kalio
