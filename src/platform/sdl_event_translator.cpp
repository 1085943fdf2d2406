#include "platform/sdl_event_translator.h"

#include "platform/text_units.h"

namespace kalio::platform {
namespace {

// The character an Alt + key combination stands for in the keyboard-menu
// command: letters (upper case with Shift), digits, printable keys, and Enter
// and Backspace; 0 when the key gives none.
uint32_t AltKeyCharacter(SDL_Keycode sym, uint32_t vk, bool shift) {
  if (vk >= 'A' && vk <= 'Z') return shift ? vk : vk - 'A' + 'a';
  if (vk == VK_RETURN || vk == VK_BACK) return vk;
  if (sym >= 0x20 && sym < 0x7F) return static_cast<uint32_t>(sym);
  return 0;
}

// Whether a text input is the chord's own character (in either case).
bool IsTextOf(const char* text, uint32_t character) {
  if (text[0] == 0 || text[1] != 0 || character >= 0x80) return false;
  const auto lower = [](uint32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  return lower(static_cast<unsigned char>(text[0])) == lower(character);
}

}  // namespace

uint32_t VirtualKeyFromSdl(SDL_Keycode sym, SDL_Scancode scancode) {
  if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<uint32_t>(sym - SDLK_a + 'A');
  if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<uint32_t>(sym);
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return VK_F1 + static_cast<uint32_t>(sym - SDLK_F1);
  switch (sym) {
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_TAB:
      return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
      return VK_MENU;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_PAGEUP:
      return VK_PRIOR;
    case SDLK_PAGEDOWN:
      return VK_NEXT;
    case SDLK_END:
      return VK_END;
    case SDLK_HOME:
      return VK_HOME;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_INSERT:
      return VK_INSERT;
    case SDLK_DELETE:
      return VK_DELETE;
    case SDLK_KP_MULTIPLY:
      return VK_MULTIPLY;
    case SDLK_KP_PLUS:
      return VK_ADD;
    case SDLK_KP_MINUS:
      return VK_SUBTRACT;
    case SDLK_KP_PERIOD:
      return VK_DECIMAL;
    case SDLK_KP_DIVIDE:
      return VK_DIVIDE;
    case SDLK_SEMICOLON:
      return VK_OEM_1;
    case SDLK_EQUALS:
      return VK_OEM_PLUS;
    case SDLK_COMMA:
      return VK_OEM_COMMA;
    case SDLK_MINUS:
      return VK_OEM_MINUS;
    case SDLK_PERIOD:
      return VK_OEM_PERIOD;
    case SDLK_SLASH:
      return VK_OEM_2;
    case SDLK_BACKQUOTE:
      return VK_OEM_3;
    case SDLK_LEFTBRACKET:
      return VK_OEM_4;
    case SDLK_BACKSLASH:
      return VK_OEM_5;
    case SDLK_RIGHTBRACKET:
      return VK_OEM_6;
    case SDLK_QUOTE:
      return VK_OEM_7;
    default:
      break;
  }
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
    return VK_NUMPAD0 + 1 + static_cast<uint32_t>(scancode - SDL_SCANCODE_KP_1);
  if (scancode == SDL_SCANCODE_KP_0) return VK_NUMPAD0;
  // Layouts without Latin letters report other key codes; the key position
  // still names the letter.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return 'A' + static_cast<uint32_t>(scancode - SDL_SCANCODE_A);
  return 0;
}

void SdlEventTranslator::Translate(const SDL_Event& event, std::vector<Message>& out) {
  // A chord waits only for its text; anything else settles it as a command.
  if (pending_ && event.type != SDL_TEXTINPUT && event.type != SDL_TEXTEDITING) Flush(out);
  switch (event.type) {
    case SDL_QUIT:
      out.push_back(MakeMessage(WM_CLOSE, 0, 0));
      break;
    case SDL_WINDOWEVENT:
      TranslateWindowEvent(event.window, out);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      TranslateKey(event.key, out);
      break;
    case SDL_TEXTINPUT:
      TranslateText(event.text, out);
      break;
    case SDL_MOUSEMOTION: {
      uint64_t held = 0;
      if (event.motion.state & SDL_BUTTON_LMASK) held |= MK_LBUTTON;
      if (event.motion.state & SDL_BUTTON_RMASK) held |= MK_RBUTTON;
      if (event.motion.state & SDL_BUTTON_MMASK) held |= MK_MBUTTON;
      buttons_ = held;
      out.push_back(MakeMessage(WM_MOUSEMOVE, MouseKeyFlags(), ClientLParam(event.motion.x, event.motion.y)));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      TranslateButton(event.button, out);
      break;
    default:
      // Wheel, text editing, touch and the rest have no message here.
      break;
  }
}

void SdlEventTranslator::TranslateWindowEvent(const SDL_WindowEvent& e, std::vector<Message>& out) {
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      out.push_back(MakeMessage(WM_SETFOCUS, 0, 0));
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Keys and buttons released elsewhere never come back to us.
      mods_ = 0;
      buttons_ = 0;
      keysDown_.reset();
      chordCharacter_ = 0;
      altGr_ = false;
      out.push_back(MakeMessage(WM_KILLFOCUS, 0, 0));
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      out.push_back(MakeMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0));
      break;
    case SDL_WINDOWEVENT_RESTORED:
      out.push_back(MakeMessage(WM_SYSCOMMAND, SC_RESTORE, 0));
      break;
    case SDL_WINDOWEVENT_CLOSE:
      out.push_back(MakeMessage(WM_CLOSE, 0, 0));
      break;
    default:
      break;
  }
}

bool SdlEventTranslator::AltWithoutCtrl() const {
  // AltGr (the mode key, Ctrl + Alt, or right Alt once it has typed) types
  // characters; it is not the menu key.
  if ((mods_ & (KMOD_CTRL | KMOD_MODE)) != 0) return false;
  if ((mods_ & KMOD_LALT) != 0) return true;
  return (mods_ & KMOD_RALT) != 0 && !altGr_;
}

void SdlEventTranslator::SendChord(uint32_t character, std::vector<Message>& out) {
  out.push_back(MakeMessage(WM_SYSCOMMAND, SC_KEYMENU, character));
  chordCharacter_ = character;
}

void SdlEventTranslator::Flush(std::vector<Message>& out) {
  if (!pending_) return;
  const uint32_t character = pending_->character;
  pending_.reset();
  SendChord(character, out);
}

void SdlEventTranslator::TranslateKey(const SDL_KeyboardEvent& e, std::vector<Message>& out) {
  mods_ = e.keysym.mod;
  if ((mods_ & KMOD_RALT) == 0) altGr_ = false;
  bool down = e.type == SDL_KEYDOWN;
  uint32_t vk = VirtualKeyFromSdl(e.keysym.sym, e.keysym.scancode);
  if (vk == 0) return;
  // The Alt key itself and keys pressed with it are system keys that the
  // engine's window procedure never sees as key messages; only the keyboard
  // menu command they give reaches it.
  if (vk == VK_MENU) return;
  bool alt = AltWithoutCtrl();
  if (!down) {
    // A key pressed before Alt still gets its release.
    if (!alt || keysDown_.test(vk)) out.push_back(MakeMessage(WM_KEYUP, vk, KeyUpLParam()));
    keysDown_.reset(vk);
    return;
  }
  if (alt) {
    // Only the first press: a held Alt + Enter must not toggle the screen
    // mode at the key-repeat rate.
    if (e.repeat == 0) {
      uint32_t c = AltKeyCharacter(e.keysym.sym, vk, (mods_ & KMOD_SHIFT) != 0);
      if (c != 0 && (mods_ & KMOD_LALT) != 0)
        SendChord(c, out);
      else if (c != 0)
        pending_ = PendingChord{vk, c, KeyDownLParam(false)};
    }
    return;
  }
  chordCharacter_ = 0;
  keysDown_.set(vk);
  int64_t lParam = KeyDownLParam(e.repeat != 0);
  out.push_back(MakeMessage(WM_KEYDOWN, vk, lParam));
  if (uint32_t c = ControlKeyCharacter(vk)) out.push_back(MakeMessage(WM_CHAR, c, lParam));
  if (vk == 'V' && (mods_ & KMOD_CTRL) != 0 && (mods_ & KMOD_ALT) == 0)
    out.push_back(MakeMessage(WM_CHAR, kPasteCharacter, lParam));
}

void SdlEventTranslator::TranslateText(const SDL_TextInputEvent& e, std::vector<Message>& out) {
  if (pending_) {
    const PendingChord chord = *pending_;
    pending_.reset();
    if (IsTextOf(e.text, chord.character)) {
      SendChord(chord.character, out);
      return;
    }
    // Other text than the key's own: right Alt is AltGr, and the key types.
    altGr_ = true;
    keysDown_.set(chord.vk);
    out.push_back(MakeMessage(WM_KEYDOWN, chord.vk, chord.lParam));
  } else if (chordCharacter_ != 0 && IsTextOf(e.text, chordCharacter_)) {
    // Alt + letter already went out as the keyboard-menu command.
    return;
  } else if (AltWithoutCtrl()) {
    // Left Alt makes every key a chord; right Alt alone with a key that is
    // no chord (it has no character of its own) is AltGr typing.
    if ((mods_ & KMOD_LALT) != 0) return;
    altGr_ = true;
  }
  for (uint32_t unit : Utf8ToUtf16Units(e.text))
    out.push_back(MakeMessage(WM_CHAR, unit, KeyDownLParam(false)));
}

void SdlEventTranslator::TranslateButton(const SDL_MouseButtonEvent& e, std::vector<Message>& out) {
  uint64_t flag = 0;
  uint32_t downMessage = 0;
  switch (e.button) {
    case SDL_BUTTON_LEFT:
      flag = MK_LBUTTON;
      downMessage = WM_LBUTTONDOWN;
      break;
    case SDL_BUTTON_RIGHT:
      flag = MK_RBUTTON;
      downMessage = WM_RBUTTONDOWN;
      break;
    case SDL_BUTTON_MIDDLE:
      flag = MK_MBUTTON;
      downMessage = WM_MBUTTONDOWN;
      break;
    default:
      return;
  }
  // No double-click messages: the engine's window class does not ask for
  // them, so a second click is just another button-down.
  bool down = e.type == SDL_MOUSEBUTTONDOWN;
  if (down) {
    buttons_ |= flag;
  } else {
    buttons_ &= ~flag;
  }
  out.push_back(MakeMessage(down ? downMessage : downMessage + 1, MouseKeyFlags(), ClientLParam(e.x, e.y)));
}

uint64_t SdlEventTranslator::MouseKeyFlags() const {
  uint64_t flags = buttons_;
  if (mods_ & KMOD_SHIFT) flags |= MK_SHIFT;
  if (mods_ & KMOD_CTRL) flags |= MK_CONTROL;
  return flags;
}

int64_t SdlEventTranslator::ClientLParam(int x, int y) const {
  Point p = mapper_ ? mapper_(x, y) : Point{x, y};
  return MakeMouseLParam(p.x, p.y);
}

}  // namespace kalio::platform
