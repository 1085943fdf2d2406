// Plays scripted input into the engine: before every pass of the main loop
// it runs the script's commands that are due, posting the messages a real
// keyboard and mouse would give, waiting in game time, taking screenshots and
// handing commands it does not know to the layers above.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/input_script.h"
#include "platform/platform.h"

namespace kalio {

class TEngine;

class TScriptPlayer {
 public:
  // Runs one command of a kind the engine does not handle itself
  // (clickwidget, expect-screen, extensions). Returns an error text, empty
  // on success.
  using Handler = std::function<std::string(const platform::ScriptCommand&)>;

  TScriptPlayer(platform::InputScript script, platform::IPlatform* platform);

  // Relative screenshot file names resolve against this folder (native).
  void SetBaseFolder(const std::string& folder) { baseFolder_ = folder; }
  // Headless runs end with the script; windowed runs go on for the player.
  void SetQuitAtEnd(bool quit) { quitAtEnd_ = quit; }
  void SetHandler(const std::string& commandName, Handler handler) {
    handlers_[commandName] = std::move(handler);
  }
  // The layer that registered a handler removes it before it goes away.
  void RemoveHandler(const std::string& commandName) { handlers_.erase(commandName); }
  // Posts the window messages of an input command (a click at a point the
  // handler worked out, for instance) as the player does for its own.
  void PostMessagesOf(const platform::ScriptCommand& command);

  // Called before every Tick with the current time.
  void Pump(TEngine& engine, uint32_t now);

  bool Finished() const { return next_ >= script_.commands.size(); }
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  std::string Run(TEngine& engine, const platform::ScriptCommand& command, uint32_t now);
  void Fail(const platform::ScriptCommand& command, const std::string& reason);

  platform::InputScript script_;
  platform::IPlatform* platform_;
  std::map<std::string, Handler> handlers_;
  std::string baseFolder_;
  size_t next_ = 0;
  uint32_t waitUntil_ = 0;
  bool waiting_ = false;
  bool quitAtEnd_ = true;
  bool ended_ = false;
  std::string error_;
};

}  // namespace kalio
