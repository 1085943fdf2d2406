// Drawing only the dirty rectangles, frame after frame, must give the same
// picture as drawing the whole tree.
#include <gtest/gtest.h>

#include <random>

#include "widgets/widget_fixture.h"

namespace kalio {
namespace {

using testing_support::TTestOwner;

// Both screens use this size; Difference scans every pixel of it after each frame.
constexpr int kScreenW = 96;
constexpr int kScreenH = 72;

Ref<TSurface> MakeScreen() {
  Ref<TSurface> s = MakeRef<TSurface>();
  s->SetSize(kScreenW, kScreenH);
  return s;
}

// The first differing pixel, or "" when the two are equal.
std::string Difference(ISurface* a, ISurface* b) {
  // Rows are scanned top to bottom, so the reported pixel is the first mismatch in reading order.
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x)
      if (a->GetPixel(x, y) != b->GetPixel(x, y)) {
        // 96 bytes hold the longest possible text: two coordinates below 100 and two 8-digit hex
        // values.
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d): dirty %08X, full %08X", x, y, a->GetPixel(x, y),
                      b->GetPixel(x, y));
        return text;
      }
  return "";
}

// A visible rect with its anchor, size, z and colour set; the colour goes through int64_t so
// values with the top bit set stay positive.
Ref<IWidget> Rect(const std::string& name, double x, double y, int w, int h, uint32_t color, int z = 0) {
  Ref<TRectWidget> r = CreateWithParams<TRectWidget>();
  r->SetName(name);
  r->SetVisible(true);
  r->SetAnchorLeft(x);
  r->SetAnchorTop(y);
  r->SetWidth(w);
  r->SetHeight(h);
  r->SetZ(z);
  r->SetPropertyValue("color", Value(static_cast<int64_t>(color)));
  return Ref<IWidget>(r.get());
}

Ref<TVisualGroupWidget> Group(const std::string& name, double x, double y) {
  Ref<TVisualGroupWidget> g = CreateWithParams<TVisualGroupWidget>();
  g->SetName(name);
  g->SetVisible(true);
  g->SetAnchorLeft(x);
  g->SetAnchorTop(y);
  return g;
}

// Paints the same tree twice each frame: dirtyScreen is updated only in the dirty rectangles,
// fullScreen is repainted whole, and the two must match pixel for pixel.
class RenderTwiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = MakeRef<TTestOwner>();
    owner->SetWindow(Group("window", 0, 0));
    dirtyScreen = MakeScreen();
    fullScreen = MakeScreen();
    // dirtyScreen starts from a full paint, and the dirty list is cleared so that setup changes
    // are not repainted a second time.
    owner->PaintAll(dirtyScreen.get());
    owner->dirty.clear();
  }
  void TearDown() override {
    owner->window->Detach();
    owner->window.reset();
  }
  // One frame: update, dirty pass, paint; then the comparison.
  void FrameAndCompare(int frame) {
    // 16 time units per frame; the random timetolive values are multiples of 16, so widgets expire
    // on a frame boundary.
    owner->Frame(16);
    owner->PaintDirty(dirtyScreen.get());
    owner->PaintAll(fullScreen.get());
    const std::string diff = Difference(dirtyScreen.get(), fullScreen.get());
    // On a mismatch the whole tree is printed with each widget's state, to show which widget went
    // wrong.
    if (!diff.empty()) Dump(owner->window.get(), 0);
    // The message names the frame and the operations applied in it.
    ASSERT_EQ(diff, "") << "frame " << frame << " after " << lastOp;
  }

  // Prints one line per widget; "%*s" with an empty string indents two spaces per level of depth.
  static void Dump(IWidget* w, int depth) {
    TRect r = w->GetRect();
    std::printf("%*s%s vis=%d z=%d tl=%d anchor=%g,%g rect=%d,%d,%d,%d\n", depth * 2, "",
                w->GetName().c_str(), w->IsVisible(), w->GetZ(), w->GetTransparentLevel(), w->GetAnchorLeft(),
                w->GetAnchorTop(), r.left, r.top, r.right, r.bottom);
    if (w->GetChildren())
      for (auto& c : w->GetChildren()->Snapshot()) Dump(c.get(), depth + 1);
  }
  Ref<TTestOwner> owner;
  Ref<TSurface> dirtyScreen;
  Ref<TSurface> fullScreen;
  // Labels of the operations applied since the last clear, used in failure messages.
  std::string lastOp;
};

TEST_F(RenderTwiceTest, SimpleMovesRepaintTheirOldArea) {
  Ref<IWidget> r = Rect("r", 5, 5, 10, 10, 0xFFFF0000);
  owner->window->AddWidget(r);
  FrameAndCompare(0);
  // The rect moves from x 5 to 30, so its old area 5..15 must be repainted with what lies under
  // it.
  r->SetAnchorLeft(30);
  lastOp += std::string("move") + "; ";
  FrameAndCompare(1);
  r->SetVisible(false);
  lastOp += std::string("hide") + "; ";
  FrameAndCompare(2);
  // Shown again and killed in the same frame, so the kill is the only change the dirty pass has to
  // cover.
  r->SetVisible(true);
  r->SetDead(true);
  lastOp += std::string("kill") + "; ";
  FrameAndCompare(3);
}

TEST_F(RenderTwiceTest, RandomChangesAcrossCachedAndNestedGroups) {
  Ref<TVisualGroupWidget> window = owner->window;
  // A cached, half-transparent group at a half-pixel anchor, with "nested" inside it, so dirty
  // areas pass through a cache and fractional positions.
  Ref<TVisualGroupWidget> cached = Group("cached", 20.5, 10);
  cached->SetTransparentLevel(128);
  cached->SetCaching(true);
  Ref<TVisualGroupWidget> nested = Group("nested", 4, 4);
  Ref<TVisualGroupWidget> plain = Group("plain", 50, 30);
  Ref<TReplicatorWidget> replicator = CreateWithParams<TReplicatorWidget>();
  replicator->SetName("rep");
  replicator->SetVisible(true);
  replicator->SetAnchorLeft(2);
  replicator->SetAnchorTop(50);
  // One 4x3 tile repeated in a grid of cols by rows.
  replicator->SetDecorated(Rect("tile", 1, 1, 4, 3, 0xC000FF00));
  replicator->SetPropertyValue("cols", Value(3));
  replicator->SetPropertyValue("rows", Value(2));
  Ref<TSurfaceWidget> picture = CreateWithParams<TSurfaceWidget>();
  picture->SetName("picture");
  picture->SetVisible(true);
  picture->SetAnchorLeft(70);
  picture->SetAnchorTop(5);
  {
    Ref<TSurface> s = MakeRef<TSurface>();
    s->SetSize(8, 8);
    s->SetHasAlpha(true);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) s->SetPixel(x, y, ((x + y) % 2 ? 0xFF0000FFu : 0x80FFFF00u));
    picture->SetSurface(Ref<ISurface>(s.get()));
  }
  window->AddWidget(cached);
  window->AddWidget(plain);
  window->AddWidget(Ref<IWidget>(replicator.get()));
  window->AddWidget(Ref<IWidget>(picture.get()));
  cached->AddWidget(nested);
  // pick(4) indexes this list when a random group is needed.
  std::vector<Ref<TVisualGroupWidget>> groups{window, cached, nested, plain};

  // A fixed seed makes every run apply the same operations, so a failing frame can be reproduced.
  std::mt19937 rng(12345);
  // A number in 0..n-1; n must be at least 1, which is why an empty child list is checked before
  // it is used.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // The colours include opaque, partly transparent and fully transparent ones.
  const uint32_t colours[] = {0xFFFF0000, 0x80FFFFFF, 0xFF00FF00, 0x400000FF, 0xFFFFFF00, 0x00000000};
  int serial = 0;
  auto addRect = [&]() {
    Ref<TVisualGroupWidget> g = groups[static_cast<size_t>(pick(4))];
    // x in -5..54, with a half pixel half of the time, y in -5..34, width 1..20, height 1..15, z
    // 0..4; rects may stick out past the group's left and top.
    Ref<IWidget> r = Rect("r" + std::to_string(serial++), pick(60) - 5 + (pick(2) ? 0.5 : 0), pick(40) - 5,
                          1 + pick(20), 1 + pick(15), colours[pick(6)], pick(5));
    // One rect in four dies after 1 to 6 frames.
    if (pick(4) == 0) r->SetPropertyValue("timetolive", Value(16 * (1 + pick(6))));
    g->AddWidget(r);
  };
  for (int i = 0; i < 12; ++i) addRect();
  // Frame -1 marks the starting layout, before any random operation.
  FrameAndCompare(-1);

  for (int frame = 0; frame < 400; ++frame) {
    lastOp.clear();
    const int ops = 1 + pick(3);
    for (int k = 0; k < ops; ++k) {
      Ref<TVisualGroupWidget> g = groups[static_cast<size_t>(pick(4))];
      std::vector<Ref<IWidget>> kids = g->GetChildren()->Snapshot();
      // A group with no children operates on itself instead.
      Ref<IWidget> w =
          kids.empty() ? Ref<IWidget>(g.get()) : kids[static_cast<size_t>(pick(int(kids.size())))];
      switch (pick(12)) {
        case 0:
          lastOp += std::string("move ") + w->GetName() + "; ";
          // The step is -5..5, with an extra half pixel a third of the time, so fractional anchors
          // keep appearing.
          w->SetAnchorLeft(w->GetAnchorLeft() + pick(11) - 5 + (pick(3) == 0 ? 0.5 : 0));
          w->SetAnchorTop(w->GetAnchorTop() + pick(9) - 4);
          break;
        case 1:
          lastOp += std::string("z ") + w->GetName() + "; ";
          w->SetPropertyValue("z", Value(pick(6)));
          break;
        case 2:
          lastOp += std::string("transparency ") + w->GetName() + "; ";
          w->SetPropertyValue("transparentlevel", Value(pick(256)));
          break;
        case 3:
          lastOp += std::string("visibility ") + w->GetName() + "; ";
          w->SetVisible(!w->IsVisible());
          break;
        case 4:
          // The nested group and the chosen group itself are never killed, so the four groups stay
          // in the tree.
          if (w.get() == static_cast<IWidget*>(nested.get()) || w.get() == static_cast<IWidget*>(g.get()))
            break;
          if (dynamic_cast<TVisualGroupWidget*>(w.get())) break;  // the structure stays
          lastOp += std::string("kill ") + w->GetName() + "; ";
          w->SetDead(true);
          break;
        case 5:
          lastOp += std::string("add") + "; ";
          addRect();
          break;
        case 6:
          lastOp += std::string("colour ") + w->GetName() + "; ";
          w->SetPropertyValue("color", Value(static_cast<int64_t>(colours[pick(6)])));
          break;
        case 7:
          lastOp += std::string("resize ") + w->GetName() + "; ";
          w->SetPropertyValue("width", Value(1 + pick(25)));
          break;
        case 8:
          lastOp += std::string("move group ") + g->GetName() + "; ";
          // The window is never moved; it stays at the screen origin.
          if (g != window) g->SetAnchorLeft(g->GetAnchorLeft() + pick(7) - 3);
          break;
        case 9:
          lastOp += std::string("replicator") + "; ";
          // cols may be 0, which leaves the replicator with nothing to draw.
          replicator->SetPropertyValue("cols", Value(pick(5)));
          replicator->Decorated()->SetPropertyValue("width", Value(1 + pick(6)));
          break;
        case 10:
          lastOp += std::string("caching") + "; ";
          // Caching is on two times in three, and is switched together with a new transparency
          // level.
          cached->SetCaching(pick(3) != 0);
          cached->SetTransparentLevel(pick(256));
          break;
        case 11:
          lastOp += std::string("picture") + "; ";
          picture->SetPropertyValue("drawmode", Value(pick(2)));
          picture->SetPropertyValue("fillcolor", Value(static_cast<int64_t>(colours[pick(6)])));
          break;
      }
    }
    FrameAndCompare(frame);
    // An ASSERT failure inside FrameAndCompare returns only from that helper, so the loop must
    // check for it and stop.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace kalio
