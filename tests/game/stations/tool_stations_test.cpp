/*
 * Tests for two tool stations, a coffee machine and a booklet stand, each built from XML and
 * placed on the fixture's board. The tests drive a station through Notify, Update, MakeBatch and
 * CupUsed, with the fixture's pointer and interaction mode set as needed. They then check its
 * child widgets, its state properties, the sounds played and the board log. BookletTest adds a
 * seat station and a client, and Seated hands the client to the stand the way the board does.
 * Where a loop places a new station for each case, each case marks its station dead and removes it
 * before the next case begins.
 */
#include "game/stations/tool_stations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/board/board_fixture.h"

namespace kalio {
namespace {

using testing_support::boardLog;
using testing_support::TTestClient;
using testing_support::TTestStation;

// A coffee machine at (100, 100) with the cup spots given; its "normal"
// picture covers 40 x 40.
std::string CoffeeXml(int spots, const std::string& extra) {
  // Spot i sits at posx 10 + 20(i - 1) and posy 20, with z 3, so three spots give cups at x 10, 30
  // and 50, as the first test expects.
  std::string spotXml;
  for (int i = 1; i <= spots; ++i)
    spotXml += R"(<spot name="coffee_cup)" + std::to_string(i) + R"(" posx=")" +
               std::to_string(10 + 20 * (i - 1)) + R"(" posy="20" z="3"/>)";
  // The extra text goes into extraparams. The cup factory makes 4 x 4 rectangles named by the
  // station through %name%.
  return R"(<widget type="Kalio_tool_station_coffee" name="coffee" visible="yes" anchor_left="100"
      anchor_top="100" upgrade_level="1" extraparams=")" +
         extra + R"("><spots>)" + spotXml + R"(</spots><widgetfactories>
      <widgetfactory type="WidgetFactory" name="tool_coffee_cup"><widgetstring><widget type="rect_widget"
          name="%name%" width="4" height="4" extraparams="\coffee_type=0"/></widgetstring></widgetfactory>
      </widgetfactories><widgets>
      <widget type="group_widget" name="coffee_cups" visible="yes"/>
      <widget type="rect_widget" name="animation" width="40" height="40"/>
      <widget type="rect_widget" name="highlight" visible="yes" width="40" height="40"/>
      <widget type="rect_widget" name="normal" visible="yes" width="40" height="40"/>
      </widgets></widget>)";
}

// A booklet stand at (0, 0) with "booklets" given (or the default) and
// booklet spots 20 pixels apart; "bottom" covers 60 x 30.
std::string BookletXml(const std::string& booklets, int spots) {
  // Spot i sits at x 5 + 20(i - 1), y 6, with z 10 + i, so spot 1 is at (5, 6) with z 11.
  std::string spotXml;
  for (int i = 1; i <= spots; ++i)
    spotXml += R"(<spot name="booklet)" + std::to_string(i) + R"(" posx=")" +
               std::to_string(5 + 20 * (i - 1)) + R"(" posy="6" z=")" + std::to_string(10 + i) + R"("/>)";
  // An empty booklets string leaves out the \booklets parameter, so the stand uses its own count.
  // The case with an empty string and three spots expects two booklets.
  return R"(<widget type="Kalio_tool_station_booklet" name="stand" visible="yes" extraparams=")" +
         (booklets.empty() ? "" : "\\booklets=" + booklets) + R"("><spots>)" + spotXml + R"(</spots>
      <widgetfactories><widgetfactory type="WidgetFactory" name="tool_booklet"><widgetstring>
        <widget type="rect_widget" name="%name%" visible="yes" anchor_left="%anchor_left%"
            anchor_top="%anchor_top%" width="10" height="10" extraparams="\angle=%angle%\state=0"/>
      </widgetstring></widgetfactory></widgetfactories><widgets>
      <widget type="group_widget" name="booklets" visible="yes"/>
      <widget type="rect_widget" name="bottom" visible="yes" width="60" height="30" extraparams="\state=0"/>
      <widget type="rect_widget" name="top" extraparams="\state=0"/>
      <widget type="rect_widget" name="ps_ellipse"/>
      <widget type="rect_widget" name="ps_notify"/>
      </widgets></widget>)";
}

class ToolStationTest : public testing_support::BoardTest {
 protected:
  // Builds the object from the XML and casts it to T. If the cast fails, the test is marked
  // failed, nothing is added to the board and an empty Ref is returned.
  template <class T>
  Ref<T> Place(const std::string& xml) {
    ShowBoard();
    Ref<TAbstractObject> object = CreateObjectFromNode(CreateStorageFromUTF8(xml).get());
    Ref<T> tool(dynamic_cast<T*>(object.get()));
    EXPECT_TRUE(tool);
    if (tool) board_->AddWidget(Ref<IWidget>(tool.get()));
    return tool;
  }
  // Gives the children's names in child order, so a test can compare both which widgets exist and
  // their order.
  static std::vector<std::string> Names(IWidget* container) {
    std::vector<std::string> names;
    for (const Ref<IWidget>& w : container->GetChildren()->Snapshot()) names.push_back(w->GetName());
    return names;
  }
};

TEST_F(ToolStationTest, ABatchPutsOneCupAtEachSpotAndIsReadyAfterTheMakingTime) {
  Ref<TToolStationCoffees> coffee = Place<TToolStationCoffees>(CoffeeXml(3, ""));
  // The station added to the board reports that board as its game board.
  EXPECT_EQ(coffee->Board(), static_cast<IGameBoardControlGame*>(board_.get()));
  coffee->SetCupsPerBatch(3);
  // A click on an idle machine makes a batch of SetCupsPerBatch cups, named from "1", one at each
  // spot. It shows "animation", hides "highlight" and plays one sound.
  coffee->Notify(TToolStationCoffees::kNotifyClicked, nullptr);
  IWidget* cups = coffee->GetChild("coffee_cups").get();
  EXPECT_EQ(Names(cups), (std::vector<std::string>{"1", "2", "3"}));
  const int xs[] = {10, 30, 50};
  for (int i = 0; i < 3; ++i) {
    IWidget* cup = cups->GetChildren()->WidgetAt(i);
    EXPECT_EQ(cup->GetAnchorLeft(), xs[i]);
    EXPECT_EQ(cup->GetAnchorTop(), 20);
    EXPECT_EQ(cup->GetZ(), 3);
    EXPECT_TRUE(cup->IsVisible());
  }
  EXPECT_EQ(coffee->TotalCupsLeft(), 3);
  EXPECT_TRUE(coffee->GetChild("animation")->IsVisible());
  EXPECT_FALSE(coffee->GetChild("highlight")->IsVisible());
  EXPECT_EQ(Played(), std::vector<std::string>{"sound_coffee"});
  // Cups are left: a click makes no second batch.
  coffee->Notify(TToolStationCoffees::kNotifyClicked, nullptr);
  EXPECT_EQ(cups->GetChildren()->WidgetCount(), 3);
  EXPECT_EQ(Played().size(), 1u);
}

TEST_F(ToolStationTest, TheBatchIsReadyAfterTheMakingTime) {
  struct Case {
    std::string extra;
    int readyAfter;
  };
  // With no make_coffee_time the batch takes 2000 ms. Each case updates one millisecond short of
  // the time and then one more, so the boundary is checked exactly.
  const Case cases[] = {{"", 2000}, {"\\make_coffee_time=500", 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    Ref<TToolStationCoffees> coffee = Place<TToolStationCoffees>(CoffeeXml(3, c.extra));
    coffee->SetCupsPerBatch(3);
    coffee->MakeBatch();
    coffee->Update(c.readyAfter - 1);
    EXPECT_FALSE(coffee->IsReady());
    coffee->Update(1);
    EXPECT_TRUE(coffee->IsReady());
    // Removing this machine keeps it off the board when the next case places its own.
    coffee->SetDead(true);
    board_->GetChildren()->RemoveDead();
  }
}

TEST_F(ToolStationTest, UsingTheLastCupStartsANewBatchOnlyOnAnAutomaticMachine) {
  struct Case {
    std::string extra;
    std::vector<std::string> after;
  };
  // Only is_automatic=yes makes a new batch once the last cup is used, and its names carry on from
  // "4". An empty parameter acts like "no".
  const Case cases[] = {{"\\is_automatic=yes", {"4", "5", "6"}}, {"\\is_automatic=no", {}}, {"", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    Ref<TToolStationCoffees> coffee = Place<TToolStationCoffees>(CoffeeXml(3, c.extra));
    coffee->SetCupsPerBatch(3);
    coffee->MakeBatch();
    IWidget* cups = coffee->GetChild("coffee_cups").get();
    // The loop walks a snapshot because CupUsed takes each cup out of the list it is iterating.
    for (const Ref<IWidget>& cup : cups->GetChildren()->Snapshot()) coffee->CupUsed(cup);
    EXPECT_EQ(Names(cups), c.after);
    EXPECT_EQ(coffee->TotalCupsLeft(), static_cast<int>(c.after.size()));
    coffee->SetDead(true);
    board_->GetChildren()->RemoveDead();
  }
}

TEST_F(ToolStationTest, TheCupUnderThePointIsTakenOnceTheBatchIsReady) {
  Ref<TToolStationCoffees> coffee = Place<TToolStationCoffees>(CoffeeXml(3, ""));
  coffee->SetCupsPerBatch(3);
  coffee->MakeBatch();
  // Cup "2" covers (130, 120) to (134, 124) on the board.
  EXPECT_FALSE(coffee->CupAt(TPoint{131, 121}));
  coffee->Update(2000);
  Ref<IWidget> cup = coffee->CupAt(TPoint{131, 121});
  ASSERT_TRUE(cup);
  EXPECT_EQ(cup->GetName(), "2");
  // A point well away from both the machine and the cups gives nothing.
  EXPECT_FALSE(coffee->CupAt(TPoint{100, 300}));
  // Fewer than three cups: the machine itself is the target, and it says
  // so with its highlight.
  coffee->CupUsed(cup);
  // With two cups left, (105, 135) is on the 40 x 40 machine at (100, 100) but on no cup. CupAt
  // then returns the last cup, "3".
  Ref<IWidget> last = coffee->CupAt(TPoint{105, 135});
  ASSERT_TRUE(last);
  EXPECT_EQ(last->GetName(), "3");
  EXPECT_TRUE(coffee->GetChild("highlight")->IsVisible());
  EXPECT_FALSE(coffee->GetChild("normal")->IsVisible());
  // Moving the point off the machine hides the highlight again.
  EXPECT_FALSE(coffee->CupAt(TPoint{300, 300}));
  EXPECT_FALSE(coffee->GetChild("highlight")->IsVisible());
}

TEST_F(ToolStationTest, AStandMakesItsBookletsWhileItHasSpotsForThem) {
  struct Case {
    std::string booklets;
    int spots;
    std::vector<std::string> made;
  };
  // The stand makes the smaller of its booklet count and its spot count, so 2 booklets on 1 spot
  // give one. A count of "0" gives none.
  const Case cases[] = {{"2", 1, {"1"}}, {"", 3, {"1", "2"}}, {"3", 3, {"1", "2", "3"}}, {"0", 3, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.booklets + " booklets, " + std::to_string(c.spots) + " spots");
    Ref<TToolStationBooklet> stand = Place<TToolStationBooklet>(BookletXml(c.booklets, c.spots));
    IWidget* booklets = stand->GetChild("booklets").get();
    EXPECT_EQ(Names(booklets), c.made);
    if (!c.made.empty()) {
      IWidget* first = booklets->GetChildren()->WidgetAt(0);
      // Booklet "1" is anchored at spot 1, and its angle property reads "11".
      EXPECT_EQ(first->GetAnchorLeft(), 5);
      EXPECT_EQ(first->GetAnchorTop(), 6);
      EXPECT_EQ(first->GetPropertyValue("angle").AsString(), "11");
    }
    stand->SetDead(true);
    board_->GetChildren()->RemoveDead();
  }
}

class BookletTest : public ToolStationTest {
 protected:
  void SetUp() override {
    ToolStationTest::SetUp();
    // The stand has two booklets on two spots. The client waits on the first waiting seat and sits
    // at "seat", the station the flight test expects to be started.
    stand = Place<TToolStationBooklet>(BookletXml("2", 2));
    seat = CreateWithParams<TTestStation>("\\name=seat");
    client = CreateWithParams<TTestClient>("\\name=ann");
    client->service = TToolStationBooklet::kFirstWaitingSeat;
    client->station = seat;
    // The client stands at (200, 100), 20 x 40: its middle is (210, 120).
    client->SetAnchorLeft(200);
    client->SetAnchorTop(100);
    client->SetWidth(20);
    client->SetHeight(40);
    board_->AddWidget(Ref<IWidget>(client.get()));
    // The pointer starts at (300, 300), off the stand, so no booklet is chosen until a test moves
    // it.
    engine_->cursor = TPoint{300, 300};
  }
  void Seated(const Ref<TTestClient>& who) {
    // The board sends the client as a parameter.
    Ref<TParamCollection> params = NewParamCollection();
    // The client is passed as an IClient under the "client" key of the parameter collection.
    params->SetParam("client", Value(Ref<TAbstractObject>(static_cast<IClient*>(who.get()))));
    stand->Notify(TToolStationBooklet::kNotifyClientSeated, params.get());
  }
  // Reads the "state" property of a child found by path, such as "booklets/1".
  std::string State(const std::string& path) {
    return stand->FindWidget(path)->GetPropertyValue("state").AsString();
  }

  Ref<TToolStationBooklet> stand;
  Ref<TTestStation> seat;
  Ref<TTestClient> client;
};

TEST_F(BookletTest, OnlyAClientOnTheFirstWaitingSeatWaitsForABooklet) {
  Ref<TTestClient> other = CreateWithParams<TTestClient>("\\name=bob");
  // A client on "wait1" is ignored: it is not added and no sound plays. Only kFirstWaitingSeat
  // counts.
  other->service = "wait1";
  Seated(other);
  EXPECT_EQ(stand->WaitingClients()->Count(), 0);
  EXPECT_TRUE(Played().empty());
  Seated(client);
  EXPECT_EQ(stand->WaitingClients()->Count(), 1);
  EXPECT_EQ(Played(), std::vector<std::string>{"sound_booklet_active"});
}

TEST_F(BookletTest, TheLookFollowsTheWaitingClientsAndThePointer) {
  stand->Update(1);
  // Look is 0 when nobody waits, 1 when a client waits and 2 when a booklet is chosen. State 1 or
  // 2 on "bottom", "top" and each booklet follows it.
  EXPECT_EQ(stand->Look(), 0);
  Seated(client);
  stand->Update(1);
  EXPECT_EQ(stand->Look(), 1);
  EXPECT_EQ(State("bottom"), "1");
  EXPECT_EQ(State("top"), "1");
  EXPECT_EQ(State("booklets/1"), "1");
  EXPECT_TRUE(stand->GetChild("ps_ellipse")->IsVisible());
  EXPECT_FALSE(stand->SelectedBooklet());
  // The pointer on booklet "1": it is chosen.
  engine_->cursor = TPoint{7, 8};
  stand->Update(1);
  EXPECT_EQ(stand->Look(), 2);
  ASSERT_TRUE(stand->SelectedBooklet());
  EXPECT_EQ(stand->SelectedBooklet()->GetName(), "1");
  EXPECT_EQ(State("booklets/1"), "2");
  EXPECT_EQ(State("booklets/2"), "1");
  // On the stand but on no booklet: the last one.
  engine_->cursor = TPoint{50, 25};
  stand->Update(1);
  EXPECT_EQ(stand->SelectedBooklet()->GetName(), "2");
  EXPECT_EQ(State("booklets/1"), "1");
  // Carrying a client, the player is offered nothing to pick.
  board_->interactionMode = 1;
  stand->Update(1);
  EXPECT_EQ(stand->Look(), 1);
  EXPECT_FALSE(stand->SelectedBooklet());
  // The client goes on to its service: nobody waits.
  client->service = "manicure";
  // The stand drops the client on its next Update once the client's service is no longer the first
  // waiting seat.
  stand->Update(1);
  EXPECT_EQ(stand->WaitingClients()->Count(), 0);
  EXPECT_EQ(stand->Look(), 0);
  EXPECT_FALSE(stand->GetChild("ps_ellipse")->IsVisible());
}

TEST_F(BookletTest, ClientsThatDiedOrLeftStopWaiting) {
  // One stand serves both phases. The first phase empties the waiting list, so the second can seat
  // the same client again.
  for (int phase : {TToolStationBooklet::kClientDied, TToolStationBooklet::kClientLeft}) {
    SCOPED_TRACE(phase);
    client->state = 1;
    Seated(client);
    stand->Update(1);
    EXPECT_EQ(stand->WaitingClients()->Count(), 1);
    client->state = phase;
    stand->Update(1);
    EXPECT_EQ(stand->WaitingClients()->Count(), 0);
  }
}

TEST_F(BookletTest, AClickFliesTheChosenBookletToTheSeatedClient) {
  Seated(client);
  engine_->cursor = TPoint{7, 8};
  stand->Update(1);
  ASSERT_TRUE(stand->SelectedBooklet());
  // The flight starts at (5, 6) and ends at (210, 120), so dx is 205 and dy is 114, a distance of
  // about 234.56. The time is round(0.8 x 234.56) = 188 plus 200, giving 388 ms. The seat is
  // started with that same delay.
  stand->Notify(TToolStationBooklet::kNotifyClicked, nullptr);
  // From the booklet at (5, 6) to the client's middle (210, 120): 234.6
  // pixels, so 0.8 x 234.6 rounded is 188 ms, plus 200.
  Ref<IWidget> flight = ScenarioGroup()->GetChild("flight_1");
  ASSERT_TRUE(flight);
  EXPECT_EQ(flight->GetPropertyValue("from").AsString(), "5,6");
  EXPECT_EQ(flight->GetPropertyValue("to").AsString(), "210,120");
  // A third of the way from each end; the top of the arc 70 above the
  // middle height, (6 + 120) div 2 - 70.
  EXPECT_EQ(flight->GetPropertyValue("middle").AsString(), "73.3333333333333,141.666666666667,-7");
  EXPECT_EQ(flight->GetPropertyValue("start_angle").AsString(), "11");
  EXPECT_EQ(flight->GetPropertyValue("flight").AsString(), "388");
  EXPECT_EQ(boardLog, std::vector<std::string>{"seat.StartDelayed(388)"});
  EXPECT_EQ(Played().back(), "sound_booklet_fly");
  EXPECT_EQ(stand->BookletsLeft(), 1);
  EXPECT_EQ(Names(stand->GetChild("booklets").get()), std::vector<std::string>{"2"});
  EXPECT_EQ(stand->WaitingClients()->Count(), 0);
  EXPECT_EQ(stand->Look(), 0);
  // Nothing left to give to.
  EXPECT_FALSE(stand->GiveBooklet());
}

TEST_F(BookletTest, NoBookletGoesToAClientWhoSitsNowhere) {
  // The client has no seat station, so GiveBooklet fails. It keeps both booklets and the client
  // stays on the waiting list.
  client->station.reset();
  Seated(client);
  engine_->cursor = TPoint{7, 8};
  stand->Update(1);
  EXPECT_FALSE(stand->GiveBooklet());
  EXPECT_EQ(stand->BookletsLeft(), 2);
  EXPECT_EQ(stand->WaitingClients()->Count(), 1);
}

}  // namespace
}  // namespace kalio
