// Turns SDL events into the window messages the engine's window procedure
// expects. Pure apart from its small state (held buttons and modifiers), so
// it can be tested with hand-made SDL_Event records and no display.
#pragma once

#include <SDL.h>

#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/messages.h"
#include "platform/platform.h"

namespace kalio::platform {

// The virtual-key code of an SDL key (0 when the engine has none for it).
uint32_t VirtualKeyFromSdl(SDL_Keycode sym, SDL_Scancode scancode);

class SdlEventTranslator {
 public:
  // Maps window coordinates (as SDL reports them) to client coordinates of
  // the game picture. The default is the identity.
  using CoordinateMapper = std::function<Point(int x, int y)>;

  void SetCoordinateMapper(CoordinateMapper mapper) { mapper_ = std::move(mapper); }

  // Appends the messages for one event (none for events the engine ignores).
  void Translate(const SDL_Event& event, std::vector<Message>& out);
  // Appends what waits for a following event: called once the events at
  // hand are translated.
  void Flush(std::vector<Message>& out);

  // MK_ flags of the buttons and modifiers currently held.
  uint64_t MouseKeyFlags() const;

 private:
  void TranslateWindowEvent(const SDL_WindowEvent& e, std::vector<Message>& out);
  void TranslateKey(const SDL_KeyboardEvent& e, std::vector<Message>& out);
  void TranslateText(const SDL_TextInputEvent& e, std::vector<Message>& out);
  void TranslateButton(const SDL_MouseButtonEvent& e, std::vector<Message>& out);
  int64_t ClientLParam(int x, int y) const;
  bool AltWithoutCtrl() const;
  void SendChord(uint32_t character, std::vector<Message>& out);

  // A key pressed with right Alt alone. Many layouts make right Alt AltGr,
  // which SDL may report as right Alt: the text that follows tells. The key's
  // own character means Alt and the keyboard-menu command; other text means
  // AltGr, and the key types it.
  struct PendingChord {
    uint32_t vk = 0;
    uint32_t character = 0;
    int64_t lParam = 0;
  };

  CoordinateMapper mapper_;
  uint64_t buttons_ = 0;       // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON
  uint16_t mods_ = 0;          // SDL_Keymod as of the last key event
  std::bitset<256> keysDown_;  // keys whose WM_KEYDOWN went out
  std::optional<PendingChord> pending_;
  // The character of the last chord sent as the keyboard-menu command: its
  // text is not typed, even when it comes after Alt is let go (input
  // methods may deliver it late), until another key is pressed.
  uint32_t chordCharacter_ = 0;
  bool altGr_ = false;  // right Alt, held now, has typed text (AltGr)
};

}  // namespace kalio::platform
