// A recording platform and a recording game for driving TEngine in tests,
// and the set-up the tests that run an engine share.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/surface.h"
#include "framework/log_capture.h"
#include "platform/audio/fake_audio_backend.h"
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
  bool ShowDesktopFullScreen() override { return desktopFullScreen; }
  bool Present(const uint8_t*, int w, int h, int) override {
    presented.push_back({w, h});
    return true;
  }

  bool failCreateWindow = false;
  // Whether borderless full screen over the desktop can be had.
  bool desktopFullScreen = false;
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
  void Paint(ISurface* s, int x, int y) override {
    ++paints;
    if (onPaint) onPaint(s, x, y);
  }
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
  // What Paint draws, when a test gives it something to draw.
  std::function<void(ISurface*, int, int)> onPaint;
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
  static constexpr const char* kTestGameXml = R"(<game name="g" type="TestGame"/>)";
  explicit TempAppFolder(const std::string& gameXml = kTestGameXml);
  ~TempAppFolder();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// What every test that runs an engine starts from: "TestGame" registered,
// the engine's settings fresh and pointed at an application folder of the
// test's own (definitions in plain XML: no game data key), the resource
// reader reset, no log file and the log's messages captured in log. The
// settings are put back afterwards.
class EngineFixture : public ::testing::Test {
 protected:
  explicit EngineFixture(const std::string& gameXml = TempAppFolder::kTestGameXml) : app(gameXml) {}
  void SetUp() override { UseApplicationFolder(app.Path(), ""); }
  void TearDown() override;
  // The set-up for another application folder and game data key (a test
  // of a folder made elsewhere calls it from its own SetUp).
  void UseApplicationFolder(const std::string& folder, const std::string& gameDataKey);
  bool Logged(const std::string& message) const;

  TempAppFolder app;
  testing_support::LogCapture capture;
  std::vector<std::string>& log = capture.messages;
};

// An engine on the recording platform, with the fake audio backend; each
// test makes the engine as it needs.
class RecordingEngineFixture : public EngineFixture {
 protected:
  using EngineFixture::EngineFixture;
  // The engine with no sound output: resources load their audio data
  // through the (started) fake backend.
  void MakeEngineWithResourceAudio();
  // Init, Run's preparation, then one frame so that the display exists;
  // that frame's sleeps and updates are forgotten.
  void Start();
  TTestGame* Game() { return dynamic_cast<TTestGame*>(engine->GetGame().get()); }

  RecordingPlatform platform;
  audio::FakeAudioBackend audio;
  Ref<TEngine> engine;
};

}  // namespace kalio::testing
