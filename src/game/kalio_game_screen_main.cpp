/*
 * Builds the menu screen's six definition collections, reads and writes each under its own storage
 * tag, and exposes them as parameters of the owning game while the screen has an owner. It
 * withdraws them when the owner changes, when widgets are released and when the screen hides. It
 * republishes them when the screen shows again. On show, and after any child screen closes, it
 * checks for a current player profile. The new-user dialog's result creates and selects a profile,
 * and a closing map screen leads to the high-score screen.
 */
#include "game/kalio_game_screen_main.h"

#include "framework/multi_languages.h"
#include "platform/messages.h"
#include "shell/user_profile.h"

namespace kalio {

namespace {
constexpr uint64_t kEscapeKey = 27;
}  // namespace

void TKalioGameScreenMain::Create() {
  TGameScreen::Create();
  // Every later step dereferences these collections, so Create must run before DoLoad, DoSave or
  // Published.
  levels_ = CreateWithParams<TLevelDefRefCollection>();
  salons_ = CreateWithParams<TSalonDefCollection>();
  services_ = CreateWithParams<TServiceCollection>();
  clientTypes_ = CreateWithParams<TClientTypeCollection>();
  stationTypes_ = CreateWithParams<TStationTypeCollection>();
  hints_ = CreateWithParams<THintCollection>();
}

Ref<ILevelDefRefCollection> TKalioGameScreenMain::GetLevels() const { return levels_; }
Ref<ISalonDefCollection> TKalioGameScreenMain::GetSalons() const { return salons_; }
Ref<IServiceCollection> TKalioGameScreenMain::GetServices() const { return services_; }
Ref<IClientTypeCollection> TKalioGameScreenMain::GetClientTypes() const { return clientTypes_; }
Ref<IStationTypeCollection> TKalioGameScreenMain::GetStationTypes() const { return stationTypes_; }

void TKalioGameScreenMain::DoLoad(IHierStorage* node) {
  TGameScreen::DoLoad(node);
  // Each collection reads from the child node named by its own storage tag, so the order of this
  // list does not matter.
  for (TPersistCollection* collection :
       {static_cast<TPersistCollection*>(levels_.get()), static_cast<TPersistCollection*>(salons_.get()),
        static_cast<TPersistCollection*>(services_.get()),
        static_cast<TPersistCollection*>(clientTypes_.get()),
        static_cast<TPersistCollection*>(stationTypes_.get()),
        static_cast<TPersistCollection*>(hints_.get())})
    LoadObjectChild(collection, node, collection->GetStorageTag(), 0);
}

void TKalioGameScreenMain::DoSave(IHierStorage* node) {
  TGameScreen::DoSave(node);
  // The same six collections and tags as DoLoad, so a saved node loads back into the same
  // collections.
  for (TPersistCollection* collection :
       {static_cast<TPersistCollection*>(levels_.get()), static_cast<TPersistCollection*>(salons_.get()),
        static_cast<TPersistCollection*>(services_.get()),
        static_cast<TPersistCollection*>(clientTypes_.get()),
        static_cast<TPersistCollection*>(stationTypes_.get()),
        static_cast<TPersistCollection*>(hints_.get())})
    SaveObjectChild(collection, node, collection->GetStorageTag());
}

std::vector<std::pair<const char*, Ref<TAbstractObject>>> TKalioGameScreenMain::Published() const {
  // Each typed collection is rewrapped under the common object type; a collection not yet created
  // gives an empty Ref, which Publish and Withdraw skip.
  return {{kClientTypesParam, Ref<TAbstractObject>(clientTypes_.get())},
          {kStationTypesParam, Ref<TAbstractObject>(stationTypes_.get())},
          {kSalonsDefParam, Ref<TAbstractObject>(salons_.get())},
          {kLevelDefRefsParam, Ref<TAbstractObject>(levels_.get())},
          {kServicesParam, Ref<TAbstractObject>(services_.get())},
          {kHintsParam, Ref<TAbstractObject>(hints_.get())}};
}

void TKalioGameScreenMain::Publish() {
  if (!owner_) return;
  for (const auto& [name, collection] : Published())
    if (collection) owner_->SetParam(name, Value(collection));
}

void TKalioGameScreenMain::Withdraw() {
  if (!owner_) return;
  Ref<IParamCollection> params = owner_->GetParams();
  if (!params) return;
  for (const auto& [name, collection] : Published())
    if (collection && params->Get(name).AsObject() == collection) params->Delete(Value(name));
}

// The game gives every screen its owner before it loads any screen's
// widgets: a board attaching then finds the collections already there.
void TKalioGameScreenMain::SetOwner(IGameScreenOwner* owner) {
  // Withdrawing before the base switches owner_ clears the old owner's parameters. Setting the
  // same owner again skips the withdrawal, and Publish simply overwrites the same names.
  if (owner != owner_) Withdraw();
  TGameScreen::SetOwner(owner);
  Publish();
}

void TKalioGameScreenMain::ReleaseWidgets() {
  // Withdraw runs before the base call, while owner_ is still in place.
  Withdraw();
  TGameScreen::ReleaseWidgets();
}

void TKalioGameScreenMain::Hide() {
  Withdraw();
  TGameScreen::Hide();
}

void TKalioGameScreenMain::OnShow(const IParamCollection* params) {
  TGameScreen::OnShow(params);
  // Republishes what Hide withdrew.
  Publish();
  // The greeting is in place before the window appears.
  CheckProfile(true);
}

void TKalioGameScreenMain::OnShown(const IParamCollection* params) {
  TGameScreen::OnShown(params);
  // The name prompt waits for the window's show effect: only the top screen
  // is updated, so an effect covered at once would stay half-done, leaving
  // the menu half-faded over the loading screen's last picture.
  CheckProfile();
}

void TKalioGameScreenMain::OnChildClosed(const std::string& name, const IParamCollection* params) {
  TGameScreen::OnChildClosed(name, params);
  if (!owner_) return;
  TUserProfileCollection* profiles = owner_->GetUserProfiles();
  // Only the new-user dialog's result, with a non-empty "user_name", creates or reuses that
  // profile. It makes the profile current and saves all profiles.
  if (name == kNewUserScreen && params && profiles) {
    const std::string userName = params->GetParamValue("user_name", Value("")).AsString();
    if (!userName.empty()) {
      profiles->GetOrCreate(userName);
      profiles->SetCurrent(userName);
      profiles->SaveUserProfiles(GetEngine());
    }
  }
  // If the dialog closed with an empty name, CheckProfile reopens it as necessary, and the map
  // check below is skipped.
  if (!CheckProfile()) return;
  if (name == kMapScreen)
    owner_->ShowScreen(kHighScoresScreen, ParamsFromString("\\ShowNewRecord=yes").get());
}

bool TKalioGameScreenMain::HandleKey(uint32_t message, uint64_t key, int64_t flags) {
  // Key-ups and any key other than Escape go to the base handling.
  if (message != kMsgKeyDown || key != kEscapeKey) return TGameScreen::HandleKey(message, key, flags);
  Ref<IWidget> focused = focus_;
  // The focused widget may consume Escape first.
  if (focused && focused->HandleKey(message, key, flags)) return true;
  // Escape asks, as the quit button does; a key held down asks once.
  if ((flags & platform::kKeyRepeatBit) == 0 && owner_) owner_->ShowScreen(kQuitScreen, nullptr);
  // Escape is reported handled even when repeated, so the base never sees it.
  return true;
}

bool TKalioGameScreenMain::CheckProfile(bool greetOnly) {
  if (!owner_) return false;
  TUserProfileCollection* profiles = owner_->GetUserProfiles();
  // A missing profile collection is treated like having no current player.
  Ref<IUserProfile> current = profiles ? profiles->GetCurrent() : nullptr;
  if (!current) {
    if (greetOnly) return false;
    owner_->ShowScreen(kNewUserScreen, ParamsFromString("\\Necessary=yes").get());
    return false;
  }
  SetLanguageMacro("username", current->GetName());
  if (Ref<IWidget> welcome = FindWidget("welcome_message"))
    welcome->SetPropertyValue("text_utf8", Value(current->IsNewPlayer() ? kWelcomeNew : kWelcomeBack));
  // A profile without a "ShowHints" value yields "yes".
  owner_->SetUserParam("ShowHints", current->GetParams()->GetParamValue("ShowHints", Value("yes")));
  return true;
}

}  // namespace kalio
