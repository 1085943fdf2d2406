#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/log_capture.h"
#include "game/shop/shop_fixture.h"
#include "platform/messages.h"

namespace kalio::shop_testing {
namespace {

// The purchase persists: bought level and money change together in the
// profile, and the players' file on disk holds both.
TEST_F(ShopTest, APurchaseChangesItemAndMoneyTogetherAndSavesThemOnce) {
  struct Case {
    int money;
    int bought;  // dresser "1" bought at this level (max 3)
    bool buys;
    int levelAfter;  // as the saved file holds it
    int moneyAfter;
  };
  const Case cases[] = {
      {2000, 1, true, 2, 500},    // the step 1 -> 2 costs 1500
      {1500, 1, true, 2, 0},      // exactly enough
      {1499, 1, false, 1, 1499},  // one short: nothing happens
      {9000, 2, true, 3, 6000},   // the step 2 -> 3 costs 3000
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("money " + std::to_string(c.money) + ", bought " + std::to_string(c.bought));
    StartShopGame({{"station_types", "dresser", "1", c.bought}}, c.money);
    Profiles()->SaveUserProfiles(engine_.get());
    OpenShop();
    TShopItemWidget* item = ShopItem("station_typesdresser1");
    ASSERT_TRUE(item);
    Press(item);
    EXPECT_EQ(board_->GetMode(), IGameBoardControlShop::kModePurchase);
    board_->ConfirmPurchase(true);
    EXPECT_EQ(board_->GetMode(), IGameBoardControlShop::kModeBrowsing);
    EXPECT_EQ(board_->GetMoney(), c.moneyAfter);
    Ref<TUserProfileCollection> saved = Reloaded();
    Ref<IUserProfile> ann = saved->Get("Ann");
    ASSERT_TRUE(ann);
    EXPECT_EQ(SavedLevel(ann.get(), "station_types", "dresser", "1"), c.levelAfter);
    EXPECT_EQ(ann->GetParams()->GetParamValue("money", Value(-1)).AsInt(-1), c.moneyAfter);
    // The shop shows the new level at once.
    TShopItemWidget* now = ShopItem("station_typesdresser1");
    ASSERT_TRUE(now);
    EXPECT_EQ(now->UpgradeLevel(), c.levelAfter);
    EndGame();
  }
}

// A crash while the players' file is written leaves the file as it was:
// the item and the money of before, never one of them changed alone.
TEST_F(ShopTest, ACrashWhileSavingLeavesTheOldItemAndMoneyTogether) {
  StartShopGame({{"station_types", "dresser", "1", 1}}, 2000);
  Profiles()->SaveUserProfiles(engine_.get());
  OpenShop();
  engine_->crashBeforeRename = true;
  Press(ShopItem("station_typesdresser1"));
  board_->ConfirmPurchase(true);
  engine_->crashBeforeRename = false;
  Ref<IUserProfile> saved = Reloaded()->Get("Ann");
  ASSERT_TRUE(saved);
  EXPECT_EQ(SavedLevel(saved.get(), "station_types", "dresser", "1"), 1);
  EXPECT_EQ(saved->GetParams()->GetParamValue("money", Value(-1)).AsInt(-1), 2000);
}

TEST_F(ShopTest, TooLittleMoneyShowsTheShortDialogPlaysTheSoundAndBuysNothing) {
  StartShopGame({{"station_types", "dresser", "1", 1}, {"station_types", "dresser", "2", 2}}, 999);
  OpenShop();
  // Make the step cost 1000: money 999 is one short.
  TShopItemWidget* item = ShopItem("station_typesdresser1");
  ASSERT_TRUE(item);
  item->SetPropertyValue("cost", Value(1000));
  Press(item);
  IWidget* dialog = Dialog();
  EXPECT_TRUE(dialog->IsVisible());
  EXPECT_FALSE(dialog->FindWidget("buttons1")->IsVisible());
  EXPECT_TRUE(dialog->FindWidget("buttons2")->IsVisible());
  EXPECT_TRUE(dialog->FindWidget("InsufficientMoney")->IsVisible());
  const std::vector<std::string> played = Played();
  EXPECT_NE(std::find(played.begin(), played.end(), "sound_inf_money"), played.end());
  board_->ConfirmPurchase(true);
  EXPECT_EQ(board_->GetMoney(), 999);
  EXPECT_EQ(SavedLevel(Profile(), "station_types", "dresser", "1"), 1);
  EXPECT_EQ(board_->GetMode(), IGameBoardControlShop::kModeBrowsing);
}

TEST_F(ShopTest, WhatTheShopOffers) {
  // Dresser "1" at 1 of 3, dresser "2" at its maximum 3; the bath's "0" was
  // never bought; a dresser worker may be hired (its station is bought), a
  // chair worker may not (no chair station).
  StartShopGame({{"station_types", "dresser", "1", 1}, {"station_types", "dresser", "2", 3}}, 100000);
  OpenShop();
  struct Case {
    std::string name;
    bool present;
    bool listed;  // carries a price
    int level;
  };
  const Case cases[] = {
      {"station_typesdresser1", true, true, 1}, {"station_typesdresser2", true, false, 3},
      {"station_typesbath0", false, false, 0},  {"workersdresser1", true, true, 0},
      {"workerschair1", false, false, 0},       {"toolscoffee1", true, true, 0},
      {"workersmain1", true, true, 0},
  };
  const std::vector<Ref<TShopItemWidget>> listed = board_->Items();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TShopItemWidget* item = ShopItem(c.name);
    EXPECT_EQ(item != nullptr, c.present);
    if (!item) continue;
    EXPECT_EQ(item->UpgradeLevel(), c.level);
    const bool isListed = std::any_of(listed.begin(), listed.end(),
                                      [item](const Ref<TShopItemWidget>& l) { return l.get() == item; });
    EXPECT_EQ(isListed, c.listed);
    EXPECT_EQ(item->Cost() > 0, c.listed);
    EXPECT_EQ(static_cast<bool>(item->GetChild("CostText")), c.listed);
  }
  // An item at its maximum is never hovered and cannot be bought.
  TShopItemWidget* full = ShopItem("station_typesdresser2");
  Press(full);
  EXPECT_EQ(board_->GetMode(), IGameBoardControlShop::kModeBrowsing);
  EXPECT_FALSE(board_->GetSelected());
  // The player's own figure sells the cheapest medal on offer.
  EXPECT_EQ(ShopItem("workersmain1")->Cost(), 250);
  EXPECT_EQ(ShopItem("workersmain1")->GetZ(), 200 + TGameBoardControlShop::kMainWorkerZ);
  EXPECT_EQ(ShopItem("station_typesdresser1")->GetZ(), 100 + 5);
}

TEST_F(ShopTest, HoverShowsTheNextLevelsPictureBelowTheMaximum) {
  StartShopGame({{"station_types", "dresser", "1", 1}, {"station_types", "dresser", "2", 3}}, 0);
  OpenShop();
  struct Case {
    std::string item;
    std::string resting;
    std::string hovered;
  };
  const Case cases[] = {
      {"station_typesdresser1", "station_types_dresser_1", "station_types_dresser_2"},
      {"station_typesdresser2", "station_types_dresser_3", "station_types_dresser_3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    TShopItemWidget* item = ShopItem(c.item);
    ASSERT_TRUE(item && item->Picture());
    EXPECT_EQ(item->Picture()->GetName(), c.resting);
    item->SetPropertyValue("mouse_over", Value(true));
    EXPECT_EQ(item->Picture()->GetName(), c.hovered);
    item->SetPropertyValue("mouse_over", Value(false));
    EXPECT_EQ(item->Picture()->GetName(), c.resting);
  }
}

TEST_F(ShopTest, HoverFollowsThePointerAndShowsTheDescription) {
  StartShopGame({{"station_types", "dresser", "1", 1}}, 100000);
  OpenShop();
  TShopItemWidget* item = ShopItem("station_typesdresser1");
  const TPoint middle = Middle(item);
  engine_->cursor = middle;
  Frame();
  EXPECT_EQ(board_->GetHovered().get(), item);
  EXPECT_TRUE(item->MouseOver());
  IWidget* window = Widget("GS_Shop", "DescriptionWindow").get();
  EXPECT_TRUE(window->IsVisible());
  EXPECT_EQ(window->GetPropertyValue("TitleText/text_original").AsString(), "%title_station_types_dresser%");
  EXPECT_EQ(window->GetPropertyValue("DescriptionText/text_original").AsString(),
            "%description_station_types_dresser_1%");
  // Right of the item, centred on it.
  EXPECT_EQ(RoundHalfEven(window->GetAnchorLeft()), item->GetRect().right);
  engine_->cursor = TPoint{5, 590};
  Frame();
  EXPECT_FALSE(board_->GetHovered());
  EXPECT_FALSE(item->MouseOver());
  EXPECT_FALSE(window->IsVisible());
}

TEST_F(ShopTest, TheRecommendationMovesOnAfterAPurchase) {
  // Dresser "1" (recommend 1), then the dresser worker (3), then dresser
  // "1" again at its next step (5).
  StartShopGame({{"station_types", "dresser", "1", 1}}, 100000);
  OpenShop();
  IWidget* arrow = Widget("GS_Shop", "text_recommend").get();
  EXPECT_EQ(board_->GetRecommendedItem()->GetName(), "station_typesdresser1");
  EXPECT_EQ(board_->GetPropertyValue("recommended_item").AsString(), "station_typesdresser1");
  EXPECT_TRUE(arrow->IsVisible());
  const std::vector<std::string> expected = {"workersdresser1", "station_typesdresser1", ""};
  for (const std::string& next : expected) {
    Ref<IWidget> recommended = board_->GetRecommendedItem();
    ASSERT_TRUE(recommended);
    Press(recommended.get());
    board_->ConfirmPurchase(true);
    Ref<IWidget> now = board_->GetRecommendedItem();
    EXPECT_EQ(now ? now->GetName() : "", next);
    EXPECT_EQ(arrow->IsVisible(), !next.empty());
    if (now) {
      const TRect r = now->GetRect();
      EXPECT_EQ(RoundHalfEven(arrow->GetAnchorLeft()) + 5, (r.left + r.right) / 2);
    }
  }
}

TEST_F(ShopTest, SpeedMedalsOwnedAvailableAndLocked) {
  struct Case {
    std::string medal2Level;  // from which level medal 2 is sold
    int states[3];
  };
  const Case cases[] = {
      {"1",
       {IKalioControlUpgradeSkills::kOwned, IKalioControlUpgradeSkills::kAvailable,
        IKalioControlUpgradeSkills::kLocked}},
      {"5",
       {IKalioControlUpgradeSkills::kOwned, IKalioControlUpgradeSkills::kLocked,
        IKalioControlUpgradeSkills::kLocked}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("medal 2 from level " + c.medal2Level);
    StartShopGame({}, 100000, "", c.medal2Level);
    Profile()->GetParams()->SetParam("Skills_level_speed", Value(1));
    OpenShop();
    TKalioControlUpgradeSkills* medals = Medals();
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(medals->FindWidget("medal_group/speedmedals/speed" + std::to_string(i + 1))
                    ->GetPropertyValue("state")
                    .AsInt(-1),
                c.states[i])
          << "speed" << i + 1;
    // The owned medal of the player's level tells its hint.
    EXPECT_EQ(medals->FindWidget("speedlevel_info")->GetPropertyValue("text").AsString(), "hint_speed1");
    EndGame();
  }
}

TEST_F(ShopTest, MiniGameMedalsMatchTheSalonsSkillsAsWholeNames) {
  // The salon's skills are "bigsocks,hats": "socks" is only a part of
  // "bigsocks", and "hats" is the last entry.
  StartShopGame({}, 100000);
  OpenShop();
  TKalioControlUpgradeSkills* medals = Medals();
  struct Case {
    std::string medal;
    bool shown;
  };
  const Case cases[] = {{"socks1", false}, {"bigsocks1", true}, {"hats1", true}};
  for (const Case& c : cases)
    EXPECT_EQ(medals->FindWidget("medal_group/minigamesmedals/" + c.medal)->IsVisible(), c.shown) << c.medal;
  EXPECT_EQ(TKalioControlUpgradeSkills::SplitSkills(" a, b ,c,,"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(medals->CheapestCost(), 250);
}

// Every medal is paid: through the purchase dialog and through the board's
// own "button_buy" alike; closing or buying with nothing chosen buys
// nothing.
TEST_F(ShopTest, MedalsArePaidWhicheverButtonBuysThem) {
  StartShopGame({}, 1000);
  Profiles()->SaveUserProfiles(engine_.get());
  OpenShop();
  TKalioControlUpgradeSkills* medals = Medals();
  Ref<IWidget> main = board_->GetChild("workersmain1");
  ASSERT_TRUE(main);
  Press(main.get());
  EXPECT_EQ(board_->GetMode(), IGameBoardControlShop::kModeMedals);
  EXPECT_TRUE(medals->IsVisible());

  // Closing with nothing chosen: nothing bought, nothing charged.
  Click(medals->FindWidget("button_close"));
  EXPECT_EQ(board_->GetMode(), IGameBoardControlShop::kModeBrowsing);
  EXPECT_FALSE(medals->IsVisible());
  EXPECT_EQ(board_->GetMoney(), 1000);

  // The board's own buy button charges the medal's price.
  Press(board_->GetChild("workersmain1").get());
  Ref<IWidget> speed1 = medals->FindWidget("medal_group/speedmedals/speed1");
  medals->SelectMedal(speed1);
  EXPECT_TRUE(Dialog()->IsVisible());
  Click(medals->FindWidget("button_buy"));
  EXPECT_EQ(board_->GetMoney(), 500);
  EXPECT_EQ(Profile()->GetParams()->GetParamValue("Skills_level_speed", Value(0)).AsInt(0), 1);
  EXPECT_EQ(speed1->GetPropertyValue("state").AsInt(-1), IKalioControlUpgradeSkills::kOwned);
  Ref<IUserProfile> saved = Reloaded()->Get("Ann");
  EXPECT_EQ(saved->GetParams()->GetParamValue("money", Value(-1)).AsInt(-1), 500);
  EXPECT_EQ(saved->GetParams()->GetParamValue("Skills_level_speed", Value(0)).AsInt(0), 1);

  // Through the purchase dialog: the same price.
  Press(board_->GetChild("workersmain1").get());
  medals->SelectMedal(medals->FindWidget("medal_group/charitymedals/charity1"));
  Click(Dialog()->FindWidget("buttons1/button_buy"));
  EXPECT_EQ(board_->GetMoney(), 100);
  EXPECT_EQ(Profile()->GetParams()->GetParamValue("Skills_level_charity", Value(0)).AsInt(0), 1);

  // BuyMedal with none does nothing.
  medals->BuyMedal(nullptr);
  EXPECT_EQ(board_->GetMoney(), 100);
}

TEST_F(ShopTest, APriceBelowZeroIsRefusedAndLogged) {
  StartShopGame({}, 1000);
  OpenShop();
  TKalioControlUpgradeSkills* medals = Medals();
  Ref<IWidget> hats = medals->FindWidget("medal_group/minigamesmedals/hats1");
  hats->SetPropertyValue("cost", Value(-500));
  Press(board_->GetChild("workersmain1").get());
  medals->SelectMedal(hats);
  testing_support::LogCapture log;
  board_->ConfirmPurchase(true);
  EXPECT_EQ(board_->GetMoney(), 1000);
  EXPECT_EQ(Profile()->GetParams()->GetParamValue("Skills_level_hats", Value(0)).AsInt(0), 0);
  EXPECT_TRUE(std::any_of(log.messages.begin(), log.messages.end(), [](const std::string& m) {
    return m.find("below 0; nothing is bought") != std::string::npos;
  }));
}

TEST_F(ShopTest, CtrlRightClickAddsMoneyOnlyWithTheDebugSetting) {
  struct Case {
    std::string setting;
    int money;
  };
  const Case cases[] = {{"", 10},
                        {"<param name=\"DebugLevelShortcuts\" value=\"no\"/>", 10},
                        {"<param name=\"DebugLevelShortcuts\" value=\"yes\"/>", 1010}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    StartShopGame({{"station_types", "dresser", "1", 1}}, 10, c.setting);
    OpenShop();
    board_->OnMouseDown(TPoint{790, 590}, platform::MK_CONTROL, 1);
    EXPECT_EQ(board_->GetMoney(), c.money);
    // A plain right click never adds money.
    board_->OnMouseDown(TPoint{790, 590}, 0, 1);
    EXPECT_EQ(board_->GetMoney(), c.money);
    EndGame();
  }
}

TEST_F(ShopTest, TheScreenClosesAtOnceWhenNothingIsAffordable) {
  struct Case {
    int money;
    bool stays;
  };
  // The cheapest offer is the mini-game medal at 250.
  const Case cases[] = {{249, false}, {250, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.money);
    StartShopGame({}, c.money);
    OpenShop();
    Frame();
    EXPECT_EQ(Top() == "GS_Shop", c.stays);
    EndGame();
  }
}

TEST_F(ShopTest, ThePurchaseEffectHidesTheItemAndShowsItAgain) {
  StartShopGame({{"station_types", "dresser", "1", 1}}, 5000);
  OpenShop();
  Press(ShopItem("station_typesdresser1"));
  board_->ConfirmPurchase(true);
  IWidget* group = Widget("GS_Shop", "scenario_group").get();
  Ref<IWidget> effect = group->GetChild("buy_station_typesdresser1");
  ASSERT_TRUE(effect);
  Frame();
  EXPECT_FALSE(ShopItem("station_typesdresser1")->IsVisible());
  for (int i = 0; i < 100 && !effect->IsDead(); ++i) Frame();
  EXPECT_TRUE(effect->IsDead());
  EXPECT_TRUE(ShopItem("station_typesdresser1")->IsVisible());
}

TEST_F(ShopTest, ShopHintsAfterTheOpeningForWhatThePlayerLacks) {
  struct Case {
    std::vector<TOwned> owned;
    std::string level;
    std::vector<std::string> hints;
  };
  const Case cases[] = {
      // The dresser is below the hint's level 2.
      {{{"station_types", "dresser", "1", 1}}, "Level=2", {"hint_shop_dresser"}},
      // No dresser at all.
      {{}, "Level=2", {"hint_shop_dresser"}},
      // Every dresser at level 2 or more.
      {{{"station_types", "dresser", "1", 2}}, "Level=2", {}},
      // Another level's hint: the coffee machine never bought.
      {{{"station_types", "dresser", "1", 1}}, "Level=3", {"hint_shop_coffee"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level + " " + std::to_string(c.owned.size()));
    StartShopGame(c.owned, 100000, "", "1", true);
    OpenShop(c.level);
    EXPECT_EQ(board_->GetMode(), IGameBoardControlShop::kModeOpening);
    // Nothing is sold while the shop opens.
    EXPECT_FALSE(Widget("GS_Shop", "button_done")->IsEnabled());
    auto* screen = Screen<TShopTestScreen>("GS_Shop");
    EXPECT_TRUE(screen->hints.empty());
    for (int i = 0; i < 40 && board_->GetMode() == IGameBoardControlShop::kModeOpening; ++i) Frame();
    EXPECT_EQ(board_->GetMode(), IGameBoardControlShop::kModeBrowsing);
    EXPECT_TRUE(Widget("GS_Shop", "button_done")->IsEnabled());
    EXPECT_EQ(screen->hints, c.hints);
    EndGame();
  }
}

TEST_F(ShopTest, TheShoppingTimeScreenOpensOncePerPlayer) {
  StartShopGame({{"station_types", "dresser", "1", 1}}, 100000);
  Profile()->GetParams()->SetParam("showing_shoping_time", Value("no"));
  OpenShop();
  for (int i = 0; i < 10 && Top() == "GS_Shop"; ++i) Frame();
  EXPECT_EQ(Top(), "GS_ShoppingTime");
  EXPECT_EQ(Profile()->GetParams()->GetParamValue("showing_shoping_time", Value("")).AsString(), "yes");
  game_->HideScreen(Screen("GS_ShoppingTime"), nullptr);
  Frame();
  Click(Widget("GS_Shop", "button_done"));
  Frame();
  EXPECT_NE(Top(), "GS_Shop");
  // The next visit goes straight to the shop.
  OpenShop();
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(Top(), "GS_Shop");
}

TEST_F(ShopTest, TheDescriptionStaysOnTheBoard) {
  StartShopGame({{"station_types", "dresser", "1", 1}}, 100000);
  OpenShop();
  IWidget* window = Widget("GS_Shop", "DescriptionWindow").get();
  struct Case {
    std::string item;
    bool right;  // right of the item, else left of it (the board ends at 800)
  };
  const Case cases[] = {{"station_typesdresser1", true}, {"toolscoffee1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    TShopItemWidget* item = ShopItem(c.item);
    ASSERT_TRUE(item);
    board_->ShowDescription(item, "t", "d");
    const TRect r = item->GetRect();
    EXPECT_EQ(RoundHalfEven(window->GetAnchorLeft()), c.right ? r.right : r.left - 100);
    // Centred on the item: the card is 50 high.
    EXPECT_EQ(RoundHalfEven(window->GetAnchorTop()), (r.top + r.bottom) / 2 - 25);
    EXPECT_TRUE(window->IsVisible());
  }
}

// The shipped shop: a 520 x 320 card on a 1024 x 768 board.
TEST(DescriptionCardTest, TheCardStaysWhollyOnTheBoard) {
  const TRect board{0, 0, 1024, 768};
  struct Case {
    const char* what;
    TRect item;
    double x, y;
  };
  const Case cases[] = {
      {"at the left edge: right of the item", {0, 300, 120, 500}, 120, 240},
      {"at the right edge: left of the item", {900, 300, 1024, 500}, 380, 240},
      {"just fits on the right", {0, 300, 504, 400}, 504, 190},
      {"just fits on the left", {520, 300, 600, 400}, 0, 190},
      // Neither side holds the card: the side with more room, pushed in.
      {"in the middle, more room right", {400, 300, 600, 400}, 504, 190},
      {"in the middle, more room left", {430, 300, 640, 400}, 0, 190},
      {"as much room on both sides: right", {100, 300, 924, 400}, 504, 190},
      // Centred on the item, but never above the top or below the bottom.
      {"near the top", {0, 0, 100, 60}, 100, 0},
      {"near the bottom", {0, 700, 100, 768}, 100, 448},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TPointF at = PlaceDescriptionCard(c.item, 520, 320, board);
    EXPECT_DOUBLE_EQ(at.x, c.x);
    EXPECT_DOUBLE_EQ(at.y, c.y);
    EXPECT_GE(at.x, board.left);
    EXPECT_LE(at.x + 520, board.right);
    EXPECT_GE(at.y, board.top);
    EXPECT_LE(at.y + 320, board.bottom);
  }
}

TEST(DescriptionCardTest, ACardLargerThanTheBoardKeepsItsTopLeftCorner) {
  const TPointF at = PlaceDescriptionCard({300, 200, 340, 260}, 520, 320, {100, 50, 400, 250});
  EXPECT_DOUBLE_EQ(at.x, 100);
  EXPECT_DOUBLE_EQ(at.y, 50);
}

TEST_F(ShopTest, AMedalIsChosenWithinItsRadiusWhenItCanBeBought) {
  StartShopGame({}, 100000);
  Profile()->GetParams()->SetParam("Skills_level_speed", Value(1));
  OpenShop();
  Press(board_->GetChild("workersmain1").get());
  TKalioControlUpgradeSkills* medals = Medals();
  ASSERT_TRUE(medals->IsVisible());
  // The medals' centres: charity1 (110, 410); speed1 (110, 460, owned),
  // speed2 (160, 460, available), speed3 (210, 460, locked); radius 15.
  struct Case {
    TPoint point;
    std::string chosen;
  };
  const Case cases[] = {
      {{160, 460}, "speed2"}, {{170, 465}, "speed2"}, {{176, 460}, ""},
      {{110, 460}, ""},       {{210, 460}, ""},       {{110, 410}, "charity1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
    medals->SelectMedal(nullptr);
    medals->OnMouseDown(c.point, 0, 0);
    Ref<IWidget> chosen = medals->GetSelectedMedal();
    EXPECT_EQ(chosen ? chosen->GetName() : "", c.chosen);
    if (chosen) {
      EXPECT_EQ(chosen->GetPropertyValue("state").AsInt(-1), IKalioControlUpgradeSkills::kSelected);
    }
  }
}

}  // namespace
}  // namespace kalio::shop_testing
