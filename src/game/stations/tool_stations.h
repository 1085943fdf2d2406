// Tool stations: salon furniture the player buys that serves no client by
// itself. "Kalio_tool_station_coffee" makes batches of cups;
// "Kalio_tool_station_booklet" hands reading matter to clients waiting on
// the first waiting seat, which starts their wait when the booklet lands.
#pragma once

#include <string>
#include <vector>

#include "game/defs/path_graph.h"
#include "game/game_interfaces.h"
#include "widgets/widget_classes.h"

namespace kalio {

// A tool: its upgrade level, its own spots ("spots"/"spot") and the board
// it stands on (its parent).
class TToolStation : public TVisualGroupWidget {
 public:
  void Create() override;
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void SetOwner(IWidgetOwner* owner) override;
  void Detach() override;

  Ref<ISpot> FindSpot(const std::string& name) const;
  int GetUpgradeLevel() const { return upgrade_level_; }
  IGameBoardControlGame* Board() const { return board_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  // The board plays a sound of its own (the tools have none).
  void PlayBoardSound(const std::string& name);
  // The point (screen coordinates) in this tool's parent's coordinates.
  TPoint ParentPoint(TPoint screen) { return ScreenToParent(screen); }

  bool active_ = false;
  int upgrade_level_ = 0;
  Ref<TSpotCollection> spots_;
  // The parent: a plain back reference, cleared on detach.
  IGameBoardControlGame* board_ = nullptr;
};

// "Kalio_tool_station_coffee": a batch of cups at the spots "coffee_cup1",
// "coffee_cup2", ... made from the template "tool_coffee_cup" into the
// child "coffee_cups"; ready "make_coffee_time" ms (default 2000) after it
// was started. Notification 3 starts a batch when no cup is left.
class TToolStationCoffees : public TToolStation {
 public:
  static constexpr const char* kCupTemplate = "tool_coffee_cup";
  static constexpr int kMakeCoffeeTime = 2000;
  // Codes of Notify.
  static constexpr int kNotifyClicked = 3;

  void Update(int dt) override;
  void Notify(int code, TAbstractObject* object) override;

  void SetActive(bool active) { active_ = active; }
  bool IsActive() const { return active_; }
  void SetCupsLeft(int type, int count);
  int GetCupsLeft(int type) const;
  void SetCupsPerBatch(int count) { cupsPerBatch_ = count; }
  // When the batch is ready: the cup the player points at (parent
  // coordinates), or nothing.
  Ref<IWidget> CupAt(TPoint point);
  // The cup is taken: its type's counter goes down and it leaves the
  // machine; an automatic machine ("is_automatic") starts the next batch
  // when no cup of that type is left.
  void CupUsed(const Ref<IWidget>& cup);
  void HighlightCup(const Ref<IWidget>& cup, bool on);
  int TotalCupsLeft() const;
  void PulseHighlight();
  // A new batch, only when no cup is left.
  void MakeBatch();
  bool IsReady() const { return ready_; }

 private:
  IWidget* Cups();

  bool ready_ = false;
  int cupsPerBatch_ = 0;
  // One counter per coffee type; one type is used.
  std::vector<int> cupsLeft_ = std::vector<int>(1, 0);
  int cupNumber_ = 0;
};

// "Kalio_tool_station_booklet": "booklets" booklets (default 2) at the
// spots "booklet1", "booklet2", ... made from the template "tool_booklet"
// into the child "booklets". The board notifies it with code 1 when a
// client sits down (parameter "client") and code 3 when the player clicks
// it; it reminds the player every "NotifyTime" ms (default 10000) while
// clients wait.
class TToolStationBooklet : public TToolStation {
 public:
  static constexpr const char* kBookletTemplate = "tool_booklet";
  static constexpr const char* kFlightEffect = "effect_booklet_to_client";
  // The service of the first waiting seat: only a client there reads.
  static constexpr const char* kFirstWaitingSeat = "wait0";
  static constexpr int kNotifyTime = 10000;
  // Codes of Notify.
  static constexpr int kNotifyClientSeated = 1;
  static constexpr int kNotifyRemind = 2;
  static constexpr int kNotifyClicked = 3;
  // Client phases after which a client no longer waits.
  static constexpr int kClientDied = 3;
  static constexpr int kClientLeft = 6;

  void Create() override;
  void SetOwner(IWidgetOwner* owner) override;
  void Detach() override;
  void Update(int dt) override;
  void Notify(int code, TAbstractObject* object) override;

  int BookletsLeft() const { return bookletsLeft_; }
  int Look() const { return look_; }
  IClientCollection* WaitingClients() const { return waiting_.get(); }
  IWidget* SelectedBooklet() const { return selected_.get(); }
  // Hands the selected booklet to the first waiting client seated at a
  // station; false when there is no such pair.
  bool GiveBooklet();

 private:
  void MakeBooklets();
  IWidget* Booklets();
  // 0 nothing to offer, 1 offering, 2 the pointer is on it.
  void UpdateLook();
  void SetLook(int look);
  void Select(const Ref<IWidget>& booklet);

  Ref<IClientCollection> waiting_;
  int bookletsLeft_ = 0;
  int notifyTimer_ = 0;
  int look_ = 0;
  Ref<IWidget> selected_;
};

}  // namespace kalio
