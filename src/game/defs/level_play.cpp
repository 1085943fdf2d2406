/*
 * Gathers what a level is played with. It reads the level's definition afresh through the
 * reference collection, requires it to be a boutique level, and finds its salon by "SalonName". It
 * then rejects the salon when either path graph recorded segments naming spots it lacks.
 */
#include "game/defs/level_play.h"

#include "platform/trace_log.h"

namespace kalio {

namespace {

void LogRefused(int level, const std::string& message) {
  WriteLog("LoadLevelForPlay: level=[" + std::to_string(level) + "] Err = " + message, LogLevel::Error);
}

}  // namespace

std::optional<TLevelPlayData> LoadLevelForPlay(ILevelDefRefCollection* levels, ISalonDefCollection* salons,
                                               int level) {
  if (!levels || !salons) {
    // The message names the first missing collection. When both are missing, it names the level
    // references.
    LogRefused(level, std::string("no ") + (levels ? kSalonsDefParam : kLevelDefRefsParam));
    return std::nullopt;
  }
  // The collection logs what it could not read.
  Ref<ILevelDef> definition = levels->LoadLevelDef(level);
  if (!definition) return std::nullopt;
  TLevelPlayData data;
  data.level = Ref<IKalioLevelDef>(dynamic_cast<IKalioLevelDef*>(definition.get()));
  if (!data.level) {
    LogRefused(level, "the definition is not a boutique level");
    return std::nullopt;
  }
  // An absent "SalonName", or one that does not convert to a string, selects salon "1".
  const std::string salonName = data.level->GetParams()->GetParamValue("SalonName", Value("1")).AsString("1");
  data.salon = salons->Get(Value(salonName));
  if (!data.salon) {
    LogRefused(level, "no salon named [" + salonName + "]");
    return std::nullopt;
  }
  // Client paths are checked before worker paths, and a null graph passes. Only the first unknown
  // segment of the first failing graph is reported.
  for (const Ref<IPathGraph>& graph : {data.salon->GetClientPaths(), data.salon->GetWorkerPaths()}) {
    const std::vector<std::string> unknown = graph ? graph->GetUnknownSegments() : std::vector<std::string>{};
    if (!unknown.empty()) {
      LogRefused(level, "salon [" + salonName + "] has a segment " + unknown.front() +
                            " to a spot it does not have");
      return std::nullopt;
    }
  }
  return data;
}

}  // namespace kalio
