/*
 * Tests the language table: loading a default or named language file, and Translate expanding
 * %key% references from macros and table entries, %% escapes, system error keys and
 * self-referencing entries cut off at a depth limit. The free functions working on a process-wide
 * table are covered as well. The fixture points the default language file at lang\default.lng
 * inside the test's app folder and restores the previous path afterwards. Files are written with
 * Put before each load.
 */
#include "framework/multi_languages.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>

#include "storage_fixture.h"

namespace kalio {
namespace {

// Builds the smallest accepted file: a lang element with id and name around a strings element.
std::string LangFile(const std::string& id, const std::string& strings) {
  return "<lang id=\"" + id + "\" name=\"Test\"><strings>" + strings + "</strings></lang>";
}

class MultiLanguagesTest : public testing_support::AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    // The default path is process-wide, so it is saved here and put back in TearDown.
    previousDefault_ = DefaultLanguageFile();
    SetDefaultLanguageFile("lang\\default.lng");
  }
  void TearDown() override {
    SetDefaultLanguageFile(previousDefault_);
    AppFolderTest::TearDown();
  }
  // Loads one default file holding these string elements.
  void Load(const std::string& strings) {
    Put("lang/default.lng", LangFile("1", strings));
    // An empty name loads only the default file.
    ASSERT_TRUE(table_.LoadLanguage(""));
  }

  TMultiLanguages table_;
  std::string previousDefault_;
};

TEST_F(MultiLanguagesTest, TranslateExpandsKeysMacrosAndPercentSigns) {
  Load(R"(<string name="Label_Player">Player name</string>)"
       R"(<string name="greeting">Hello %username%</string>)"
       R"(<string name="padded">  Two words  </string>)"
       R"(<string name="outer">[%padded%]</string>)"
       R"(<string name="percent">50%%</string>)");
  table_.SetMacro("username", "Ann");
  // This macro's value holds a key, which shows that macro values are not expanded.
  table_.SetMacro("raw", "%greeting%");
  struct Case {
    const char* text;
    const char* expected;
  };
  // Keys found neither in macros nor in the table expand to nothing, and a single % without a
  // closing one is kept as written.
  const Case cases[] = {
      {"plain text", "plain text"},
      {"%%", "%"},
      {"100%", "100%"},
      {"a%b", "a%b"},
      {"100%% sure", "100% sure"},
      {"%label_player%:", "Player name:"},  // the table ignores case
      {"%LABEL_PLAYER%", "Player name"},
      {"%missing%", ""},
      {"[%missing%]", "[]"},
      {"%greeting%!", "Hello Ann!"},  // entries expand their own keys
      {"%percent%", "50%"},
      {"%raw%", "%greeting%"},  // a macro's value is not expanded
      {"%outer%", "[  Two words  ]"},
      {"%0x0%", ""},
      {"%0x%", ""},
      {"%0xabc%", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(table_.Translate(c.text), c.expected) << c.text;
  // Trimming applies to every expanded entry, nested ones too.
  EXPECT_EQ(table_.Translate("%outer%", true), "[Two words]");
  EXPECT_EQ(table_.Translate(" %padded% ", true), " Two words ");
}

TEST_F(MultiLanguagesTest, MacrosMatchCaseWhileSettingThemIgnoresIt) {
  Load(R"(<string name="username">from the table</string>)");
  // Setting ignores case, so the second call replaces the first macro.
  table_.SetMacro("Username", "Bob");
  table_.SetMacro("username", "Ann");
  EXPECT_EQ(table_.Translate("%username%"), "Ann");
  // One macro is left, spelled "username": "Username" goes to the table.
  EXPECT_EQ(table_.Translate("%Username%"), "from the table");
}

TEST_F(MultiLanguagesTest, SystemErrorKeyGivesTheSystemMessage) {
  Load("");
  // The expected text comes from the platform's message for code 2, the code written as "%0x2%".
  const std::string expected = std::system_category().message(2);
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(table_.Translate("<%0x2%>"), "<" + expected + ">");
}

TEST_F(MultiLanguagesTest, EntriesThatContainTheirOwnKeyStopAtTheDepthLimit) {
  Load(R"(<string name="self">a%self%</string>)"
       R"(<string name="ping">%pong%</string><string name="pong">%PING%</string>)");
  // Each expansion adds one "a" until the depth limit, where the key is left as written.
  EXPECT_EQ(table_.Translate("%self%"), std::string(kMaxTranslateDepth, 'a') + "%self%");
  // A cycle through two entries ends on the key as the deepest entry wrote
  // it: the limit is even, so the deepest entry is the one after the first.
  EXPECT_EQ(table_.Translate("%ping%"), "%PING%");
  // Starting at pong, the deepest entry is ping, which writes "%pong%", and the text around it is
  // kept.
  EXPECT_EQ(table_.Translate("x%pong%y"), "x%pong%y");
}

TEST_F(MultiLanguagesTest, LoadingReadsIdNameAndStringsInOrder) {
  Put("lang/default.lng", R"(<lang id="7" name="English"><strings>)"
                          R"(<string name="k">first</string><string name="K">second</string>)"
                          R"(<string name="">nameless</string><string>no name</string>)"
                          R"(<string name="amp">a &amp; b</string></strings></lang>)");
  ASSERT_TRUE(table_.LoadLanguage(""));
  EXPECT_EQ(table_.Id(), "7");
  EXPECT_EQ(table_.Name(), "English");
  // "k" and "K" are one key, and the later value wins; strings with an empty name or no name are
  // skipped, so 2 remain; "&amp;" is read back as "&".
  EXPECT_EQ(table_.StringCount(), 2u);
  EXPECT_EQ(table_.GetString("k"), "second");
  EXPECT_EQ(table_.GetString("amp"), "a & b");
}

TEST_F(MultiLanguagesTest, NamedLanguageLoadsOverTheDefaultFile) {
  Put("lang/default.lng", LangFile("1", R"(<string name="a">A</string><string name="b">B</string>)"));
  Put("Languages/de.lng", LangFile("2", R"(<string name="b">Be</string>)"));
  // The named file loads over the default one: "a" stays A from the default file, "b" becomes Be,
  // and the Id is taken from the named file.
  ASSERT_TRUE(table_.LoadLanguage("de"));
  EXPECT_EQ(table_.Translate("%a%%b%"), "ABe");
  EXPECT_EQ(table_.Id(), "2");
  // An installed language names its own file.
  table_.AddLanguage("Deutsch", "lang\\other.lng");
  Put("lang/other.lng", LangFile("3", R"(<string name="a">Ah</string>)"));
  ASSERT_TRUE(table_.LoadLanguage("Deutsch"));
  EXPECT_EQ(table_.Translate("%a%%b%"), "AhB");
  // A language that is not there leaves the default one.
  EXPECT_TRUE(table_.LoadLanguage("xx"));
  EXPECT_EQ(table_.Translate("%a%%b%"), "AB");
}

TEST_F(MultiLanguagesTest, BrokenOrMissingFilesLeaveAnEmptyTable) {
  Load(R"(<string name="a">A</string>)");
  struct Case {
    const char* what;
    const char* bytes;  // nullptr: no file at all
  };
  const Case cases[] = {
      {"missing", nullptr},
      {"not xml", "<lang id=\"1\"><strings>"},
      {"no strings element", "<lang id=\"1\" name=\"x\"><string name=\"a\">A</string></lang>"},
  };
  // Each case deletes the file, may write broken bytes, and resets the resource reader before
  // loading again; after each failure the table must be empty and a key must expand to nothing.
  for (const Case& c : cases) {
    std::filesystem::remove(std::filesystem::path(root_) / "lang/default.lng");
    if (c.bytes) Put("lang/default.lng", c.bytes);
    ResetResourceReader();
    EXPECT_FALSE(table_.LoadLanguage("")) << c.what;
    EXPECT_EQ(table_.StringCount(), 0u) << c.what;
    EXPECT_EQ(table_.Translate("%a% stays"), " stays") << c.what;
  }
}

TEST_F(MultiLanguagesTest, FreeFunctionsUseTheProcessWideTable) {
  Put("lang/default.lng", LangFile("en", R"(<string name="hi">Hello %who%</string>)"));
  // Destroying the table first makes the free functions run with no table at all.
  DestroyMultiLanguages();
  // Without the table nothing is translated and nothing loads.
  EXPECT_FALSE(LoadLanguage(""));
  SetLanguageMacro("who", "Ann");
  EXPECT_EQ(Translate("%hi%"), "%hi%");
  EXPECT_EQ(GetLanguageId(), "");

  CreateMultiLanguages();
  EXPECT_TRUE(LoadLanguage(""));
  // The macro is set again once the table exists.
  SetLanguageMacro("who", "Ann");
  EXPECT_EQ(Translate("%hi%!"), "Hello Ann!");
  EXPECT_EQ(Translate(" %hi% ", true), " Hello Ann ");
  EXPECT_EQ(GetLanguageId(), "en");
  DestroyMultiLanguages();
}

}  // namespace
}  // namespace kalio
