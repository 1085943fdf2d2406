#include "game/board/door_manager.h"

#include <gtest/gtest.h>

#include "widgets/resource_widgets.h"

namespace kalio {
namespace {

class DoorManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    door_ = CreateWithParams<TAnimationWidget>("\\name=door");
    door_->SetPropertyValue("animationtime", Value(400));
    manager_ = CreateWithParams<TDoorManager>(TDoorManager::kCreationParams);
    manager_->Attach(door_, 0);
  }
  int CurrentTime() { return static_cast<int>(door_->GetPropertyValue("currenttime").AsInt(-1)); }
  bool Reversed() { return door_->GetPropertyValue("reverse").AsBool(false); }
  // Lets the door's animation run for ms.
  void Run(int ms) { door_->Update(ms); }

  Ref<TAnimationWidget> door_;
  Ref<TDoorManager> manager_;
};

TEST_F(DoorManagerTest, TheFirstClientOpensAndTheLastClosesFromWhereTheDoorIs) {
  EXPECT_EQ(manager_->GetName(), "door_manager");
  door_->SetPropertyValue("currenttime", Value(400));
  manager_->Open();
  EXPECT_FALSE(Reversed());
  EXPECT_EQ(CurrentTime(), 0);
  // A second client in the doorway changes nothing.
  Run(150);
  manager_->Open();
  EXPECT_EQ(CurrentTime(), 150);
  manager_->Close();
  EXPECT_EQ(manager_->DoorwayCount(), 1);
  EXPECT_FALSE(Reversed());
  // The last one leaves when the door is 150 ms open: it closes in 150 ms.
  manager_->Close();
  EXPECT_TRUE(Reversed());
  EXPECT_EQ(CurrentTime(), 250);
  // Closing past the doorway's count leaves it at none.
  manager_->Close();
  EXPECT_EQ(manager_->DoorwayCount(), 0);
}

TEST_F(DoorManagerTest, HeldTheDoorStaysOpenAndReleasedItClosesBehindEachClient) {
  Run(300);
  manager_->SetHeld(true);
  EXPECT_EQ(CurrentTime(), 0);
  EXPECT_FALSE(Reversed());
  Run(400);
  // Clients passing while it is held do not turn it.
  manager_->Open();
  manager_->Close();
  EXPECT_FALSE(Reversed());
  EXPECT_EQ(CurrentTime(), 400);
  // Released with nobody in the doorway: it closes.
  manager_->SetHeld(false);
  EXPECT_TRUE(Reversed());
  EXPECT_EQ(CurrentTime(), 0);
  Run(400);
  // A leaving client opens it and closes it again.
  manager_->Open();
  EXPECT_FALSE(Reversed());
  EXPECT_EQ(CurrentTime(), 0);
  Run(400);
  manager_->Close();
  EXPECT_TRUE(Reversed());
  EXPECT_EQ(CurrentTime(), 0);
}

TEST_F(DoorManagerTest, ReleasedWithAClientInTheDoorwayItStaysOpen) {
  manager_->SetHeld(true);
  manager_->Open();
  manager_->SetHeld(false);
  EXPECT_FALSE(Reversed());
  manager_->Close();
  EXPECT_TRUE(Reversed());
}

TEST_F(DoorManagerTest, WithoutADoorOrAnAnimationTimeNothingTurns) {
  door_->SetPropertyValue("animationtime", Value(0));
  door_->SetPropertyValue("currenttime", Value(77));
  manager_->Open();
  manager_->Close();
  EXPECT_EQ(CurrentTime(), 77);
  EXPECT_FALSE(Reversed());
  manager_->Attach(nullptr, 0);
  manager_->Open();
  manager_->SetHeld(true);
  manager_->SetHeld(false);
  EXPECT_EQ(manager_->DoorwayCount(), 1);
}

}  // namespace
}  // namespace kalio
