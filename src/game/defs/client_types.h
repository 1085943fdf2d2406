// Client types: the kinds of client a level sends in, each a parameter set
// with the chances of the services it asks for. The main screen holds the
// collection and publishes it as "ClientTypes".
#pragma once

#include <string>

#include "framework/params.h"
#include "game/game_interfaces.h"

namespace kalio {

// "client_type": parameters ("properties") and "service_probabilities"
// (service name -> percentage, with "default" for the services it does not
// list).
class TClientType : public TParamsPropertyObject, public virtual IClientType {
 public:
  static constexpr const char* kProbabilities = "service_probabilities";

  void Create() override;
  int GetServiceProbability(const std::string& service) const override;
  Ref<IParamCollection> GetServiceProbabilities() const { return probabilities_; }
  int GetDefaultProbability() const { return default_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

 private:
  Ref<TParamCollection> probabilities_;
  int default_ = 0;
};

// "client_types"/"client_type", keyed by name.
class TClientTypeCollection : public TStaticCreationPersistItemCollection,
                              public virtual IClientTypeCollection {
 public:
  // What a bonus level gives every type.
  static constexpr int kBonusHearts = 3;
  static constexpr int kBonusPatienceRate = 60;

  void Create() override;
  Ref<IClientType> GetClientType(const Value& key) const override;
  bool AddClientType(const Ref<IClientType>& type) override;
  // A type without "init_patience_value_def" or "patience_rate_def" (the
  // data checker reports it) loses its "init_patience_value" or
  // "patience_rate", so that a client of it takes the client's own default
  // rather than whatever the last level left there.
  void SetNormalPatience() override;
  void SetBonusPatience() override;

 protected:
  void AddItem(const Ref<TAbstractObject>& item) override { AddItemByName(item); }
};

}  // namespace kalio
