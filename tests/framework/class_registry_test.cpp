/*
 * Tests the name-based object factory. Classes are registered under names that compare ignoring
 * case. CreateObjectFromString builds an instance from a name with an optional brace group of
 * name=value pairs, and each pair reaches the new object through SetInitParam after Create.
 * TRecorder logs those calls so that CallsOf can compare them. Every test calls RegisterOnce
 * first, because the registry is shared by the whole process and registering a name twice throws.
 */
#include "framework/class_registry.h"

#include <gtest/gtest.h>

#include "framework/log_capture.h"

namespace kalio {
namespace {

// Records each hook the factory calls, in order, so a test can check Create and then every
// parameter as "name=value".
class TRecorder : public virtual TAbstractObject {
 public:
  void Create() override { calls.push_back("Create"); }
  void SetInitParam(const std::string& name, const Value& value) override {
    calls.push_back(name + "=" + value.AsString());
    // Every parameter must arrive as a string value, including a nested group such as t={a=1\b=2}.
    EXPECT_TRUE(value.IsString());
  }
  std::vector<std::string> calls;
};
class TOtherRecorder : public TRecorder {};

// Registered once for the whole test program.
void RegisterOnce() {
  // The static flag matters because a second registration of any of these names throws
  // std::logic_error, and the tests may run in any order.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterObjectClass<TRecorder>("test_recorder");
  RegisterObjectClass<TRecorder>("test_recorder_alias");
  RegisterObjectClass<TOtherRecorder>("test_other_recorder");
}

std::vector<std::string> CallsOf(const Ref<TAbstractObject>& object) {
  auto* r = dynamic_cast<TRecorder*>(object.get());
  return r ? r->calls : std::vector<std::string>{"<none>"};
}

TEST(ClassRegistry, CreatesByNameIgnoringCase) {
  RegisterOnce();
  EXPECT_EQ(CallsOf(CreateObjectFromString("test_recorder")), (std::vector<std::string>{"Create"}));
  EXPECT_EQ(CallsOf(CreateObjectFromString("TEST_Recorder")), (std::vector<std::string>{"Create"}));
  EXPECT_EQ(CallsOf(CreateObjectFromString("test_recorder{}")), (std::vector<std::string>{"Create"}));
  EXPECT_EQ(CallsOf(CreateObjectFromString("test_recorder{left=5\\top=7}")),
            (std::vector<std::string>{"Create", "left=5", "top=7"}));
  // Nested groups reach the object as one value; duplicates arrive in order.
  EXPECT_EQ(CallsOf(CreateObjectFromString("test_recorder{\\t={a=1\\b=2}\\x=1\\x=2}")),
            (std::vector<std::string>{"Create", "t=a=1\\b=2", "x=1", "x=2"}));
}

TEST(ClassRegistry, UnknownOrEmptyTypesGiveNothingSilently) {
  RegisterOnce();
  testing_support::LogCapture log;
  EXPECT_FALSE(CreateObjectFromString("no_such_type"));
  EXPECT_FALSE(CreateObjectFromString("no_such_type{a=1}"));
  EXPECT_FALSE(CreateObjectFromString(""));
  EXPECT_FALSE(CreateObjectFromString("{a=1}"));
  EXPECT_TRUE(log.messages.empty());
}

TEST(ClassRegistry, RegisteredNameIsTheFirstOne) {
  RegisterOnce();
  Ref<TAbstractObject> r = CreateObjectFromString("test_recorder_alias");
  // The alias was registered second for the same class, so the object reports the first name,
  // test_recorder.
  EXPECT_EQ(GetRegisteredName(*r), "test_recorder");
  EXPECT_EQ(GetRegisteredName(*CreateObjectFromString("test_other_recorder")), "test_other_recorder");
  EXPECT_EQ(GetRegisteredName<TAbstractObject>(), "");
}

TEST(ClassRegistry, DuplicateRegistrationIsAnError) {
  RegisterOnce();
  // "Test_Recorder" collides with "test_recorder" because names ignore case; the failed call must
  // leave both earlier registrations as they were.
  EXPECT_THROW(RegisterObjectClass<TOtherRecorder>("Test_Recorder"), std::logic_error);
  EXPECT_EQ(GetRegisteredName<TOtherRecorder>(), "test_other_recorder");
  Ref<TAbstractObject> still = CreateObjectFromString("test_recorder");
  EXPECT_EQ(typeid(*still), typeid(TRecorder));
}

}  // namespace
}  // namespace kalio
