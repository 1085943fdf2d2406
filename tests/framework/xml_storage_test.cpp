/*
 * Tests the XML-backed hierarchical storage: strict parsing, encodings, node values and children,
 * inner content, path lookup, removal, file-backed documents with "_outstorage" fallbacks, the
 * document cache, ciphered files and saving. The file cases run in an application folder from
 * AppFolderTest, clear the storage cache before and after each test, and capture log lines so
 * fallback errors can be counted. A file reference is a string of key=value entries separated by
 * backslashes, where "file" names the document and "cryptkey" gives its cipher key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/cipher.h"
#include "framework/hier_storage.h"
#include "framework/log_capture.h"
#include "platform/trace_log.h"
#include "storage_fixture.h"

namespace kalio {
namespace {

// Shows an unassigned Value distinctly, so it cannot be mistaken for an empty string.
std::string Str(const Value& v) { return v.IsEmpty() ? "<unassigned>" : v.AsString(); }

TEST(XmlStorage, StrictParsing) {
  struct Case {
    const char* text;
    bool ok;
  };
  // A document must hold exactly one root element, which a declaration, comments and whitespace
  // may surround, and three leading bytes before the root are accepted. Text before or after the
  // root, a second root, an unclosed or mismatched tag, or empty input all fail.
  const Case cases[] = {
      {"<a/>", true},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- note -->\n<a x=\"1\"/>\n", true},
      {"\xEF\xBB\xBF<a/>", true},
      {"<a/><b/>", false},
      {"<a/>junk", false},
      {"junk<a/>", false},
      {"", false},
      {"   ", false},
      {"<a>", false},
      {"<a></b>", false},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(static_cast<bool>(CreateStorageFromUTF8(c.text, &error)), c.ok) << c.text;
    // The error text is set exactly when parsing fails.
    EXPECT_EQ(error.empty(), c.ok) << c.text << ": " << error;
  }
}

TEST(XmlStorage, EncodingFollowsTheDeclaration) {
  const std::string body = "<t v=\"caf\xE9\"/>";
  // The declared encoding is converted, so values read back as UTF-8.
  auto ansi = ParseXmlBuffer("<?xml version=\"1.0\" encoding=\"windows-1251\"?>" + body);
  ASSERT_TRUE(ansi);
  EXPECT_EQ(Str(ansi->Root()->ReadValue("v", "")), "caf\xC3\xA9");
  // The same bytes without a declaration are UTF-8 (and stay as they are).
  auto utf = ParseXmlBuffer("<?xml version=\"1.0\" encoding=\"Utf-8\"?><t v=\"caf\xC3\xA9\"/>");
  ASSERT_TRUE(utf);
  EXPECT_EQ(Str(utf->Root()->ReadValue("v", "")), "caf\xC3\xA9");
  // The body alone, with no declaration, still parses.
  EXPECT_TRUE(ParseXmlBuffer(body));
}

TEST(XmlStorage, NodesValuesAndText) {
  auto root = CreateRootStorage("game");
  ASSERT_TRUE(root);
  auto node = root->Root();
  EXPECT_EQ(node->GetNodeName(), "game");
  node->WriteValue("name", "Kalio");
  node->WriteValue("count", 3);
  node->WriteValue("flag", true);
  // Values keep the order they were written in, so "count" is index 1 and the boolean written
  // third reads "yes".
  EXPECT_EQ(node->GetValueCount(), 3);
  EXPECT_EQ(node->GetValueName(1), "count");
  EXPECT_EQ(Str(node->ReadValueAt(2, "")), "yes");
  node->WriteValueAt(1, "4");
  EXPECT_EQ(Str(node->ReadValue("count", "0")), "4");
  node->DeleteValue("count");
  EXPECT_EQ(Str(node->ReadValue("count", "none")), "none");
  // An index past the last value returns the default.
  EXPECT_EQ(Str(node->ReadValueAt(7, "def")), "def");

  node->SetChildText("thousand_separator", " ");
  node->AddChild("item")->WriteValue("name", "first");
  node->AddChild("item")->WriteValue("name", "second");
  EXPECT_EQ(Str(node->GetChildText("missing")), "<unassigned>");
  // Whitespace-only text survives writing and reading back.
  auto back = CreateStorageFromUTF8(root->GetXmlText());
  ASSERT_TRUE(back);
  EXPECT_EQ(Str(back->GetChildText("thousand_separator")), " ");
  EXPECT_EQ(back->GetChildCount("item"), 2);
  // SelectNode filters children by a value named with or without "@", and ".." steps back to the
  // parent.
  EXPECT_EQ(Str(back->SelectNode("item[@name=second]")->ReadValue("name", "")), "second");
  EXPECT_EQ(Str(back->SelectNode("item[name=first]/../item[name=second]")->ReadValue("name", "")), "second");
  EXPECT_FALSE(back->SelectNode("item[name=third]"));
  EXPECT_FALSE(back->SelectNode("nothing/deeper"));
  // Mixed content is written back unchanged (no indentation inside it).
  auto mixed = CreateStorageFromUTF8("<t><p>one <b>two</b> three</p><q>  </q></t>");
  auto again = CreateStorageFromUTF8(GetRootStorage(mixed.get())->GetXmlText());
  ASSERT_TRUE(again);
  // The inner markup of p comes back as written, and the whitespace-only text of q is kept.
  EXPECT_EQ(again->GetChild("p", 0)->GetContent(), "one <b>two</b> three");
  EXPECT_EQ(again->GetChild("q", 0)->GetText(), "  ");
}

TEST(XmlStorage, ContentAndPaths) {
  auto node = CreateStorageFromUTF8(
      "<screen><template><w type=\"image\"/><w type=\"text\"/></template><caption>Hello &amp; bye</caption>"
      "<children><widget name=\"Panel\"><Button/></widget></children><widget name=\"panel\"/></screen>");
  ASSERT_TRUE(node);
  // GetContent returns the children as markup, while GetChildContent returns text with entities
  // resolved.
  EXPECT_EQ(node->GetChild("template", 0)->GetContent(), "<w type=\"image\"/><w type=\"text\"/>");
  EXPECT_EQ(Str(node->GetChildContent("caption")), "Hello & bye");
  // SetContent: XML becomes a child element, anything else text.
  node->SetChildContent("nested", "<inner a=\"1\"><x/></inner>");
  EXPECT_EQ(Str(node->GetChild("nested", 0)->GetChild("inner", 0)->ReadValue("a", "")), "1");
  node->SetChildContent("plain", "just <text");
  EXPECT_EQ(node->GetChild("plain", 0)->GetText(), "just <text");
  // Element name or "name" attribute, ignoring case; the container first.
  auto button = node->FindChildByPath("PANEL/button", "children");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->GetNodeName(), "Button");
  // Without the container, "Panel" is not found; an empty path returns the node itself.
  EXPECT_FALSE(node->FindChildByPath("panel/button", ""));
  EXPECT_EQ(node->FindChildByPath("", "")->GetNodeName(), "screen");
}

TEST(XmlStorage, RemovedChildrenAreNeverHandedOut) {
  auto node = CreateStorageFromUTF8("<list><item n=\"0\"/><item n=\"1\"/><item n=\"2\"/></list>");
  ASSERT_TRUE(node);
  auto other = node->SelectNode(".");  // a second node over the same element
  ASSERT_EQ(other->GetChildCount("item"), 3);
  auto middle = node->GetChild("item", 1);
  node->RemoveChild(middle.get());
  // The other node cached its list before the removal.
  EXPECT_EQ(other->GetChildCount("item"), 2);
  EXPECT_EQ(Str(other->GetChild("item", 1)->ReadValue("n", "")), "2");
  // The removed node stays usable and is not in the written document.
  EXPECT_EQ(Str(middle->ReadValue("n", "")), "1");
  auto root = GetRootStorage(node.get());
  EXPECT_EQ(root->GetXmlText().find("n=\"1\""), std::string::npos);
  // A child added through the other node appears at the end of the first node's list.
  other->AddChild("item")->WriteValue("n", "3");
  EXPECT_EQ(node->GetChildCount("item"), 3);
  EXPECT_EQ(Str(node->GetChild("item", 2)->ReadValue("n", "")), "3");
}

class FileStorageTest : public testing_support::AppFolderTest {
 protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    // Clearing the cache at both ends keeps a document opened by one test from being handed to the
    // next.
    ClearStorageCache();
  }
  void TearDown() override {
    ClearStorageCache();
    AppFolderTest::TearDown();
  }
  testing_support::LogCapture log_;
};

TEST_F(FileStorageTest, OutstorageFallback) {
  Put("data/base.xml",
      "<base width=\"100\" height=\"20\"><item n=\"b0\"/><item n=\"b1\"/><item n=\"b2\"/><item n=\"b3\"/>"
      "<item n=\"b4\"/><sound n=\"s0\"/></base>");
  // level.xml names base.xml as its fallback; the child's fallback puts braces around a path with
  // backslashes.
  Put("data/level.xml",
      "<level _outstorage=\"file=data/base.xml\" height=\"30\"><item n=\"own0\"/><item n=\"own1\"/>"
      "<child _outstorage=\"file={data\\base.xml}\"/><plain/></level>");
  auto node = OpenFileStorage("file=data/level.xml");
  ASSERT_TRUE(node);
  struct ValueCase {
    const char* name;
    const char* expected;
  };
  // A value missing from the node is read from its fallback (width 100), while the node's own
  // height of 30 wins. Depth is in neither, so it gives the default.
  for (const auto& c : {ValueCase{"width", "100"}, ValueCase{"height", "30"}, ValueCase{"depth", "0"}})
    EXPECT_EQ(Str(node->ReadValue(c.name, "0")), c.expected) << c.name;
  struct ChildCase {
    const char* name;
    int index;
    const char* expected;
  };
  // Indices 0 and 1 are level's own items. Past its own count, the fallback is read at the same
  // index, so 3 gives b3, and 5 is beyond both.
  const ChildCase children[] = {
      {"item", 0, "own0"},   {"item", 1, "own1"}, {"item", 3, "b3"},      {"item", 4, "b4"},
      {"item", 5, "<none>"}, {"sound", 0, "s0"},  {"sound", 1, "<none>"},
  };
  for (const auto& c : children) {
    auto child = node->GetChild(c.name, c.index);
    EXPECT_EQ(child ? Str(child->ReadValue("n", "")) : "<none>", c.expected) << c.name << c.index;
  }
  // GetChildCount reports the node's own children when it has any and the fallback's otherwise.
  EXPECT_EQ(node->GetChildCount("item"), 2);   // own children hide the fallback's count
  EXPECT_EQ(node->GetChildCount("sound"), 1);  // none of its own: the fallback's
  // Children check their own "_outstorage" only.
  EXPECT_EQ(Str(node->GetChild("child", 0)->ReadValue("width", "0")), "100");
  EXPECT_EQ(Str(node->GetChild("plain", 0)->ReadValue("width", "0")), "0");
  // Writing never touches the fallback.
  node->WriteValue("width", "50");
  EXPECT_EQ(Str(node->ReadValue("width", "0")), "50");
  // base.xml still reads 100 because the write went only to level's node.
  EXPECT_EQ(Str(OpenFileStorage("file=data/base.xml")->ReadValue("width", "0")), "100");
  EXPECT_TRUE(log_.messages.empty());
}

TEST_F(FileStorageTest, FallbackCyclesAndMissingFiles) {
  Put("self.xml", "<a _outstorage=\"file=self.xml\" v=\"1\"/>");
  Put("a.xml", "<a _outstorage=\"file=b.xml\" v=\"a\"/>");
  Put("b.xml", "<b _outstorage=\"file=a.xml\" w=\"b\"/>");
  Put("lost.xml", "<a _outstorage=\"file=nowhere.xml\" v=\"1\"/>");
  struct Case {
    const char* reference;
    const char* logged;
  };
  // A self-reference, a two-file loop and a missing fallback file each log exactly one line, and
  // the node still opens and returns defaults.
  const Case cases[] = {
      {"file=self.xml", "cycle through [self.xml]"},
      {"file=a.xml", "cycle through [a.xml]"},
      {"file=lost.xml", "can not open file [nowhere.xml]"},
  };
  for (const auto& c : cases) {
    log_.messages.clear();
    auto node = OpenFileStorage(c.reference);
    ASSERT_TRUE(node) << c.reference;
    EXPECT_EQ(Str(node->ReadValue("zzz", "def")), "def");
    ASSERT_EQ(log_.messages.size(), 1u) << c.reference;
    EXPECT_NE(log_.messages[0].find(c.logged), std::string::npos) << log_.messages[0];
  }
  // a.xml reaches b.xml's values, b.xml stops there.
  EXPECT_EQ(Str(OpenFileStorage("file=a.xml")->ReadValue("w", "")), "b");
  // The loop stops at b.xml, so b reads no value from a.
  EXPECT_EQ(Str(OpenFileStorage("file=b.xml")->ReadValue("v", "none")), "none");
}

TEST_F(FileStorageTest, CacheAndEncryptedFiles) {
  Put("data/plain.xml", "<p v=\"1\"/>");
  auto first = OpenFileStorage("file=data/plain.xml");
  ASSERT_TRUE(first);
  Put("data/plain.xml", "<p v=\"2\"/>");
  // The same "file" value gives the same node until the cache is cleared;
  // the key is the value as written.
  EXPECT_EQ(OpenFileStorage("file=data/plain.xml\\cryptkey=").get(), first.get());
  EXPECT_EQ(Str(OpenFileStorage("file=DATA/plain.xml")->ReadValue("v", "")), "2");
  ClearStorageCache();
  auto second = OpenFileStorage("file=data/plain.xml");
  EXPECT_NE(second.get(), first.get());
  EXPECT_EQ(Str(second->ReadValue("v", "")), "2");
  // A node outlives the cache clear while a Ref holds it, and keeps its old content.
  EXPECT_EQ(Str(first->ReadValue("v", "")), "1");  // still alive through its holder

  // The file is stored ciphered with K3y, and the reference's cryptkey decodes it on open.
  Put("data/secret.xml", CipherEncode("<s v=\"hidden\"/>", "K3y"));
  EXPECT_EQ(Str(OpenFileStorage("file=data/secret.xml\\cryptkey=K3y")->ReadValue("v", "")), "hidden");
  EXPECT_FALSE(OpenFileStorage("file=data/other.xml"));
  // A reference with no "file" entry opens nothing.
  EXPECT_FALSE(OpenFileStorage("cryptkey=K3y"));
}

TEST_F(FileStorageTest, SaveCreatesFoldersAndReplacesAtomically) {
  auto root = CreateRootStorage("users");
  root->Root()->AddChild("user")->WriteValue("name", "Ann");
  auto child = root->Root()->GetChild("user", 0);
  // Saving any node writes its whole document.
  ASSERT_TRUE(SaveFileStorage(child.get(), "file=save/deep/users.dat\\cryptkey=pk"));
  const std::string stored = Get("save/deep/users.dat");
  EXPECT_EQ(CipherDecode(stored, "pk"), root->GetXmlText());
  EXPECT_EQ(Str(OpenFileStorage("file={save\\deep\\users.dat}\\cryptkey=pk")
                    ->GetChild("user", 0)
                    ->ReadValue("name", "")),
            "Ann");
  ASSERT_TRUE(SaveFileStorage(root->Root().get(), "file=save/deep/users.dat"));
  EXPECT_EQ(Get("save/deep/users.dat"), root->GetXmlText());
  // A path leaving the application folder, or a reference without "file", is refused.
  EXPECT_FALSE(SaveFileStorage(root->Root().get(), "file=../outside.xml"));
  EXPECT_FALSE(SaveFileStorage(root->Root().get(), "cryptkey=pk"));
  // No temporary file is left behind.
  int files = 0;
  // Exactly one regular file remains after the two saves.
  for (auto& e : std::filesystem::directory_iterator(root_ + "/save/deep")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(FileStorageTest, DocumentsFromResources) {
  Put("data/screens.xml", "<screens><screen name=\"GS_Main\"/></screens>");
  // Resource paths resolve regardless of case and separators, as in the resource reader.
  auto doc = LoadStorageFromResource("Data\\Screens.xml");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->Root()->GetChildCount("screen"), 1);
  EXPECT_FALSE(LoadStorageFromResource("data\\none.xml"));
  // LoadFromString replaces the document's root, and a load that fails returns false.
  EXPECT_TRUE(doc->LoadFromString("<other/>"));
  EXPECT_EQ(doc->Root()->GetNodeName(), "other");
  EXPECT_FALSE(doc->LoadFromString("<broken"));
  EXPECT_TRUE(doc->SaveToStream("data\\out.xml", false));
  EXPECT_EQ(Get("data/out.xml"), doc->GetXmlText());
  // Saving to an embedded res: path is refused.
  EXPECT_FALSE(doc->SaveToStream("res:x\\out.xml", false));
}

}  // namespace
}  // namespace kalio
