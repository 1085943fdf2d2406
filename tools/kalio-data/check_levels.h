// The level data a game screen's definition holds ("levels", "salons"):
// every level's file loads and holds a level definition, every salon a
// level names exists, every segment of a salon's path graphs joins spots the
// graph has, and every spot of a graph can reach the others.
#pragma once

#include <pugixml.hpp>
#include <string>

#include "framework/abstract_object.h"

namespace kalio::datacheck {

// What the level checks need of the checker.
class LevelDataHost {
 public:
  virtual ~LevelDataHost() = default;
  // A finding at an element of a document the checker has read.
  virtual void ReportAt(pugi::xml_node element, const std::string& message) = 0;
  // A definition file named at from, read as the game reads its definitions
  // (resolved, decrypted, parsed; what fails is reported): its root element,
  // or an empty node.
  virtual pugi::xml_node ReadDefinition(pugi::xml_node from, const std::string& dataPath) = 0;
  // The element's object created by type and loaded (what fails is
  // reported); nothing when it could not be made.
  virtual Ref<TAbstractObject> LoadObjectAt(pugi::xml_node element, const std::string& type) = 0;
};

// screen: a "gamescreen" element holding "levels" and "salons".
void CheckLevelData(pugi::xml_node screen, LevelDataHost& host);

}  // namespace kalio::datacheck
