// A recording platform and a recording game for driving TEngine in tests.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/surface.h"
#include "platform/platform.h"

namespace kalio::testing {

class RecordingPlatform : public platform::IPlatform, public platform::IPresenter {
 public:
  bool IsHeadless() const override { return true; }
  bool CreateWindow(const std::string&, platform::WindowProc proc) override {
    if (failCreateWindow) return false;
    proc_ = std::move(proc);
    window_ = true;
    return true;
  }
  void DestroyWindow() override {
    if (!window_) return;
    platform::Message m{platform::WM_DESTROY, 0, 0, 0};
    if (proc_) proc_(m);
    window_ = false;
  }
  bool HasWindow() const override { return window_; }
  uint64_t WindowHandle() const override { return 4242; }
  void SetWindowTitle(const std::string& t) override { title = t; }
  void SetWindowIcon(const uint8_t* rgba, int w, int h) override {
    iconWidth = w;
    iconHeight = h;
    iconPixels.assign(rgba, rgba + static_cast<size_t>(w) * h * 4);
  }
  void ShowWindowed(int w, int h) override {
    shownWidth = w;
    shownHeight = h;
  }
  void Minimize() override {}
  bool PeekMessage(platform::Message& out) override {
    if (queue.empty()) return false;
    out = queue.front();
    queue.pop_front();
    return true;
  }
  void WaitMessage() override {}
  void PostMessage(uint32_t m, uint64_t w, int64_t l) override { queue.push_back({m, w, l, 0}); }
  int64_t DefWindowProc(platform::Message& m) override {
    defProcessed.push_back(m.message);
    if (m.message == platform::WM_CLOSE) DestroyWindow();
    if (m.message == platform::WM_NCHITTEST) return hitTestResult;
    return 0;
  }
  uint32_t TickCount() override { return now; }
  void Sleep(uint32_t ms) override {
    sleeps.push_back(ms);
    now += ms;
  }
  void ShowSystemCursor(bool visible) override { cursorVisibleCalls.push_back(visible); }
  platform::Point GetCursorPos() override { return cursor; }
  void SetCursorPos(platform::Point p) override { cursor = p; }
  void GetDesktopSize(int& w, int& h) override {
    w = 1920;
    h = 1080;
  }
  platform::IPresenter* Presenter() override { return this; }
  bool Present(const uint8_t*, int w, int h, int) override {
    presented.push_back({w, h});
    return true;
  }

  bool failCreateWindow = false;
  uint32_t now = 100000;
  std::deque<platform::Message> queue;
  std::vector<uint32_t> sleeps;
  std::vector<uint32_t> defProcessed;
  std::vector<bool> cursorVisibleCalls;
  std::vector<std::pair<int, int>> presented;
  platform::Point cursor;
  int64_t hitTestResult = platform::HTCLIENT;
  std::string title;
  int iconWidth = 0;
  int iconHeight = 0;
  std::vector<uint8_t> iconPixels;
  int shownWidth = 0;
  int shownHeight = 0;

 private:
  platform::WindowProc proc_;
  bool window_ = false;
};

// The game object the tests load through the class registry.
class TTestGame : public virtual TAbstractObject, public IGame {
 public:
  void Init(IEngine* e) override {
    engine = e;
    calls.push_back("Init");
  }
  void Done() override { calls.push_back("Done"); }
  void Update(uint32_t d) override { updates.push_back(d); }
  void Paint(ISurface*, int, int) override { ++paints; }
  bool MouseEvent(uint32_t m, TPoint p, uint64_t f) override {
    mouse.push_back({m, p, f});
    return consumeInput;
  }
  bool KeyEvent(uint32_t m, uint64_t w, int64_t l) override {
    keys.push_back({m, w, l});
    return consumeInput;
  }
  void FocusChanged(bool f) override { focusChanges.push_back(f); }
  bool CloseQuery() override { return true; }
  void SetUserParam(const std::string&, const Value&) override {}
  void PostUpdate() override { ++postUpdates; }
  std::string GetTopScreenName() override { return topScreen; }

  struct Key {
    uint32_t message;
    uint64_t wParam;
    int64_t lParam;
  };
  struct Mouse {
    uint32_t message;
    TPoint point;
    uint64_t flags;
  };
  IEngine* engine = nullptr;
  std::vector<std::string> calls;
  std::vector<uint32_t> updates;
  std::vector<Key> keys;
  std::vector<Mouse> mouse;
  std::vector<bool> focusChanges;
  int paints = 0;
  int postUpdates = 0;
  bool consumeInput = false;
  std::string topScreen;
};

// Registers "TestGame" (once) so that a game definition can name it.
void RegisterTestGame();

// A temporary application folder with data\ini\Kalio.ini naming TestGame
// (plain XML: the tests run with an empty game data key).
class TempAppFolder {
 public:
  explicit TempAppFolder(const std::string& gameXml = R"(<game name="g" type="TestGame"/>)");
  ~TempAppFolder();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace kalio::testing
