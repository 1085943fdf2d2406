// The game screen as controls and flash steps see it: the window (capture,
// focus), the event handler, the screen owner (showing and hiding screens)
// and the screen's music in one test object that records every call.
#pragma once

#include <string>
#include <vector>

#include "engine/sounds.h"
#include "widget_fixture.h"
#include "widgets/control_widget.h"

namespace kalio::testing_support {

class TControlScreen : public TTestOwner,
                       public IWindow,
                       public IEventHandler,
                       public IGameScreenOwner,
                       public IScreenMusics {
 public:
  void SetCapture(IWidget* widget) override { capture = widget; }
  void ReleaseCapture() override {
    capture = nullptr;
    ++releases;
  }
  void SetFocus(IWidget* widget) override { focus = widget; }
  IWidget* GetCapture() override { return capture; }
  IWidget* GetFocus() override { return focus; }
  void ReleaseFocus() override { focus = nullptr; }
  void OnEvent(IWidget* sender, int code, const IParamCollection*) override {
    events.push_back({sender ? sender->GetName() : "", code});
  }
  Ref<TAbstractObject> GetScreenOwner() override { return Ref<TAbstractObject>(this); }
  bool ShowScreen(const std::string& name, const IParamCollection* params) override {
    shown.push_back(name);
    lastParams = params ? ExtraParamsToString(params) : "";
    return true;
  }
  bool HideScreen(TAbstractObject* screen, const IParamCollection* params) override {
    ++hidden;
    hiddenScreen = screen;
    lastParams = params ? ExtraParamsToString(params) : "";
    return true;
  }
  // The screen's music (IScreenMusics).
  IMusicCollection* GetMusics() override { return musics.get(); }
  // The rest of the game is not needed by the controls.
  Value GetParam(const std::string&) const override { return Value::Null(); }
  Value GetParamDef(const std::string&, const Value& def) const override { return def; }
  void SetParam(const std::string&, const Value&) override {}
  Ref<IParamCollection> GetParams() const override { return nullptr; }
  void SetUserParam(const std::string&, const Value&) override {}
  void ShowMainScreen() override {}
  TGSCollection* GetScreens() override { return nullptr; }
  THighScores* GetHighScores() override { return nullptr; }
  TUserProfileCollection* GetUserProfiles() override { return nullptr; }
  TLevelRecords* GetLevelRecords() override { return nullptr; }
  TCursorCollection* GetCursors() override { return nullptr; }
  ISoundCollection* GetSounds() override { return nullptr; }
  // Both interfaces ask for these; one answer.
  IEngine* GetEngine() override { return TTestOwner::GetEngine(); }
  Ref<ISound> GetSound(const std::string& name) override { return TTestOwner::GetSound(name); }
  TPoint GetCursorPos() override { return TTestOwner::GetCursorPos(); }
  void SetCursorPos(TPoint point) override { TTestOwner::SetCursorPos(point); }

  struct Event {
    std::string sender;
    int code;
    bool operator==(const Event&) const = default;
  };
  IWidget* capture = nullptr;
  IWidget* focus = nullptr;
  int releases = 0;
  int hidden = 0;
  std::vector<Event> events;
  std::vector<std::string> shown;
  TAbstractObject* hiddenScreen = nullptr;
  // The parameters of the last show or hide, as a parameter string.
  std::string lastParams;
  Ref<TMusicCollection> musics;
};

}  // namespace kalio::testing_support
