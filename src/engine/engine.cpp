/*
 * Runs the engine side of the game. Init creates the window, the display and sound, then loads and
 * starts the game object from an encrypted data file; Run calls Tick until WM_QUIT arrives, and
 * Done takes everything down in reverse. With the queue empty, a Tick paces itself, advances sound
 * and game by the elapsed time and paints what Invalidate collected; otherwise it handles one
 * message through WindowProc. SetParam applies volumes and overlay flags at once, while
 * ApplyDisplayParams only notes which display changes need re-initialising. Cursor, mouse and
 * invalid rectangles move between game, source and client coordinates using the geometry
 * SetDisplayGeometry stores.
 */
#include "engine/engine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>

#include "engine/engine_settings.h"
#include "engine/image_decoders.h"
#include "engine/resources.h"
#include "engine/surface.h"
#include "engine/usage_stats.h"
#include "framework/cipher.h"
#include "framework/hier_storage.h"
#include "framework/params.h"
#include "framework/persist_object.h"
#include "framework/resource_reader.h"
#include "platform/os.h"
#include "platform/trace_log.h"

namespace kalio {

using namespace platform;

namespace {

// At most one frame every 8 ms while focused: Tick sleeps out the rest of the period, and an
// unfocused window sleeps the whole period.
constexpr uint32_t kFramePeriodMs = 8;
// Caps the step given to sound and game, so a long gap between ticks advances the game by at most
// half a second.
constexpr uint32_t kLargestStepMs = 500;
// How many characters of unparsable data DataPreview writes to the log.
constexpr size_t kLoggedDataPreview = 200;

// Only the low 32 bits are kept, as eight upper-case hex digits: 0x10000001A gives "0000001A".
std::string Hex8(uint64_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(v & 0xFFFFFFFFu));
  return buf;
}

// A short, escaped look at data that failed to parse: its length and its
// first characters, never the whole (possibly decrypted) text.
std::string DataPreview(const std::string& text) {
  // Example: "a\nb" gives "length 3: a\x0Ab". Backslashes are doubled, so an escape in the output
  // cannot be confused with a literal backslash.
  std::string out = "length " + std::to_string(text.size()) + ": ";
  size_t n = std::min(text.size(), kLoggedDataPreview);
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  // The ellipsis appears only when the text was longer than the preview.
  if (text.size() > n) out += "...";
  return out;
}

// Falls back to def when the value is not a whole number.
int32_t ParseIntDef(const Value& v, int32_t def) { return WholeNumber(v).value_or(def); }

// The screen size comes from a file the player can edit: a side outside
// 1..kMaxScreenSide falls back to the default.
int32_t ParseScreenSide(const Value& v, int32_t def) {
  // Example: 0 or 9000 gives def; 1 and 8192 pass through.
  int32_t side = ParseIntDef(v, def);
  return side >= 1 && side <= kMaxScreenSide ? side : def;
}

// ASCII case-insensitive equality. Strings of different length never match, so "yes " is not
// "yes".
bool EqualsIgnoreCase(const std::string& a, const char* b) {
  size_t n = std::char_traits<char>::length(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

TEngine::TEngine(EngineDeps deps)
    : platform_(deps.platform),
      beforeTick_(std::move(deps.beforeTick)),
      scriptPlayer_(deps.scriptPlayer),
      sound_(std::move(deps.soundManager)) {
  params_ = MakeRef<TParamCollection>();
  // A sound manager passed in is used as is; only when none is given is one created on deps.audio,
  // which may be null for a silent run.
  if (!sound_) sound_ = CreateSoundManager(deps.audio);
  screen_ = MakeRef<TSurface>();
  resources_ = CreateResourceCollection();
}

TEngine::~TEngine() = default;

// Milliseconds from the platform's tick counter. Callers subtract them as uint32_t, so differences
// stay right across a wrap.
uint32_t TEngine::Now() { return platform_->TickCount(); }

// ---------------------------------------------------------------------------
// Start-up

bool TEngine::Init(const std::string& gameFileName) {
  // Marks that Init ran, so that Done records session statistics only for started engines. The
  // logical size and frame counters restart here.
  initStarted_ = true;
  logicalWidth_ = 640;
  logicalHeight_ = 480;
  startTick_ = Now();
  totalFrameTime_ = 0;
  frameCount_ = 0;
  updateEnabled_ = true;

  WriteLog("TEngine.Init " + gameFileName);
  os::OsVersion v = os::GetOsVersion();
  WriteLog("System version " + std::to_string(v.major) + "." + std::to_string(v.minor) + ". Build " +
           std::to_string(v.build));
  os::SetCurrentDirectory(os::ApplicationFolder());
  // A seed from the environment makes random numbers repeat from run to run; otherwise the tick
  // count is mixed with the wall-clock time.
  if (Environment().seed)
    os::SeedRandom(*Environment().seed);
  else
    os::SeedRandom(Now() ^ static_cast<uint32_t>(std::time(nullptr)));
  // Defaults go in first, so that ApplyCaption and the sound volumes find values.
  SetDefaultParams();

  // Each stage runs only if the previous one succeeded. Caption, icon and sound failures do not
  // fail Init; only the window, the display and game loading do.
  bool result = CreateWnd();
  if (result) {
    result = InitDirectX();
    if (result) {
      ApplyCaption();
      ApplyWindowIcon();
      InitSound();
      result = LoadGame(gameFileName);
    }
  }
  WriteLog("TEngine.Init completed");
  // Run loops until quit_ is set, so it is cleared here whatever happened during start-up.
  quit_ = false;
  // A failed Init shuts itself down; the guard in Done lets the caller call it again.
  if (!result) Done();
  return result;
}

// Most defaults go straight into the collection. ShowFPS and ShowRects go through SetParam so that
// showFps_ and showRects_ match them.
void TEngine::SetDefaultParams() {
  params_->Set("ScreenWidth", Value(640));
  params_->Set("ScreenHeight", Value(480));
  params_->Set("ScreenBPP", Value("0"));
  params_->Set("FullScreenMode", Value("no"));
  params_->Set("WideScreenMode", Value("system"));
  params_->Set("IsAvailableWideScreenMode", Value("yes"));
  params_->Set("ForceWideScreenMode", Value("no"));
  params_->Set("CustomAspectRatio", Value("0"));
  params_->Set("ApplicationCaption", Value(kProductName));
  params_->Set("SoundVolume", Value(70));
  params_->Set("MusicVolume", Value(30));
  // Particle systems stop at these (widgets/particles.h).
  params_->Set("MaxParticlesPerFrame", Value(2000));
  params_->Set("MaxParticlesPerSystem", Value(10000));
  SetParam("ShowFPS", Value("no"));
  SetParam("ShowRects", Value("yes"));
  // focused_ starts false, so this call takes effect: it makes the engine active and enables
  // sound. In Init it runs before LoadGame, so no game is told.
  SetFocused(true);
}

bool TEngine::CreateWnd() {
  WriteLog("TEngine.CreateWnd");
  // Every message of the window reaches WindowProc through this callback.
  windowCreated_ = platform_->CreateWindow(kWindowClassName, [this](Message& m) { return WindowProc(m); });
  return windowCreated_;
}

void TEngine::DestroyWnd() {
  // A second call, or a call with no window, does nothing. The platform window is destroyed only
  // while it still exists.
  if (!windowCreated_) return;
  windowCreated_ = false;
  if (platform_->HasWindow()) platform_->DestroyWindow();
}

bool TEngine::ApplyCaption() {
  try {
    // Any exception from reading the caption or setting the title becomes a false result instead
    // of escaping.
    platform_->SetWindowTitle(GetParam("ApplicationCaption").AsString());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TEngine::ApplyWindowIcon() {
  std::string bytes;
  // With no icon file in the data, the window keeps its default icon. A file that fails to decode
  // or lacks four channels is logged and skipped.
  if (!ReadResourceText(kWindowIconFile, bytes)) return;
  DecodedImage icon;
  std::string error;
  if (!DecodePng(bytes, icon, error) || icon.channels != 4) {
    WriteLog(std::string("TEngine.ApplyWindowIcon: ") + kWindowIconFile + ": " + error);
    return;
  }
  platform_->SetWindowIcon(icon.pixels.data(), icon.width, icon.height);
}

void TEngine::InitSound() {
  try {
    sound_->Init(this);
    // Volumes are applied only once the audio library has started. An exception anywhere in sound
    // set-up is swallowed so the game still starts.
    if (sound_->InitBassLibrary()) {
      // Resources load their audio data through the started output.
      SetAudioBackend(sound_->GetAudio());
      // Reading with a default stores the default when the setting is absent.
      if (!params_->Has("MusicVolume")) params_->Set("MusicVolume", Value(30));
      sound_->ChangeMusicVolume(params_->Get("MusicVolume"));
      if (!params_->Has("SoundVolume")) params_->Set("SoundVolume", Value(70));
      sound_->ChangeSoundVolume(params_->Get("SoundVolume"));
    }
  } catch (const std::exception&) {
  }
}

bool TEngine::LoadGame(const std::string& gameFileName) {
  WriteLog("TEngine.LoadGame");
  bool result = false;
  try {
    // The game file is decrypted with the environment's key and parsed as UTF-8 hierarchical
    // storage; a null root means the text did not parse.
    std::string text = LoadCryptFile(gameFileName, Environment().gameDataKey);
    Ref<IHierStorage> root = CreateStorageFromUTF8(text);
    if (!root) {
      // Only a short escaped preview of the decrypted text is logged.
      WriteLog(" TEngine.LoadGame: Error data = " + DataPreview(text));
      return false;
    }
    std::string name = root->ReadValue("name", Value("")).AsString();
    std::string type = root->ReadValue("type", Value("")).AsString();
    // The object's class comes from the file's own "type" and "name" values. An object that is not
    // an IGame leaves game_ empty and the result false.
    Ref<TAbstractObject> object = CreateObject(type, name);
    Ref<IGame> game = Supports<IGame>(object);
    if (game) {
      game_ = game;
      WriteLog("TEngine.LoadGame: Load game object");
      // game_ is set before Init, and stored state is loaded first, so the game initialises with
      // its data in place and is reachable through GetGame.
      if (auto persist = Supports<IStoragePersist>(object)) persist->Load(root.get());
      WriteLog("TEngine.LoadGame: Init game object");
      game_->Init(this);
      WriteLog("TEngine.LoadGame: Init game object complete");
      result = true;
    }
    // The parsed tree and the storage cache are freed both on success and when the object is not a
    // game.
    root.reset();
    ClearStorageCache();
  } catch (const std::exception& e) {
    // Any exception while loading, including one from the game's own Load or Init, ends here as a
    // false result.
    WriteLog(" TEngine.LoadGame: Error file data = " + gameFileName + ". Exception: " + e.what());
    result = false;
  }
  return result;
}

// ---------------------------------------------------------------------------
// Main loop

void TEngine::BeginRun() {
  // SetActive also restarts lastTick_, so the first frame's delta does not include start-up time.
  SetActive(true);
  ApplyParams();
}

void TEngine::Run() {
  WriteLog("TEngine.Run");
  BeginRun();
  // An exception from any tick ends the loop; it is logged, and Run returns as if the game had
  // quit.
  try {
    while (!quit_) Tick();
  } catch (const std::exception& e) {
    WriteLog(" TEngine.Run: Exception: " + std::string(e.what()));
  }
}

void TEngine::Tick() {
  // The hook runs before the queue is read, so messages it posts can be handled starting this same
  // tick.
  if (beforeTick_) beforeTick_(*this, Now());

  Message msg;
  // Each tick handles at most one message, and a tick that handles one draws no frame; frames run
  // only once the queue is empty.
  if (platform_->PeekMessage(msg)) {
    if (msg.message == WM_QUIT)
      quit_ = true;
    else
      WindowProc(msg);
    return;
  }
  if (!active_) {
    // While inactive, the loop blocks until a message arrives instead of spinning.
    platform_->WaitMessage();
    return;
  }

  if (focused_) {
    // Unsigned arithmetic. 3 ms since the last frame gives a wait of 5 and a 5 ms sleep. 10 ms
    // gives 8 - 10, which wraps to a huge value, fails the test and skips the sleep. Sleeping
    // counts as idle time for the CPU figure.
    uint32_t wait = kFramePeriodMs - (Now() - lastTick_);
    if (wait <= kFramePeriodMs) {
      platform_->Sleep(wait);
      idleTime_ += static_cast<int32_t>(wait);
    }
  } else {
    platform_->Sleep(kFramePeriodMs);
    // In full screen an unfocused game is paused: no sound update, no game update, no paint.
    if (fullScreen_) return;
    idleTime_ += static_cast<int32_t>(kFramePeriodMs);
  }

  uint32_t now = Now();
  // Example: after 3 s with no tick, the game moves on by only 500 ms.
  uint32_t delta = std::min(now - lastTick_, kLargestStepMs);
  lastTick_ = now;

  sound_->Update(delta);
  // Sound advances even without a game or when surfaces are not ready; only the game update and
  // painting wait.
  if (!game_ || !CheckSurfaces()) return;
  UpdateGame(delta);

  if (showFps_) {
    fpsFrames_ += 1;
    fpsTime_ += static_cast<int32_t>(delta);
    // Once at least one second of frame time has built up, the text is rebuilt and the three
    // counters restart.
    if (fpsTime_ >= 1000) {
      fpsText_ = FormatFpsText(fpsFrames_, fpsTime_, idleTime_);
      fpsFrames_ = 0;
      fpsTime_ = 0;
      idleTime_ = 0;
    }
  }
  FinishFrame(delta);
}

void TEngine::FinishFrame(uint32_t delta) {
  // Only a frame with invalidated areas is repainted. The game paints at the shift so its picture
  // lands at its place inside the source rectangle.
  if (invalid_) game_->Paint(screen_.get(), shiftX_, shiftY_);
  PresentScreenSurface();
  totalFrameTime_ += static_cast<int32_t>(delta);
  frameCount_ += 1;
  // The overlay is drawn after presenting, so it never enters the screen surface the game paints
  // into.
  DrawOverlay();
  FlipSurface();
  // Runs last, so rectangles added during this frame's paint are cleared as well, and the next
  // frame starts with none.
  ClearInvalid();
}

std::string TEngine::FormatFpsText(int frames, int fpsTime, int idleTime) {
  // With no elapsed time there is no rate: an empty string is returned instead of dividing by
  // zero.
  if (fpsTime <= 0) return {};
  // Example: 120 frames over 1000 ms gives "FPS: 120.00". With 250 ms idle, the CPU figure is
  // (1000 - 250) * 100 / 1000 = 75%.
  double fps = static_cast<double>(frames) * 1000.0 / fpsTime;
  char num[64];
  auto [end, ec] = std::to_chars(num, num + sizeof num, fps, std::chars_format::fixed, 2);
  std::string digits = ec == std::errc() ? std::string(num, end) : std::string("0.00");
  // Pads to at least four characters. Fixed notation with two decimals already reaches that width
  // for any non-negative rate.
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), ' ');
  std::string text = "FPS: " + digits;
  if (idleTime > 0) {
    double usage = static_cast<double>(fpsTime - idleTime) * 100.0 / fpsTime;
    // Line feed then carriage return: the overlay font starts a new line and then goes back to its
    // left edge.
    text += "\n\r CPU Usage: " + std::to_string(static_cast<int64_t>(std::nearbyint(usage))) + "%";
  }
  return text;
}

void TEngine::UpdateGame(uint32_t deltaMs) {
  if (!game_) return;
  // With updates switched off, the game's Update is skipped but PostUpdate still runs every frame.
  if (updateEnabled_) game_->Update(deltaMs);
  game_->PostUpdate();
}

void TEngine::SetActive(bool value) {
  active_ = value;
  // Restarting lastTick_ keeps time spent inactive out of the next delta.
  lastTick_ = Now();
}

void TEngine::SetFocused(bool value) {
  // Repeated focus messages change nothing. Gaining focus also reactivates the engine, and sound
  // is enabled only while focused.
  if (focused_ == value) return;
  focused_ = value;
  if (value) SetActive(true);
  sound_->SetEnabled(value);
  if (game_) game_->FocusChanged(value);
}

// ---------------------------------------------------------------------------
// Window procedure

int64_t TEngine::DefaultProcessing(Message& message) {
  // The hook sees every message that falls to default handling, before the platform's default
  // procedure runs.
  if (messageHook_) messageHook_(message);
  message.result = platform_->DefWindowProc(message);
  return message.result;
}

int64_t TEngine::WindowProc(Message& m) {
  switch (m.message) {
    case WM_DESTROY:
      // Destroying the window ends the loop: Tick sets quit_ when it reads the WM_QUIT.
      platform_->PostMessage(WM_QUIT, 0, 0);
      m.result = 0;
      return 0;
    case WM_SETFOCUS:
      SetFocused(true);
      return DefaultProcessing(m);
    case WM_KILLFOCUS:
      SetFocused(false);
      return DefaultProcessing(m);
    case WM_DISPLAYCHANGE:
      if (!focused_) {
        // lParam carries the new desktop size, width in the low word and height in the high word.
        // It is taken only while unfocused.
        desktopWidth_ = static_cast<uint32_t>(m.lParam & 0xFFFF);
        desktopHeight_ = static_cast<uint32_t>((m.lParam >> 16) & 0xFFFF);
      }
      return DefaultProcessing(m);
    case WM_NCHITTEST:
      // In full screen the hit test goes to default handling. In a window, any result other than
      // HTCLIENT means the pointer is over the frame.
      if (fullScreen_) return DefaultProcessing(m);
      m.result = platform_->DefWindowProc(m);
      SetCursorOutside(m.result != HTCLIENT);
      return m.result;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      if (active_ && game_) {
        // A key the game handles answers 0. One it ignores answers 1 and gets no default handling.
        m.result = game_->KeyEvent(m.message, m.wParam, m.lParam) ? 0 : 1;
        // An ignored character message with this one code flips updateEnabled_, stopping or
        // resuming the game's Update.
        if (m.result == 1 && m.message == WM_CHAR && m.wParam == 0x7A) updateEnabled_ = !updateEnabled_;
        return m.result;
      }
      return DefaultProcessing(m);
    case WM_SYSCOMMAND: {
      // The low four bits of a system command are cleared before comparing, since the system uses
      // them internally.
      uint64_t command = m.wParam & ~uint64_t{0xF};
      if (command == SC_KEYMENU) {
        // An Alt+key menu command is first offered to the game as a character, with lParam as the
        // character and kAltContextFlag as its flags. Only if the game ignores it does default
        // handling run.
        if (game_ && game_->KeyEvent(WM_CHAR, static_cast<uint64_t>(m.lParam), kAltContextFlag)) {
          m.result = 0;
          return 0;
        }
        m.result = platform_->DefWindowProc(m);
        return m.result;
      }
      // Minimising makes the engine inactive. Any other command reactivates it, unless the window
      // is unfocused and in full screen.
      if (command == SC_MINIMIZE)
        SetActive(false);
      else
        SetActive(focused_ || !fullScreen_);
      m.result = platform_->DefWindowProc(m);
      return m.result;
    }
    case WM_POWERBROADCAST: {
      WriteLog(std::to_string(GetWindowHandle()) + "TEngine.WM_POWERBROADCAST: wParam = " + Hex8(m.wParam) +
               " lParam = " + Hex8(static_cast<uint64_t>(m.lParam)));
      switch (m.wParam) {
        case 1:
        case 6:
        case 7:
        case 8:
        case 18:
          // For these power events the display is marked for re-initialising and the clock
          // restarted, so the time spent in between is not one long step.
          reinitNeeded_ = true;
          lastTick_ = Now();
          m.result = 0;
          return 0;
        default:
          return DefaultProcessing(m);
      }
    }
    default:
      if (IsMouseMessage(m.message)) {
        if (active_ && game_) {
          TPoint p{MouseX(m.lParam), MouseY(m.lParam)};
          // Only full-screen wide screen stretches the picture. There the client point is mapped
          // into the source and the shift removed, giving game coordinates.
          if (fullScreen_ && wideScreen_) p = MapToSource(p, -shiftX_, -shiftY_);
          m.result = game_->MouseEvent(m.message, p, m.wParam) ? 0 : 1;
          return m.result;
        }
        return DefaultProcessing(m);
      }
      return DefaultProcessing(m);
  }
}

TPoint TEngine::MapToSource(TPoint point, int dx, int dy) const {
  // Scales the offset from the destination's left and top by source size over destination size,
  // then adds dx and dy. Example: destination left 80 and width 1280 with source width 800 takes
  // client x 720 to (720 - 80) * 800 / 1280 = 400. Division truncates, and a zero destination size
  // yields just dx or dy.
  TPoint out;
  out.x = logicalWidth_ == 0 ? dx
                             : dx + static_cast<int>(static_cast<int64_t>(point.x - destRect_.left) *
                                                     sourceRect_.right / logicalWidth_);
  out.y = logicalHeight_ == 0 ? dy
                              : dy + static_cast<int>(static_cast<int64_t>(point.y - destRect_.top) *
                                                      sourceRect_.bottom / logicalHeight_);
  return out;
}

namespace {

// a / b rounded up, for b > 0.
int CeilDiv(int64_t a, int64_t b) { return static_cast<int>(a >= 0 ? (a + b - 1) / b : -(-a / b)); }

}  // namespace

TPoint TEngine::MapFromSource(TPoint point) const {
  TPoint out = point;
  // With the numbers above, source x 400 gives 80 + 400 * 1280 / 800 = 720. Source x 1 gives 80 +
  // ceil(1.6) = 82, which maps back to 1, while 81 maps to 0. A zero source size leaves the
  // coordinate unchanged.
  if (sourceRect_.right > 0)
    out.x = destRect_.left + CeilDiv(int64_t{point.x} * logicalWidth_, sourceRect_.right);
  if (sourceRect_.bottom > 0)
    out.y = destRect_.top + CeilDiv(int64_t{point.y} * logicalHeight_, sourceRect_.bottom);
  return out;
}

TPoint TEngine::GameToClient(TPoint point) const {
  // Everywhere else the window procedure passes mouse points through unchanged, so this does too.
  if (!fullScreen_ || !wideScreen_) return point;
  return MapFromSource(TPoint{point.x + shiftX_, point.y + shiftY_});
}

// ---------------------------------------------------------------------------
// Settings

void TEngine::SetParam(const std::string& name, const Value& value) {
  params_->Set(name, value);
  if (EqualsIgnoreCase(name, "MusicVolume")) {
    sound_->ChangeMusicVolume(value);
  } else if (EqualsIgnoreCase(name, "SoundVolume")) {
    sound_->ChangeSoundVolume(value);
  } else if (EqualsIgnoreCase(name, "ShowFPS")) {
    showFps_ = EqualsIgnoreCase(value.AsString(), "yes");
  } else if (EqualsIgnoreCase(name, "ShowRects")) {
    showRects_ = EqualsIgnoreCase(value.AsString(), "yes");
  }
}

Value TEngine::GetParam(const std::string& name) {
  if (EqualsIgnoreCase(name, "ShiftLeft")) return Value(shiftX_);
  return params_->Get(name);
}

void TEngine::ApplyDisplayParams() {
  int32_t width = ParseScreenSide(params_->Get("ScreenWidth"), 640);
  if (static_cast<uint32_t>(width) != screenWidth_) {
    screenWidth_ = static_cast<uint32_t>(width);
    reinitNeeded_ = true;
  }
  int32_t height = ParseScreenSide(params_->Get("ScreenHeight"), 480);
  if (static_cast<uint32_t>(height) != screenHeight_) {
    screenHeight_ = static_cast<uint32_t>(height);
    reinitNeeded_ = true;
  }
  bool full = params_->Get("FullScreenMode").AsString() == "yes";
  if (full != fullScreen_) {
    fullScreen_ = full;
    reinitNeeded_ = true;
  }
  bool wanted = params_->Get("WideScreenMode").AsString() == "yes";
  if (wanted != wideScreen_) {
    if (fullScreen_) {
      reinitNeeded_ = true;
      // Leave exclusive full screen before re-initialising.
      InitWindowedScreenMode();
    }
    wideScreen_ = wanted;
  }
  int32_t depth = ParseIntDef(params_->Get("ScreenBPP"), 0);
  if (static_cast<uint32_t>(depth) != screenDepth_) {
    if (fullScreen_) reinitNeeded_ = true;
    screenDepth_ = static_cast<uint32_t>(depth);
  }
}

bool TEngine::ApplyParams() {
  ApplyDisplayParams();
  return ApplyCaption();
}

// ---------------------------------------------------------------------------
// Files and folders

std::string TEngine::GetApplicationPath() { return os::ApplicationFolder(); }

std::string TEngine::GetPreferencesPath() { return PreferencesPath(); }

void TEngine::SavePreferencesFile(const std::string& text, const std::string& fileName) {
  WriteTextFileAtomically(GetPreferencesPath(), fileName, text);
}

void TEngine::SaveApplicationFile(const std::string& text, const std::string& fileName) {
  WriteTextFileAtomically(GetApplicationPath(), fileName, text);
}

std::string TEngine::LoadCryptFile(const std::string& path, const std::string& key) {
  return kalio::LoadCryptFile(path, key);
}

bool TEngine::GetResourceStream(const std::string& path, std::string& bytes) {
  return ReadResourceText(path, bytes);
}

bool TEngine::OpenFile(const std::string& fileName) {
  std::string native = os::ToNativePath(fileName);
  if (!native.empty() && native[0] != '/') native = os::ApplicationFolder() + native;
  if (!os::FileExists(native)) return false;
  bool ok = os::OpenFile(native, os::ApplicationFolder());
  if (ok) platform_->PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  return ok;
}

bool TEngine::OpenURL(const std::string& address) {
  platform_->PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  return os::OpenURL(address);
}

// ---------------------------------------------------------------------------
// Cursor

TPoint TEngine::GetCursorPos() {
  TPoint p = platform_->GetCursorPos();
  if (fullScreen_ && wideScreen_) {
    const TPoint pointer = p;
    const TPoint mapped = MapToSource(p, 0, 0);
    // The mapped point is held inside the source rectangle; max keeps the clamp range valid when
    // the source is empty.
    p.x = std::clamp(mapped.x, sourceRect_.left, std::max(sourceRect_.left, sourceRect_.right - 1));
    p.y = std::clamp(mapped.y, sourceRect_.top, std::max(sourceRect_.top, sourceRect_.bottom - 1));
    // The pointer is held on the picture: over a bar it is put back on the
    // picture's edge, in the direction it left only. Over the picture it is
    // left alone, since mapping it there and back would move it.
    if (p != mapped) {
      const TPoint edge = MapFromSource(p);
      platform_->SetCursorPos(
          TPoint{p.x != mapped.x ? edge.x : pointer.x, p.y != mapped.y ? edge.y : pointer.y});
    }
    // Source to game coordinates.
    p.x -= shiftX_;
    p.y -= shiftY_;
  } else if (!fullScreen_ && wideScreen_) {
    // A window is not stretched, so only the shift is removed.
    p.x -= shiftX_;
    p.y -= shiftY_;
  }
  return p;
}

void TEngine::SetCursorPos(TPoint point) {
  // Rounded up rather than truncated, so that reading the pointer back gives
  // the same point.
  if (fullScreen_ && wideScreen_) point = MapFromSource(point);
  platform_->SetCursorPos(point);
}

void TEngine::SetSystemCursorVisible(bool visible) {
  if (systemCursorVisible_ == visible) return;
  // The platform cursor changes only while the pointer is over the client area; over the frame,
  // SetCursorOutside decides.
  systemCursorVisible_ = visible;
  if (!cursorOutside_) platform_->ShowSystemCursor(visible);
}

void TEngine::ShowSystemCursor() {
  // A nesting count that starts at 1 (shown). The cursor appears on the step from 0 to 1 and hides
  // on the step from 1 to 0.
  if (cursorShowCount_ == 0) SetSystemCursorVisible(true);
  ++cursorShowCount_;
}

void TEngine::HideSystemCursor() {
  // Hides past zero are ignored. Example: Hide, Hide leaves 0, with the second Hide returning at
  // once; a single Show then shows the cursor again.
  if (cursorShowCount_ <= 0) return;
  if (cursorShowCount_ == 1) SetSystemCursorVisible(false);
  --cursorShowCount_;
}

void TEngine::SetCursorOutside(bool outside) {
  if (cursorOutside_ == outside) return;
  cursorOutside_ = outside;
  // Over the frame the arrow shows even while the game hides it.
  if (!systemCursorVisible_) platform_->ShowSystemCursor(outside);
}

// ---------------------------------------------------------------------------
// Sound forwarding

void TEngine::ChangeMusicVolume(const Value& value) { sound_->ChangeMusicVolume(value); }
bool TEngine::IsSoundEnabled() { return sound_->IsEnabled(); }
void TEngine::SetSoundEnabled(bool enabled) { sound_->SetEnabled(enabled); }

// ---------------------------------------------------------------------------
// Misc

void TEngine::Close() {
  // The close request travels through the window's messages. Marking the engine inactive makes
  // Tick wait for them rather than draw.
  platform_->PostMessage(WM_CLOSE, 0, 0);
  active_ = false;
}

Ref<ISurface> TEngine::CreateSurface() { return MakeRef<TSurface>(); }

Ref<IGame> TEngine::GetGame() { return game_; }

void TEngine::Invalidate(const TRect& rect) {
  TRect r = rect;
  if (wideScreen_) {
    r.left += shiftX_;
    r.right += shiftX_;
    r.top += shiftY_;
    r.bottom += shiftY_;
  }
  // In wide screen the rectangle is first moved by the shift into source coordinates: with shiftX
  // 80, (0, 0, 640, 480) becomes (80, 0, 720, 480). It is then clipped to the source, and a
  // rectangle that lies wholly outside or ends up empty is dropped without marking the frame
  // invalid.
  if (r.left > sourceRect_.right || r.top > sourceRect_.bottom || r.right < 1 || r.bottom < 1) return;
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, sourceRect_.right);
  r.bottom = std::min(r.bottom, sourceRect_.bottom);
  if (r.left >= r.right || r.top >= r.bottom) return;
  screen_->AddInvalidRect(r);
  invalid_ = true;
}

void TEngine::ClearInvalid() {
  screen_->ClearInvalid();
  invalid_ = false;
}

uint64_t TEngine::GetWindowHandle() { return platform_->WindowHandle(); }

void TEngine::SetMessageHook(MessageHook hook) { messageHook_ = std::move(hook); }

void TEngine::ClearMessageHook() { messageHook_ = nullptr; }

void TEngine::SetDisplayGeometry(const TRect& source, const TRect& dest, int shiftX, int shiftY, bool wide) {
  sourceRect_ = source;
  destRect_ = dest;
  shiftX_ = shiftX;
  shiftY_ = shiftY;
  wideScreen_ = wide;
  // The logical size is the destination's size: the scale that MapToSource and MapFromSource
  // divide by.
  logicalWidth_ = dest.Width();
  logicalHeight_ = dest.Height();
}

// ---------------------------------------------------------------------------
// Shutdown

void TEngine::Done() {
  // Done may be reached twice (a failed Init shuts down itself, and its
  // caller shuts down again): the second call does nothing.
  if (doneComplete_) return;
  doneComplete_ = true;
  // Adds one show step, so the cursor is visible again if the game had it hidden.
  ShowSystemCursor();
  WriteLog("TEngine.Done");
  // The game shuts down before its resources are removed and sound is stopped.
  if (game_) {
    game_->Done();
  }
  RemoveResources("");
  // Resources lose the audio backend before the sound library is released.
  SetAudioBackend(nullptr);
  sound_->ReleaseLibrary();
  sound_->Done();
  DoneDirectX();
  DestroyWnd();
  WriteLog("TEngine.Done complete");
  // Only an engine whose Init ran records a session line.
  if (initStarted_) RecordUsageEvent("session", SessionStatisticsLine());
  // game_ is dropped last, after every step that might still call into it.
  game_.reset();
}

std::string TEngine::SessionStatisticsLine() const {
  return FormatStatisticsLine(platform_->TickCount() - startTick_, totalFrameTime_, frameCount_,
                              desktopWidth_, desktopHeight_);
}

std::string TEngine::FormatStatisticsLine(uint32_t durationMs, int32_t totalFrameTimeMs, int32_t frames,
                                          uint32_t desktopWidth, uint32_t desktopHeight) {
  os::OsVersion v = os::GetOsVersion();
  // Times are whole seconds by integer division: 125400 ms is written as duration=125.
  return "duration=" + std::to_string(durationMs / 1000) +
         ";updateduration=" + std::to_string(totalFrameTimeMs / 1000) + ";frames=" + std::to_string(frames) +
         ";system=linux" + std::to_string(v.major) + "." + std::to_string(v.minor) +
         ";build=" + std::to_string(v.build) + ";desktop_width=" + std::to_string(desktopWidth) +
         ";desktop_height=" + std::to_string(desktopHeight);
}

}  // namespace kalio
