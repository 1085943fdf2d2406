// Scripted input: a plain-text file of commands, one per line, that drives a
// run as a player would (see docs/SCRIPTED_INPUT.md). This unit parses the
// text and turns input commands into the window messages a real keyboard and
// mouse would produce; running the commands against the engine (timing,
// screenshots, checks) belongs to the script player.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messages.h"

namespace kalio::platform {

enum class ScriptCommandKind {
  Wait,          // wait MS               numbers = {ms}
  Move,          // move X Y              numbers = {x, y}
  Click,         // click X Y [MODS]      numbers = {x, y}, mods
  RightClick,    // rclick X Y [MODS]     numbers = {x, y}, mods
  Drag,          // drag X1 Y1 X2 Y2      numbers = {x1, y1, x2, y2}
  Key,           // key [Alt+][Ctrl+][Shift+]NAME   key
  Type,          // type TEXT             text (UTF-8, kept verbatim)
  Screenshot,    // screenshot FILE.png   text
  Quit,          // quit
  ClickWidget,   // clickwidget PATH      text
  ExpectScreen,  // expect-screen NAME    text
  Extension,     // anything else: name + args, for the layers above
};

struct KeyModifiers {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
};

struct KeyChord {
  uint32_t vk = 0;
  KeyModifiers mods;
};

struct ScriptCommand {
  ScriptCommandKind kind = ScriptCommandKind::Extension;
  int line = 0;                   // 1-based line in the file
  std::string name;               // the command word as written, lower case
  std::vector<int> numbers;       // numeric arguments
  std::string text;               // the one text argument (rest of the line)
  KeyModifiers mods;              // click and rclick modifiers
  KeyChord key;                   // key
  std::vector<std::string> args;  // Extension: the blank-separated arguments
};

struct InputScript {
  std::string fileName;
  std::vector<ScriptCommand> commands;
};

struct ScriptParseResult {
  bool ok = false;
  InputScript script;
  std::string error;  // "file:line: reason" when !ok
};

// Parses the text; the file name only labels errors. Command words that are
// not built in become Extension commands; when extensions is given, only the
// (lower-case) words it lists do, and any other is the error
// "unknown command 'word'".
ScriptParseResult ParseInputScript(std::string_view text, const std::string& fileName,
                                   const std::vector<std::string>* extensions = nullptr);
// Reads and parses a file (native path); an unreadable file is an error
// "file: cannot read".
ScriptParseResult LoadInputScript(const std::string& nativePath,
                                  const std::vector<std::string>* extensions = nullptr);

// "file:line: reason": how every failing command is reported.
std::string ScriptError(const std::string& fileName, int line, const std::string& reason);

// Key names (case-insensitive): Enter (Return), Escape (Esc), Tab, Backspace,
// Space, A-Z, 0-9, F1-F12, Left, Right, Up, Down, Home, End, PageUp, PageDown,
// Insert, Delete, with any of the prefixes "Alt+", "Ctrl+", "Shift+". False
// for an unknown name.
bool ParseKeyChord(std::string_view text, KeyChord& out);

// --- Messages a real keyboard and mouse would give ---------------------------

// A key press and release: modifier key-downs, WM_KEYDOWN, the WM_CHAR the key
// translation adds (letters, digits and space unless Ctrl is held; Backspace,
// Tab, Enter, Escape always), WM_KEYUP, modifier key-ups. With Alt (and no
// Ctrl) only WM_SYSCOMMAND SC_KEYMENU with lParam = the character, as Alt +
// key reaches the window.
std::vector<Message> KeyMessages(const KeyChord& chord);
// Typing UTF-8 text: per character, key-down/WM_CHAR/key-up for letters,
// digits and space (with Shift around capitals), WM_CHAR per UTF-16 unit for
// everything else.
std::vector<Message> TypeMessages(std::string_view utf8);
std::vector<Message> MoveMessages(int x, int y);
// button 0 left, 1 right, 2 middle: move there, down, up.
std::vector<Message> ClickMessages(int x, int y, int button, const KeyModifiers& mods = {});
// Left-button drag: move to the start, down, `steps` moves along the line
// with the button held (the last at the end point), up at the end point.
std::vector<Message> DragMessages(int x1, int y1, int x2, int y2, int steps = 8);
// The messages of an input command (move, click, rclick, drag, key, type);
// empty for the others.
std::vector<Message> MessagesFor(const ScriptCommand& command);

}  // namespace kalio::platform
