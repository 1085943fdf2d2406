/*
 * Tests the reference-counted object model. MakeRef builds an object and calls its Create.
 * Supports casts a Ref to an interface that shares the same count, and the object is destroyed
 * when the last Ref goes. TCounter and THolder record their destruction in an int owned by the
 * test. IHolder shows that Ref's counting does not call an interface's own AddRef and Release.
 */
#include "framework/abstract_object.h"

#include <gtest/gtest.h>

namespace kalio {
namespace {

// Virtual inheritance leaves TCounter, which derives from TAbstractObject both directly and
// through ICounter, with a single base and so a single count.
class ICounter : public virtual TAbstractObject {
 public:
  virtual int Count() const = 0;
};

class TCounter : public virtual TAbstractObject, public ICounter {
 public:
  explicit TCounter(int* destroyed) : destroyed_(destroyed) {}
  // Incremented on destruction, so tests see exactly when the last reference went.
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
    // obj and asInterface share one count, hence 2.
    EXPECT_EQ(obj->RefCount(), 2);
    // Dropping obj leaves the interface's reference keeping the object alive.
    obj.reset();
    EXPECT_EQ(destroyed, 0);
    // The move leaves asInterface empty, and the object dies only when moved leaves the scope.
    Ref<ICounter> moved = std::move(asInterface);
    EXPECT_FALSE(asInterface);
  }
  EXPECT_EQ(destroyed, 1);
}

// An interface with operations named like the count's (a manager that
// "releases" what it holds) must not stand in for the count.
class IHolder : public virtual TAbstractObject {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
};

class THolder : public IHolder {
 public:
  explicit THolder(int* destroyed) : destroyed_(destroyed) {}
  ~THolder() override { ++*destroyed_; }
  void AddRef() override { ++added; }
  void Release() override { ++released; }
  int added = 0;
  int released = 0;

 private:
  int* destroyed_;
};

TEST(RefTest, AnInterfacesOwnReleaseIsNotTheCount) {
  int destroyed = 0;
  THolder* raw = nullptr;
  {
    // Constructed from a raw pointer, the Ref takes ownership with a count of 1.
    Ref<IHolder> holder(new THolder(&destroyed));
    raw = dynamic_cast<THolder*>(holder.get());
    {
      Ref<IHolder> copy = holder;
      EXPECT_EQ(holder->RefCount(), 2);
    }
    EXPECT_EQ(holder->RefCount(), 1);
    // added and released stay 0 after a Ref is copied and destroyed, so the count never goes
    // through these methods.
    EXPECT_EQ(raw->added, 0);
    EXPECT_EQ(raw->released, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(RefTest, SupportsAnswersNullForOtherInterfaces) {
  class IOther : public virtual TAbstractObject {};
  int destroyed = 0;
  Ref<TAbstractObject> obj = MakeRef<TCounter>(&destroyed);
  // An object that lacks the interface yields an empty Ref.
  EXPECT_FALSE(Supports<IOther>(obj));
  EXPECT_TRUE(Supports<ICounter>(obj));
}

}  // namespace
}  // namespace kalio
