/*
 * Drives the engine's resource catalogue end to end through a recording fixture. Each test writes
 * files under the temporary application folder, defines resources from inline XML or from a
 * resource file, and then checks decoded images, font symbols, audio handles, log lines and the
 * calls recorded by the fake audio backend. The loading game's static hooks let a test run its own
 * code inside an engine frame update or inside game shutdown. TearDown clears those hooks before
 * the base fixture tears down.
 */
#include "engine/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "engine/bitmap_font.h"
#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "engine/engine_settings.h"
#include "engine/test_images.h"
#include "framework/cipher.h"
#include "framework/class_registry.h"
#include "framework/resource_reader.h"
#include "platform/audio/fake_audio_backend.h"
#include "platform/os.h"
#include "platform/trace_log.h"

namespace kalio {
namespace {

using testing::EncodeFlatJpeg;
using testing::EncodeGreyPng;
using testing::EncodeRgbaPng;
using testing::RecordingPlatform;

// A test game whose update and shutdown run code of the test.
class TResourceLoadingGame : public testing::TTestGame {
 public:
  // The engine creates the game itself from the type named in the game definition, so tests reach
  // it through these statics rather than through an instance. A test sets a hook before the frame
  // or shutdown it wants to observe.
  static inline std::function<void()> onUpdate;
  static inline std::function<void()> onDone;
  // The base update runs first, so the hook sees the state after the test game's own update for
  // this frame.
  void Update(uint32_t d) override {
    TTestGame::Update(d);
    if (onUpdate) onUpdate();
  }
  // The hook runs after the base Done. The shutdown test relies on resources still being in the
  // catalogue at this point.
  void Done() override {
    TTestGame::Done();
    if (onDone) onDone();
  }
};

// A resource whose definition cannot be read.
class TThrowingResource : public TResource {
 protected:
  // Throwing from DoLoad tests how a file load reacts. The exception must be caught and logged
  // inside LoadResources, and no later definition in the same file is read.
  void DoLoad(IHierStorage*) override { throw std::runtime_error("unreadable definition"); }
};

// Class registration is process-wide, while SetUp runs before every test, so the static flag lets
// the two classes register only on the first call.
void RegisterLoadingGame() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterObjectClass<TResourceLoadingGame>("ResourceLoadingGame");
  RegisterObjectClass<TThrowingResource>("ThrowingResource");
}

// Alternating pixels in 0xAARRGGBB form. Even x+y gives opaque 0xFFC0B0A0; odd x+y gives
// half-transparent 0x80102030, so (0,0) is opaque and (1,0) is translucent. The image tests
// compare GetPixel against these exact values, so colour and alpha must come back from PNG
// unchanged.
uint32_t Checker(int x, int y) { return (x + y) % 2 ? 0x80102030u : 0xFFC0B0A0u; }

class ResourcesTest : public testing::RecordingEngineFixture {
 protected:
  // The game definition names the registered loading game type, which is how the hooks above get
  // called.
  ResourcesTest() : RecordingEngineFixture(R"(<game name="g" type="ResourceLoadingGame"/>)") {}
  void SetUp() override {
    RecordingEngineFixture::SetUp();
    RegisterLoadingGame();
    // Points the preferences file into the temporary application folder that the fixture removes.
    Environment().preferencesOverride = app.Path() + "prefs";
    MakeEngineWithResourceAudio();
  }
  void TearDown() override {
    // Hooks capture test locals by reference. Clearing them here keeps a later test's frames or
    // shutdown from calling a closure whose locals are gone.
    TResourceLoadingGame::onUpdate = nullptr;
    TResourceLoadingGame::onDone = nullptr;
    RecordingEngineFixture::TearDown();
  }

  // Writes raw bytes under the application folder, then resets the resource reader after each
  // file.
  void Write(const std::string& relative, const std::string& bytes) {
    testing::WriteFileBytes(app.Path() + relative, bytes);
    ResetResourceReader();
  }
  // Writes bytes the fake backend accepts as a sound. The SampleLoad length checks below compare
  // against the size of this same MakeSound(100) result.
  void WriteSound(const std::string& relative) {
    auto data = audio::FakeAudioBackend::MakeSound(100);
    Write(relative, std::string(data.begin(), data.end()));
  }
  // Definitions given as the "resource" elements of a content element.
  void Define(const std::string& resources, const std::string& group = "g", bool pump = false) {
    Ref<IHierStorage> root =
        CreateStorageFromUTF8("<resources><content>" + resources + "</content></resources>");
    ASSERT_TRUE(root);
    engine->LoadResourceDefs(root.get(), group, pump);
  }
  template <class I>
  Ref<I> Get(const std::string& name) {
    return Supports<I>(engine->GetResource(name));
  }
  int Calls(const std::string& prefix) const {
    // rfind(prefix, 0) == 0 is a starts-with test. For example, "SampleLoad(" counts every
    // recorded "SampleLoad(len=..., max=..., flags=...)" call.
    return static_cast<int>(std::count_if(audio.Calls().begin(), audio.Calls().end(),
                                          [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }
  bool LogStartsWith(const std::string& prefix) const {
    // Uses the same starts-with test, for log lines whose tail carries a decoder or backend error
    // text.
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }
};

// ---------------------------------------------------------------------------
// Images

TEST_F(ResourcesTest, ImagesLoadAtOnceOrOnFirstUseAndReloadAfterUnload) {
  Write("data/gfx/a.png", EncodeRgbaPng(3, 2, Checker));
  // "now" loads at definition time. "later" is on demand and spells its path in capitals, which
  // still finds a/a.png. "plain" gives no format.
  Define(R"(<resource name="now" type="ImageResource" file="data\gfx\a.png" format="png"/>
            <resource name="later" type="ImageResource" file="DATA\GFX\A.PNG" format="png" loadbydemand="yes"/>
            <resource name="plain" type="ImageResource" file="data\gfx\a.png"/>)");
  auto now = Get<IImageResource>("now");
  auto later = Get<IImageResource>("later");
  ASSERT_TRUE(now && later);
  EXPECT_FALSE(now->IsUnloaded());
  Ref<ISurface> surface = now->GetSurface();
  ASSERT_TRUE(surface);
  EXPECT_TRUE(surface->GetHasAlpha());
  EXPECT_EQ(surface->GetPixel(0, 0), 0xFFC0B0A0u);
  EXPECT_EQ(surface->GetPixel(1, 0), 0x80102030u);

  // An on-demand image stays unloaded until something needs it: the size query loads it.
  EXPECT_TRUE(later->IsUnloaded());
  EXPECT_EQ(later->GetHeight(), 2);
  EXPECT_FALSE(later->IsUnloaded());
  EXPECT_EQ(later->GetWidth(), 3);

  // Unloading a group keeps all three definitions in the catalogue but drops their pixels.
  // GetSurface reloads, and (2,1) has x+y = 3, odd, so it reads 0x80102030.
  engine->UnloadResources("g");
  EXPECT_TRUE(now->IsUnloaded());
  EXPECT_TRUE(later->IsUnloaded());
  EXPECT_EQ(engine->GetResources()->Count(), 3);
  ASSERT_TRUE(later->GetSurface());
  EXPECT_EQ(later->GetSurface()->GetPixel(2, 1), 0x80102030u);

  // Without a format there is nothing to decode.
  EXPECT_FALSE(Get<IImageResource>("plain")->GetSurface());
  // With no format nothing is decoded, so the size reads 0.
  EXPECT_EQ(Get<IImageResource>("plain")->GetWidth(), 0);
}

TEST_F(ResourcesTest, UnreadablePngsLogAndLeaveNoSurface) {
  // Both bytes that are not a PNG and a file that does not exist end in the same log line, naming
  // the resource.
  Write("data/bad.png", "not a png");
  Define(R"(<resource name="bad" type="ImageResource" file="data\bad.png" format="png"/>
            <resource name="gone" type="ImageResource" file="data\gone.png" format="png"/>)");
  EXPECT_FALSE(Get<IImageResource>("bad")->GetSurface());
  EXPECT_FALSE(Get<IImageResource>("gone")->GetSurface());
  EXPECT_TRUE(LogStartsWith("TImageResource.CreateSurfaceFromPNG. Name: bad; Err = "));
  EXPECT_TRUE(LogStartsWith("TImageResource.CreateSurfaceFromPNG. Name: gone; Err = "));
}

TEST_F(ResourcesTest, JpegsAreOpaqueAndProgressiveOnesAreLogged) {
  // A flat 4 x 4 picture whose first colour value is 250. JPEG is lossy, so the red channel is
  // checked within 3 rather than exactly.
  Write("data/j.jpg", EncodeFlatJpeg(4, 4, 250, 10, 10));
  Write("data/p.jpg", EncodeFlatJpeg(4, 4, 10, 250, 10, true));
  Define(R"(<resource name="j" type="ImageResource" file="data\j.jpg" format="jpeg"/>
            <resource name="p" type="ImageResource" file="data\p.jpg" format="jpeg"/>)");
  Ref<ISurface> j = Get<IImageResource>("j")->GetSurface();
  ASSERT_TRUE(j);
  EXPECT_FALSE(j->GetHasAlpha());
  EXPECT_EQ(j->GetPixel(3, 3) >> 24, 255u);
  EXPECT_NEAR(int((j->GetPixel(3, 3) >> 16) & 0xFF), 250, 3);
  // The progressive file still yields a surface; it only adds a log line naming the file.
  EXPECT_TRUE(Get<IImageResource>("p")->GetSurface());
  EXPECT_TRUE(Logged("TImageResource.CreateSurfaceFromJPEG: ProgressiveEncoding in data\\p.jpg"));
}

TEST_F(ResourcesTest, JpngTakesColourFromTheJpegAndAlphaFromTheGreyPng) {
  // For format "jpng" the definition names the PNG, and the colour comes from the JPEG of the same
  // stem, shown by the m.png/m.jpg pair.
  Write("data/m.jpg", EncodeFlatJpeg(4, 3, 0, 0, 250));
  Write("data/m.png", EncodeGreyPng(4, 3, [](int x, int) { return uint8_t(x * 60); }));
  Write("data/small.jpg", EncodeFlatJpeg(4, 3, 0, 0, 250));
  // The mask is 2 x 2 against a 4 x 3 picture. (1,1) lies inside it with alpha 200; (3,2) lies
  // outside it and reads alpha 0.
  Write("data/small.png", EncodeGreyPng(2, 2, [](int, int) { return uint8_t(200); }));
  Write("data/c.jpg", EncodeFlatJpeg(4, 3, 0, 0, 250));
  Write("data/c.png", EncodeRgbaPng(4, 3, Checker));
  Define(R"(<resource name="m" type="ImageResource" file="data\m.png" format="jpng"/>
            <resource name="small" type="ImageResource" file="data\small.png" format="jpng"/>
            <resource name="colourmask" type="ImageResource" file="data\c.png" format="jpng"/>
            <resource name="short" type="ImageResource" file="a" format="jpng"/>)");
  Ref<ISurface> m = Get<IImageResource>("m")->GetSurface();
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->GetHasAlpha());
  // Alpha comes from the grey mask, so row 2 reads 0, 60, 120, 180 across x = 0..3. The low byte
  // is blue, from the JPEG's 250.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(m->GetPixel(x, 2) >> 24, uint32_t(x * 60));
  EXPECT_NEAR(int(m->GetPixel(1, 1) & 0xFF), 250, 3);

  // Where a smaller mask ends the picture is transparent.
  Ref<ISurface> small = Get<IImageResource>("small")->GetSurface();
  ASSERT_TRUE(small);
  EXPECT_EQ(small->GetPixel(1, 1) >> 24, 200u);
  EXPECT_EQ(small->GetPixel(3, 2) >> 24, 0u);

  // A colour RGBA PNG is not accepted as a mask, and the "short" definition yields nothing. Each
  // failure logs exactly one JPEG error line, giving the total of two.
  EXPECT_FALSE(Get<IImageResource>("colourmask")->GetSurface());
  EXPECT_FALSE(Get<IImageResource>("short")->GetSurface());
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& l) {
                            return l.rfind("TImageResource.CreateSurfaceFromJPEG: Err = ", 0) == 0;
                          }),
            2);
}

// ---------------------------------------------------------------------------
// Fonts

const char* const kFontDefs = R"(
  <resource name="f1" type="FontResource" file="data\f.png" format="png">
    <symbols>
      <symbol name="65" scancode="65" left="0" top="0" width="12" height="18" wleft="1" wright="2"/>
      <symbol name="66" scancode="65" left="12" top="0" width="10" height="20"/>
      <symbol name="233" scancode="233" left="0" top="20" width="5" height="5"/>
      <symbol name="67" scancode="x67" width="3" height="3"/>
    </symbols>
  </resource>
  <resource name="f2" type="FontResource" file="data\g.png" format="png">
    <symbols>
      <symbol name="65" scancode="65" width="4" height="4"/>
      <symbol name="90" scancode="90" width="4" height="30"/>
    </symbols>
  </resource>
  <resource name="img" type="ImageResource" file="data\f.png" format="png"/>
  <resource name="sub" type="FontSubstituteResource" fonts="f1, missing,img ,f2"/>)";

// f1 takes its line height from its tallest loaded symbol: 20 from "66", since "67" fails to load.
// Its width is the 30-pixel image. Symbol "66" declares scancode 65, which logs the mismatch, and
// "67" has an unreadable scancode, which logs an error.
TEST_F(ResourcesTest, BitmapFontsFindSymbolsByCodeAndMeasureTheTallest) {
  Write("data/f.png", EncodeRgbaPng(30, 30, Checker));
  Write("data/g.png", EncodeRgbaPng(8, 40, Checker));
  Define(kFontDefs);
  auto font = Get<IFontResource>("f1");
  ASSERT_TRUE(font);
  EXPECT_EQ(font->GetLineHeight(), 20);
  EXPECT_EQ(font->GetWidth(), 30);
  EXPECT_TRUE(Logged("TSymbol.Load: ScanCode <> Symbol"));
  EXPECT_TRUE(LogStartsWith("TSymbol.Load: Err = "));

  TFontSymbol s;
  // Only the first character of the text is looked up, so "AB" returns A's rectangle, with its
  // declared side spacings.
  ASSERT_TRUE(font->GetSymbol("AB", s));
  EXPECT_EQ(s.rect, (TRect{0, 0, 12, 18}));
  EXPECT_EQ(s.leftSpacing, 1);
  EXPECT_EQ(s.rightSpacing, 2);
  // The mismatched symbol is kept under its name.
  ASSERT_TRUE(font->GetSymbol("B", s));
  // The mismatched symbol is found through "B" but reports the code 65 it declared, with its
  // rectangle grown from left/top by width/height: 12+10 = 22, 0+20 = 20.
  EXPECT_EQ(s.code, 65);
  EXPECT_EQ(s.rect, (TRect{12, 0, 22, 20}));
  // The UTF-8 input decodes to code 233. An empty string has no first character, and Q has no
  // symbol, so both fail.
  ASSERT_TRUE(font->GetSymbol("\xC3\xA9t\xC3\xA9", s));  // é
  EXPECT_EQ(s.rect, (TRect{0, 20, 5, 25}));
  EXPECT_FALSE(font->GetSymbol("", s));
  EXPECT_FALSE(font->GetSymbol("Q", s));
}

// Of "f1, missing,img ,f2", names are trimmed. The missing name and the image resource are
// dropped, leaving two fonts. The substitute has no width or surface of its own, and its line
// height is the tallest of its fonts: f2's 30.
TEST_F(ResourcesTest, FontSubstitutesAskTheirFontsInOrder) {
  Write("data/f.png", EncodeRgbaPng(30, 30, Checker));
  Write("data/g.png", EncodeRgbaPng(8, 40, Checker));
  Define(kFontDefs);
  auto sub = Get<IFontResource>("sub");
  ASSERT_TRUE(sub);
  EXPECT_EQ(dynamic_cast<TFontSubstituteResource*>(sub.get())->FontCount(), 2);
  EXPECT_EQ(sub->GetWidth(), 0);
  EXPECT_FALSE(sub->GetSurface());
  EXPECT_EQ(sub->GetLineHeight(), 30);

  TFontSymbol s;
  // Fonts are asked in list order. Z exists only in f2, and afterwards the height is f2's 40-pixel
  // image. A is found in f1 first, after which the height is f1's 30, so the height follows the
  // font of the last found symbol.
  ASSERT_TRUE(sub->GetSymbol("Z", s));
  EXPECT_EQ(s.rect.bottom, 30);
  EXPECT_EQ(sub->GetHeight(), 40);
  ASSERT_TRUE(sub->GetSymbol("A", s));
  EXPECT_EQ(s.rect, (TRect{0, 0, 12, 18}));
  EXPECT_EQ(sub->GetHeight(), 30);
  EXPECT_FALSE(sub->GetSymbol("Q", s));
}

// ---------------------------------------------------------------------------
// Sounds and music

TEST_F(ResourcesTest, SoundsAndMusicGetTheirHandlesFromTheAudioBackend) {
  // click, many and the empty broken.wav go through SampleLoad. The ogg theme loads as a sample
  // too. The mo3 tune goes through MusicLoad.
  WriteSound("data/snd/click.wav");
  WriteSound("data/snd/theme.ogg");
  WriteSound("data/snd/tune.mo3");
  Write("data/snd/broken.wav", std::string());
  Define(R"(<resource name="click" type="SoundResource" file="data\snd\click.wav" master_volume="80"/>
            <resource name="many" type="SoundResource" file="data\snd\click.wav" maxplaybacks="3"/>
            <resource name="theme" type="MusicResource" file="data\snd\theme.ogg" format="ogg"/>
            <resource name="tune" type="MusicResource" file="data\snd\tune.mo3"/>
            <resource name="broken" type="SoundResource" file="data\snd\broken.wav"/>)");
  auto click = Get<ISoundResource>("click");
  ASSERT_TRUE(click);
  EXPECT_NE(click->GetSample(), 0u);
  // master_volume is taken as given; without it the volume is 100.
  EXPECT_EQ(click->GetMasterVolume(), 80);
  EXPECT_EQ(Get<ISoundResource>("many")->GetMasterVolume(), 100);
  // Four sample loads against three frees at the end, because broken.wav's load fails. Without
  // maxplaybacks the count passed is 1; "many" passes its 3.
  EXPECT_EQ(Calls("SampleLoad(len="), 4);
  EXPECT_EQ(Calls("SampleLoad(len=" + std::to_string(audio::FakeAudioBackend::MakeSound(100).size()) +
                  ", max=1, flags=0)"),
            1);
  EXPECT_EQ(Calls("SampleLoad(len=" + std::to_string(audio::FakeAudioBackend::MakeSound(100).size()) +
                  ", max=3, flags=0)"),
            1);

  auto theme = Get<IMusicResource>("theme");
  auto tune = Get<IMusicResource>("tune");
  EXPECT_EQ(theme->GetFormat(), kMusicFormatOgg);
  EXPECT_EQ(tune->GetFormat(), kMusicFormatMo3);
  // The single MusicLoad belongs to the mo3 tune and carries the flags value the test expects.
  EXPECT_EQ(Calls("MusicLoad(len="), 1);
  EXPECT_NE(audio.Calls().end(),
            std::find_if(audio.Calls().begin(), audio.Calls().end(), [](const std::string& c) {
              return c.find("MusicLoad(") == 0 && c.find("flags=516)") != std::string::npos;
            }));
  // The ogg form is a looping one-playback sample whose channel is the handle.
  audio::SampleInfo info;
  // theme's handle is a channel, not a sample. SampleGetInfo rejects it, and asking for its
  // channel returns the handle itself.
  ASSERT_NE(theme->GetHandle(), 0u);
  EXPECT_FALSE(audio.SampleGetInfo(theme->GetHandle(), info));
  EXPECT_EQ(audio.SampleGetChannel(theme->GetHandle(), false), theme->GetHandle());

  // The empty file leaves a zero sample and a log line naming its path.
  EXPECT_EQ(Get<ISoundResource>("broken")->GetSample(), 0u);
  EXPECT_TRUE(LogStartsWith("TEngine.GetSound: ResPath = data\\snd\\broken.wav. BassError = "));

  // An empty group name removes every resource, and removal frees each handle: three samples and
  // the one music.
  audio.ClearCalls();
  engine->RemoveResources("");
  EXPECT_EQ(engine->GetResources()->Count(), 0);
  EXPECT_EQ(Calls("SampleFree("), 3);  // click, many, theme's sample
  EXPECT_EQ(Calls("MusicFree("), 1);
}

TEST_F(ResourcesTest, WithoutAudioEveryHandleIsZero) {
  // With the backend removed, definitions are still created but every handle stays zero, and
  // neither loading nor removal reaches the backend.
  engine->SetAudioBackend(nullptr);
  audio.ClearCalls();
  WriteSound("data/click.wav");
  Define(R"(<resource name="click" type="SoundResource" file="data\click.wav"/>
            <resource name="theme" type="MusicResource" file="data\click.wav" format="ogg"/>)");
  EXPECT_EQ(Get<ISoundResource>("click")->GetSample(), 0u);
  EXPECT_EQ(Get<IMusicResource>("theme")->GetHandle(), 0u);
  engine->RemoveResources("");
  EXPECT_TRUE(audio.Calls().empty());
}

// "S2" repeats "s2" in another letter case and is refused, so the group has three members. The
// song adds a fourth sample load.
TEST_F(ResourcesTest, GroupsForwardToARandomMemberAndReleaseThemAll) {
  WriteSound("data/s.wav");
  Define(R"(<resource name="steps" type="SoundGroupResource">
              <resources>
                <resource name="s1" type="SoundResource" file="data\s.wav" master_volume="10"/>
                <resource name="s2" type="SoundResource" file="data\s.wav" master_volume="20"/>
                <resource name="S2" type="SoundResource" file="data\s.wav"/>
                <resource name="s3" type="SoundResource" file="data\s.wav" master_volume="30"/>
              </resources>
            </resource>
            <resource name="songs" type="MusicGroupResource">
              <resources><resource name="m1" type="MusicResource" file="data\s.wav" format="ogg"/></resources>
            </resource>)");
  auto steps = Get<ISoundResource>("steps");
  ASSERT_TRUE(steps);
  EXPECT_EQ(Calls("SampleLoad("), 4);  // three distinct members and the song
  // Before any Select the group forwards nothing: sample 0 and the default volume 100.
  EXPECT_EQ(steps->GetSample(), 0u);
  EXPECT_EQ(steps->GetMasterVolume(), 100);
  std::vector<int> seen;
  // Select picks a random member, so 60 picks are used to see all three volumes. A member that
  // never came up would fail this test.
  for (int i = 0; i < 60; ++i) {
    steps->Select();
    EXPECT_NE(steps->GetSample(), 0u);
    seen.push_back(steps->GetMasterVolume());
  }
  for (int v : {10, 20, 30}) EXPECT_NE(std::find(seen.begin(), seen.end(), v), seen.end()) << v;

  auto songs = Get<IMusicResource>("songs");
  EXPECT_EQ(songs->GetFormat(), kMusicFormatOgg);
  // The music group likewise has no handle until Select picks its only member.
  EXPECT_EQ(songs->GetHandle(), 0u);
  songs->Select();
  EXPECT_NE(songs->GetHandle(), 0u);

  audio.ClearCalls();
  // Removing the group frees the three members and the song's sample.
  engine->RemoveResources("g");
  EXPECT_EQ(Calls("SampleFree("), 4);
}

// ---------------------------------------------------------------------------
// The catalogue

TEST_F(ResourcesTest, TheFirstDefinitionOfANameWinsWhateverItsLetterCase) {
  Write("data/a.png", EncodeRgbaPng(3, 3, Checker));
  Write("data/b.png", EncodeRgbaPng(5, 5, Checker));
  WriteSound("data/click.wav");
  // The first Define puts btn_ok and click in group "first". The second Define repeats both names
  // in other letter cases, and the refusal is silent, so the log stays empty.
  Define(R"(<resource name="btn_ok" type="ImageResource" file="data\a.png" format="png"/>
            <resource name="click" type="SoundResource" file="data\click.wav"/>)",
         "first");
  log.clear();
  Define(R"(<resource name="btn_ok" type="ImageResource" file="data\b.png" format="png"/>
            <resource name="CLICK" type="SoundResource" file="data\click.wav"/>
            <resource name="Btn_OK" type="ImageResource" file="data\b.png" format="png"/>)",
         "second");
  EXPECT_EQ(engine->GetResources()->Count(), 2);
  // BTN_OK still reads width 3 from a.png, not 5 from b.png.
  EXPECT_EQ(Get<IImageResource>("BTN_OK")->GetWidth(), 3);
  EXPECT_EQ(engine->GetResource("click")->GetGroup(), "first");
  // The refused sound never loaded: one sample in all.
  EXPECT_EQ(Calls("SampleLoad("), 1);
  EXPECT_TRUE(log.empty());
}

TEST_F(ResourcesTest, GroupsUnloadAndRemoveSelectively) {
  WriteSound("data/click.wav");
  Define(R"(<resource name="a1" type="SoundResource" file="data\click.wav"/>
            <resource name="a2" type="SoundResource" file="data\click.wav"/>)",
         "a");
  // "NoSuchResource" is not a registered type, so it adds nothing and the catalogue holds 3.
  Define(R"(<resource name="b1" type="SoundResource" file="data\click.wav"/>
            <resource name="nothing" type="NoSuchResource" file="data\click.wav"/>)",
         "b");
  auto resources = engine->GetResources();
  EXPECT_EQ(resources->Count(), 3);

  // Unloading group "a" frees its two samples but keeps their definitions, and leaves group "b"
  // loaded.
  engine->UnloadResources("a");
  EXPECT_EQ(resources->Count(), 3);
  EXPECT_TRUE(engine->GetResource("a1")->IsUnloaded());
  EXPECT_FALSE(engine->GetResource("b1")->IsUnloaded());
  EXPECT_EQ(Calls("SampleFree("), 2);

  engine->RemoveResources("a");
  EXPECT_EQ(resources->Count(), 1);
  EXPECT_TRUE(resources->Exists("b1"));

  // Removing one by name does not unload it.
  audio.ClearCalls();
  // Lookup by name ignores letter case. Removal by name frees no sample, unlike the group unload
  // above.
  engine->RemoveResource("B1");
  EXPECT_EQ(resources->Count(), 0);
  EXPECT_EQ(Calls("SampleFree("), 0);
}

// ---------------------------------------------------------------------------
// Files, frames and shutdown

TEST_F(ResourcesTest, LoadingAFilePumpsAFrameBeforeEachImmediateResource) {
  // "one" loads at once, "two" loads on demand, and "three" names an unregistered type.
  Write("data/res.xml", R"(<resources><content>
      <resource name="one" type="ImageResource"/>
      <resource name="two" type="ImageResource" loadbydemand="yes"/>
      <resource name="three" type="NoSuchType"/>
    </content></resources>)");
  Start();
  std::vector<int> countsSeen;
  // Records the catalogue size seen by each frame pumped during the load.
  TResourceLoadingGame::onUpdate = [&] { countsSeen.push_back(engine->GetResources()->Count()); };
  // By default a frame is pumped before each definition that loads at once, and before the unknown
  // type, but not before the on-demand one. That gives 0 before "one" and 2 before "three".
  engine->LoadResources("data\\res.xml", "level", true);
  EXPECT_TRUE(Logged("TEngine.LoadResources. File = data\\res.xml"));
  // Frames before "one" and before the unregistered type; none before the
  // on-demand definition. Each frame sees what was loaded before it.
  EXPECT_EQ(countsSeen, (std::vector<int>{0, 2}));
  EXPECT_EQ(engine->GetResource("two")->GetGroup(), "level");

  countsSeen.clear();
  engine->RemoveResources("");
  // Now every definition gets a frame before it: 0, 1, 2.
  engine->SetPumpOnlyImmediateResources(false);
  engine->LoadResources("data\\res.xml", "level", true);
  EXPECT_EQ(countsSeen, (std::vector<int>{0, 1, 2}));

  countsSeen.clear();
  engine->RemoveResources("");
  // With pump off no frame runs; the unregistered type still leaves the count at 2.
  engine->LoadResources("data\\res.xml", "level", false);
  EXPECT_TRUE(countsSeen.empty());
  EXPECT_EQ(engine->GetResources()->Count(), 2);

  // A missing file adds nothing and leaves the earlier definitions in place.
  engine->LoadResources("data\\missing.xml", "level", true);
  EXPECT_EQ(engine->GetResources()->Count(), 2);
}

TEST_F(ResourcesTest, AnExceptionStopsTheRestOfTheFile) {
  Write("data/res.xml", R"(<resources><content>
      <resource name="before" type="ImageResource"/>
      <resource name="bad" type="ThrowingResource"/>
      <resource name="after" type="ImageResource"/>
    </content></resources>)");
  // The throwing definition is logged with the file name. "before" stays defined, while "bad" and
  // "after" are never added.
  engine->LoadResources("data\\res.xml", "g", false);
  EXPECT_TRUE(Logged(" TEngine.LoadResources: Error file data = data\\res.xml"));
  EXPECT_TRUE(engine->GetResources()->Exists("before"));
  EXPECT_FALSE(engine->GetResources()->Exists("bad"));
  EXPECT_FALSE(engine->GetResources()->Exists("after"));
}

// A resource file that gives no document defines nothing, and the log says
// which file it was.
TEST_F(ResourcesTest, AFileThatIsMissingOrUnreadableIsLogged) {
  const std::string xml =
      R"(<resources><content><resource name="r" type="ImageResource"/></content></resources>)";
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file
  } cases[] = {
      {"missing", ""},
      {"not XML", "<resources><content>"},
      {"encrypted with another key", CipherEncode(xml, "another key")},
      {"plain where cipher text is expected", xml},
  };
  // With a game data key set, the reader expects cipher text, so plain XML fails just like text
  // under another key.
  Environment().gameDataKey = "the game key";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file is removed on every pass so the "missing" case really has no file. The reader is
    // then reset so it does not reuse the previous pass's bytes.
    std::filesystem::remove(app.Path() + "data/res.xml");
    if (!c.bytes.empty()) Write("data/res.xml", c.bytes);
    ResetResourceReader();
    log.clear();
    engine->LoadResources("data\\res.xml", "g", false);
    // Each failing case logs exactly one error line naming the file and defines nothing.
    EXPECT_EQ(std::count(log.begin(), log.end(), " TEngine.LoadResources: Error file data = data\\res.xml"),
              1);
    EXPECT_EQ(engine->GetResources()->Count(), 0);
  }
  // The same file encrypted with the game's key loads.
  Write("data/res.xml", CipherEncode(xml, "the game key"));
  log.clear();
  engine->LoadResources("data\\res.xml", "g", false);
  EXPECT_FALSE(Logged(" TEngine.LoadResources: Error file data = data\\res.xml"));
  EXPECT_TRUE(engine->GetResources()->Exists("r"));
}

TEST_F(ResourcesTest, AFramePumpedWhileLoadingNeverPumpsAnother) {
  Write("data/outer.xml", R"(<resources><content>
      <resource name="o1" type="ImageResource"/><resource name="o2" type="ImageResource"/>
    </content></resources>)");
  Write("data/inner.xml", R"(<resources><content>
      <resource name="i1" type="ImageResource"/><resource name="i2" type="ImageResource"/>
    </content></resources>)");
  Start();
  int updates = 0;
  // The first outer frame starts a nested pumped load. That load still defines i1 and i2 but pumps
  // no frames of its own.
  TResourceLoadingGame::onUpdate = [&] {
    ++updates;
    if (updates == 1) engine->LoadResources("data\\inner.xml", "inner", true);
  };
  engine->LoadResources("data\\outer.xml", "outer", true);
  // The catalogue ends with four resources: two outer and two inner.
  EXPECT_EQ(updates, 2);  // one per outer definition, none from the inner load
  EXPECT_EQ(engine->GetResources()->Count(), 4);
}

TEST_F(ResourcesTest, DoneRemovesEveryResourceAfterTheGameHasFinished) {
  WriteSound("data/click.wav");
  Start();
  // The resource is defined after Start, so shutdown has it to release.
  Define(R"(<resource name="click" type="SoundResource" file="data\click.wav"/>)");
  bool presentAtGameDone = false;
  TResourceLoadingGame::onDone = [&] { presentAtGameDone = engine->GetResource("click") != nullptr; };
  audio.ClearCalls();
  // Done calls the game's Done while resources still exist, then removes them all, freeing the one
  // sample.
  engine->Done();
  EXPECT_TRUE(presentAtGameDone);
  EXPECT_EQ(engine->GetResources()->Count(), 0);
  EXPECT_EQ(Calls("SampleFree("), 1);
}

TEST_F(ResourcesTest, ThePixelFormatIsKnownOnlyOnceTheDisplayIsReady) {
  TPixelFormat format;
  // Before Start there is no display, so there is no format and every colour converts to 0.
  EXPECT_FALSE(engine->GetPixelFormat(format));
  EXPECT_EQ(engine->ColorToPixel(0x123456), 0u);
  Start();
  ASSERT_TRUE(engine->GetPixelFormat(format));
  // With a red mask of 0x00FF0000 and blue at shift 0, the format matches the colour layout, so
  // 0x123456 converts to itself.
  EXPECT_EQ(format.red.mask, 0x00FF0000u);
  EXPECT_EQ(format.blue.shift, 0);
  EXPECT_EQ(engine->ColorToPixel(0x123456), 0x123456u);
}

}  // namespace
}  // namespace kalio
