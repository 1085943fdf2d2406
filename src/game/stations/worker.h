// "Kalio_worker": a member of staff on the level board. It keeps an ordered
// list of stations to visit, walks the salon's worker paths to the worker
// spot of the first one (a route is found once per walk and followed by
// linear interpolation, segment by segment), hands itself to the station
// and plays the work animation the station asks for; when the station lets
// it go it drops the task and takes the next. The player's own figure
// ("show_queue") shows its list as numbered markers on the stations and
// stays where it finished; a hired worker walks home when it has nothing
// to do.
#pragma once

#include <string>

#include "game/game_interfaces.h"
#include "widgets/widget_classes.h"

namespace kalio {

class TWorker : public TVisualGroupWidget, public virtual IWorker {
 public:
  static constexpr const char* kTypeName = "Kalio_worker";
  static constexpr int kDefaultSpeed = 200;
  // Children: the walk (one child per direction), the standing look, the
  // work animations (named as the services' "worker_animation_name").
  static constexpr const char* kMoveChild = "move";
  static constexpr const char* kNormalChild = "normal";
  static constexpr const char* kServiceChild = "service";
  static constexpr const char* kAddStationSound = "sound_add_station";

  void Create() override;
  void SetPropertyValue(const std::string& name, const Value& value) override;
  void SetOwner(IWidgetOwner* owner) override;
  // Leaving the board: no tasks (the stations hold the worker too), no walk.
  void Detach() override;
  void Update(int dt) override;
  // The depth follows the top.
  void SetAnchorTop(double value) override;

  // IWorker
  bool AddTask(const Ref<IStation>& station, bool playSound) override;
  void TaskDone() override;
  void ClearTasks() override;
  std::string GetServedStationType() const override { return station_type_; }
  Ref<IStationCollection> GetTasks() const override { return tasks_; }
  int GetWorkerState() const override { return state_; }
  void StartWork(const Ref<IService>& service) override;
  void SetIdle() override { SetWorkerState(kIdle); }

  bool RemoveTask(int index);
  int Speed() const { return speed_; }
  TPoint Home() const { return TPoint{homeX_, homeY_}; }
  bool ShowsQueue() const { return show_queue_; }
  int SegmentDuration() const { return segmentDuration_; }
  int SegmentElapsed() const { return segmentElapsed_; }
  int SegmentIndex() const { return segmentIndex_; }
  ISpotCollection* Route() const { return route_.get(); }
  const std::string& MoveAnimation() const { return moveAnimation_; }

  // max(1, round(length * 1000 / max(speed, 1))) ms.
  static int SegmentDuration(int dx, int dy, int speed);
  // "down"/"up" when the move is more vertical than horizontal, else
  // "left"/"right" (a tie is horizontal).
  static std::string Direction(int dx, int dy);

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  void AppendTask(const Ref<IStation>& station);
  void SetWorkerState(int state);
  void GoTo(IStation* station);
  void GoHome();
  // The next segment of the route, or the arrival at its end.
  void NextSegment();
  void Walk(int dt);
  void ShowDirection(const std::string& direction);
  Ref<ISpotCollection> FindRoute(TPoint to);
  TPoint RoundedPosition() const;

  int speed_ = kDefaultSpeed;
  int segmentDuration_ = 0;
  int segmentElapsed_ = 0;
  int startX_ = 0;
  int endX_ = 0;
  int startY_ = 0;
  int endY_ = 0;
  Ref<ISpotCollection> route_;
  int segmentIndex_ = 0;
  std::string moveAnimation_;
  int homeX_ = 0;
  int homeY_ = 0;
  uint8_t state_ = kIdle;
  std::string station_type_;
  Ref<IStationCollection> tasks_;
  bool show_queue_ = false;
  // The parent board: a plain back reference, cleared on detach.
  IGameBoardControl* board_ = nullptr;
  // The walk home ends in a state change that may ask for the walk home
  // again (a route that ends at once): the second ask is not taken.
  bool goingHome_ = false;
};

}  // namespace kalio
