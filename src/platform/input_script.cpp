/*
 * Parses line-based input scripts into commands and turns those commands into window message
 * sequences. ParseInputScript splits the text into lines, skips blank and '#' lines, and
 * lowercases the first word to find a built-in command or, failing that, an extension.
 * ParseArguments then fills numbers, text, modifiers or a key chord. The first error stops parsing
 * with a "file:line: reason" message. MessagesFor feeds the key, type, click, drag and move
 * commands through KeyMessages, TypeMessages, ClickMessages and DragMessages; the other kinds
 * yield no messages here.
 */
#include "platform/input_script.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <fstream>
#include <sstream>

#include "platform/text_units.h"

namespace kalio::platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// ASCII only, independent of locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerCopy(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Splits on spaces and tabs only: "  10\t20 " gives "10" and "20"; empty or all-blank text gives
// no words.
std::vector<std::string_view> SplitBlanks(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    size_t start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

void KeyDown(uint32_t vk, std::vector<Message>& out) {
  out.push_back(MakeMessage(WM_KEYDOWN, vk, KeyDownLParam(false)));
}
void KeyUp(uint32_t vk, std::vector<Message>& out) {
  out.push_back(MakeMessage(WM_KEYUP, vk, KeyUpLParam()));
}

// The character a key gives through the key translation (US layout for the
// shifted digits), 0 when none.
uint32_t KeyCharacter(const KeyChord& chord) {
  // Ctrl suppresses the character for letters, digits and space, but not for keys that
  // ControlKeyCharacter answers. Shifted digits index the string by digit: Shift+1 gives '!',
  // Shift+0 gives ')'.
  uint32_t vk = chord.vk;
  if (uint32_t c = ControlKeyCharacter(vk)) return c;
  if (chord.mods.ctrl) return 0;
  if (vk >= 'A' && vk <= 'Z') return chord.mods.shift ? vk : vk - 'A' + 'a';
  if (vk >= '0' && vk <= '9') return chord.mods.shift ? static_cast<uint32_t>(")!@#$%^&*("[vk - '0']) : vk;
  if (vk == VK_SPACE) return ' ';
  return 0;
}

// The character of the keyboard-menu command for Alt + key.
uint32_t AltCharacter(const KeyChord& chord) {
  uint32_t vk = chord.vk;
  if (vk >= 'A' && vk <= 'Z') return chord.mods.shift ? vk : vk - 'A' + 'a';
  // Digits, space, Enter and Backspace pass their key code through as the character.
  if ((vk >= '0' && vk <= '9') || vk == VK_SPACE || vk == VK_RETURN || vk == VK_BACK) return vk;
  return 0;
}

struct NamedKey {
  const char* name;
  uint32_t vk;
};

// Matched without regard to case; several keys have two names.
constexpr NamedKey kNamedKeys[] = {
    {"enter", VK_RETURN},  {"return", VK_RETURN},  {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE},
    {"tab", VK_TAB},       {"backspace", VK_BACK}, {"space", VK_SPACE},   {"left", VK_LEFT},
    {"right", VK_RIGHT},   {"up", VK_UP},          {"down", VK_DOWN},     {"home", VK_HOME},
    {"end", VK_END},       {"pageup", VK_PRIOR},   {"pagedown", VK_NEXT}, {"insert", VK_INSERT},
    {"delete", VK_DELETE},
};

// Each part must be alt, ctrl or shift in any case. A repeat such as "Ctrl+ctrl", an empty part as
// in "Ctrl++Shift", and a trailing '+' all fail. Empty text succeeds with no modifiers.
bool ParseModifiers(std::string_view text, KeyModifiers& mods) {
  // "Ctrl", "Shift+Ctrl", ...: each at most once.
  mods = {};
  while (!text.empty()) {
    size_t plus = text.find('+');
    std::string_view part = text.substr(0, plus);
    bool* flag = nullptr;
    if (EqualsNoCase(part, "alt")) flag = &mods.alt;
    if (EqualsNoCase(part, "ctrl")) flag = &mods.ctrl;
    if (EqualsNoCase(part, "shift")) flag = &mods.shift;
    if (flag == nullptr || *flag) return false;
    *flag = true;
    if (plus == std::string_view::npos) break;
    text.remove_prefix(plus + 1);
    if (text.empty()) return false;
  }
  return true;
}

// The whole token must be decimal digits within 0..maxValue. A leading '+', a trailing letter and
// a value too large for int all fail.
bool ParseNumber(std::string_view token, int maxValue, int& out) {
  int value = 0;
  auto [end, err] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (err != std::errc() || end != token.data() + token.size() || value < 0 || value > maxValue) return false;
  out = value;
  return true;
}

struct CommandName {
  const char* name;
  ScriptCommandKind kind;
};

// Names are lowercase because the command word is lowercased before lookup.
constexpr CommandName kCommands[] = {
    {"wait", ScriptCommandKind::Wait},
    {"move", ScriptCommandKind::Move},
    {"click", ScriptCommandKind::Click},
    {"rclick", ScriptCommandKind::RightClick},
    {"drag", ScriptCommandKind::Drag},
    {"key", ScriptCommandKind::Key},
    {"type", ScriptCommandKind::Type},
    {"screenshot", ScriptCommandKind::Screenshot},
    {"quit", ScriptCommandKind::Quit},
    {"clickwidget", ScriptCommandKind::ClickWidget},
    {"expect-screen", ScriptCommandKind::ExpectScreen},
};

// Coordinates travel in 16 bits of lParam.
constexpr int kMaxCoordinate = 0xFFFF;

// A word of the script in quotes, for messages. Built by appending: GCC 12
// warns falsely (-Wrestrict) about a literal put in front of a string.
std::string Quoted(std::string_view word) {
  std::string quoted(1, '\'');
  quoted.append(word);
  quoted += '\'';
  return quoted;
}

// Fills the command from its argument text; an empty result means success,
// anything else is the reason it failed.
std::string ParseArguments(std::string_view rest, ScriptCommand& cmd) {
  std::vector<std::string_view> args = SplitBlanks(rest);
  // The count indexes kUsage, so only 1, 2 and 4 have usage texts. extraAllowed lets click take
  // one more word, which is not read as a number.
  auto numbers = [&](size_t count, int maxValue, size_t extraAllowed) -> std::string {
    if (args.size() < count || args.size() > count + extraAllowed) {
      static const char* const kUsage[] = {"", "one number", "X and Y", "", "X1 Y1 X2 Y2"};
      return cmd.name + " needs " + kUsage[count];
    }
    for (size_t i = 0; i < count; ++i) {
      int v = 0;
      if (!ParseNumber(args[i], maxValue, v))
        return Quoted(args[i]) + " is not a number from 0 to " + std::to_string(maxValue);
      cmd.numbers.push_back(v);
    }
    return {};
  };
  auto oneText = [&](const char* what) -> std::string {
    std::string_view text = TrimBlanks(rest);
    if (text.empty()) return cmd.name + " needs " + what;
    cmd.text = std::string(text);
    return {};
  };

  switch (cmd.kind) {
    case ScriptCommandKind::Wait:
      // Checked here as well so that wait gets its own message; INT_MAX allows any non-negative
      // int.
      if (args.size() != 1) return "wait needs one number of milliseconds";
      return numbers(1, INT_MAX, 0);
    case ScriptCommandKind::Move:
      return numbers(2, kMaxCoordinate, 0);
    case ScriptCommandKind::Click:
    case ScriptCommandKind::RightClick: {
      std::string err = numbers(2, kMaxCoordinate, 1);
      if (!err.empty() || args.size() == 2) return err;
      // Alt is refused because Alt turns keys into the keyboard-menu command.
      if (!ParseModifiers(args[2], cmd.mods) || cmd.mods.alt)
        return Quoted(args[2]) + " is not Ctrl, Shift or Ctrl+Shift";
      return {};
    }
    case ScriptCommandKind::Drag:
      return numbers(4, kMaxCoordinate, 0);
    case ScriptCommandKind::Key: {
      if (args.size() != 1) return "key needs one key name, such as Enter or Ctrl+S";
      if (!ParseKeyChord(args[0], cmd.key)) return "unknown key '" + std::string(args[0]) + "'";
      // Rejects chords that parse but send nothing, such as Alt+F1, where AltCharacter has no
      // character.
      if (KeyMessages(cmd.key).empty()) return Quoted(args[0]) + " gives no message";
      return {};
    }
    case ScriptCommandKind::Type:
      // The text is kept exactly as written after the one blank that follows
      // the command word, so leading and trailing blanks are typed too.
      if (rest.empty() || !IsBlank(rest.front()) || rest.size() < 2) return "type needs text";
      cmd.text = std::string(rest.substr(1));
      return {};
    case ScriptCommandKind::Screenshot: {
      std::string err = oneText("a file name ending in .png");
      if (!err.empty()) return err;
      // At least five characters, so a name precedes the extension; ".PNG" is accepted too.
      if (cmd.text.size() < 5 ||
          !EqualsNoCase(std::string_view(cmd.text).substr(cmd.text.size() - 4), ".png"))
        return "screenshot needs a file name ending in .png";
      return {};
    }
    case ScriptCommandKind::Quit:
      if (!args.empty()) return "quit takes no arguments";
      return {};
    case ScriptCommandKind::ClickWidget:
      return oneText("a widget path");
    case ScriptCommandKind::ExpectScreen:
      return oneText("a screen name");
    case ScriptCommandKind::Extension:
      // Extensions get both the split words and the whole trimmed text.
      for (auto a : args) cmd.args.emplace_back(a);
      cmd.text = std::string(TrimBlanks(rest));
      return {};
  }
  return {};
}

}  // namespace

// "intro.txt:3: quit takes no arguments" is the form.
std::string ScriptError(const std::string& fileName, int line, const std::string& reason) {
  return fileName + ":" + std::to_string(line) + ": " + reason;
}

bool ParseKeyChord(std::string_view text, KeyChord& out) {
  KeyChord chord;
  // Only the part after the last '+' is the key; everything before it goes to ParseModifiers.
  size_t lastPlus = text.rfind('+');
  // "Ctrl++" is not a thing: the key name itself never contains '+'.
  std::string_view name = lastPlus == std::string_view::npos ? text : text.substr(lastPlus + 1);
  if (lastPlus != std::string_view::npos && !ParseModifiers(text.substr(0, lastPlus), chord.mods))
    return false;
  // Letters are uppercased because their key codes are the uppercase letters.
  if (name.size() == 1) {
    char c = name[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) chord.vk = static_cast<uint32_t>(c);
  } else if ((name.size() == 2 || name.size() == 3) && Lower(name[0]) == 'f') {
    int n = 0;
    // Accepts F1 to F12; "F0" and "F01" fail. F5 becomes VK_F1 + 4.
    if (ParseNumber(name.substr(1), 12, n) && n >= 1 && name[1] != '0')
      chord.vk = VK_F1 + static_cast<uint32_t>(n - 1);
  } else {
    for (const auto& key : kNamedKeys)
      if (EqualsNoCase(name, key.name)) chord.vk = key.vk;
  }
  // Any unknown name leaves vk at 0 and fails; out is written only on success.
  if (chord.vk == 0) return false;
  out = chord;
  return true;
}

ScriptParseResult ParseInputScript(std::string_view text, const std::string& fileName,
                                   const std::vector<std::string>* extensions) {
  ScriptParseResult result;
  result.script.fileName = fileName;
  // These three leading bytes are dropped before line counting starts.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int lineNo = 0;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    // Every line is counted, blank and comment lines too, so errors name the file's own line.
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view body = line;
    while (!body.empty() && IsBlank(body.front())) body.remove_prefix(1);
    // A '#' is a comment only at the start of the line body; later on it is ordinary text.
    if (body.empty() || body.front() == '#') continue;

    size_t wordEnd = 0;
    while (wordEnd < body.size() && !IsBlank(body[wordEnd])) ++wordEnd;
    ScriptCommand cmd;
    cmd.line = lineNo;
    cmd.name = LowerCopy(body.substr(0, wordEnd));
    cmd.kind = ScriptCommandKind::Extension;
    for (const auto& entry : kCommands)
      if (cmd.name == entry.name) cmd.kind = entry.kind;
    // With no list, any unknown word is accepted as an extension. With a list, the lowercased word
    // must appear in it. The message quotes the word as written.
    if (cmd.kind == ScriptCommandKind::Extension && extensions != nullptr &&
        std::find(extensions->begin(), extensions->end(), cmd.name) == extensions->end()) {
      result.error =
          ScriptError(fileName, lineNo, "unknown command '" + std::string(body.substr(0, wordEnd)) + "'");
      return result;
    }
    std::string_view rest = body.substr(wordEnd);
    // Only "type" keeps its text verbatim; other commands ignore trailing
    // blanks.
    if (cmd.kind != ScriptCommandKind::Type) rest = TrimBlanks(rest);
    std::string reason = ParseArguments(rest, cmd);
    if (!reason.empty()) {
      result.error = ScriptError(fileName, lineNo, reason);
      // After an argument error no commands are returned.
      result.script.commands.clear();
      return result;
    }
    result.script.commands.push_back(std::move(cmd));
  }
  result.ok = true;
  return result;
}

ScriptParseResult LoadInputScript(const std::string& nativePath, const std::vector<std::string>* extensions) {
  // Read in binary, so carriage returns reach the parser, which strips them.
  std::ifstream in(nativePath, std::ios::binary);
  if (!in) {
    ScriptParseResult result;
    result.error = nativePath + ": cannot read";
    return result;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return ParseInputScript(buffer.str(), nativePath, extensions);
}

std::vector<Message> KeyMessages(const KeyChord& chord) {
  std::vector<Message> out;
  // Alt with Ctrl falls through to the plain sequence, where Alt is ignored.
  if (chord.mods.alt && !chord.mods.ctrl) {
    // Alt + key is a system key: the window sees only the keyboard-menu
    // command with the character.
    if (uint32_t c = AltCharacter(chord)) out.push_back(MakeMessage(WM_SYSCOMMAND, SC_KEYMENU, c));
    return out;
  }
  // Modifiers go down Ctrl then Shift and come up in reverse order. Shift+A gives Shift down, A
  // down, WM_CHAR 'A', A up, Shift up.
  if (chord.mods.ctrl) KeyDown(VK_CONTROL, out);
  if (chord.mods.shift) KeyDown(VK_SHIFT, out);
  KeyDown(chord.vk, out);
  if (uint32_t c = KeyCharacter(chord)) out.push_back(MakeMessage(WM_CHAR, c, KeyDownLParam(false)));
  KeyUp(chord.vk, out);
  if (chord.mods.shift) KeyUp(VK_SHIFT, out);
  if (chord.mods.ctrl) KeyUp(VK_CONTROL, out);
  return out;
}

std::vector<Message> TypeMessages(std::string_view utf8) {
  std::vector<Message> out;
  for (uint32_t c : Utf8CodePoints(utf8)) {
    KeyChord chord;
    // Uppercase letters are typed with Shift. Digits, space and tab go through their keys; tab
    // uses VK_TAB.
    if (c >= 'a' && c <= 'z') {
      chord.vk = c - 'a' + 'A';
    } else if (c >= 'A' && c <= 'Z') {
      chord.vk = c;
      chord.mods.shift = true;
    } else if ((c >= '0' && c <= '9') || c == ' ' || c == '\t') {
      chord.vk = c == '\t' ? VK_TAB : c;
    }
    if (chord.vk != 0) {
      auto keys = KeyMessages(chord);
      out.insert(out.end(), keys.begin(), keys.end());
      continue;
    }
    // Characters without a fixed key arrive as text input does: character
    // messages only.
    std::vector<uint32_t> units;
    AppendUtf16Units(c, units);
    for (uint32_t u : units) out.push_back(MakeMessage(WM_CHAR, u, KeyDownLParam(false)));
  }
  return out;
}

std::vector<Message> MoveMessages(int x, int y) {
  return {MakeMessage(WM_MOUSEMOVE, 0, MakeMouseLParam(x, y))};
}

std::vector<Message> ClickMessages(int x, int y, int button, const KeyModifiers& mods) {
  static constexpr uint32_t kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static constexpr uint64_t kFlag[] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
  // Button 0 is left, 1 right and 2 middle; any other value yields no messages.
  if (button < 0 || button > 2) return {};
  uint64_t keys = 0;
  if (mods.ctrl) keys |= MK_CONTROL;
  if (mods.shift) keys |= MK_SHIFT;
  int64_t at = MakeMouseLParam(x, y);
  std::vector<Message> out;
  if (mods.ctrl) KeyDown(VK_CONTROL, out);
  if (mods.shift) KeyDown(VK_SHIFT, out);
  out.push_back(MakeMessage(WM_MOUSEMOVE, keys, at));
  // The down message carries the button's flag and the up message, kDown[button] + 1, does not;
  // the pointer is moved to the spot first.
  out.push_back(MakeMessage(kDown[button], keys | kFlag[button], at));
  out.push_back(MakeMessage(kDown[button] + 1, keys, at));
  if (mods.shift) KeyUp(VK_SHIFT, out);
  if (mods.ctrl) KeyUp(VK_CONTROL, out);
  return out;
}

std::vector<Message> DragMessages(int x1, int y1, int x2, int y2, int steps) {
  // Steps below 1 become one move straight to the end.
  if (steps < 1) steps = 1;
  std::vector<Message> out;
  out.push_back(MakeMessage(WM_MOUSEMOVE, 0, MakeMouseLParam(x1, y1)));
  out.push_back(MakeMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeMouseLParam(x1, y1)));
  for (int i = 1; i <= steps; ++i) {
    // Integer steps toward zero; the last one lands exactly on the end.
    int x = x1 + static_cast<int>(int64_t{x2 - x1} * i / steps);
    int y = y1 + static_cast<int>(int64_t{y2 - y1} * i / steps);
    out.push_back(MakeMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeMouseLParam(x, y)));
  }
  out.push_back(MakeMessage(WM_LBUTTONUP, 0, MakeMouseLParam(x2, y2)));
  return out;
}

std::vector<Message> MessagesFor(const ScriptCommand& command) {
  const auto& n = command.numbers;
  switch (command.kind) {
    case ScriptCommandKind::Move:
      // The size checks return nothing for commands built without the right number of values.
      return n.size() == 2 ? MoveMessages(n[0], n[1]) : std::vector<Message>{};
    case ScriptCommandKind::Click:
      return n.size() == 2 ? ClickMessages(n[0], n[1], 0, command.mods) : std::vector<Message>{};
    case ScriptCommandKind::RightClick:
      return n.size() == 2 ? ClickMessages(n[0], n[1], 1, command.mods) : std::vector<Message>{};
    case ScriptCommandKind::Drag:
      return n.size() == 4 ? DragMessages(n[0], n[1], n[2], n[3]) : std::vector<Message>{};
    case ScriptCommandKind::Key:
      return KeyMessages(command.key);
    case ScriptCommandKind::Type:
      return TypeMessages(command.text);
    // Wait, screenshot, quit, clickwidget, expect-screen and extensions send no messages from
    // here.
    default:
      return {};
  }
}

}  // namespace kalio::platform
