#include "framework/abstract_object.h"

#include <gtest/gtest.h>

namespace kalio {
namespace {

class ICounter : public virtual TAbstractObject {
 public:
  virtual int Count() const = 0;
};

class TCounter : public virtual TAbstractObject, public ICounter {
 public:
  explicit TCounter(int* destroyed) : destroyed_(destroyed) {}
  ~TCounter() override { ++*destroyed_; }
  void Create() override { created = true; }
  int Count() const override { return 7; }
  bool created = false;

 private:
  int* destroyed_;
};

TEST(RefTest, LastReferenceDestroysAndInterfacesShareOneCount) {
  int destroyed = 0;
  {
    Ref<TCounter> obj = MakeRef<TCounter>(&destroyed);
    EXPECT_TRUE(obj->created);
    Ref<ICounter> asInterface = Supports<ICounter>(obj);
    ASSERT_TRUE(asInterface);
    EXPECT_EQ(asInterface->Count(), 7);
    EXPECT_EQ(obj->RefCount(), 2);
    obj.reset();
    EXPECT_EQ(destroyed, 0);
    Ref<ICounter> moved = std::move(asInterface);
    EXPECT_FALSE(asInterface);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(RefTest, SupportsAnswersNullForOtherInterfaces) {
  class IOther : public virtual TAbstractObject {};
  int destroyed = 0;
  Ref<TAbstractObject> obj = MakeRef<TCounter>(&destroyed);
  EXPECT_FALSE(Supports<IOther>(obj));
  EXPECT_TRUE(Supports<ICounter>(obj));
}

}  // namespace
}  // namespace kalio
