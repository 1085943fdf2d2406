/*
 * Plays a parsed input script into the engine, one command at a time. Pump runs every due command
 * in order until one starts a wait, one fails or the script runs out. Run dispatches each command:
 * it keeps waits itself, turns input commands into posted window messages, writes screenshots and
 * passes any other name to a registered handler. The first error is recorded by Fail and stops
 * playback for good. When playback ends, the engine is closed on failure or when quitting at the
 * end was asked for.
 */
#include "engine/script_player.h"

#include <cstdio>

#include "engine/engine.h"
#include "engine/png_writer.h"
#include "engine/surface.h"
#include "platform/trace_log.h"

namespace kalio {

using platform::ScriptCommand;
using platform::ScriptCommandKind;

TScriptPlayer::TScriptPlayer(platform::InputScript script, platform::IPlatform* platform)
    : script_(std::move(script)), platform_(platform) {}

void TScriptPlayer::Pump(TEngine& engine, uint32_t now) {
  // Once the script has run out or failed, later calls return at once, so Close is requested at
  // most once.
  if (ended_) return;
  while (!Failed()) {
    if (waiting_) {
      // Unsigned difference: the clock may wrap.
      if (static_cast<int32_t>(now - waitUntil_) < 0) return;
      waiting_ = false;
    }
    if (Finished()) break;
    // next_ moves on before the command runs, so a failing command is not run again and Quit's
    // jump to the end is not undone.
    const ScriptCommand& command = script_.commands[next_++];
    std::string error = Run(engine, command, now);
    if (!error.empty()) {
      Fail(command, error);
      return;
    }
  }
  ended_ = true;
  // A windowed run with SetQuitAtEnd(false) keeps going after the last command, unless the script
  // failed.
  if (Failed() || quitAtEnd_) engine.Close();
}

std::string TScriptPlayer::Run(TEngine& engine, const ScriptCommand& command, uint32_t now) {
  switch (command.kind) {
    case ScriptCommandKind::Wait:
      // The wait counts from the time of the Pump that ran this command; at(0) throws if the
      // command carries no number.
      waitUntil_ = now + static_cast<uint32_t>(command.numbers.at(0));
      waiting_ = true;
      return {};
    case ScriptCommandKind::Quit:
      // Quit skips every remaining command and closes the engine even on a windowed run.
      next_ = script_.commands.size();
      quitAtEnd_ = true;
      return {};
    case ScriptCommandKind::Screenshot: {
      ISurface* screen = engine.ScreenSurface();
      if (!screen || screen->GetWidth() <= 0) return "no picture to take yet";
      std::string path = command.text;
      // Empty and absolute paths are used as given; otherwise baseFolder_ is put in front as it
      // is, with no separator added.
      if (!path.empty() && path[0] != '/' && !baseFolder_.empty()) path = baseFolder_ + path;
      std::string error;
      if (!WriteSurfacePng(*screen, path, error)) return error;
      return {};
    }
    case ScriptCommandKind::Move:
    case ScriptCommandKind::Click:
    case ScriptCommandKind::RightClick:
    case ScriptCommandKind::Drag:
    case ScriptCommandKind::Key:
    case ScriptCommandKind::Type:
      for (const platform::Message& m : platform::MessagesFor(command))
        platform_->PostMessage(m.message, m.wParam, m.lParam);
      return {};
    default: {
      auto it = handlers_.find(command.name);
      // An unknown command name fails the whole script.
      if (it == handlers_.end()) return "command '" + command.name + "' is not available here";
      return it->second(command);
    }
  }
}

void TScriptPlayer::PostMessagesOf(const ScriptCommand& command) {
  for (const platform::Message& m : platform::MessagesFor(command))
    platform_->PostMessage(m.message, m.wParam, m.lParam);
}

void TScriptPlayer::Fail(const ScriptCommand& command, const std::string& reason) {
  // Setting error_ makes Failed() true, which ends the loop in Pump.
  error_ = platform::ScriptError(script_.fileName, command.line, reason);
  std::fprintf(stderr, "%s\n", error_.c_str());
  WriteLog("Script: " + error_);
}

}  // namespace kalio
