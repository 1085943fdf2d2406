// The translator sees hand-made SDL events; no display is involved.
#include "platform/sdl_event_translator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace kalio::platform {
namespace {

// Builds a keyboard event with type and state kept consistent. The scancode defaults to
// SDL_SCANCODE_UNKNOWN, so the translator gets a key position only from callers that pass one, as
// the AltGr case with SDL_SCANCODE_2 does.
SDL_Event Key(bool down, SDL_Keycode sym, uint16_t mod = KMOD_NONE, bool repeat = false,
              SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
  // Value-initialised, so every union field not set below is zero.
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mod;
  return e;
}
// Down and Up never pass a scancode; Up also never sets repeat, since a release is not
// auto-repeated.
SDL_Event Down(SDL_Keycode sym, uint16_t mod = KMOD_NONE, bool repeat = false) {
  return Key(true, sym, mod, repeat);
}
SDL_Event Up(SDL_Keycode sym, uint16_t mod = KMOD_NONE) { return Key(false, sym, mod); }

// Builds a text event holding the given UTF-8 bytes.
SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // Copies at most size - 1 bytes, so the last byte keeps the zero from e{}. The text stays
  // terminated even when the input is too long and is cut short.
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}

// state is SDL's held-button mask during the move, for example SDL_BUTTON_LMASK; it defaults to no
// buttons.
SDL_Event Motion(int x, int y, uint32_t state = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.state = state;
  return e;
}

// clicks defaults to 1. The double-click case passes 2 and still expects only one more button-down
// message.
SDL_Event Button(bool down, uint8_t button, int x, int y, uint8_t clicks = 1) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = clicks;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// Sets only the window sub-event id; the window id and data stay zero.
SDL_Event Window(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = id;
  return e;
}

// For events whose type alone matters to the translator, such as SDL_QUIT or SDL_TEXTEDITING.
SDL_Event Plain(SDL_EventType type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// Sets only the vertical amount; the translator is expected to produce nothing for it.
SDL_Event Wheel(int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  return e;
}

// The fourth Message field is always 0 here; RunCases compares only message, wParam and lParam, so
// it is never checked.
Message M(uint32_t message, uint64_t wParam, int64_t lParam) { return Message{message, wParam, lParam, 0}; }

const int64_t kDown = 1;  // repeat count 1
// Bit 30 marks a key that was already down. Worked value: 1 | 0x40000000 = 0x40000001. int64_t
// keeps the shift out of 32-bit int range.
const int64_t kRepeat = 1 | (int64_t{1} << 30);
// A release sets bits 30 and 31 on top of the count: 0xC0000001. A plain int shift by 31 would
// overflow, hence the 64-bit literals.
const int64_t kUp = 1 | (int64_t{1} << 30) | (int64_t{1} << 31);
// The low word holds x and the high word holds y. The wrap case shows x = -5, y = 3 becoming
// 0xFFFB | (3 << 16).
int64_t At(int x, int y) { return MakeMouseLParam(x, y); }

// Prints each message as {message,wParam,lParam}, in the same three fields RunCases compares, so
// failure output lines up with the check.
std::string Describe(const std::vector<Message>& ms) {
  std::string s;
  for (const auto& m : ms)
    s += "{" + std::to_string(m.message) + "," + std::to_string(m.wParam) + "," + std::to_string(m.lParam) +
         "} ";
  return s;
}

// One table row: name labels failures, events are fed in order to a single translator, and
// expected is the complete output, with nothing extra allowed.
struct Case {
  const char* name;
  std::vector<SDL_Event> events;
  std::vector<Message> expected;
};

void RunCases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    // A fresh translator per case, so held keys, mouse buttons and any open Alt decision never
    // leak from one case into the next.
    SdlEventTranslator t;
    std::vector<Message> out;
    for (const auto& e : c.events) t.Translate(e, out);
    // Flush emits whatever the translator is still holding back for a later event. A case whose
    // last event leaves such a decision open would otherwise miss its final messages.
    t.Flush(out);  // as the platform does once the waiting events are read
    // Sizes are compared first, so the loop below only indexes positions present in both vectors
    // and stops at the first mismatch.
    bool same = out.size() == c.expected.size();
    for (size_t i = 0; same && i < out.size(); ++i) {
      same = out[i].message == c.expected[i].message && out[i].wParam == c.expected[i].wParam &&
             out[i].lParam == c.expected[i].lParam;
    }
    // Prints both lists in full, since a single mismatch can shift every later message.
    EXPECT_TRUE(same) << c.name << "\n  got:      " << Describe(out)
                      << "\n  expected: " << Describe(c.expected);
  }
}

// Key-downs carry the upper-case virtual key and text events carry the typed character. The
// control keys Backspace, Tab, Enter and Escape get their character from the key-down itself,
// repeats included. Ctrl suppresses characters, except for the paste character on Ctrl + V without
// Alt.
TEST(SdlEventTranslator, Keyboard) {
  RunCases({
      {"letter with its text",
       {Down(SDLK_a), Text("a"), Up(SDLK_a)},
       {M(WM_KEYDOWN, 'A', kDown), M(WM_CHAR, 'a', kDown), M(WM_KEYUP, 'A', kUp)}},
      {"auto-repeat sets bit 30", {Down(SDLK_a, 0, true)}, {M(WM_KEYDOWN, 'A', kRepeat)}},
      {"shift is a key of its own",
       {Down(SDLK_LSHIFT, KMOD_LSHIFT), Down(SDLK_a, KMOD_LSHIFT), Text("A"), Up(SDLK_LSHIFT)},
       {M(WM_KEYDOWN, VK_SHIFT, kDown), M(WM_KEYDOWN, 'A', kDown), M(WM_CHAR, 'A', kDown),
        M(WM_KEYUP, VK_SHIFT, kUp)}},
      {"translation characters of Backspace, Tab, Enter, Escape",
       {Down(SDLK_BACKSPACE), Down(SDLK_TAB), Down(SDLK_RETURN), Down(SDLK_KP_ENTER), Down(SDLK_ESCAPE)},
       {M(WM_KEYDOWN, VK_BACK, kDown), M(WM_CHAR, 8, kDown), M(WM_KEYDOWN, VK_TAB, kDown),
        M(WM_CHAR, 9, kDown), M(WM_KEYDOWN, VK_RETURN, kDown), M(WM_CHAR, 13, kDown),
        M(WM_KEYDOWN, VK_RETURN, kDown), M(WM_CHAR, 13, kDown), M(WM_KEYDOWN, VK_ESCAPE, kDown),
        M(WM_CHAR, 27, kDown)}},
      {"held Backspace repeats its character too",
       {Down(SDLK_BACKSPACE, 0, true)},
       {M(WM_KEYDOWN, VK_BACK, kRepeat), M(WM_CHAR, 8, kRepeat)}},
      {"Ctrl + letter: no character",
       {Down(SDLK_LCTRL, KMOD_LCTRL), Down(SDLK_s, KMOD_LCTRL), Up(SDLK_s, KMOD_LCTRL), Up(SDLK_LCTRL)},
       {M(WM_KEYDOWN, VK_CONTROL, kDown), M(WM_KEYDOWN, 'S', kDown), M(WM_KEYUP, 'S', kUp),
        M(WM_KEYUP, VK_CONTROL, kUp)}},
      {"Ctrl + V adds the paste character; Ctrl + Alt + V does not",
       {Down(SDLK_v, KMOD_LCTRL), Down(SDLK_v, KMOD_LCTRL | KMOD_RALT)},
       {M(WM_KEYDOWN, 'V', kDown), M(WM_CHAR, kPasteCharacter, kDown), M(WM_KEYDOWN, 'V', kDown)}},
      {"text beyond ASCII, one message per UTF-16 unit",
       {Text("\xC3\xA9\xF0\x9F\x98\x80")},
       {M(WM_CHAR, 0xE9, kDown), M(WM_CHAR, 0xD83D, kDown), M(WM_CHAR, 0xDE00, kDown)}},
      {"keys without a code give nothing", {Down(SDLK_CAPSLOCK), Down(SDLK_MUTE)}, {}},
  });
}

// A left-Alt chord becomes one WM_SYSCOMMAND/SC_KEYMENU message whose lParam is the character, and
// nothing else. Its key messages and its text are swallowed, even text arriving after Alt is
// released. Right Alt counts as Alt only while the text stays the key's own; other text turns it
// into AltGr until it is released.
TEST(SdlEventTranslator, AltKeysBecomeTheKeyboardMenuCommand) {
  RunCases({
      {"Alt + F: command with the lower-case character, no key or character messages",
       {Down(SDLK_LALT, KMOD_LALT), Down(SDLK_f, KMOD_LALT), Text("f"), Up(SDLK_f, KMOD_LALT), Up(SDLK_LALT)},
       {M(WM_SYSCOMMAND, SC_KEYMENU, 'f')}},
      {"Alt + Shift + D gives the capital",
       {Down(SDLK_d, KMOD_LALT | KMOD_LSHIFT)},
       {M(WM_SYSCOMMAND, SC_KEYMENU, 'D')}},
      {"Alt + Enter once, however long it is held",
       {Down(SDLK_RETURN, KMOD_RALT), Down(SDLK_RETURN, KMOD_RALT, true), Down(SDLK_RETURN, KMOD_RALT, true)},
       {M(WM_SYSCOMMAND, SC_KEYMENU, 13)}},
      {"Alt + digit", {Down(SDLK_3, KMOD_LALT)}, {M(WM_SYSCOMMAND, SC_KEYMENU, '3')}},
      {"Alt + a key without a character gives nothing",
       {Down(SDLK_F4, KMOD_LALT), Down(SDLK_LEFT, KMOD_LALT)},
       {}},
      {"Ctrl + Alt types characters (AltGr)",
       {Down(SDLK_e, KMOD_LCTRL | KMOD_RALT), Text("\xE2\x82\xAC")},
       {M(WM_KEYDOWN, 'E', kDown), M(WM_CHAR, 0x20AC, kDown)}},
      {"the mode key is not Alt",
       {Down(SDLK_q, KMOD_RALT | KMOD_MODE), Text("@")},
       {M(WM_KEYDOWN, 'Q', kDown), M(WM_CHAR, '@', kDown)}},
      {"a key pressed before Alt still gets its release",
       {Down(SDLK_a), Down(SDLK_LALT, KMOD_LALT), Up(SDLK_a, KMOD_LALT)},
       {M(WM_KEYDOWN, 'A', kDown), M(WM_KEYUP, 'A', kUp)}},
      {"a hot key is never text: \"Bo\" + Alt + S types nothing more",
       {Down(SDLK_b, KMOD_LSHIFT), Text("B"), Down(SDLK_o), Text("o"), Down(SDLK_LALT, KMOD_LALT),
        Down(SDLK_s, KMOD_LALT), Text("s"), Up(SDLK_s, KMOD_LALT), Up(SDLK_LALT)},
       {M(WM_KEYDOWN, 'B', kDown), M(WM_CHAR, 'B', kDown), M(WM_KEYDOWN, 'O', kDown), M(WM_CHAR, 'o', kDown),
        M(WM_SYSCOMMAND, SC_KEYMENU, 's')}},
      {"the chord's text coming after Alt is let go is not typed either; the next key is",
       {Down(SDLK_LALT, KMOD_LALT), Down(SDLK_s, KMOD_LALT), Up(SDLK_s, KMOD_LALT), Up(SDLK_LALT), Text("s"),
        Down(SDLK_s), Text("s")},
       {M(WM_SYSCOMMAND, SC_KEYMENU, 's'), M(WM_KEYDOWN, 'S', kDown), M(WM_CHAR, 's', kDown)}},
      {"right Alt with the key's own text is Alt",
       {Down(SDLK_RALT, KMOD_RALT), Down(SDLK_s, KMOD_RALT), Text("s"), Up(SDLK_s, KMOD_RALT), Up(SDLK_RALT)},
       {M(WM_SYSCOMMAND, SC_KEYMENU, 's')}},
      {"right Alt with a key and no text is Alt, settled by the next event",
       {Down(SDLK_d, KMOD_RALT), Up(SDLK_d, KMOD_RALT), Down(SDLK_d, KMOD_RALT | KMOD_RSHIFT)},
       {M(WM_SYSCOMMAND, SC_KEYMENU, 'd'), M(WM_SYSCOMMAND, SC_KEYMENU, 'D')}},
      {"right Alt typing other text is AltGr, and stays so while held",
       {Down(SDLK_RALT, KMOD_RALT), Down(SDLK_q, KMOD_RALT), Text("@"), Up(SDLK_q, KMOD_RALT),
        Down(SDLK_e, KMOD_RALT), Text("\xE2\x82\xAC"), Down(SDLK_s, KMOD_RALT), Text("s"), Up(SDLK_RALT),
        Down(SDLK_s, KMOD_RALT), Text("s")},
       {M(WM_KEYDOWN, 'Q', kDown), M(WM_CHAR, '@', kDown), M(WM_KEYUP, 'Q', kUp), M(WM_KEYDOWN, 'E', kDown),
        M(WM_CHAR, 0x20AC, kDown), M(WM_KEYDOWN, 'S', kDown), M(WM_CHAR, 's', kDown),
        M(WM_SYSCOMMAND, SC_KEYMENU, 's')}},
      {"right Alt with a key that has no chord character types its text (AltGr)",
       {Down(SDLK_RALT, KMOD_RALT), Key(true, 0xE9, KMOD_RALT, false, SDL_SCANCODE_2), Text("~")},
       {M(WM_CHAR, '~', kDown)}},
  });
}

// Mouse wParam flags follow the held buttons plus Ctrl and Shift. Focus loss clears those held
// states. Window events map to system commands or WM_CLOSE, and the events listed as unhandled
// produce nothing.
TEST(SdlEventTranslator, MouseAndWindow) {
  RunCases({
      {"move and left click",
       {Motion(10, 20), Button(true, SDL_BUTTON_LEFT, 10, 20), Motion(12, 22, SDL_BUTTON_LMASK),
        Button(false, SDL_BUTTON_LEFT, 12, 22)},
       {M(WM_MOUSEMOVE, 0, At(10, 20)), M(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 20)),
        M(WM_MOUSEMOVE, MK_LBUTTON, At(12, 22)), M(WM_LBUTTONUP, 0, At(12, 22))}},
      {"held buttons add up; a double click is another button-down",
       {Button(true, SDL_BUTTON_LEFT, 1, 1), Button(true, SDL_BUTTON_RIGHT, 1, 1),
        Button(false, SDL_BUTTON_LEFT, 1, 1), Button(false, SDL_BUTTON_RIGHT, 1, 1),
        Button(true, SDL_BUTTON_MIDDLE, 1, 1, 2), Button(false, SDL_BUTTON_MIDDLE, 1, 1)},
       {M(WM_LBUTTONDOWN, MK_LBUTTON, At(1, 1)), M(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, At(1, 1)),
        M(WM_LBUTTONUP, MK_RBUTTON, At(1, 1)), M(WM_RBUTTONUP, 0, At(1, 1)),
        M(WM_MBUTTONDOWN, MK_MBUTTON, At(1, 1)), M(WM_MBUTTONUP, 0, At(1, 1))}},
      {"Ctrl and Shift show in the mouse flags",
       {Down(SDLK_LCTRL, KMOD_LCTRL), Down(SDLK_RSHIFT, KMOD_LCTRL | KMOD_RSHIFT),
        Button(true, SDL_BUTTON_RIGHT, 5, 6)},
       {M(WM_KEYDOWN, VK_CONTROL, kDown), M(WM_KEYDOWN, VK_SHIFT, kDown),
        M(WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL | MK_SHIFT, At(5, 6))}},
      {"losing focus forgets held keys and buttons",
       {Down(SDLK_LCTRL, KMOD_LCTRL), Button(true, SDL_BUTTON_LEFT, 0, 0), Window(SDL_WINDOWEVENT_FOCUS_LOST),
        Window(SDL_WINDOWEVENT_FOCUS_GAINED), Button(true, SDL_BUTTON_RIGHT, 0, 0)},
       {M(WM_KEYDOWN, VK_CONTROL, kDown), M(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, At(0, 0)),
        M(WM_KILLFOCUS, 0, 0), M(WM_SETFOCUS, 0, 0), M(WM_RBUTTONDOWN, MK_RBUTTON, At(0, 0))}},
      {"left of the window: the low word wraps as on the desktop",
       {Motion(-5, 3)},
       {M(WM_MOUSEMOVE, 0, 0xFFFB | (3 << 16))}},
      {"window events",
       {Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_RESTORED), Window(SDL_WINDOWEVENT_CLOSE),
        Plain(SDL_QUIT), Window(SDL_WINDOWEVENT_MOVED), Window(SDL_WINDOWEVENT_EXPOSED)},
       {M(WM_SYSCOMMAND, SC_MINIMIZE, 0), M(WM_SYSCOMMAND, SC_RESTORE, 0), M(WM_CLOSE, 0, 0),
        M(WM_CLOSE, 0, 0)}},
      {"wheel, extra buttons and text editing are ignored",
       {Wheel(1), Button(true, SDL_BUTTON_X1, 0, 0), Plain(SDL_TEXTEDITING)},
       {}},
  });
}

// Both motion and button positions pass through the mapper. For example, (180, 50) becomes ((180 -
// 80) / 2, 50 / 2) = (50, 25), and (100, 20) becomes (10, 10).
TEST(SdlEventTranslator, MapperTurnsWindowIntoClientCoordinates) {
  SdlEventTranslator t;
  t.SetCoordinateMapper([](int x, int y) { return Point{(x - 80) / 2, y / 2}; });
  std::vector<Message> out;
  t.Translate(Motion(180, 50), out);
  t.Translate(Button(true, SDL_BUTTON_LEFT, 100, 20), out);
  // ASSERT stops the test before out[1] is read if fewer messages came out.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].lParam, At(50, 25));
  EXPECT_EQ(out[1].lParam, At(10, 10));
}

// Checks the virtual-key numbers directly: F1..F12 are 112..123, keypad 0 is 0x60 and keypad 5 is
// 0x65. Caps Lock maps to 0, which matches the Keyboard case where such keys give no message.
TEST(SdlEventTranslator, VirtualKeyCodes) {
  // This local Case hides the file-level Case inside this test only.
  struct Case {
    SDL_Keycode sym;
    SDL_Scancode scancode;
    uint32_t vk;
  } cases[] = {
      {SDLK_z, SDL_SCANCODE_Z, 'Z'},
      {SDLK_0, SDL_SCANCODE_0, '0'},
      {SDLK_9, SDL_SCANCODE_9, '9'},
      {SDLK_F1, SDL_SCANCODE_F1, 112},
      {SDLK_F12, SDL_SCANCODE_F12, 123},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
      {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 33},
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 34},
      {SDLK_END, SDL_SCANCODE_END, 35},
      {SDLK_HOME, SDL_SCANCODE_HOME, 36},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
      {SDLK_UP, SDL_SCANCODE_UP, 38},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
      {SDLK_INSERT, SDL_SCANCODE_INSERT, 45},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, 46},
      {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17},
      {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 16},
      {SDLK_KP_5, SDL_SCANCODE_KP_5, 0x65},
      {SDLK_KP_0, SDL_SCANCODE_KP_0, 0x60},
      // A Cyrillic layout reports its own key code; the key position names the letter.
      {0x0444, SDL_SCANCODE_A, 'A'},
      {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0},
  };
  // c.sym is streamed on failure to tell the rows apart.
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyFromSdl(c.sym, c.scancode), c.vk) << c.sym;
}

}  // namespace
}  // namespace kalio::platform
