// Window messages as the engine sees them: the numeric codes and parameter
// layouts of the desktop message protocol the engine was designed around.
#pragma once

#include <cstdint>

namespace kalio::platform {

struct Message {
  uint32_t message = 0;
  uint64_t wParam = 0;
  int64_t lParam = 0;
  int64_t result = 0;
};

// A message as it is posted: its code and parameters, no result yet.
inline Message MakeMessage(uint32_t message, uint64_t wParam, int64_t lParam) {
  return Message{message, wParam, lParam, 0};
}

enum : uint32_t {
  WM_DESTROY = 0x0002,
  WM_SETFOCUS = 0x0007,
  WM_KILLFOCUS = 0x0008,
  WM_CLOSE = 0x0010,
  WM_QUIT = 0x0012,
  WM_DISPLAYCHANGE = 0x007E,
  WM_NCHITTEST = 0x0084,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_CHAR = 0x0102,
  WM_SYSCOMMAND = 0x0112,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_LBUTTONDBLCLK = 0x0203,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_RBUTTONDBLCLK = 0x0206,
  WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208,
  WM_MBUTTONDBLCLK = 0x0209,
  WM_POWERBROADCAST = 0x0218,
};

enum : uint32_t {
  SC_MINIMIZE = 0xF020,
  SC_KEYMENU = 0xF100,
  SC_RESTORE = 0xF120,
};

// Hit-test results of WM_NCHITTEST.
enum : int64_t { HTCLIENT = 1 };

// Mouse wParam flags.
enum : uint64_t {
  MK_LBUTTON = 0x0001,
  MK_RBUTTON = 0x0002,
  MK_SHIFT = 0x0004,
  MK_CONTROL = 0x0008,
  MK_MBUTTON = 0x0010,
};

// Key lParam bits.
constexpr int64_t kKeyRepeatBit = int64_t{1} << 30;
constexpr int64_t kKeyUpBits = (int64_t{1} << 30) | (int64_t{1} << 31);
constexpr int64_t kAltContextFlag = 0x20000000;

// lParam of key and character messages: a repeat count of 1 in the low word,
// bit 30 when the key was already down (auto-repeat), bits 30 and 31 on
// release.
inline int64_t KeyDownLParam(bool repeat) { return 1 | (repeat ? kKeyRepeatBit : 0); }
inline int64_t KeyUpLParam() { return 1 | kKeyUpBits; }

// Virtual-key codes (letters are 'A'..'Z', digits '0'..'9').
enum : uint32_t {
  VK_BACK = 8,
  VK_TAB = 9,
  VK_RETURN = 13,
  VK_SHIFT = 16,
  VK_CONTROL = 17,
  VK_MENU = 18,
  VK_ESCAPE = 27,
  VK_SPACE = 32,
  VK_PRIOR = 33,
  VK_NEXT = 34,
  VK_END = 35,
  VK_HOME = 36,
  VK_LEFT = 37,
  VK_UP = 38,
  VK_RIGHT = 39,
  VK_DOWN = 40,
  VK_INSERT = 45,
  VK_DELETE = 46,
  VK_NUMPAD0 = 0x60,
  VK_MULTIPLY = 0x6A,
  VK_ADD = 0x6B,
  VK_SUBTRACT = 0x6D,
  VK_DECIMAL = 0x6E,
  VK_DIVIDE = 0x6F,
  VK_F1 = 112,
  VK_F12 = 123,
  VK_OEM_1 = 0xBA,       // ;:
  VK_OEM_PLUS = 0xBB,    // =+
  VK_OEM_COMMA = 0xBC,   // ,<
  VK_OEM_MINUS = 0xBD,   // -_
  VK_OEM_PERIOD = 0xBE,  // .>
  VK_OEM_2 = 0xBF,       // /?
  VK_OEM_3 = 0xC0,       // `~
  VK_OEM_4 = 0xDB,       // [{
  VK_OEM_5 = 0xDC,       // \|
  VK_OEM_6 = 0xDD,       // ]}
  VK_OEM_7 = 0xDE,       // '"
};

// The character the desktop's key translation adds to a key-down of these
// keys (Backspace 8, Tab 9, Enter 13, Escape 27); 0 for every other key.
inline uint32_t ControlKeyCharacter(uint32_t vk) {
  return (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE) ? vk : 0;
}

// The character the desktop's key translation gives Ctrl+V (SYN); edit
// boxes take it as "paste". Other Ctrl + letter keys give no character here.
constexpr uint32_t kPasteCharacter = 0x16;

inline int64_t MakeMouseLParam(int x, int y) {
  return static_cast<int64_t>((static_cast<uint32_t>(x) & 0xFFFF) |
                              ((static_cast<uint32_t>(y) & 0xFFFF) << 16));
}
inline int MouseX(int64_t lParam) { return static_cast<int>(lParam & 0xFFFF); }
inline int MouseY(int64_t lParam) { return static_cast<int>((lParam >> 16) & 0xFFFF); }

inline bool IsMouseMessage(uint32_t m) { return m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK; }

}  // namespace kalio::platform
