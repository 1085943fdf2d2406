// "Kalio_client": one customer of the salon. The client manager makes it
// from the template of its type; the board places it, sends it walking
// (notifications 1 to 4) and hears back when it arrives. Its patience runs
// down only while it sits at a station in the salon; its mood shows as up
// to five hearts (the board's "patience" or "patience_vip" template) and as
// the posture, walking and icon animations it takes from the board's
// animation pool.
#pragma once

#include <string>

#include "game/clients/patience.h"
#include "game/game_interfaces.h"
#include "widgets/widget_classes.h"

namespace kalio {

class TClient : public TVisualGroupWidget, public virtual IClient {
 public:
  static constexpr const char* kTypeName = "Kalio_client";
  // The board's templates the client makes.
  static constexpr const char* kPatienceTemplate = "patience";
  static constexpr const char* kVipPatienceTemplate = "patience_vip";
  static constexpr const char* kVipBadgeTemplate = "vip_badge";
  static constexpr const char* kAlertTemplate = "client_alert_widget";
  // Children of the client's own template.
  static constexpr const char* kPostureChild = "client_animation";
  static constexpr const char* kBodyChild = "body";
  static constexpr const char* kGlassesChild = "glasses";
  static constexpr const char* kContourChild = "contour";
  static constexpr const char* kVipBadgeChild = "vip_badge";
  // Services with a meaning of their own.
  static constexpr const char* kCash = "cash";
  static constexpr const char* kFirstWaitingSeat = "wait0";
  // Properties the board and the stations keep on a client.
  static constexpr const char* kChooseCount = "choose_count";
  static constexpr const char* kTryToAdd = "try_to_add";
  static constexpr const char* kHiddenObject = "hidden_object";
  // A carried client is drawn over everything.
  static constexpr int kCarriedDepth = 15000;
  // Defaults of the type's parameters.
  static constexpr int kDefaultHearts = 2;
  static constexpr double kDefaultPatienceRate = 30;
  static constexpr int kDefaultTip = 5;
  static constexpr int kDefaultSpeed = 140;
  static constexpr int kDefaultVipBadgeTop = -80;

  void Create() override;
  void SetPropertyValue(const std::string& name, const Value& value) override;
  // Attaching to a station seats the client there.
  void SetOwner(IWidgetOwner* owner) override;
  // Leaving the tree: no walking animation, no walk, no station.
  void Detach() override;
  void Update(int dt) override;
  // The depth follows the top (rounded), but for a carried client.
  void SetAnchorTop(double value) override;
  void Notify(int code, TAbstractObject* object) override;

  // IClient
  void SetStation(const Ref<IStation>& station) override;
  void LeaveStation() override;
  void AttachToStation(const Ref<IStation>& station) override { SetStation(station); }
  Ref<IStation> GetStation() const override { return station_; }
  int RemoveServices(bool deadlock) override;
  void Init(const Ref<IClientType>& type, IStationOwner* owner) override;
  TClientPayment Pay() override;
  Ref<IClientType> GetClientType() const override { return type_; }
  Ref<IParamCollection> GetServices() const override { return services_; }
  int GetDeadlockMark() const override { return deadlockMark_; }
  void SetDeadlockMark(int mark) override { deadlockMark_ = mark; }
  std::string GetCurrentService() const override;
  void RecordServicePrice(int price) override;
  int GetHearts() const override { return patience_.Hearts(); }
  void ChangeMood(int delta) override;
  double GetMoodLevel() const override { return patience_.MoodLevel(); }
  int GetState() const override { return state_; }
  void SetState(int state) override;
  int GetSettleState() const override { return motionMode_; }
  void SetMotionMode(int mode) override;
  void ShowIcon(int kind, const IParamCollection* params) override;
  bool GetHighlight() const override { return highlighted_; }
  void SetHighlight(bool on) override;
  bool HitTestClient(TPoint point, bool contourOnly) override;
  bool IsVip() const override { return vip_; }
  void SetVip(bool vip) override;
  void SetPatienceFrozen(bool frozen) override { patienceFrozen_ = frozen; }
  void ClearIndicators() override;
  int GetBilledSoFar(bool all) const override;
  using TVisualGroupWidget::PlaySound;
  void PlaySound(const std::string& name) override;
  bool IsPatiencePaused() const override { return patiencePaused_; }
  void SetPatiencePaused(bool paused) override { patiencePaused_ = paused; }

  // The part of the current heart left; setting it below 0 takes a heart
  // (unless patience is frozen) and the next heart carries the rest.
  double GetHeartFraction() const { return patience_.Fraction(); }
  void SetHeartFraction(double x);
  int GetHeartDuration() const { return patience_.HeartDuration(); }
  double GetPatienceFactor() const { return patienceFactor_; }
  void SetPatienceFactor(double factor) { patienceFactor_ = factor; }
  IStationOwner* GetBoard() const { return board_; }
  IWidget* GetPatienceWidget() const { return patienceWidget_.get(); }
  IWidget* GetIconWidget() const { return iconWidget_.get(); }
  const std::string& GetMoveDirection() const { return moveDirection_; }
  const std::string& GetMoveAnimationName() const { return moveAnimationName_; }
  const std::string& GetMoodAnimationName() const { return moodAnimationName_; }
  int GetSegmentTime() const { return segmentTime_; }
  int GetSpeed() const { return speed_; }

  // "1" for up to 2 hearts, "3" for 3 or 4, "5" for 5.
  static std::string PatienceClass(int hearts);
  // "down"/"up" when the move is more vertical than horizontal, else
  // "left"/"right" (equal moves are horizontal).
  static std::string Direction(int dx, int dy);
  // round(1000 * distance / max(speed, 1)), at least 1 ms.
  static int SegmentTime(int dx, int dy, int speed);

 private:
  Value TypeParam(const std::string& name, const Value& def) const;
  IWidgetOwner* BoardOwner() const;
  void SetHearts(int hearts, bool initial);
  void ApplyBlink(TPatience::Blink blink);
  void ShowAlert();
  // base + "_locale" when the client can find such a sound, else base,
  // panned by the client's place.
  void PlayLocaleSound(const std::string& base);
  void RefreshMood();
  void RemoveMoodAnimation();
  void RemoveMoveAnimation();
  void TakeMoveAnimation(const std::string& direction);
  void RemoveIcon();
  void PlaceVipBadge();
  void RemoveChildWidget(const Ref<IWidget>& widget);
  // Notifications.
  void WalkRoute(const Ref<IParamCollection>& params);
  void WalkStraight(const Ref<IParamCollection>& params);
  void Wait(const Ref<IParamCollection>& params);
  void StartSegment();
  void AdvanceWalk(int dt);
  // The walk or wait is over: standing, and the board is told.
  void Arrive();
  void DrainPatience(int dt);

  Ref<IClientType> type_;
  int serviceIndex_ = 0;
  Ref<IParamCollection> services_;
  bool highlighted_ = false;
  bool patienceFrozen_ = false;
  bool vip_ = false;
  std::string moodAnimationName_;
  // The board given by Init: it holds its clients and clears them before
  // it goes.
  IStationOwner* board_ = nullptr;
  TPatience patience_;
  double patienceFactor_ = 1.0;
  Ref<IWidget> patienceWidget_;
  int state_ = 0;
  int deadlockMark_ = 0;
  Ref<IWidget> iconWidget_;
  std::string moveDirection_;
  Ref<IWidget> posture_;
  Ref<IStation> station_;
  int speed_ = kDefaultSpeed;
  int segmentTime_ = 0;
  int segmentProgress_ = 0;
  int segmentFromX_ = 0;
  int segmentToX_ = 0;
  int segmentFromY_ = 0;
  int segmentToY_ = 0;
  Ref<ISpotCollection> route_;
  int segmentNumber_ = 0;
  int waitTimer_ = 0;
  int motionMode_ = kStanding;
  Ref<IParamCollection> walkParams_;
  bool patiencePaused_ = false;
  std::string moveAnimationName_;
};

}  // namespace kalio
