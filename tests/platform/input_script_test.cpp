/*
 * Checks how input scripts are parsed and turned into window messages. ParseInputScript turns text
 * into commands that carry their line numbers, or into an error naming the file and line.
 * LoadInputScript does the same from a file on disk. KeyMessages, TypeMessages, ClickMessages,
 * DragMessages and MessagesFor turn chords, text and gestures into the messages a keyboard and
 * mouse would send. The expected messages are built with M, kDown, kUp and At, and SameMessages
 * compares them field by field.
 */
#include "platform/input_script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace kalio::platform {
namespace {

// Builds an expected message. The fourth field is left 0 because SameMessages never compares it.
Message M(uint32_t message, uint64_t wParam, int64_t lParam) { return Message{message, wParam, lParam, 0}; }
const int64_t kDown = 1;
// kDown is an lParam with a repeat count of 1. kUp also sets bits 30 and 31, which key-up messages
// carry.
const int64_t kUp = 1 | (int64_t{1} << 30) | (int64_t{1} << 31);
int64_t At(int x, int y) { return MakeMouseLParam(x, y); }

::testing::AssertionResult SameMessages(const std::vector<Message>& got, const std::vector<Message>& want) {
  auto text = [](const std::vector<Message>& ms) {
    std::string s;
    for (const auto& m : ms)
      s += "{" + std::to_string(m.message) + "," + std::to_string(m.wParam) + "," + std::to_string(m.lParam) +
           "} ";
    return s;
  };
  // The lengths must match first. The loop then stops at the first message that differs and
  // ignores each message's fourth field.
  bool same = got.size() == want.size();
  for (size_t i = 0; same && i < got.size(); ++i)
    same = got[i].message == want[i].message && got[i].wParam == want[i].wParam &&
           got[i].lParam == want[i].lParam;
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\n  got:      " << text(got) << "\n  expected: " << text(want);
}

TEST(InputScript, ParsesEveryCommandWithItsLine) {
  // Covers several lexing cases: a leading UTF-8 byte-order mark, CRLF and LF endings, comment and
  // blank lines, leading spaces, and names in any letter case.
  const char* text =
      "\xEF\xBB\xBF# A short session\r\n"
      "\n"
      "wait 1500\r\n"
      "  move 10 20\n"
      "click 320 240\n"
      "rclick 5 6 Ctrl+Shift\n"
      "drag 1 2 300 400\n"
      "key alt+ENTER\n"
      "type  Hello #1 \n"
      "screenshot shots/first.PNG\n"
      "clickwidget window:/main/button_play\n"
      "expect-screen GS_Main\n"
      "Set-Option music off\n"
      "quit\n";
  ScriptParseResult r = ParseInputScript(text, "session.txt");
  ASSERT_TRUE(r.ok) << r.error;
  const auto& c = r.script.commands;
  ASSERT_EQ(c.size(), 12u);
  EXPECT_EQ(r.script.fileName, "session.txt");

  EXPECT_EQ(c[0].kind, ScriptCommandKind::Wait);
  EXPECT_EQ(c[0].line, 3);
  EXPECT_EQ(c[0].numbers, std::vector<int>{1500});
  EXPECT_EQ(c[1].kind, ScriptCommandKind::Move);
  EXPECT_EQ(c[1].numbers, (std::vector<int>{10, 20}));
  EXPECT_EQ(c[2].kind, ScriptCommandKind::Click);
  EXPECT_FALSE(c[2].mods.ctrl);
  EXPECT_EQ(c[3].kind, ScriptCommandKind::RightClick);
  EXPECT_TRUE(c[3].mods.ctrl);
  EXPECT_TRUE(c[3].mods.shift);
  EXPECT_EQ(c[4].kind, ScriptCommandKind::Drag);
  EXPECT_EQ(c[4].numbers, (std::vector<int>{1, 2, 300, 400}));
  EXPECT_EQ(c[5].kind, ScriptCommandKind::Key);
  EXPECT_EQ(c[5].key.vk, VK_RETURN);
  EXPECT_TRUE(c[5].key.mods.alt);
  // "type" keeps everything after its one separating blank, "#" included.
  EXPECT_EQ(c[6].kind, ScriptCommandKind::Type);
  EXPECT_EQ(c[6].text, " Hello #1 ");
  EXPECT_EQ(c[7].kind, ScriptCommandKind::Screenshot);
  // The path keeps its case. The .PNG ending is accepted, so the check for .png ignores case.
  EXPECT_EQ(c[7].text, "shots/first.PNG");
  EXPECT_EQ(c[8].kind, ScriptCommandKind::ClickWidget);
  EXPECT_EQ(c[8].text, "window:/main/button_play");
  EXPECT_EQ(c[9].kind, ScriptCommandKind::ExpectScreen);
  EXPECT_EQ(c[9].text, "GS_Main");
  // With no list of known extensions, an unrecognised command becomes an Extension. Its name is
  // lowered, and its arguments are split on blanks and keep their case.
  EXPECT_EQ(c[10].kind, ScriptCommandKind::Extension);
  EXPECT_EQ(c[10].name, "set-option");
  EXPECT_EQ(c[10].args, (std::vector<std::string>{"music", "off"}));
  EXPECT_EQ(c[11].kind, ScriptCommandKind::Quit);
  EXPECT_EQ(c[11].line, 14);
}

// Each error starts with the file name and the 1-based line. wait accepts 0 to 2147483647,
// coordinates accept 0 to 65535, and a click takes only Ctrl, Shift or Ctrl+Shift.
TEST(InputScript, ErrorsNameFileLineAndReason) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"wait\n", "s.txt:1: wait needs one number of milliseconds"},
      {"# c\nwait -5\n", "s.txt:2: '-5' is not a number from 0 to 2147483647"},
      {"wait 10ms\n", "s.txt:1: '10ms' is not a number from 0 to 2147483647"},
      {"click 10\n", "s.txt:1: click needs X and Y"},
      {"move 1 2 3\n", "s.txt:1: move needs X and Y"},
      {"click 70000 1\n", "s.txt:1: '70000' is not a number from 0 to 65535"},
      {"rclick 1 2 Alt\n", "s.txt:1: 'Alt' is not Ctrl, Shift or Ctrl+Shift"},
      {"drag 1 2 3\n", "s.txt:1: drag needs X1 Y1 X2 Y2"},
      {"key\n", "s.txt:1: key needs one key name, such as Enter or Ctrl+S"},
      {"key Hyper+A\n", "s.txt:1: unknown key 'Hyper+A'"},
      {"key F13\n", "s.txt:1: unknown key 'F13'"},
      {"key Ctrl+Ctrl+A\n", "s.txt:1: unknown key 'Ctrl+Ctrl+A'"},
      {"key Alt+F4\n", "s.txt:1: 'Alt+F4' gives no message"},
      {"type\n", "s.txt:1: type needs text"},
      {"screenshot shot.jpg\n", "s.txt:1: screenshot needs a file name ending in .png"},
      {"quit now\n", "s.txt:1: quit takes no arguments"},
      {"clickwidget\n", "s.txt:1: clickwidget needs a widget path"},
  };
  // Any error fails the whole parse: ok is false and no commands are kept.
  for (const auto& c : cases) {
    ScriptParseResult r = ParseInputScript(c.text, "s.txt");
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
    EXPECT_TRUE(r.script.commands.empty());
  }
  // A file that cannot be read gives an error that names the path, with no line number.
  EXPECT_EQ(LoadInputScript("/nonexistent/dir/s.txt").error, "/nonexistent/dir/s.txt: cannot read");

  // A player that names its extensions gets typos reported while parsing.
  std::vector<std::string> known{"set-option"};
  // With a known list, names match in any case. Any other name is an error at its line, where
  // without the list it would become an Extension.
  EXPECT_TRUE(ParseInputScript("SET-OPTION music off\n", "s.txt", &known).ok);
  ScriptParseResult typo = ParseInputScript("wait 1\nclik 1 2\n", "s.txt", &known);
  EXPECT_FALSE(typo.ok);
  EXPECT_EQ(typo.error, "s.txt:2: unknown command 'clik'");
}

TEST(InputScript, LoadsFromAFile) {
  std::string path = ::testing::TempDir() + "kalio_script_" + std::to_string(getpid()) + ".txt";
  std::ofstream(path) << "wait 5\nbogus-command\nkey Esc\n";
  ScriptParseResult r = LoadInputScript(path);
  // The file is removed before the assertions run, so a failure does not leave it behind.
  std::remove(path.c_str());
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.script.commands.size(), 3u);
  EXPECT_EQ(r.script.commands[1].kind, ScriptCommandKind::Extension);
  EXPECT_EQ(r.script.commands[1].line, 2);
  EXPECT_EQ(r.script.fileName, path);
}

// An unparsable chord fails the test, but a default KeyChord is still returned.
KeyChord Chord(const char* text) {
  KeyChord k;
  EXPECT_TRUE(ParseKeyChord(text, k)) << text;
  return k;
}

TEST(InputScript, KeysGiveWhatAKeyboardGives) {
  // A letter gives a key-down with the upper-case virtual key, a WM_CHAR with the typed character,
  // then a key-up. With Shift, Shift goes down first, comes up last and makes the character upper
  // case.
  EXPECT_TRUE(SameMessages(KeyMessages(Chord("a")),
                           {M(WM_KEYDOWN, 'A', kDown), M(WM_CHAR, 'a', kDown), M(WM_KEYUP, 'A', kUp)}));
  EXPECT_TRUE(SameMessages(KeyMessages(Chord("Shift+a")),
                           {M(WM_KEYDOWN, VK_SHIFT, kDown), M(WM_KEYDOWN, 'A', kDown), M(WM_CHAR, 'A', kDown),
                            M(WM_KEYUP, 'A', kUp), M(WM_KEYUP, VK_SHIFT, kUp)}));
  // Ctrl+S, F10 and PageDown produce no WM_CHAR, while Escape produces character 27.
  EXPECT_TRUE(
      SameMessages(KeyMessages(Chord("Ctrl+S")), {M(WM_KEYDOWN, VK_CONTROL, kDown), M(WM_KEYDOWN, 'S', kDown),
                                                  M(WM_KEYUP, 'S', kUp), M(WM_KEYUP, VK_CONTROL, kUp)}));
  EXPECT_TRUE(
      SameMessages(KeyMessages(Chord("Escape")),
                   {M(WM_KEYDOWN, VK_ESCAPE, kDown), M(WM_CHAR, 27, kDown), M(WM_KEYUP, VK_ESCAPE, kUp)}));
  EXPECT_TRUE(SameMessages(KeyMessages(Chord("f10")), {M(WM_KEYDOWN, 121, kDown), M(WM_KEYUP, 121, kUp)}));
  EXPECT_TRUE(SameMessages(KeyMessages(Chord("PageDown")), {M(WM_KEYDOWN, 34, kDown), M(WM_KEYUP, 34, kUp)}));
  // Alt + key is the keyboard-menu command only.
  EXPECT_TRUE(SameMessages(KeyMessages(Chord("Alt+D")), {M(WM_SYSCOMMAND, SC_KEYMENU, 'd')}));
  // The lParam holds the character in its case: Shift+Alt+D gives 'D' where Alt+D gives 'd', and
  // Enter gives 13.
  EXPECT_TRUE(SameMessages(KeyMessages(Chord("Shift+Alt+D")), {M(WM_SYSCOMMAND, SC_KEYMENU, 'D')}));
  EXPECT_TRUE(SameMessages(KeyMessages(Chord("Alt+Enter")), {M(WM_SYSCOMMAND, SC_KEYMENU, 13)}));
}

TEST(InputScript, TypingText) {
  // Letters, digits and space become full keystrokes, with upper-case letters wrapped in Shift.
  // Other characters, including the two-byte sequence, become a bare WM_CHAR holding their code
  // point.
  EXPECT_TRUE(SameMessages(
      TypeMessages("aB 7\xC3\xA9!"),
      {M(WM_KEYDOWN, 'A', kDown), M(WM_CHAR, 'a', kDown), M(WM_KEYUP, 'A', kUp),
       M(WM_KEYDOWN, VK_SHIFT, kDown), M(WM_KEYDOWN, 'B', kDown), M(WM_CHAR, 'B', kDown),
       M(WM_KEYUP, 'B', kUp), M(WM_KEYUP, VK_SHIFT, kUp), M(WM_KEYDOWN, VK_SPACE, kDown),
       M(WM_CHAR, ' ', kDown), M(WM_KEYUP, VK_SPACE, kUp), M(WM_KEYDOWN, '7', kDown), M(WM_CHAR, '7', kDown),
       M(WM_KEYUP, '7', kUp), M(WM_CHAR, 0xE9, kDown), M(WM_CHAR, '!', kDown)}));
  // Beyond the basic plane: a surrogate pair.
  EXPECT_TRUE(
      SameMessages(TypeMessages("\xF0\x9F\x91\x97"), {M(WM_CHAR, 0xD83D, kDown), M(WM_CHAR, 0xDC57, kDown)}));
  // A broken sequence types the replacement character and goes on.
  EXPECT_TRUE(SameMessages(TypeMessages("\xC3("), {M(WM_CHAR, 0xFFFD, kDown), M(WM_CHAR, '(', kDown)}));
}

TEST(InputScript, MouseGestures) {
  EXPECT_TRUE(SameMessages(ClickMessages(100, 200, 0),
                           {M(WM_MOUSEMOVE, 0, At(100, 200)), M(WM_LBUTTONDOWN, MK_LBUTTON, At(100, 200)),
                            M(WM_LBUTTONUP, 0, At(100, 200))}));
  KeyModifiers ctrl;
  ctrl.ctrl = true;
  // With Ctrl, the key goes down before the gesture and up after it, and MK_CONTROL is in every
  // mouse wParam. Button 1 is the right button.
  EXPECT_TRUE(SameMessages(ClickMessages(3, 4, 1, ctrl),
                           {M(WM_KEYDOWN, VK_CONTROL, kDown), M(WM_MOUSEMOVE, MK_CONTROL, At(3, 4)),
                            M(WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, At(3, 4)),
                            M(WM_RBUTTONUP, MK_CONTROL, At(3, 4)), M(WM_KEYUP, VK_CONTROL, kUp)}));
  // The expected points fit start + (end - start) * i / steps with integer division. For x that is
  // 10 + (-10)/3 = 7, then 10 + (-20)/3 = 4, ending at (0,40) before the release.
  EXPECT_TRUE(SameMessages(DragMessages(10, 10, 0, 40, 3),
                           {M(WM_MOUSEMOVE, 0, At(10, 10)), M(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10)),
                            M(WM_MOUSEMOVE, MK_LBUTTON, At(7, 20)), M(WM_MOUSEMOVE, MK_LBUTTON, At(4, 30)),
                            M(WM_MOUSEMOVE, MK_LBUTTON, At(0, 40)), M(WM_LBUTTONUP, 0, At(0, 40))}));

  ScriptParseResult r = ParseInputScript("rclick 7 8\ndrag 0 0 8 8\nwait 3\n", "m.txt");
  ASSERT_TRUE(r.ok) << r.error;
  // Script commands give the same messages as the direct helpers: rclick matches ClickMessages
  // with button 1, and wait gives none.
  EXPECT_TRUE(SameMessages(MessagesFor(r.script.commands[0]), ClickMessages(7, 8, 1)));
  EXPECT_EQ(MessagesFor(r.script.commands[1]).size(), 2u + 8u + 1u);  // move, down, 8 moves, up
  EXPECT_TRUE(MessagesFor(r.script.commands[2]).empty());
}

}  // namespace
}  // namespace kalio::platform
