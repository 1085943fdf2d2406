// Sound and music definitions: loading, saving, properties, collections.
#include "engine/sounds.h"

#include <gtest/gtest.h>

#include "engine/sound/sound_fixture.h"
#include "framework/class_registry.h"

namespace kalio {
namespace {

using testing::MemoryNode;
using testing::SoundTest;
using testing_support::LogCapture;

// Attributes loaded in order, with the start and cycle delay bounds expected after loading them.
struct DelayCase {
  std::vector<std::pair<std::string, std::string>> attrs;
  int startMin, startMax, cycleMin, cycleMax;
};

TEST(SoundDefinition, DefaultsAndDelayAttributesLayerInLoadOrder) {
  Ref<TSound> plain = SoundTest::MakeSound({});
  // An empty definition: volume -1, pan -101, no loop and not stoppable by group.
  EXPECT_EQ(plain->GetVolume(), -1);
  EXPECT_EQ(plain->GetPan(), -101);
  EXPECT_FALSE(plain->GetLoop());
  EXPECT_FALSE(plain->GetStoppableByGroup());

  // A lone startdelaytime sets both bounds; a later _max changes only the maximum; _min and _max
  // set one each; cycledelaytime 1000 then cycledelaytime_min 700 leaves 700..1000, later
  // attributes overriding earlier ones.
  const DelayCase cases[] = {
      {{{"startdelaytime", "500"}}, 500, 500, 0, 0},
      {{{"startdelaytime", "500"}, {"startdelaytime_max", "800"}}, 500, 800, 0, 0},
      {{{"startdelaytime_min", "200"}, {"startdelaytime_max", "800"}}, 200, 800, 0, 0},
      {{{"cycledelaytime", "1000"}, {"cycledelaytime_min", "700"}}, 0, 0, 700, 1000},
  };
  for (const auto& c : cases) {
    Ref<TSound> s = SoundTest::MakeSound(c.attrs);
    EXPECT_EQ(s->GetStartDelayMin(), c.startMin);
    EXPECT_EQ(s->GetStartDelayMax(), c.startMax);
    EXPECT_EQ(s->GetCycleDelayMin(), c.cycleMin);
    EXPECT_EQ(s->GetCycleDelayMax(), c.cycleMax);
  }
  // "stoppable_by_group" follows "loop" unless given.
  EXPECT_TRUE(SoundTest::MakeSound({{"loop", "yes"}})->GetStoppableByGroup());
  EXPECT_FALSE(SoundTest::MakeSound({{"loop", "yes"}, {"stoppable_by_group", "no"}})->GetStoppableByGroup());
  EXPECT_TRUE(SoundTest::MakeSound({{"stoppable_by_group", "yes"}})->GetStoppableByGroup());
}

TEST(SoundDefinition, SaveWritesOnlyWhatDiffersAndDelaysOnlyForLoops) {
  Ref<TSound> s = SoundTest::MakeSound({{"name", "click"},
                                        {"resourcename", "snd_click"},
                                        {"startdelaytime", "300"},
                                        {"cycledelaytime_min", "100"},
                                        {"cycledelaytime_max", "900"},
                                        {"stoppable_by_group", "yes"}});
  Ref<MemoryNode> out = MemoryNode::Make("sound");
  SaveObject(s.get(), out.get());
  // The sound does not loop, so none of its start or cycle delays is written, nor anything left at
  // its default.
  EXPECT_EQ(out->Attr("resourcename"), "snd_click");
  for (const char* absent : {"volume", "pan", "mutemusic", "loop", "playfadingtime", "stopfadingtime",
                             "startdelaytime", "cycledelaytime_min", "stoppable_by_group"})
    EXPECT_FALSE(out->Has(absent)) << absent;

  s->SetLoop(true);
  s->SetVolume(50);
  s->SetPan(-100);
  s->SetPlayFading(-1);
  out = MemoryNode::Make("sound");
  SaveObject(s.get(), out.get());
  // With the loop set the delays appear: equal start bounds as one startdelaytime of 300,
  // differing cycle bounds as the _min and _max pair.
  EXPECT_EQ(out->Attr("loop"), "yes");
  EXPECT_EQ(out->Attr("volume"), "50");
  EXPECT_EQ(out->Attr("pan"), "-100");
  EXPECT_EQ(out->Attr("playfadingtime"), "-1");
  EXPECT_EQ(out->Attr("startdelaytime"), "300");
  EXPECT_EQ(out->Attr("cycledelaytime_min"), "100");
  EXPECT_EQ(out->Attr("cycledelaytime_max"), "900");
  EXPECT_FALSE(out->Has("startdelaytime_min"));
  EXPECT_FALSE(out->Has("cycledelaytime"));
  // stoppable_by_group is written in neither save.
  EXPECT_FALSE(out->Has("stoppable_by_group"));

  // What was saved loads back to the same sound.
  Ref<TSound> back = CreateWithParams<TSound>();
  // A fresh TSound loading the saved node gets back both delay pairs and the play fading.
  LoadObject(back.get(), out.get());
  EXPECT_EQ(back->GetCycleDelayMin(), 100);
  EXPECT_EQ(back->GetCycleDelayMax(), 900);
  EXPECT_EQ(back->GetStartDelayMax(), 300);
  EXPECT_EQ(back->GetPlayFading(), -1);
}

TEST(SoundDefinition, PropertiesReadAndWriteTheDelayPairsAndLogBadValues) {
  Ref<TSound> s = CreateWithParams<TSound>();
  s->SetPropertyValue("startdelaytime", Value("250"));
  // startdelaytime sets both bounds to 250; the later startdelaytime_max changes only the maximum,
  // and startdelaytime still reads back the minimum.
  EXPECT_EQ(s->GetStartDelayMin(), 250);
  EXPECT_EQ(s->GetStartDelayMax(), 250);
  s->SetPropertyValue("startdelaytime_max", Value(600));
  EXPECT_EQ(s->GetPropertyValue("startdelaytime").AsInt(), 250);
  EXPECT_EQ(s->GetPropertyValue("startdelaytime_max").AsInt(), 600);
  s->SetPropertyValue("loop", Value("yes"));
  EXPECT_TRUE(s->GetLoop());
  s->SetPropertyValue("name", Value("renamed"));
  EXPECT_EQ(s->GetName(), "renamed");
  // Not a property: the definition keeps its value.
  s->SetPropertyValue("stoppable_by_group", Value("yes"));
  EXPECT_FALSE(s->GetStoppableByGroup());
  EXPECT_TRUE(s->GetPropertyValue("stoppable_by_group").IsUnassigned());

  LogCapture log;
  // A value that does not convert leaves volume at -1 and logs a single line naming the property.
  s->SetPropertyValue("volume", Value("loud"));
  EXPECT_EQ(s->GetVolume(), -1);
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0].rfind("TSound.SetPropertyValue: name=[volume] Err = ", 0), 0u) << log.messages[0];
}

TEST(SoundDefinition, CollectionsLoadTheirItemsByNameAndTheTypesAreRegistered) {
  Ref<MemoryNode> node = MemoryNode::Make("sounds");
  node->Add("sound", {{"name", "a"}, {"resourcename", "ra"}});
  node->Add("sound", {{"name", "b"}, {"resourcename", "rb"}, {"loop", "yes"}});
  Ref<TSoundCollection> sounds = CreateWithParams<TSoundCollection>();
  LoadObject(sounds.get(), node.get());
  ASSERT_EQ(sounds->Count(), 2);
  // The lookup finds "b" from "B"; an integer key is an index, 1 being the second item; an unknown
  // name gives null.
  EXPECT_EQ(sounds->GetSound(Value("B"))->GetResourceName(), "rb");
  EXPECT_TRUE(sounds->GetSound(Value(1))->GetLoop());
  EXPECT_EQ(sounds->GetSound(Value("c")), nullptr);

  Ref<MemoryNode> musicNode = MemoryNode::Make("musics");
  musicNode->Add("music", {{"name", "theme"}, {"resourcename", "mus_theme"}});
  Ref<TMusicCollection> musics = CreateWithParams<TMusicCollection>();
  LoadObject(musics.get(), musicNode.get());
  EXPECT_EQ(musics->GetMusic(Value("theme"))->GetResourceName(), "mus_theme");
  Ref<MemoryNode> saved = MemoryNode::Make("musics");
  // Saving the music collection writes one child node per piece, carrying its resource name.
  SaveObject(musics.get(), saved.get());
  ASSERT_EQ(saved->Children().size(), 1u);
  EXPECT_EQ(saved->Children()[0]->Attr("resourcename"), "mus_theme");

  // Both class names are registered with the object factory, so creating from them gives a sound
  // and a music.
  EXPECT_NE(dynamic_cast<ISound*>(CreateObjectFromString("Sound").get()), nullptr);
  EXPECT_NE(dynamic_cast<IMusic*>(CreateObjectFromString("music").get()), nullptr);
}

}  // namespace
}  // namespace kalio
