#include <gtest/gtest.h>

#include <map>

#include "framework/cell_objects.h"
#include "framework/log_capture.h"
#include "framework/params.h"
#include "support/memory_resources.h"
#include "widgets/function_particle_system.h"
#include "widgets/multi_particle_system.h"
#include "widgets/widget_fixture.h"

namespace kalio {
namespace {

using testing_support::LoadAs;
using testing_support::LogCapture;
using testing_support::TTestOwner;

// An engine whose settings are a map.
class TSettingsEngine : public testing_support::TNullEngine {
 public:
  Value GetParam(const std::string& name) override {
    auto it = settings.find(name);
    return it == settings.end() ? Value::Null() : it->second;
  }
  std::map<std::string, Value> settings;
};

// The particle cells: C0 = [dead, x, y, image, r, g, b, a], C1 = [age, px,
// py]. "Create" writes C1 (age 0 and a position), "Update" the state from
// it; the rate is the main function's cell "rate", the life "life".
std::string StateDefs() {
  return R"(<paramdefs>
      <paramdef name="dead" col="0" static="yes"/><paramdef name="x" col="0" static="yes"/>
      <paramdef name="y" col="0" static="yes"/><paramdef name="image" col="0" static="yes"/>
      <paramdef name="r" col="0" static="yes" value="255"/><paramdef name="g" col="0" static="yes" value="0"/>
      <paramdef name="b" col="0" static="yes" value="0"/><paramdef name="a" col="0" static="yes" value="255"/>
      <paramdef name="age" col="1" static="yes"/><paramdef name="px" col="1" static="yes"/>
      <paramdef name="py" col="1" static="yes"/></paramdefs>)";
}

std::string MainFunction(double rate, double life, const std::string& createExpr) {
  return R"(<function type="function_complex" name="main"><paramdefs>
        <paramdef name="time" col="1" static="yes"/>
        <paramdef name="rate" col="1" static="yes" value=")" +
         std::to_string(rate) + R"("/>
        <paramdef name="life" col="1" static="yes" value=")" +
         std::to_string(life) + R"("/>
      </paramdefs><functions>
      <function type="function_eval" name="Create" expression=")" +
         createExpr + R"("><paramdefs>
          <paramdef name="age0" col="0" static="yes"/><paramdef name="px" col="0" static="yes"/>
          <paramdef name="py" col="0" static="yes"/>
          <paramdef name="count" col="1" outname="rate"/><paramdef name="index" col="1" static="yes"/>
          <paramdef name="total_index" col="1" static="yes"/><paramdef name="time" col="1"/></paramdefs>
      </function>
      <function type="function_eval" name="Update" expression="dead := if(age >= life, 1, 0); x := px; y := py">
        <paramdefs><paramdef name="dead" col="0" static="yes"/><paramdef name="x" col="0" static="yes"/>
          <paramdef name="y" col="0" static="yes"/>
          <paramdef name="age" col="1" static="yes"/><paramdef name="px" col="1" static="yes"/>
          <paramdef name="py" col="1" static="yes"/><paramdef name="life" col="2"/></paramdefs>
      </function></functions></function>)";
}

// A function system with one 3x3 image (a red square child).
std::string FunctionSystemXml(const std::string& attributes, double rate, double life,
                              const std::string& createExpr = "px := index; py := 0") {
  return R"(<widget type="function_particle_system" name="sparks" visible="yes" )" + attributes + ">" +
         StateDefs() + MainFunction(rate, life, createExpr) +
         R"(<widgets><widget type="rect_widget" name="dot" width="3" height="3" color="$FFFF0000"/></widgets>
         </widget>)";
}

// A multi system whose types are given; particles are 1x1 white dots.
std::string MultiXml(const std::string& attributes, const std::string& types) {
  return R"(<widget type="multi_particle_system" name="tree" visible="yes" )" + attributes + R"(>
      <widgets><widget type="rect_widget" name="dot" width="1" height="1" color="$FFFFFFFF"/></widgets>
      <particle_types>)" +
         types + "</particle_types></widget>";
}

// A type that dies at `life`, emits its child types at `rate` a second and
// may trail.
std::string TypeXml(const std::string& name, double rate, double life, const std::string& children = "",
                    const std::string& attributes = "", const std::string& updateExtra = "") {
  return R"(<particle_type name=")" + name + R"(" )" + attributes + ">" + StateDefs() +
         R"(<function type="function_complex" name="main"><paramdefs><paramdef name="time" col="1" static="yes"/>
         </paramdefs><functions>
         <function type="function_eval" name="Create" expression="age0 := 0; px := x; py := y"><paramdefs>
           <paramdef name="age0" col="0" static="yes"/><paramdef name="px" col="0" static="yes"/>
           <paramdef name="py" col="0" static="yes"/>
           <paramdef name="count" col="1" static="yes" value=")" +
         std::to_string(rate) + R"("/><paramdef name="x" col="1" static="yes"/>
           <paramdef name="y" col="1" static="yes"/></paramdefs></function>
         <function type="function_eval" name="Update" expression="dead := if(age >= )" +
         std::to_string(life) + R"(, 1, 0))" + updateExtra + R"("><paramdefs>
           <paramdef name="dead" col="0" static="yes"/><paramdef name="x" col="0" static="yes"/>
           <paramdef name="y" col="0" static="yes"/><paramdef name="age" col="1" static="yes"/></paramdefs>
         </function></functions></function>)" +
         (children.empty() ? "" : "<particle_types>" + children + "</particle_types>") + "</particle_type>";
}

class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.AddRef();  // lives in the fixture
    owner = MakeRef<TTestOwner>();
    owner->engine = &engine;
    Ref<TVisualGroupWidget> window = CreateWithParams<TVisualGroupWidget>();
    window->SetName("window");
    window->SetVisible(true);
    owner->SetWindow(window);
  }
  void TearDown() override {
    owner->window->Detach();
    owner->window.reset();
  }
  template <class T>
  Ref<T> Add(const std::string& xml) {
    Ref<T> w = LoadAs<T>(xml);
    EXPECT_TRUE(w) << xml;
    if (w) owner->window->AddWidget(Ref<IWidget>(w.get()));
    return w;
  }
  int Count(IWidget* w) { return static_cast<int>(w->GetPropertyValue("count").ToInt()); }

  TSettingsEngine engine;
  Ref<TTestOwner> owner;
};

TEST_F(ParticleTest, InitialCreationFiresOnceAtTheFirstUpdateWithTimeNotBelowZero) {
  // Frames of 100 ms; the start time delays the burst.
  const struct {
    int start;
    int firstFrame;  // the frame after which the particles exist
  } cases[] = {{0, 1}, {-100, 1}, {-101, 2}, {-250, 3}};
  for (const auto& c : cases) {
    Ref<TFunctionParticleSystem> s = Add<TFunctionParticleSystem>(FunctionSystemXml(
        R"(init_creation_count="5" currenttime=")" + std::to_string(c.start) + R"(")", 0, 1e9));
    for (int frame = 1; frame <= 5; ++frame) {
      owner->Frame(100);
      EXPECT_EQ(Count(s.get()), frame >= c.firstFrame ? 5 : 0) << "start " << c.start << " frame " << frame;
    }
    s->Detach();
  }
}

TEST_F(ParticleTest, FractionsOfARateAccumulateAcrossFrames) {
  // 0.4 particles a second at 1000 ms frames: one on frames 3, 5 and 8.
  Ref<TFunctionParticleSystem> s = Add<TFunctionParticleSystem>(FunctionSystemXml("", 0.4, 1e9));
  const int expected[] = {0, 0, 1, 1, 2, 2, 2, 3};
  for (int frame = 0; frame < 8; ++frame) {
    owner->Frame(1000);
    EXPECT_EQ(Count(s.get()), expected[frame]) << "frame " << frame + 1;
  }
}

TEST_F(ParticleTest, FixedStepsEmitIndependentlyOfTheFrameRate) {
  // delta_step 100 at 10 particles a second: one particle per step.
  const struct {
    std::vector<int> frames;
    int particles;
    int clock;  // the widget's clock is not moved by the steps
  } cases[] = {{{1000}, 10, 1000},
               {std::vector<int>(10, 100), 10, 1000},
               {{250, 250, 250, 250}, 10, 1000},
               {std::vector<int>(33, 30), 9, 990},
               {{50}, 0, 50}};
  for (const auto& c : cases) {
    Ref<TFunctionParticleSystem> s =
        Add<TFunctionParticleSystem>(FunctionSystemXml(R"(delta_step="100")", 10, 1e9));
    for (int dt : c.frames) owner->Frame(dt);
    EXPECT_EQ(Count(s.get()), c.particles) << c.frames.size() << " frames";
    EXPECT_EQ(s->CurrentTime(), c.clock) << c.frames.size() << " frames";
    s->Detach();
    // The multi system steps its whole tree: the root's child type emits
    // one particle a step as well.
    Ref<TMultiParticleSystem> m =
        Add<TMultiParticleSystem>(MultiXml(R"(delta_step="100")", TypeXml("A", 10, 1e9)));
    for (int dt : c.frames) owner->Frame(dt);
    EXPECT_EQ(Count(m.get()), c.particles) << c.frames.size() << " frames, multi";
    m->Detach();
  }
}

TEST_F(ParticleTest, DeadParticlesAreRemovedAfterTheirUpdate) {
  // Life 250 ms, one particle a frame of 100 ms: each lives 3 frames.
  Ref<TFunctionParticleSystem> s = Add<TFunctionParticleSystem>(FunctionSystemXml("", 10, 250));
  const int expected[] = {1, 2, 3, 3, 3};
  for (int frame = 0; frame < 5; ++frame) {
    owner->Frame(100);
    EXPECT_EQ(Count(s.get()), expected[frame]) << "frame " << frame + 1;
  }
  // Index and total_index reach Create: px is the index in the batch.
  s->SetPropertyValue("rate", 30);  // the property reaches the function's cell
  owner->Frame(100);
  std::vector<float> xs;
  for (int i = 0; i < s->ParticleCount(); ++i) xs.push_back(s->ParticleAt(i).cells.Get(0, 1));
  EXPECT_EQ(xs, (std::vector<float>{0, 0, 0, 1, 2}));
}

TEST_F(ParticleTest, LimitsStopParticlesAndAreLoggedOnce) {
  engine.settings["MaxParticlesPerFrame"] = Value(4);
  engine.settings["MaxParticlesPerSystem"] = Value(10);
  LogCapture log;
  Ref<TFunctionParticleSystem> s =
      Add<TFunctionParticleSystem>(FunctionSystemXml(R"(init_creation_count="100")", 1e6, 1e9));
  owner->Frame(100);
  EXPECT_EQ(Count(s.get()), 4);  // the burst and the rate share the frame's 4
  for (int i = 0; i < 10; ++i) owner->Frame(100);
  EXPECT_EQ(Count(s.get()), 10);
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_NE(log.messages[0].find("TFunctionParticleSystem.Update: Name = sparks; more than 4 particles"),
            std::string::npos)
      << log.messages[0];
  // Rates no number can hold create nothing and break nothing.
  for (double rate : {-5.0, 1e39}) {
    s->Notify(TFunctionParticleSystem::kClearParticlesEvent, nullptr);
    s->SetPropertyValue("rate", rate);
    owner->Frame(100);
    EXPECT_LE(Count(s.get()), 4) << rate;
  }
}

TEST_F(ParticleTest, EventsCreateOneParticleWithParametersOrClearThemAll) {
  Ref<TFunctionParticleSystem> s = Add<TFunctionParticleSystem>(FunctionSystemXml("", 0, 1e9));
  Ref<IParamCollection> params = ParamsFromString("px=7\\py=-3\\unknown=1\\word=abc");
  s->Notify(TFunctionParticleSystem::kCreateParticleEvent, params.get());
  ASSERT_EQ(s->ParticleCount(), 1);
  // Written between Create and the first update: the update moves them on.
  EXPECT_EQ(s->ParticleAt(0).cells.Get(0, 1), 7);
  EXPECT_EQ(s->ParticleAt(0).cells.Get(0, 2), -3);
  s->Notify(TFunctionParticleSystem::kClearParticlesEvent, nullptr);
  EXPECT_EQ(s->ParticleCount(), 0);
  EXPECT_TRUE(s->IsChanged());
}

TEST_F(ParticleTest, ParticlesAreDrawnCentredInTheirColourAndBounded) {
  // One particle at (10, 5) relative to the system at (20, 30).
  Ref<TFunctionParticleSystem> s = Add<TFunctionParticleSystem>(FunctionSystemXml(
      R"(anchor_left="20" anchor_top="30" init_creation_count="1")", 0, 1e9, "px := 10; py := 5"));
  owner->Frame(10);
  ASSERT_EQ(s->ParticleCount(), 1);
  EXPECT_EQ(s->GetRect(), (TRect{29, 34, 32, 37}));  // 3x3 centred: 10 - 3 div 2 = 9
  Ref<TSurface> screen = MakeRef<TSurface>();
  screen->SetSize(64, 64);
  owner->PaintAll(screen.get());
  // The fill colour (r = 255), as the normal blend rounds it.
  for (TPoint p : {TPoint{29, 34}, TPoint{31, 36}}) {
    const uint32_t pixel = screen->GetPixel(p.x, p.y);
    EXPECT_EQ(pixel & 0xFF00FFFF, 0xFF000000u) << p.x << "," << p.y;
    EXPECT_GE((pixel >> 16) & 0xFF, 0xFEu) << p.x << "," << p.y;
  }
  EXPECT_EQ(screen->GetPixel(28, 34), TTestOwner::kBackground);
  EXPECT_EQ(screen->GetPixel(32, 36), TTestOwner::kBackground);
  // The moved particle's old and new areas are repainted.
  owner->dirty.clear();
  s->Notify(TFunctionParticleSystem::kClearParticlesEvent, nullptr);
  owner->Frame(10);
  EXPECT_TRUE(testing_support::Covers(owner->dirty, TRect{29, 34, 32, 37}));
}

TEST_F(ParticleTest, ADeadMultiSystemParticleStaysUntilItsChildrenHaveFinished) {
  // A lives 100 ms and emits B at 20 a second (one per 50 ms frame) while
  // alive; B lives 300 ms.
  Ref<TMultiParticleSystem> s =
      Add<TMultiParticleSystem>(MultiXml("", TypeXml("A", 0, 100, TypeXml("B", 20, 300))));
  Ref<IParamCollection> params = ParamsFromString("particle_type=A");
  s->Notify(TMultiParticleSystem::kCreateParticleEvent, params.get());
  EXPECT_EQ(Count(s.get()), 1);
  // Frame 1: A emits B1; frame 2: A is dead, B1 keeps it; frame 7: B1 is
  // 300 ms old and dies, and A with it.
  const int expected[] = {2, 2, 2, 2, 2, 2, 0};
  for (int frame = 0; frame < 7; ++frame) {
    owner->Frame(50);
    EXPECT_EQ(Count(s.get()), expected[frame]) << "frame " << frame + 1;
  }
}

TEST_F(ParticleTest, ChildrenStartWhereTheirParentIs) {
  // A sits at (7, 9); B's "Create" has inputs named x and y, which take the
  // parent's cells of those names, and writes them to B's px and py.
  Ref<TMultiParticleSystem> s = Add<TMultiParticleSystem>(
      MultiXml("", TypeXml("A", 0, 1e9, TypeXml("B", 1000, 1e9), "", "; x := 7; y := 9")));
  s->Notify(TMultiParticleSystem::kCreateParticleEvent, ParamsFromString("particle_type=0").get());
  owner->Frame(10);
  ASSERT_EQ(s->RootParticle()->children.size(), 1u);
  const TMultiParticle& a = *s->RootParticle()->children[0];
  EXPECT_EQ(a.type->GetName(), "A");
  ASSERT_EQ(a.children.size(), 10u);  // 1000 a second for 10 ms
  EXPECT_EQ(a.children[0]->type->GetName(), "B");
  EXPECT_EQ(a.children[0]->cells.Get(1, 1), 7);
  EXPECT_EQ(a.children[0]->cells.Get(1, 2), 9);
  EXPECT_EQ(Count(s.get()), 11);
  s->Notify(TMultiParticleSystem::kClearParticlesEvent, nullptr);
  EXPECT_EQ(Count(s.get()), 0);
}

// One afterglow particle of a 1x1 white image at (10, 10), opaque red,
// drawn onto a transparent 32x32 surface.
Ref<TSurface> DrawTrail(double dx, double dy, double density, int drawmode) {
  TCellMatrix cells({11});
  cells.Set(0, 1, 10);
  cells.Set(0, 2, 10);
  cells.Set(0, 4, 255);
  cells.Set(0, 7, 255);
  cells.Set(0, 8, dx);
  cells.Set(0, 9, dy);
  cells.Set(0, 10, density);
  Ref<TSurface> dot = MakeRef<TSurface>();
  dot->SetSize(1, 1);
  dot->SetHasAlpha(true);
  dot->SetPixel(0, 0, 0xFFFFFFFF);
  Ref<TSurface> target = MakeRef<TSurface>();
  target->SetSize(32, 32);
  target->SetHasAlpha(true);
  TParticleLook look;
  look.afterglow = true;
  look.drawmode = drawmode;
  DrawParticle(target.get(), cells, {Ref<ISurface>(dot.get())}, look, 0, 0);
  return target;
}

TEST_F(ParticleTest, AnAfterglowParticleWithAZeroTrailDrawsNothing) {
  // dx, dy, density -> whether anything is drawn.
  const struct {
    double dx, dy, density;
    bool drawn;
  } cases[] = {{0, 0, 5, false}, {10, 0, 0, false}, {-0.4, 0.3, 1, false}, {4, 0, 1, true}, {0, -3, 2, true}};
  for (const auto& c : cases) {
    Ref<TSurface> target = DrawTrail(c.dx, c.dy, c.density, kParticleFillColor);
    int painted = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) painted += target->GetPixel(x, y) != 0;
    EXPECT_EQ(painted > 0, c.drawn) << c.dx << "," << c.dy << "," << c.density;
  }
}

TEST_F(ParticleTest, AnAfterglowTrailFadesAlongItsVector) {
  // dx = 4, density 1: five copies at x = 10..14 with alpha 255 * (4-p) div 4.
  Ref<TSurface> target = DrawTrail(4, 0, 1, kParticleCopyRect);
  // copyrect: opacity alpha * level / 256.
  const int alphas[] = {255, 191, 127, 63, 0};
  for (int p = 0; p <= 4; ++p) {
    const int expected = alphas[p] * 255 / 256;
    EXPECT_NEAR(static_cast<int>(target->GetPixel(10 + p, 10) >> 24), expected, 1) << p;
  }
}

TEST_F(ParticleTest, TheSurfacePropertyIsAHandleInTheFunctionsCellAndIsReleased) {
  const int before = CellObjectCount();
  Ref<TFunctionParticleSystem> s = Add<TFunctionParticleSystem>(
      R"(<widget type="function_particle_system" name="s"><function type="function_complex" name="main">
         <paramdefs><paramdef name="surface" col="1" static="yes"/></paramdefs></function></widget>)");
  Ref<TSurface> image = MakeRef<TSurface>();
  image->SetSize(2, 2);
  image->SetPixel(1, 1, 0x80112233);
  s->SetPropertyValue("surface", Value(Ref<ISurface>(image.get())));
  const float handle = s->MainFunction()->Space()->GetValueByName("surface");
  Ref<IPixelSource> pixels(dynamic_cast<IPixelSource*>(CellObject(handle).get()));
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->PixelWidth(), 2);
  EXPECT_EQ(pixels->PixelAt(1, 1), image->GetPixel(1, 1));
  // A new image releases the old one; an interface-less value clears it.
  s->SetPropertyValue("surface", Value(Ref<ISurface>(image.get())));
  EXPECT_FALSE(CellObject(handle));
  s->SetPropertyValue("surface", Value(5));
  EXPECT_EQ(s->MainFunction()->Space()->GetValueByName("surface"), 0);
  EXPECT_EQ(CellObjectCount(), before);
  s->SetPropertyValue("surface", Value(Ref<ISurface>(image.get())));
  s->Detach();
  s.reset();
  EXPECT_EQ(CellObjectCount(), before);
}

TEST_F(ParticleTest, PropertiesReadBackAndBadValuesAreLogged) {
  Ref<TFunctionParticleSystem> s = Add<TFunctionParticleSystem>(FunctionSystemXml(
      R"(delta_step="40" drawmode="copyrect" blendingmode="addition" static_images="no")", 0, 1));
  EXPECT_EQ(s->GetPropertyValue("delta_step"), Value(40));
  EXPECT_EQ(s->GetPropertyValue("drawmode"), Value(0));
  EXPECT_EQ(s->GetPropertyValue("blendingmode"), Value(4));
  EXPECT_EQ(s->GetPropertyValue("static_images"), Value(false));
  s->SetPropertyValue("blendingmode", Value("screen"));
  EXPECT_EQ(s->GetPropertyValue("blendingmode"), Value(1));
  LogCapture log;
  s->SetPropertyValue("blendingmode", Value(9));
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0].rfind("TFunctionParticleSystem.SetPropertyValue: name=[blendingmode] Err = ", 0),
            0u);
  EXPECT_EQ(s->GetPropertyValue("blendingmode"), Value(1));
}

TEST_F(ParticleTest, LocalImagesAlignedToTheirAnchorAreCentredOnIt) {
  // The image widget is a group whose child spans (-1, -1) to (3, 3) about
  // the group's anchor: aligned, the image is twice the corner's distance
  // from the anchor (2 x 2); otherwise the whole box (4 x 4).
  const std::string widgets = R"(<widgets><widget type="group_widget" name="g" visible="yes"><widgets>
      <widget type="rect_widget" name="r" visible="yes" anchor_left="-1" anchor_top="-1" width="4" height="4"
      color="$FFFFFFFF"/></widgets></widget></widgets>)";
  for (const char* align : {"yes", "no"}) {
    Ref<TMultiParticleSystem> s = Add<TMultiParticleSystem>(
        R"(<widget type="multi_particle_system" name="m" visible="yes"><particle_types>
           <particle_type name="t" use_local_images="yes" alignToAnchor=")" +
        std::string(align) + R"(">)" + widgets + "</particle_type></particle_types></widget>");
    const TParticleType* type = s->RootType()->Children()->At(0);
    ASSERT_EQ(type->OwnImages().size(), 1u);
    ASSERT_TRUE(type->OwnImages()[0]);
    const int side = std::string(align) == "yes" ? 2 : 4;
    EXPECT_EQ(type->OwnImages()[0]->GetWidth(), side) << align;
    EXPECT_EQ(type->OwnImages()[0]->GetHeight(), side) << align;
    s->Detach();
  }
}

TEST_F(ParticleTest, ImagesCollectedAtEachDrawWhenNotStatic) {
  Ref<TFunctionParticleSystem> s = Add<TFunctionParticleSystem>(
      FunctionSystemXml(R"(init_creation_count="1")", 0, 1e9, "px := 10; py := 10"));
  owner->Frame(10);
  s->SetPropertyValue("static_images", Value(false));
  // The child changes colour: a drawing without static images shows it.
  Ref<IWidget> dot = s->GetChild("dot");
  dot->SetPropertyValue("color", Value(int32_t(0xFF00FF00)));
  Ref<TSurface> screen = MakeRef<TSurface>();
  screen->SetSize(32, 32);
  s->SetPropertyValue("drawmode", Value("copyrect"));
  auto green = [&screen] {
    const uint32_t p = screen->GetPixel(10, 10);
    return ((p >> 8) & 0xFF) > 0xF0 && (p & 0xFF) < 0x50;
  };
  owner->PaintAll(screen.get());
  EXPECT_TRUE(green()) << std::hex << screen->GetPixel(10, 10);
  // Static again: the images are taken once more, now green as well.
  s->SetPropertyValue("static_images", Value(true));
  dot->SetPropertyValue("color", Value(int32_t(0xFF0000FF)));
  owner->PaintAll(screen.get());
  EXPECT_TRUE(green()) << std::hex << screen->GetPixel(10, 10);
}

}  // namespace
}  // namespace kalio
