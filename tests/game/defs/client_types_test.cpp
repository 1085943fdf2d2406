/*
 * Tests that a client type collection loaded from XML text finds types by name, falls back to a
 * default service probability, saves text that loads back unchanged, and switches between bonus
 * and normal patience. Load parses text and fills a fresh collection through LoadObject. Saved
 * writes a collection under a new "client_types" root and returns its XML. Param reads one
 * parameter of one named type. Each test loads its own collection, so patience changes made in one
 * test never reach another.
 */
#include "game/defs/client_types.h"

#include <gtest/gtest.h>

#include <string>

namespace kalio {
namespace {

// "lady" has "_def" patience values and a probabilities block with default 10, while "student" has
// plain patience values and no block, so each fallback path gets one type.
const char* kTypes = R"(<client_types>
  <client_type name="lady"><properties><param name="init_patience_value_def" value="4"/>
    <param name="patience_rate_def" value="25"/><param name="tip" value="7"/></properties>
    <service_probabilities default="10"><param name="dress" value="80"/><param name="shoes" value="0"/>
    </service_probabilities></client_type>
  <client_type name="student"><properties><param name="init_patience_value" value="5"/>
    <param name="patience_rate" value="45"/></properties></client_type>
</client_types>)";

// A parse failure is recorded as a non-fatal failure and loading still goes on, so the test's
// later checks report what went wrong.
Ref<TClientTypeCollection> Load(const std::string& xml) {
  Ref<TClientTypeCollection> types = CreateWithParams<TClientTypeCollection>();
  Ref<IHierStorage> node = CreateStorageFromUTF8(xml);
  EXPECT_TRUE(node);
  LoadObject(types.get(), node.get());
  return types;
}

// A fresh root holds only this collection, so two saves can be compared as plain strings.
std::string Saved(TClientTypeCollection* types) {
  Ref<IHierStorageRoot> root = CreateRootStorage("client_types");
  types->Save(root->Root().get());
  return root->Root()->GetXml();
}

Value Param(IClientTypeCollection* types, const std::string& type, const std::string& name) {
  return types->GetClientType(Value(type))->GetParams()->Get(name);
}

TEST(ClientTypes, ServiceProbabilitiesFallBackToTheDefault) {
  Ref<TClientTypeCollection> types = Load(kTypes);
  ASSERT_EQ(types->Count(), 2);
  // The XML names the type "lady", so this lookup must ignore case.
  Ref<IClientType> lady = types->GetClientType(Value("LADY"));
  ASSERT_TRUE(lady);
  EXPECT_EQ(lady->GetServiceProbability("dress"), 80);
  // An explicit 0 is kept rather than replaced by the block's default.
  EXPECT_EQ(lady->GetServiceProbability("shoes"), 0);
  // "hat" is not listed, so the default of 10 applies.
  EXPECT_EQ(lady->GetServiceProbability("hat"), 10);
  // With no probabilities block at all, every service gives 0.
  EXPECT_EQ(types->GetClientType(Value("student"))->GetServiceProbability("dress"), 0);
  EXPECT_EQ(Param(types.get(), "lady", "tip").AsString(), "7");
}

TEST(ClientTypes, SaveAndLoadAgainGiveTheSameText) {
  Ref<TClientTypeCollection> types = Load(kTypes);
  const std::string once = Saved(types.get());
  // If the default were dropped on save, "hat" would read 0 after reloading instead of 10.
  EXPECT_NE(once.find("default=\"10\""), std::string::npos) << once;
  Ref<TClientTypeCollection> again = Load(once);
  // The second save must match the first byte for byte, so load followed by save changes nothing.
  EXPECT_EQ(Saved(again.get()), once);
  EXPECT_EQ(again->GetClientType(Value("lady"))->GetServiceProbability("hat"), 10);
}

TEST(ClientTypes, NormalAndBonusPatience) {
  Ref<TClientTypeCollection> types = Load(kTypes);
  // Bonus patience gives both types 3 and 60, whatever their own values are.
  types->SetBonusPatience();
  for (const char* type : {"lady", "student"}) {
    EXPECT_EQ(Param(types.get(), type, "init_patience_value").AsInt(), 3) << type;
    EXPECT_EQ(Param(types.get(), type, "patience_rate").AsInt(), 60) << type;
  }
  // Normal patience comes back from the "_def" values, so "lady" returns to 4 and 25.
  types->SetNormalPatience();
  EXPECT_EQ(Param(types.get(), "lady", "init_patience_value").AsInt(), 4);
  EXPECT_EQ(Param(types.get(), "lady", "patience_rate").AsInt(), 25);
  // Without its "_def" values a type keeps nothing of the bonus level: a
  // client of it takes the client's defaults.
  EXPECT_TRUE(Param(types.get(), "student", "init_patience_value").IsUnassigned());
  EXPECT_TRUE(Param(types.get(), "student", "patience_rate").IsUnassigned());
}

}  // namespace
}  // namespace kalio
