/*
 * Runs the game shell: it loads the game definition, starts the game, keeps a stack of shown
 * screens (shown_) that carries updates, input and painting, and shuts down in Done. Start-up has
 * a fixed order. Init loads records, profiles and cursors, pushes parameters to the engine, loads
 * synchronous resources, shows the logo screen and the border, applies custom settings and
 * registers script commands. Update then waits while the logo screen is on the stack and runs
 * OnFirstUpdate once to load asynchronous resources and screen windows before the splash or main
 * screen. Only the top screen gets updates, mouse and keys. ShowScreen pushes a screen, HideScreen
 * closes only the top, and CleanStack removes the screens that are no longer visible.
 */
#include "shell/game.h"

#include <jpeglib.h>

#include <algorithm>
#include <charconv>
#include <csetjmp>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>

#include "engine/display_layout.h"
#include "engine/engine.h"
#include "engine/engine_settings.h"
#include "engine/global_options.h"
#include "engine/script_player.h"
#include "engine/surface.h"
#include "framework/global_overlays.h"
#include "framework/storage_values.h"
#include "platform/messages.h"
#include "platform/os.h"
#include "platform/trace_log.h"
#include "shell/custom_settings.h"
#include "widgets/text_widget.h"

namespace kalio {

namespace {

bool IsYes(const std::string& s) { return KeysEqual(s, "yes"); }

// libjpeg reports errors by calling error_exit, which must not return; it
// jumps back to the encoder call instead of ending the process.
struct JpegError {
  // mgr must stay the first member: libjpeg hands error_exit a pointer to mgr, and the handler
  // casts that pointer back to the whole JpegError to reach jump.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// Writes rgb rows (3 bytes a pixel) as a baseline JPEG of quality 100.
bool WriteJpeg(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
  // The file is opened before setjmp and closed below on every path, after success and after an
  // error alike.
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  jpeg_compress_struct info{};
  JpegError err{};
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = [](j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
  };
  // volatile so the value written after setjmp is still reliable after a longjmp; it becomes true
  // only once compression has finished.
  volatile bool ok = false;
  // setjmp returns 0 on the first pass. A libjpeg error longjmps back here with 1, which skips
  // straight to the cleanup.
  if (setjmp(err.jump) == 0) {
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
      // Row r starts r * width * 3 bytes into the buffer: at width 640, scanline 2 starts at byte
      // 3840.
      JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + size_t(info.next_scanline) * size_t(width) * 3);
      jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    ok = true;
  }
  jpeg_destroy_compress(&info);
  // fclose is evaluated first, so the file is closed even after a failure, and a failed close also
  // counts as failure.
  ok = std::fclose(file) == 0 && ok;
  // A failed write leaves no partial picture behind.
  if (!ok) std::remove(path.c_str());
  return ok;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file gives an empty string, which the caller treats like any text that
  // does not parse.
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text marks of a widget tree (see SaveTextMarks).
void CollectTextMarks(IWidget* widget, IHierStorage* marks, int depth) {
  // The depth cap ends the walk on trees deeper than 256 levels.
  if (!widget || depth > 256) return;
  // Only visible text widgets are recorded, and only when their original text contains '%'.
  if (dynamic_cast<TTextWidget*>(widget) && widget->IsVisible()) {
    std::string text = widget->GetPropertyValue("text_original").AsString();
    if (text.find('%') != std::string::npos) {
      Ref<IHierStorage> child = marks->AddChild("text");
      child->WriteValue("value", Value(text));
    }
  }
  // A widget with children is walked through its children only, and its "widget" property is then
  // never looked at. The loop goes over a snapshot of the children.
  if (TWidgetCollection* children = widget->GetChildren(); children && children->WidgetCount() > 0) {
    for (const Ref<IWidget>& child : children->Snapshot()) CollectTextMarks(child.get(), marks, depth + 1);
    return;
  }
  // A widget without children may hold another widget in its "widget" property. That widget is
  // followed only when this widget owns it, so a widget that merely refers to one owned elsewhere
  // is not walked.
  Value inner = widget->GetPropertyValue("widget");
  if (!inner.IsObject()) return;
  Ref<IWidget> owned = inner.AsObjectOf<IWidget>();
  if (owned && owned->GetOwner() == dynamic_cast<IWidgetOwner*>(widget))
    CollectTextMarks(owned.get(), marks, depth + 1);
}

}  // namespace

bool IsSavedUserOption(const std::string& name) {
  // The name is searched as ";name;", so it must match a whole entry and not part of a longer
  // name. Empty names are rejected because ";;" could match.
  return !name.empty() && std::string(kSavedUserOptions).find(";" + name + ";") != std::string::npos;
}

bool SanitizeSavedOption(const std::string& name, std::string& value) {
  if (name == "MusicVolume" || name == "SoundVolume") {
    if (value.empty()) return false;
    // The sign is noted before parsing because an out-of-range result leaves n unusable, and the
    // sign then picks the end of the range.
    const bool negative = value[0] == '-';
    long long n = 0;
    const char* end = value.data() + value.size();
    auto [ptr, ec] = std::from_chars(value.data(), end, n);
    // Only whole numbers; one too long for any integer is still a number
    // beyond either end of the range.
    if (ptr != end) return false;
    // Examples: "150" gives "100", "-7" gives "0", a twenty-digit number gives "100" (or "0" with
    // a minus sign), and "12a", "+5" or "" are rejected.
    if (ec == std::errc::result_out_of_range) n = negative ? 0 : 100;
    value = std::to_string(std::clamp<long long>(n, 0, 100));
    return true;
  }
  // Only exact lower-case "yes" or "no" is accepted; any other name passes unchanged.
  if (name == "FullScreenMode" || name == "ShowHints") return value == "yes" || value == "no";
  return true;
}

// Keeps only ASCII letters, digits, '_' and '-': "GS Main/1" becomes "GSMain1". The result can be
// empty.
std::string ScreenshotBaseName(const std::string& name) {
  std::string out;
  for (char c : name)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
      out += c;
  return out;
}

// TResourceFile

void TResourceFile::Create() {
  TPersistObject::Create();
  SetStorageTag("resourcefile");
}

void TResourceFile::DoLoad(IHierStorage* node) {
  TPersistObject::DoLoad(node);
  fileName_ = ReadString(node, "filename", "");
  // An absent load mode means Asynch.
  loadMode_ = static_cast<LoadMode>(ReadEnum(node, "loadmode", "/synch/asynch", Asynch));
}

void TResourceFile::DoSave(IHierStorage* node) {
  TPersistObject::DoSave(node);
  WriteString(node, "filename", fileName_, true);
  WriteEnum(node, "loadmode", "/synch/asynch", loadMode_);
}

void TResourceFileCollection::Create() {
  TStaticCreationPersistItemCollection::Create();
  SetStorageTag("resourcefiles");
  itemTag_ = "resourcefile";
  SetItemClass<TResourceFile>();
}

std::vector<Ref<TResourceFile>> TResourceFileCollection::Files() const {
  std::vector<Ref<TResourceFile>> files;
  for (int i = 0; i < Count(); ++i)
    if (auto* f = dynamic_cast<TResourceFile*>(GetItem(Value(i)).get())) files.emplace_back(f);
  return files;
}

// TGame: construction and loading

TGame::TGame() {
  // Must be known before the engine builds its display on the first frame.
  SetWideScreenAspectLimits(1.25f, 16.0f / 9.0f);
}

TGame::~TGame() {
  // A game that never ran Done must not leave its commands behind.
  if (scriptPlayer_) {
    // The handlers capture this, so leaving them registered would let the script player call into
    // a destroyed game.
    scriptPlayer_->RemoveHandler("clickwidget");
    scriptPlayer_->RemoveHandler("expect-screen");
  }
}

void TGame::Create() {
  TPersistParamsObject::Create();
  SetStorageTag("game");
  highScores_ = MakeRef<THighScores>(kGameHighScoresDefinition);
  levelRecords_ = MakeRef<TLevelRecords>("");
  screens_ = CreateWithParams<TGSCollection>();
  resourceFiles_ = CreateWithParams<TResourceFileCollection>();
  userProfiles_ = MakeRef<TUserProfileCollection>();
  cursors_ = CreateWithParams<TCursorCollection>();
}

void TGame::DoLoad(IHierStorage* node) {
  TPersistParamsObject::DoLoad(node);
  // Absent names take these defaults. An empty name turns its step off: ShowMainScreen and
  // OnFirstUpdate skip an empty splash or main name, and CloseQuery skips an empty close-query
  // name.
  splashLogosGs_ = ReadString(node, "splashlogosgs", "GS_SplashLogos");
  splashGs_ = ReadString(node, "splashgs", "GS_Splash");
  closeQueryGs_ = ReadString(node, "closequerygs", "GS_Quit");
  mainGs_ = ReadString(node, "maings", "GS_Main");
  if (node->GetChildCount("global_replaceable_object_params") > 0)
    LoadObjectChild(&GlobalOverlays(), node, "global_replaceable_object_params", 0);
  if (node->GetChildCount("custom_settings") > 0) {
    // The custom settings collection exists only when the definition has one; Init and DoSave
    // check for null.
    customSettings_ = CreateWithParams<TCustomSettingsCollection>();
    LoadObjectChild(customSettings_.get(), node, "custom_settings", 0);
  }
  if (node->GetChildCount("cursors") > 0) LoadObjectChild(cursors_.get(), node, "cursors", 0);
  if (node->GetChildCount("resourcefiles") > 0)
    LoadObjectChild(resourceFiles_.get(), node, "resourcefiles", 0);
  if (node->GetChildCount("sounds") > 0) {
    sounds_ = CreateWithParams<TSoundCollection>();
    LoadObjectChild(sounds_.get(), node, "sounds", 0);
  }
  if (node->GetChildCount("gamescreens") > 0) LoadObjectChild(screens_.get(), node, "gamescreens", 0);
}

void TGame::DoSave(IHierStorage* node) {
  TPersistParamsObject::DoSave(node);
  // An empty name is left out. (Writing "only when it differs" would test a
  // fresh node, where every name reads back as itself, and write nothing.)
  auto writeName = [node](const char* name, const std::string& value) {
    if (!value.empty()) WriteString(node, name, value, true);
  };
  writeName("splashlogosgs", splashLogosGs_);
  writeName("splashgs", splashGs_);
  writeName("closequerygs", closeQueryGs_);
  writeName("maings", mainGs_);
  // Overlays, cursors, resource files and screens are always written; custom settings and sounds
  // only when they were loaded.
  SaveObjectChild(&GlobalOverlays(), node, "global_replaceable_object_params");
  if (customSettings_) SaveObjectChild(customSettings_.get(), node, "custom_settings");
  SaveObjectChild(cursors_.get(), node, "cursors");
  SaveObjectChild(resourceFiles_.get(), node, "resourcefiles");
  if (sounds_) SaveObjectChild(sounds_.get(), node, "sounds");
  SaveObjectChild(screens_.get(), node, "gamescreens");
}

// Start-up

void TGame::Init(IEngine* engine) {
  // engine_ may be null; every later use checks it.
  engine_ = engine;
  WriteLog("TGame.Init: LoadHighScores");
  highScores_->LoadHighScores(engine_, false);
  WriteLog("TGame.Init: LoadLevelRecords");
  levelRecords_->LoadLevelRecords(engine_);
  WriteLog("TGame.Init: LoadUserProfiles");
  userProfiles_->LoadUserProfiles(engine_);
  WriteLog("TGame.Init: LoadCursors");
  // The game owns the cursor widgets because it, not a screen, updates and draws them.
  for (int i = 0; i < cursors_->Count(); ++i)
    if (Ref<ICursor> cursor = cursors_->Get(Value(i)))
      if (Ref<IWidget> w = cursor->GetWidget()) w->SetOwner(this);
  cursors_->SetCurrent(cursors_->GetDefaultName());
  if (engine_) engine_->HideSystemCursor();
  WriteLog("TGame.Init: UpdateUsersParams and UpdateEngineParams");
  // User options are read before the parameters are pushed, so stored values, not the definition's
  // values, reach the engine.
  UpdateUsersParams();
  UpdateEngineParams();
  WriteLog("TGame.Init: Load Splash Resources");
  // Only Synch files load now; Asynch ones wait for OnFirstUpdate.
  for (const Ref<TResourceFile>& file : resourceFiles_->Files())
    if (file->GetLoadMode() == TResourceFile::Synch && engine_)
      engine_->LoadResources(file->GetFileName(), file->GetName(), false);
  WriteLog("TGame.Init: Init GameScreens");
  for (int i = 0; i < screens_->Count(); ++i)
    if (Ref<IGameScreenSlave> screen = screens_->Get(Value(i))) screen->SetOwner(this);
  // While the logo screen stays on the stack, Update returns early and delays the first update,
  // the cursor and the border.
  logoPhase_ = ShowScreen(splashLogosGs_, nullptr);
  // The border screen is shown but never pushed onto shown_; Update, PostUpdate and Paint handle
  // it separately, after the stack.
  if (Ref<IGameScreenSlave> border = screens_->Get(Value(kBorderScreenName))) {
    border_ = border;
    border_->Show(nullptr);
  }
  if (customSettings_) {
    WriteLog("TGame.Init: LoadAndApplyCustomSettings");
    // Applied after the screens have their owner and the logos are shown. Commands that touch a
    // screen load its window themselves.
    customSettings_->LoadAndApply(engine_, this);
  }
  RegisterScriptCommands();
}

void TGame::OnFirstUpdate() {
  WriteLog("TGame.OnFirstUpdate: Start");
  if (!engine_) return;
  // The splash screen goes up before the asynchronous loads start, so it is on screen while they
  // run.
  if (!splashGs_.empty()) ShowScreen(splashGs_, nullptr);
  for (const Ref<TResourceFile>& file : resourceFiles_->Files())
    if (file->GetLoadMode() == TResourceFile::Asynch)
      engine_->LoadResources(file->GetFileName(), file->GetName(), true);
  WriteLog("TGame.Init: GameScreens: LoadWindowStorage: Start");
  for (int i = 0; i < screens_->Count(); ++i)
    if (Ref<IGameScreenSlave> screen = screens_->Get(Value(i))) screen->LoadWindow();
  WriteLog("TGame.Init: GameScreens: LoadWindowStorage: End");
  // If the splash screen is still on the stack, it is hidden and shown again with LoadComplete
  // set; otherwise the main screen follows at once.
  int splash = splashGs_.empty() ? -1 : IndexOfShown(splashGs_);
  if (splash >= 0) {
    // The Ref is copied because hiding the screen erases its stack entry.
    Ref<IGameScreenSlave> screen = shown_[static_cast<size_t>(splash)].screen;
    HideScreen(dynamic_cast<TAbstractObject*>(screen.get()), nullptr);
    Ref<TParamCollection> params = NewParamCollection();
    params->Set("LoadComplete", Value(true));
    ShowScreen(splashGs_, params.get());
  } else {
    ShowMainScreen();
  }
  // From here on CloseQuery no longer refuses to close.
  loading_ = false;
  WriteLog("TGame.OnFirstUpdate: End");
}

void TGame::ShowMainScreen() {
  if (!splashGs_.empty()) {
    // HideScreen accepts the splash screen only when it is the top screen; otherwise it logs and
    // the splash entry stays.
    int splash = IndexOfShown(splashGs_);
    if (splash >= 0) {
      Ref<IGameScreenSlave> screen = shown_[static_cast<size_t>(splash)].screen;
      HideScreen(dynamic_cast<TAbstractObject*>(screen.get()), nullptr);
    }
  }
  if (!mainGs_.empty()) ShowScreen(mainGs_, nullptr);
}

void TGame::UpdateUsersParams() {
  // For each saved option: a usable stored value is used, and corrected if needed. Otherwise the
  // definition's value is stored. For example, MusicVolume "150" sets the parameter to 100 and
  // rewrites the option as "100"; ShowHints "maybe" keeps the definition's value and overwrites
  // the option with it.
  for (int i = 0; i < params_->Count(); ++i) {
    Ref<IParam> param = params_->ParamAt(i);
    if (!param || !IsSavedUserOption(param->GetName())) continue;
    std::string stored;
    if (GetOption(param->GetName(), stored) && !stored.empty()) {
      std::string value = stored;
      if (SanitizeSavedOption(param->GetName(), value)) {
        param->SetValue(Value(value));
        // A value brought into range is stored as it is used.
        if (value != stored) SetOption(param->GetName(), value);
        continue;
      }
    }
    // Absent or unusable: the definition's value is the one to keep.
    SetOption(param->GetName(), param->GetValue().AsString());
  }
}

void TGame::UpdateEngineParams() {
  for (int i = 0; i < params_->Count(); ++i)
    if (Ref<IParam> param = params_->ParamAt(i)) PushToEngine(param->GetName(), param->GetValue());
}

// Returns true only when the engine has a non-empty value for the name and that value differs as a
// string from the new one. Any exception counts as no change.
bool TGame::PushToEngine(const std::string& name, const Value& value) {
  if (!engine_) return false;
  try {
    Value current = engine_->GetParam(name);
    if (current.IsUnassigned() || current.AsString().empty()) return false;
    if (current.AsString() == value.AsString()) return false;
    engine_->SetParam(name, value);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Requires both params and an engine. The value is stored as an option only when it is a saved
// user option, and the engine applies parameters only when its own value actually changed.
void TGame::SetUserParam(const std::string& name, const Value& value) {
  if (!params_ || !engine_) return;
  params_->Set(name, value);
  if (IsSavedUserOption(name)) SetOption(name, value.AsString());
  if (PushToEngine(name, value)) engine_->ApplyParams();
}

void TGame::SetParam(const std::string& name, const Value& value) {
  // Unlike SetUserParam, this neither stores an option nor asks the engine to apply; custom param
  // commands arrive through here.
  TPersistParamsObject::SetParam(name, value);
  PushToEngine(name, value);
}

// Shutdown

void TGame::Done() {
  // The pointer is cleared along with the handlers so the destructor does not remove them a second
  // time.
  if (scriptPlayer_) {
    scriptPlayer_->RemoveHandler("clickwidget");
    scriptPlayer_->RemoveHandler("expect-screen");
    scriptPlayer_ = nullptr;
  }
  // Close results still waiting for a screen below are released before the stack is cleared.
  for (ShownScreen& s : shown_) s.closeResult.reset();
  customSettings_.reset();
  for (int i = 0; i < cursors_->Count(); ++i)
    if (Ref<ICursor> cursor = cursors_->Get(Value(i)))
      if (Ref<IWidget> w = cursor->GetWidget()) w->Detach();
  shown_.clear();
  // Screens release their widgets only after they are off the stack.
  for (int i = 0; i < screens_->Count(); ++i)
    if (Ref<IGameScreenSlave> screen = screens_->Get(Value(i))) screen->ReleaseWidgets();
  // Without Init nothing was loaded and there is no engine to save through.
  if (userProfiles_ && engine_) userProfiles_->SaveUserProfiles(engine_);
  // Replaced with an empty collection, not reset, so userProfiles_ is never null after Done.
  userProfiles_ = MakeRef<TUserProfileCollection>();
  levelRecords_.reset();
  highScores_.reset();
  if (engine_)
    for (const Ref<TResourceFile>& file : resourceFiles_->Files()) engine_->RemoveResources(file->GetName());
  border_.reset();
  cursorWidget_.reset();
  // Cleared last; after Done every engine call in this class is skipped.
  engine_ = nullptr;
}

// The stack

int TGame::IndexOfShown(const std::string& name) const {
  // Searches from the top down, so the highest entry with that name wins; -1 when none matches.
  for (size_t i = shown_.size(); i-- > 0;)
    if (KeysEqual(shown_[i].screen->GetName(), name)) return static_cast<int>(i);
  return -1;
}

// Matches the same object, not the same name.
int TGame::IndexOfShown(const IGameScreenSlave* screen) const {
  for (size_t i = shown_.size(); i-- > 0;)
    if (shown_[i].screen.get() == screen) return static_cast<int>(i);
  return -1;
}

// Returns a copy, so a loop over it is unaffected when a screen callback changes shown_.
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
  // A screen already on the stack is reused before the definitions are searched.
  if (int i = IndexOfShown(name); i >= 0) screen = shown_[static_cast<size_t>(i)].screen;
  if (!screen) screen = screens_->Get(Value(name));
  if (!screen) {
    WriteLog("TGame.Show: GameScreen name=[" + name + "] not found");
    return false;
  }
  // The current top is paused and deactivated even when it is the screen being shown again.
  if (!shown_.empty()) {
    Ref<IGameScreenSlave> top = shown_.back().screen;
    if (engine_) engine_->SetScreenSoundsPaused(top->GetName(), true);
    top->Deactivate();
  }
  // A screen already on the stack keeps its place and is not moved to the top.
  if (int i = IndexOfShown(screen.get()); i >= 0) {
    // Shown again before it left the stack: an earlier close is void.
    shown_[static_cast<size_t>(i)].closing = false;
    shown_[static_cast<size_t>(i)].closeResult.reset();
  } else {
    shown_.push_back(ShownScreen{screen, nullptr, false});
  }
  screen->Show(params);
  if (engine_) engine_->Invalidate(screen->GetRect());
  return true;
}

bool TGame::HideScreen(TAbstractObject* object, const IParamCollection* params) {
  // Only the top screen can be hidden; any other request is logged and refused.
  auto* screen = dynamic_cast<IGameScreenSlave*>(object);
  IGameScreenSlave* top = TopScreen();
  if (!screen || screen != top) {
    WriteLog("TGame.Hide. Top level GS name is [" + (top ? top->GetName() : std::string()) +
             "], hide GS name is [" + (screen ? screen->GetName() : std::string()) + "]");
    return false;
  }
  // Keeps the screen alive while CleanStack erases its entry.
  Ref<IGameScreenSlave> keep(screen);
  if (engine_) engine_->StopScreenSounds(screen->GetName());
  ShownScreen& entry = shown_.back();
  // A screen that closes again while closing (a hook asking for the same)
  // keeps the result it was first closed with.
  if (!entry.closing) {
    entry.closing = true;
    // The parameters are cloned because they are handed to the screen below later, in CleanStack,
    // through OnChildClosed.
    entry.closeResult = params ? CloneParams(params) : nullptr;
  }
  screen->Hide();
  // Removes the entry once the screen reports that it is no longer visible.
  CleanStack();
  return true;
}

void TGame::CleanStack() {
  for (;;) {
    int removed = -1;
    // Each pass removes the highest invisible entry and reactivates the one directly below it.
    // With [Main, Options, Confirm] and Confirm hidden, Options resumes its sounds, is activated
    // and gets OnChildClosed("Confirm", result).
    for (size_t i = shown_.size(); i-- > 0;)
      if (!shown_[i].screen->IsVisible()) {
        removed = static_cast<int>(i);
        break;
      }
    if (removed < 0) return;
    // The entry is copied before the erase so its screen and result stay alive for the calls
    // below.
    ShownScreen entry = shown_[static_cast<size_t>(removed)];
    shown_.erase(shown_.begin() + removed);
    // The removed screen's area is marked for repainting.
    entry.screen->AddDirtyRects();
    if (removed > 0 && static_cast<size_t>(removed) <= shown_.size()) {
      Ref<IGameScreenSlave> below = shown_[static_cast<size_t>(removed - 1)].screen;
      if (engine_) engine_->SetScreenSoundsPaused(below->GetName(), false);
      below->Activate();
      below->OnChildClosed(entry.screen->GetName(), entry.closeResult.get());
    }
  }
}

// Frames

void TGame::Update(uint32_t deltaMs) {
  // The clamp keeps the cast from overflowing int: a delta of 4,000,000,000 ms becomes
  // 1,073,741,824.
  const int dt = static_cast<int>(std::min<uint32_t>(deltaMs, 1u << 30));
  if (!shown_.empty()) {
    Ref<IGameScreenSlave> top = shown_.back().screen;
    // Only the top screen runs its frame.
    top->Update(dt);
  }
  // Runs after the update because the update may have hidden screens.
  CleanStack();
  if (logoPhase_) {
    logoPhase_ = IsShown(splashLogosGs_);
    if (logoPhase_) return;
  }
  if (firstUpdatePending_) {
    firstUpdatePending_ = false;
    OnFirstUpdate();
  }
  if (Ref<ICursor> cursor = cursors_->GetCurrent())
    if (Ref<IWidget> w = cursor->GetWidget()) {
      TPoint p = GetCursorPos();
      // The widget's anchor is the cursor position minus the hot spot: cursor (100, 50) with hot
      // spot (4, 2) puts the widget at (96, 48).
      w->SetAnchorLeft(p.x - cursor->GetHotspot().x);
      w->SetAnchorTop(p.y - cursor->GetHotspot().y);
      w->UpdateScaled(dt);
    }
  if (border_) border_->Update(dt);
}

void TGame::PostUpdate() {
  // Every shown screen reports its dirty areas, not only the top one.
  for (const Ref<IGameScreenSlave>& screen : ShownScreens()) screen->AddDirtyRects();
  if (border_) border_->AddDirtyRects();
  TRect area{};
  Ref<IWidget> shown;
  bool changed = false;
  if (Ref<ICursor> cursor = cursors_->GetCurrent())
    if (Ref<IWidget> w = cursor->GetWidget()) {
      // Read before AddDirtyRects clears it: an invisible widget reports
      // nothing for its own change, a group only marks itself dirty.
      changed = w->IsChanged();
      w->AddDirtyRects(false, false);
      changed = changed || w->IsDirty();
      area = w->GetRect();
      shown = w;
    }
  // A cursor's widget is kept invisible (the game draws it, no tree does),
  // so it reports no areas of its own: the game repaints where the cursor
  // was and where it is whenever it moves, changes its picture (a button,
  // an animation step) or another cursor takes over. Otherwise its last
  // picture stays on the screen.
  if (cursorDirty_ || changed || shown != cursorWidget_ || !(area == cursorArea_)) {
    // Both the old and the new area are invalidated: moving from (10, 10, 42, 42) to (12, 10, 44,
    // 42) repaints both boxes.
    AddDirtyRect(cursorArea_);
    AddDirtyRect(area);
  }
  // Remembered so the next frame can compare against them.
  cursorArea_ = area;
  cursorWidget_ = shown;
  cursorDirty_ = false;
}

void TGame::Paint(ISurface* surface, int x, int y) {
  std::vector<Ref<IGameScreenSlave>> screens = ShownScreens();
  std::vector<TRect> rects;
  for (const Ref<IGameScreenSlave>& s : screens) rects.push_back(s->GetRect());
  // A screen is skipped when a single screen above it fully contains its rectangle. A full-window
  // screen hides Main, but a 200×100 dialog does not; several smaller screens that together cover
  // it do not count.
  for (size_t i = 0; i < screens.size(); ++i) {
    bool covered = false;
    for (size_t j = i + 1; j < screens.size() && !covered; ++j)
      covered = rects[j].left <= rects[i].left && rects[j].top <= rects[i].top &&
                rects[j].right >= rects[i].right && rects[j].bottom >= rects[i].bottom;
    if (!covered) screens[i]->Draw(surface, x, y);
  }
  // Drawn in order: screens, then the border, then the cursor on top.
  if (border_) border_->Draw(surface, x, y);
  if (Ref<ICursor> cursor = cursors_->GetCurrent())
    if (Ref<IWidget> w = cursor->GetWidget())
      w->Draw(surface, RoundHalfEven(w->GetAnchorLeft()) + x, RoundHalfEven(w->GetAnchorTop()) + y);
  // The screenshot is taken from the surface just painted, cursor included. A plain shot is named
  // "screenshot" and goes in the base folder; a marked one is named after the top screen and gets
  // a text-marks file.
  if (screenshotRequested_) {
    screenshotRequested_ = false;
    if (plainScreenshot_) {
      SaveScreenshot(surface, true, "screenshot");
    } else if (!shown_.empty()) {
      int n = SaveScreenshot(surface, false, GetTopScreenName());
      if (n >= 0) SaveTextMarks(n);
    }
  }
}

// Input

bool TGame::MouseEvent(uint32_t message, TPoint point, uint64_t flags) {
  bool handled = false;
  if (!shown_.empty()) {
    Ref<IGameScreenSlave> top = shown_.back().screen;
    // Only the top screen receives the mouse; the cursor's button look is updated either way.
    handled = top->HandleMouse(message, point, flags);
  }
  UpdateCursorButtons(message, handled);
  return handled;
}

void TGame::UpdateCursorButtons(uint32_t message, bool handled) {
  Ref<ICursor> cursor = cursors_->GetCurrent();
  Ref<IWidget> w = cursor ? cursor->GetWidget() : nullptr;
  if (!w) return;
  const bool down = message == kMsgLButtonDown || message == kMsgRButtonDown || message == kMsgMButtonDown;
  const bool up = message == kMsgLButtonUp || message == kMsgRButtonUp || message == kMsgMButtonUp;
  // Only button down and up messages change the cursor; cursorDirty_ makes PostUpdate repaint it.
  if (!down && !up) return;
  cursorDirty_ = true;
  // "unpressed" is looked up through the owner of "pressed", so it is found only when "pressed"
  // exists.
  Ref<IWidget> pressed = w->FindWidget("pressed");
  Ref<IWidget> unpressed;
  if (pressed)
    if (IWidgetOwner* owner = pressed->GetOwner()) unpressed = owner->FindWidget("unpressed");
  if (down) {
    // The whole cursor restarts only when a screen took the press.
    if (handled) w->Restart();
    if (pressed) {
      pressed->Restart();
      pressed->SetVisible(true);
    }
    if (unpressed) {
      unpressed->SetVisible(false);
      unpressed->Pause();
    }
  } else {
    if (pressed) {
      pressed->Pause();
      pressed->SetVisible(false);
    }
    if (unpressed) {
      unpressed->SetVisible(true);
      unpressed->Restart();
    }
  }
}

namespace {

enum class HotKey { None, FullScreen, Screenshot, MarkedScreenshot, Fps, Rects };

// The game's own command an Alt + key character stands for.
HotKey HotKeyOf(uint32_t message, uint64_t key, int64_t flags) {
  // Only character messages that carry the Alt context flag can be hot keys; the low byte is the
  // character.
  if (message != platform::WM_CHAR || (flags & platform::kAltContextFlag) == 0) return HotKey::None;
  switch (static_cast<char>(key & 0xFF)) {
    // 13 is the carriage return, so Alt+Enter toggles full screen. Letters match in either case.
    case 13:
      return HotKey::FullScreen;
    case 'D':
    case 'd':
      return HotKey::MarkedScreenshot;
    case 'F':
    case 'f':
      return HotKey::Fps;
    case 'R':
    case 'r':
      return HotKey::Rects;
    case 'S':
    case 's':
      return HotKey::Screenshot;
    default:
      return HotKey::None;
  }
}

}  // namespace

bool TGame::KeyEvent(uint32_t message, uint64_t key, int64_t flags) {
  const HotKey hotKey = HotKeyOf(message, key, flags);
  bool result = false;
  // A hot key is a command: the screens never see it, so an edit box with
  // the focus does not take its letter as typed text.
  if (!shown_.empty() && hotKey == HotKey::None) {
    Ref<IGameScreenSlave> top = shown_.back().screen;
    result = top->HandleKey(message, key, flags);
  }
  // A toggle returns true. A screenshot is only requested here and taken at the end of the next
  // Paint, and result is then false because no screen saw the key.
  switch (hotKey) {
    case HotKey::FullScreen:
      return ToggleSetting("FullScreenMode");
    case HotKey::Fps:
      return ToggleSetting("ShowFPS");
    case HotKey::Rects:
      return ToggleSetting("ShowRects");
    case HotKey::Screenshot:
    case HotKey::MarkedScreenshot:
      screenshotRequested_ = true;
      plainScreenshot_ = hotKey == HotKey::Screenshot;
      break;
    case HotKey::None:
      break;
  }
  return result;
}

bool TGame::ToggleSetting(const std::string& name) {
  // Anything other than "yes", including an empty value when there is no engine, toggles to "yes".
  // Without an engine SetUserParam does nothing, but true is still returned.
  std::string current = engine_ ? engine_->GetParam(name).AsString() : std::string();
  SetUserParam(name, Value(IsYes(current) ? "no" : "yes"));
  return true;
}

void TGame::FocusChanged(bool focused) {
  for (const Ref<IGameScreenSlave>& screen : ShownScreens()) screen->OnFocusChanged(focused);
}

bool TGame::CloseQuery() {
  // Closing is refused until OnFirstUpdate has finished.
  if (loading_) return false;
  // The close-query screen is shown on the first request and closing is refused. A request made
  // while it is shown, or when it has no name or no definition, allows the close.
  if (closeQueryGs_.empty() || IsShown(closeQueryGs_) || !screens_->Get(Value(closeQueryGs_))) return true;
  ShowScreen(closeQueryGs_, nullptr);
  return false;
}

// Owner services

Ref<ISound> TGame::GetSound(const std::string& name) {
  return sounds_ ? sounds_->GetSound(Value(name)) : nullptr;
}

TPoint TGame::GetCursorPos() { return engine_ ? engine_->GetCursorPos() : TPoint{}; }

void TGame::SetCursorPos(TPoint point) {
  if (engine_) engine_->SetCursorPos(point);
}

void TGame::AddDirtyRect(const TRect& rect) {
  if (engine_) engine_->Invalidate(rect);
}

// Scripted input

void TGame::RegisterScriptCommands() {
  // Script commands exist only with the concrete TEngine; with any other engine nothing is
  // registered.
  auto* engine = dynamic_cast<TEngine*>(engine_);
  scriptPlayer_ = engine ? engine->ScriptPlayer() : nullptr;
  if (!scriptPlayer_) return;
  scriptPlayer_->SetHandler("clickwidget",
                            [this](const platform::ScriptCommand& c) { return ScriptClickWidget(c.text); });
  scriptPlayer_->SetHandler("expect-screen",
                            [this](const platform::ScriptCommand& c) { return ScriptExpectScreen(c.text); });
}

std::string TGame::ScriptExpectScreen(const std::string& name) {
  const std::string top = GetTopScreenName();
  if (KeysEqual(top, name)) return {};
  return "expected screen " + name + ", the top screen is " + (top.empty() ? std::string("none") : top);
}

std::string TGame::ScriptClickWidget(const std::string& path) {
  IGameScreenSlave* top = TopScreen();
  if (!top) return "no screen is shown";
  Ref<IWidget> widget = top->GetWindowOwner()->FindWidget(path);
  if (!widget) return "no widget " + path + " on " + top->GetName();
  // Every widget up the owner chain must be visible; the first hidden one fails the click.
  for (IWidget* w = widget.get(); w; w = dynamic_cast<IWidget*>(w->GetOwner()))
    if (!w->IsVisible()) return "widget " + path + " on " + top->GetName() + " is not visible";
  // The box is in the parent's coordinates; the parent's origin on the
  // screen is where the screen's (0, 0) lands negated.
  const TRect r = widget->GetRect();
  const TPoint origin = widget->ScreenToParent(TPoint{0, 0});
  // The centre in parent coordinates minus the parent's negated origin gives screen coordinates:
  // box (100, 200, 140, 220) with ScreenToParent(0, 0) = (-30, -40) gives (150, 250).
  TPoint p{(r.left + r.right) / 2 - origin.x, (r.top + r.bottom) / 2 - origin.y};
  // Game coordinates to the window's client coordinates, the inverse of the
  // engine's mapping of mouse messages.
  if (auto* engine = dynamic_cast<TEngine*>(engine_)) p = engine->GameToClient(p);
  // Points outside 0..65535 on either axis are refused.
  if (p.x < 0 || p.y < 0 || p.x > 65535 || p.y > 65535) return "widget " + path + " lies outside the window";
  platform::ScriptCommand click;
  click.kind = platform::ScriptCommandKind::Click;
  click.name = "click";
  click.numbers = {p.x, p.y};
  // The click is posted as messages, so it happens after this command returns.
  scriptPlayer_->PostMessagesOf(click);
  return {};
}

// Screenshots

std::string TGame::ScreenshotFolder(bool plain) {
  std::string base = engine_ ? engine_->GetApplicationPath() : os::ApplicationFolder();
  // An installed game may not write beside its program; the player's own
  // folder always takes the pictures.
  if (!os::IsWritableDirectory(base)) base = engine_ ? engine_->GetPreferencesPath() : PreferencesPath();
  // Plain shots go straight into the base folder and marked ones into its "screenshots" subfolder.
  return plain ? base : base + os::ToNativePath("screenshots\\");
}

int TGame::SaveScreenshot(ISurface* surface, bool plain, const std::string& baseName) {
  if (!surface || surface->GetWidth() <= 0 || surface->GetHeight() <= 0) return -1;
  const std::string folder = ScreenshotFolder(plain);
  // Only the subfolder for marked shots is created; a base folder that is missing makes the write
  // fail.
  if (!plain && !os::DirectoryExists(folder) && !os::CreateDirectories(folder)) return -1;
  const std::string name = ScreenshotBaseName(baseName);
  int n = 0;
  while (os::FileExists(folder + name + std::to_string(n) + ".jpg")) ++n;
  const int w = surface->GetWidth();
  const int h = surface->GetHeight();
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = surface->GetPixelPtr(0, y);
    uint8_t* dst = rgb.data() + size_t(y) * size_t(w) * 3;
    for (int x = 0; x < w; ++x) {
      // The surface holds B, G, R, A.
      dst[x * 3 + 0] = src[x * 4 + 2];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 0];
    }
  }
  if (!WriteJpeg(folder + name + std::to_string(n) + ".jpg", w, h, rgb)) {
    WriteLog("TGame.SaveScreenshot: cannot write " + folder + name + std::to_string(n) + ".jpg");
    return -1;
  }
  return n;
}

void TGame::SaveTextMarks(int n) {
  IGameScreenSlave* top = TopScreen();
  if (!top) return;
  const std::string folder = ScreenshotFolder(false);
  // Built from the top screen's name as SaveScreenshot's was, so "GSMain2.xml" sits beside
  // "GSMain2.jpg".
  const std::string entry = ScreenshotBaseName(top->GetName()) + std::to_string(n);
  Ref<IHierStorageRoot> doc = CreateRootStorage("ScreenshotSupplementaryData");
  Ref<IHierStorage> marks = doc->Root()->AddChild("TextMarks");
  CollectTextMarks(top->GetWindowWidget(), marks.get(), 0);
  WriteTextFileAtomically(folder, entry + ".xml", doc->GetXmlText());

  // A header that is missing, does not parse or has another root is started fresh; otherwise each
  // screenshot appends a filename entry to the entries already there.
  Ref<IHierStorageRoot> header = ParseXmlBuffer(ReadWholeFile(folder + "header.xml"));
  if (!header || header->Root()->GetNodeName() != "ScreenshotsHeader")
    header = CreateRootStorage("ScreenshotsHeader");
  header->Root()->AddChild("filename")->WriteValue("value", Value(entry));
  WriteTextFileAtomically(folder, "header.xml", header->GetXmlText());
}

}  // namespace kalio
