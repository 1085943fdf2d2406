// Image, animation, sequence, blink and sound widgets: the frames and levels
// they show over time, degenerate timings, drawing, hit tests, sounds and
// the load -> save -> load round trip of every type.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/global_overlays.h"
#include "widgets/resource_fixture.h"

namespace kalio {
namespace {

using testing_support::TResourceScene;

// Builds an animation_widget with 100x50 frames, ten frames, a 300-wide strip (three columns) and
// a 1000 ms run, so each frame lasts 100 ms; the extra attributes go in before the closing "/>".
std::string Anim(const std::string& extra) {
  return R"(<widget type="animation_widget" name="a" visible="yes" width="100" height="50" framescount="10" )"
         R"(resourcewidth="300" animationtime="1000" )" +
         extra + "/>";
}

// Without options, 350 ms shows frame 3 (350 / 100), 999 ms shows the last frame 9, and the run
// then stops on it. Stoponfirst goes back to frame 0 at the end, hide_on_end hides the widget, and
// reverse counts down, so 350 ms shows 9 - 3 = 6. With a 200 ms start delay, 550 ms is 350 ms into
// the run. With a 500 ms cycle delay the loop holds frame 0 from 1000 to 1500 ms and reaches frame
// 3 at 1850 ms.
TEST(AnimationWidgetTest, FramesOverTime) {
  struct Case {
    const char* extra;
    std::vector<std::pair<int, int>> steps;  // dt, frame after it
    bool running;
    bool visible;
  } cases[] = {
      {"", {{350, 3}, {649, 9}, {1, 9}, {500, 9}}, false, true},
      {R"(stoponfirst="yes")", {{350, 3}, {650, 0}}, false, true},
      {R"(hide_on_end="yes")", {{1000, 9}}, false, false},
      {R"(reverse="yes")", {{350, 6}}, true, true},
      // A start delay shows the first frame until it is over.
      {R"(startdelaytime="200")", {{150, 0}, {50, 0}, {350, 3}}, true, true},
      // Looped: frame 0 through the cycle delay, then round again.
      {R"(loop="yes" cycledelaytime="500")", {{1000, 0}, {499, 0}, {1, 0}, {350, 3}}, true, true},
  };
  // A fresh scene per case keeps one case's clock and visibility out of the next; t only sums the
  // steps for the failure message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    TResourceScene scene;
    Ref<TAnimationWidget> w = scene.Add<TAnimationWidget>(Anim(c.extra));
    ASSERT_TRUE(w);
    int t = 0;
    for (auto [dt, frame] : c.steps) {
      w->Update(dt);
      t += dt;
      EXPECT_EQ(w->Frame(), frame) << "at " << t << " ms";
    }
    EXPECT_EQ(w->Running(), c.running);
    EXPECT_EQ(w->IsVisible(), c.visible);
  }
}

TEST(AnimationWidgetTest, FramesAreTakenRowByRowFromTheGrid) {
  TResourceScene scene;
  Ref<TAnimationWidget> w = scene.Add<TAnimationWidget>(Anim(R"(resourceleft="5" resourcetop="7")"));
  EXPECT_EQ(w->Columns(), 3);
  // With three columns, frame 4 is row 1, column 1: left 5 + 100 and top 7 + 50, with the 100x50
  // frame size. The time reported for it is 4 * 100 ms.
  w->SetPropertyValue("currentframe", Value(4));
  EXPECT_EQ(w->SourceRect(), (TRect{105, 57, 205, 107}));
  EXPECT_EQ(w->GetPropertyValue("currenttime").ToInt(), 400);
  // Setting the frame count sizes the frame from the grid.
  w->SetPropertyValue("framescount", Value(6));
  // Six frames across the 300-wide strip make each frame 300 / 6 = 50 wide and give six columns.
  EXPECT_EQ(w->GetWidth(), 50);
  EXPECT_EQ(w->Columns(), 6);
  // A frame count of zero is refused, so the count stays 6.
  w->SetPropertyValue("framescount", Value(0));
  EXPECT_EQ(w->FramesCount(), 6);
}

// Each case runs five 350 ms updates. A 50-wide strip under 100-wide frames still yields one
// column, so that looped run keeps going. Zero run time, zero frames, zero width with negative
// times, and a sequence without entries all stop instead, on the frame the case lists.
TEST(AnimationWidgetTest, ZeroDivisorsFinishInsteadOfCrashing) {
  struct Case {
    const char* xml;
    int frame;
    bool running;
  } cases[] = {
      // A grid narrower than a frame has one column.
      {R"(<widget type="animation_widget" width="100" height="50" resourcewidth="50" framescount="10" )"
       R"(animationtime="1000" loop="yes"/>)",
       3, true},
      {R"(<widget type="animation_widget" width="100" height="50" resourcewidth="300" framescount="10" )"
       R"(animationtime="0" loop="yes"/>)",
       9, false},
      {R"(<widget type="animation_widget" width="100" height="50" resourcewidth="300" framescount="0" )"
       R"(animationtime="1000" loop="yes"/>)",
       0, false},
      {R"(<widget type="animation_widget" width="0" height="50" resourcewidth="300" framescount="10" )"
       R"(animationtime="-5" startdelaytime="-3" cycledelaytime="-1" loop="yes"/>)",
       9, false},
      {R"(<widget type="sequence_animation_widget" width="10" height="10" resourcewidth="30" loop="yes"/>)",
       0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    TResourceScene scene;
    Ref<TBaseAnimationWidget> w = scene.Add<TBaseAnimationWidget>(c.xml);
    ASSERT_TRUE(w);
    for (int i = 0; i < 5; ++i) w->Update(350);
    // Only the one-column case runs. With one column each frame is its own row, so frame 7 starts
    // 7 * 50 down the strip.
    if (c.running) {
      // 1750 ms into a 1000 ms loop without cycle delay: 750 ms into the run.
      EXPECT_EQ(w->Frame(), 7);
      EXPECT_EQ(w->SourceRect().top, 7 * 50);
    } else {
      EXPECT_EQ(w->Frame(), c.frame);
    }
    EXPECT_EQ(w->Running(), c.running);
  }
}

TEST(SequenceAnimationWidgetTest, PositionsAndFrames) {
  TResourceScene scene;
  Ref<TSequenceAnimationWidget> w = scene.Add<TSequenceAnimationWidget>(
      R"(<widget type="sequence_animation_widget" width="10" height="10" resourcewidth="100" )"
      R"(default_duration="200"><frame subimage_index="5" duration="100"/><frame subimage_index="6"/>)"
      R"(<frame subimage_index="7" duration="300"/></widget>)");
  ASSERT_EQ(w->Frames().size(), 3u);
  // 600 is the sum of 100, 200 (the default duration) and 300.
  EXPECT_EQ(w->GetPropertyValue("animationtime").ToInt(), 600);
  // When it gets its owner the widget shows the first entry.
  EXPECT_EQ(w->SequenceIndex(), 0);
  EXPECT_EQ(w->Frame(), 5);
  // In PositionFor each entry keeps the instant its span ends: 100 still maps to entry 0 and 101
  // to entry 1. Reversed, the last entry plays first for its 300 ms (0 to 300), then the middle
  // one up to 500, then the first up to 600.
  struct Case {
    int t;
    int forward;
    int reversed;
  } cases[] = {{0, 0, 2},   {50, 0, 2},  {100, 0, 2}, {101, 1, 2}, {300, 1, 2},
               {301, 2, 1}, {350, 2, 1}, {501, 2, 0}, {550, 2, 0}, {599, 2, 0}};
  for (const Case& c : cases) EXPECT_EQ(w->PositionFor(c.t), c.forward) << c.t;
  w->SetPropertyValue("reverse", Value(true));
  for (const Case& c : cases) EXPECT_EQ(w->PositionFor(c.t), c.reversed) << c.t;
  w->SetPropertyValue("reverse", Value(false));

  // 150 ms falls in the second entry, which shows subimage 6. A further 450 ms reaches the 600 ms
  // end, where the widget stops on the last entry.
  w->Update(150);
  EXPECT_EQ(w->SequenceIndex(), 1);
  EXPECT_EQ(w->Frame(), 6);
  w->Update(450);
  EXPECT_FALSE(w->Running());
  EXPECT_EQ(w->SequenceIndex(), 2);
  EXPECT_EQ(w->Frame(), 7);
  // The current frame property addresses a sequence entry, so frame 0 shows the first entry's
  // subimage, 5.
  w->SetPropertyValue("currentframe", Value(0));
  EXPECT_EQ(w->Frame(), 5);
}

TEST(BlinkWidgetTest, LevelsOverTime) {
  TResourceScene scene;
  Ref<TBlinkWidget> w = scene.Add<TBlinkWidget>(
      R"(<widget type="blink_widget" width="10" height="10" firstperiod="200" secondperiod="200" )"
      R"(start_transparentlevel="0" peak_transparentlevel="255" end_transparentlevel="0"/>)");
  // The level rises from 0 to 255 over 200 ms, then falls back to 0 over 200 ms. At 100 ms, 255 *
  // 100 / 200 gives 127 with the fraction dropped. At 300 ms the fall has taken off 127, leaving
  // 128. At 399 ms it has taken 253 (255 * 199 / 200 = 253.7), leaving 2. At 400 ms the level is 0
  // and the blink has stopped.
  const std::pair<int, int> steps[] = {{100, 127}, {100, 255}, {100, 128}, {99, 2}, {1, 0}};
  for (auto [dt, level] : steps) {
    w->Update(dt);
    EXPECT_EQ(w->GetTransparentLevel(), level);
  }
  EXPECT_FALSE(w->Running());
}

// Two counted loops of 400 ms each: the widget is alive and running after the first loop, and dead
// and no longer running after the second.
TEST(BlinkWidgetTest, CountedLoopsEndDead) {
  TResourceScene scene;
  Ref<TBlinkWidget> w = scene.Add<TBlinkWidget>(
      R"(<widget type="blink_widget" width="10" height="10" firstperiod="200" secondperiod="200" loop="yes" )"
      R"(loops_count="2" start_transparentlevel="0" peak_transparentlevel="255" end_transparentlevel="0"/>)");
  w->Update(400);
  EXPECT_FALSE(w->IsDead());
  EXPECT_TRUE(w->Running());
  w->Update(400);
  EXPECT_TRUE(w->IsDead());
  EXPECT_FALSE(w->Running());
  // A restart runs the counted loops again.
  w->SetDead(false);
  w->Restart();
  w->Update(400);
  EXPECT_FALSE(w->IsDead());
}

// Each case runs four 150 ms updates, 600 ms in all. A rise of zero length, with or without a
// negative fall, ends on the end level 40 and stops even though loop is set.
TEST(BlinkWidgetTest, ZeroPeriodsFinishOnTheEndLevel) {
  struct Case {
    const char* periods;
    int level;
    bool running;
  } cases[] = {
      {R"(firstperiod="0")", 40, false},
      {R"(firstperiod="0" secondperiod="-5")", 40, false},
      // Only the rise: 600 ms of a looped 200 ms period end on its start.
      {R"(firstperiod="200" secondperiod="0")", 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.periods);
    TResourceScene scene;
    Ref<TBlinkWidget> w =
        scene.Add<TBlinkWidget>(std::string(R"(<widget type="blink_widget" loop="yes" )") + c.periods +
                                R"( start_transparentlevel="10" peak_transparentlevel="255" )"
                                R"(end_transparentlevel="40"/>)");
    for (int i = 0; i < 4; ++i) w->Update(150);
    EXPECT_EQ(w->GetTransparentLevel(), c.level);
    EXPECT_EQ(w->Running(), c.running);
  }
}

TEST(ImageWidgetTest, DrawsTheSourceRectAndHitsOnlySolidPixels) {
  TResourceScene scene;
  Ref<TSurface> image = MakeRef<TSurface>();
  // The 20x20 image holds one opaque green pixel at (12, 13) and one with alpha 1 at (13, 13). The
  // widget shows the 4x4 window of it that starts at (10, 10), anchored at (2, 3).
  image->SetSize(20, 20);
  image->SetHasAlpha(true);
  image->SetPixel(12, 13, 0xFF00FF00u);
  image->SetPixel(13, 13, 0x01000000u);
  Ref<testing_support::TTestFont> res = MakeRef<testing_support::TTestFont>();
  res->surface = image;
  scene.AddResource("img", Ref<IResource>(res.get()));
  Ref<TImageWidget> w = scene.Add<TImageWidget>(
      R"(<widget type="image_widget" visible="yes" resourcename="img" anchor_left="2" anchor_top="3" )"
      R"(width="4" height="4" resourceleft="10" resourcetop="10"/>)");
  Ref<TSurface> screen = MakeRef<TSurface>();
  screen->SetSize(10, 10);
  w->Draw(screen.get(), 2, 3);
  // Source (12, 13) lands at screen (2 + 12 - 10, 3 + 13 - 10) = (4, 6), and screen (6, 6) shows
  // the empty source pixel (14, 13).
  EXPECT_EQ(screen->GetPixel(4, 6), 0xFF00FF00u);
  EXPECT_EQ(screen->GetPixel(6, 6), 0u);
  // Hit tests read the image under the point: green and the faint pixel
  // are solid, the empty one is not.
  EXPECT_TRUE(w->HitTest(TPoint{4, 6}, false));
  EXPECT_TRUE(w->HitTest(TPoint{5, 6}, false));
  // Screen (5, 6) is source (13, 13), the alpha-1 pixel. Screen (2, 3) is the window's corner,
  // source (10, 10), which is empty.
  EXPECT_FALSE(w->HitTest(TPoint{2, 3}, false));
  // Filled through the image as a mask.
  w->SetPropertyValue("drawmode", Value(1));
  w->SetPropertyValue("fillcolor", Value("$FFFF0000"));
  screen->Clear();
  w->Draw(screen.get(), 2, 3);
  EXPECT_EQ(screen->GetPixel(4, 6), 0xFFFF0000u);
  // Without its resource the widget draws nothing and the box decides.
  w->SetPropertyValue("resourcename", Value("missing"));
  screen->Clear();
  w->Draw(screen.get(), 2, 3);
  EXPECT_EQ(screen->GetPixel(4, 6), 0u);
  // The corner (2, 3), a miss while the image was there, now hits.
  EXPECT_TRUE(w->HitTest(TPoint{2, 3}, false));
}

TEST(SoundWidgetTest, PlaysOnFirstUpdateAndAgainAfterUnpausing) {
  TResourceScene scene;
  Ref<TSoundWidget> w = scene.Add<TSoundWidget>(
      R"(<widget type="sound_widget" name="s" resourcename="click" pan="-30" startdelaytime="20"/>)");
  // No sound of that name: the widget made its own, playing "click".
  EXPECT_EQ(w->SoundName(), "sound");
  Ref<ISound> sound = w->GetSound("sound");
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->GetResourceName(), "click");
  EXPECT_EQ(w->GetPropertyValue("pan").ToInt(), -30);
  // The 20 ms start delay becomes the sound's upper start delay. Two 10 ms updates reach it, and
  // the engine plays "sound" once.
  EXPECT_EQ(sound->GetStartDelayMax(), 20);
  w->Update(10);
  w->Update(10);
  ASSERT_EQ(scene.engine->played.size(), 1u);
  EXPECT_EQ(scene.engine->played[0].name, "sound");
  // Pausing stops the sound at once, and an update while paused plays nothing. After unpausing,
  // the next update plays it again.
  w->SetPaused(true);
  EXPECT_EQ(scene.engine->stopped, std::vector<std::string>{"sound"});
  w->Update(10);
  EXPECT_EQ(scene.engine->played.size(), 1u);
  w->SetPaused(false);
  w->Update(10);
  EXPECT_EQ(scene.engine->played.size(), 2u);
  // A single cycle delay value sets both the sound's lower and upper cycle delays.
  w->SetPropertyValue("cycledelaytime", Value(70));
  EXPECT_EQ(sound->GetCycleDelayMin(), 70);
  EXPECT_EQ(sound->GetCycleDelayMax(), 70);
}

// Loaded with paused set, updates play nothing until Restart; after it, the next update plays the
// sound once.
TEST(SoundWidgetTest, LoadedPausedWaitsForARestart) {
  TResourceScene scene;
  Ref<TSoundWidget> w =
      scene.Add<TSoundWidget>(R"(<widget type="sound_widget" name="s" resourcename="click" paused="yes"/>)");
  w->Update(10);
  EXPECT_TRUE(scene.engine->played.empty());
  w->Restart();
  w->Update(10);
  EXPECT_EQ(scene.engine->played.size(), 1u);
}

// The global overlay for GUID "G7" sets volume 40, which wins over the 90 in the XML. Pan -20 is
// not in the overlay, so it comes from the XML. Overlays are reset before and after so no other
// test sees G7. The sound still reads 40 after the reset, so the value is taken at load.
TEST(SoundWidgetTest, GuidSoundIsReadThroughItsOverlay) {
  ResetGlobalOverlays();
  GlobalOverlays().GetOrCreateOverlay("G7", true)->Set("volume", Value("40"));
  Ref<TSoundWidget> w = testing_support::LoadAs<TSoundWidget>(
      R"(<widget type="sound_widget" resourcename="click" sound_object_guid="G7" volume="90" pan="-20"/>)");
  ResetGlobalOverlays();
  ASSERT_TRUE(w);
  Ref<ISound> sound = w->GetSound("sound");
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->GetResourceName(), "click");
  EXPECT_EQ(sound->GetVolume(), 40);
  EXPECT_EQ(sound->GetPan(), -20);
  EXPECT_EQ(sound->GetPropertyValue("_object_guid").ToString(), "G7");
}

// Each type is loaded, saved, loaded and saved again, and the two saved texts must match.
TEST(ResourceWidgetsPersistTest, LoadSaveLoadKeepsEveryType) {
  struct Case {
    std::string xml;
    // Attributes the widget moves elsewhere on saving.
    std::vector<std::string> moved;
  } cases[] = {
      {R"(<widget type="image_widget" name="i" visible="yes" resourcename="img" width="4" height="5" )"
       R"(resourceleft="3" resourcetop="2" drawmode="fillcolor" blendingmode="addition" fillcolor="$80FF0000"/>)",
       {}},
      {R"(<widget type="animation_widget" name="a" resourcename="img" width="10" height="10" framescount="6" )"
       R"(resourcewidth="30" resourceheight="20" resourceleft="4" animationtime="600" startdelaytime="5" )"
       R"(cycledelaytime="6" loop="yes" stoponfirst="yes" hide_on_end="yes" reverse="yes"/>)",
       {}},
      {R"(<widget type="sequence_animation_widget" name="q" width="10" height="10" framescount="4" )"
       R"(resourcewidth="20" default_duration="50"><frame subimage_index="3"/>)"
       R"(<frame subimage_index="1" duration="70"/></widget>)",
       {}},
      {R"(<widget type="blink_widget" name="b" loop="yes" loops_count="3" firstperiod="20" secondperiod="30" )"
       R"(start_transparentlevel="5" peak_transparentlevel="200" end_transparentlevel="9" startdelaytime="1" )"
       R"(cycledelaytime="2" stoponfirst="yes"/>)",
       {}},
      {R"(<widget type="text_widget" name="t" resourcename="font" width="50" height="20" text="a b" )"
       R"(multiline="yes" textalign="center"/>)",
       {}},
      // The named sound becomes the widget's own sound "sound".
      {R"(<widget type="sound_widget" name="s" resourcename="click" loop="yes"/>)", {"resourcename", "loop"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    Ref<IWidget> first = testing_support::LoadWidget(c.xml);
    ASSERT_TRUE(first);
    const std::string saved = testing_support::SaveWidgetXml(first.get());
    Ref<IWidget> second = testing_support::LoadWidget(saved);
    ASSERT_TRUE(second);
    EXPECT_EQ(testing_support::SaveWidgetXml(second.get()), saved);
    // Every attribute given (none is at its default) is written back.
    Ref<IHierStorage> in = CreateStorageFromUTF8(c.xml);
    Ref<IHierStorage> out = CreateStorageFromUTF8(saved);
    // Each root attribute of the input is looked up in the saved text, where "?" shows one that
    // was dropped. Attributes listed as moved are skipped.
    for (int i = 0; i < in->GetValueCount(); ++i) {
      const std::string name = in->GetValueName(i);
      if (std::find(c.moved.begin(), c.moved.end(), name) != c.moved.end()) continue;
      EXPECT_EQ(out->ReadValue(name, Value("?")).ToString(), in->ReadValueAt(i, Value()).ToString()) << name;
    }
  }
}

// After a save and reload the widget still owns "sound" with resource "click" and loop set, so the
// moved attributes survive in the sound's own entry.
TEST(ResourceWidgetsPersistTest, SoundWidgetKeepsItsSoundInItsOwnList) {
  Ref<TSoundWidget> w = testing_support::LoadAs<TSoundWidget>(
      R"(<widget type="sound_widget" resourcename="click" loop="yes"/>)");
  Ref<TSoundWidget> again = testing_support::LoadAs<TSoundWidget>(testing_support::SaveWidgetXml(w.get()));
  ASSERT_TRUE(again);
  Ref<ISound> sound = again->GetSound("sound");
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->GetResourceName(), "click");
  EXPECT_TRUE(sound->GetLoop());
}

}  // namespace
}  // namespace kalio
