// TEngine: the resource catalogue, the audio data resources load through, the
// display pixel format they may ask for, and the frame pumped while loading.
#include <algorithm>
#include <exception>

#include "engine/engine.h"
#include "engine/engine_settings.h"
#include "engine/resources.h"
#include "framework/hier_storage.h"
#include "framework/persist_object.h"
#include "framework/resource_reader.h"
#include "framework/storage_values.h"
#include "platform/audio/audio_backend.h"
#include "platform/trace_log.h"

namespace kalio {

namespace {

// A pumped frame advances the game by at most what one main-loop frame may.
constexpr uint32_t kPumpLargestStepMs = 500;

}  // namespace

// ---------------------------------------------------------------------------
// Loading definitions

void TEngine::LoadResources(const std::string& fileName, const std::string& group, bool pumpFrames) {
  WriteLog("TEngine.LoadResources. File = " + fileName);
  const std::string failure = " TEngine.LoadResources: Error file data = " + fileName;
  try {
    std::string text = LoadCryptFile(fileName, Environment().gameDataKey);
    Ref<IHierStorage> storage = CreateStorageFromUTF8(text);
    // A file that is missing, does not decrypt or does not parse loses every
    // resource it defines, as a definition that fails loses the rest.
    if (!storage) {
      WriteLog(failure);
      return;
    }
    LoadResourceDefsOrThrow(storage.get(), group, pumpFrames);
  } catch (const std::exception&) {
    WriteLog(failure);
  }
}

void TEngine::LoadResourceDefs(IHierStorage* node, const std::string& group, bool pumpFrames) {
  try {
    LoadResourceDefsOrThrow(node, group, pumpFrames);
  } catch (const std::exception& e) {
    WriteLog(std::string("TEngine.LoadResourceDefs: Err = ") + e.what());
  }
}

void TEngine::LoadResourceDefsOrThrow(IHierStorage* node, const std::string& group, bool pumpFrames) {
  if (!node || node->GetChildCount("content") == 0) return;
  Ref<IHierStorage> content = node->GetChild("content", 0);
  if (!content) return;
  const int count = content->GetChildCount("resource");
  for (int i = 0; i < count; ++i) {
    Ref<IHierStorage> def = content->GetChild("resource", i);
    if (!def) continue;
    const std::string name = ReadString(def.get(), "name", "");
    // The frame comes before the resource is created, so it shows the
    // progress made so far.
    if (pumpFrames && (!pumpOnlyImmediate_ || ReadString(def.get(), "loadbydemand", "") != "yes"))
      PumpFrame();
    // The first definition of a name wins, across files and groups. The
    // collection keys ignore letter case, so the check does too: a
    // definition it would refuse is never created and never loads data.
    if (resources_->Exists(name)) continue;
    Ref<IResource> resource = Supports<IResource>(CreateObject(ReadString(def.get(), "type", ""), name));
    if (!resource) continue;
    if (auto persist = Supports<IStoragePersist>(resource)) persist->Load(def.get());
    resource->SetGroup(group);
    resource->SetOwner(this);
    // A pumped frame may have added the name meanwhile; what is not kept
    // gives back its data at once.
    if (!resources_->Add(resource)) resource->ReleaseResource();
  }
}

void TEngine::UnloadResources(const std::string& group) { resources_->UnloadGroup(group); }

void TEngine::RemoveResources(const std::string& group) { resources_->RemoveGroup(group); }

Ref<IResource> TEngine::GetResource(const std::string& name) { return resources_->Get(Value(name)); }

void TEngine::RemoveResource(const std::string& name) { resources_->Delete(Value(name)); }

Ref<IResourceCollection> TEngine::GetResources() { return resources_; }

// ---------------------------------------------------------------------------
// The pumped frame

void TEngine::PumpFrame() {
  if (pumping_) return;
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
  } guard(pumping_);

  const uint32_t now = Now();
  const uint32_t delta = std::min(now - lastTick_, kPumpLargestStepMs);
  lastTick_ = now;
  sound_->Update(delta);
  if (!game_ || !CheckSurfaces()) return;
  UpdateGame(delta);
  FinishFrame(delta);
}

// ---------------------------------------------------------------------------
// Pixel format of the display

bool TEngine::GetPixelFormat(TPixelFormat& format) {
  if (!IsDisplayReady()) return false;
  format = DisplayPixelFormat();
  return true;
}

uint32_t TEngine::ColorToPixel(uint32_t colour) { return DisplayColorToPixel(colour); }

// ---------------------------------------------------------------------------
// Audio data

uint32_t TEngine::GetMusic(const std::string& path) {
  if (!audio_) return 0;
  std::string bytes;
  if (!ReadResourceText(path, bytes)) return 0;
  audio::Handle handle =
      audio_->MusicLoad(bytes.data(), bytes.size(), audio::kFlagLoop | audio::kFlagMusicRamp);
  if (!handle)
    WriteLog("TEngine.GetMusic: ResPath = " + path +
             ". BassError = " + std::to_string(audio_->ErrorGetCode()));
  return handle;
}

void TEngine::FreeMusic(uint32_t handle) {
  if (audio_ && handle) audio_->MusicFree(handle);
}

uint32_t TEngine::GetSound(const std::string& path, int maxPlaybacks, bool loop) {
  if (!audio_) return 0;
  std::string bytes;
  if (!ReadResourceText(path, bytes)) return 0;
  audio::Handle handle =
      audio_->SampleLoad(bytes.data(), bytes.size(), maxPlaybacks, loop ? audio::kFlagLoop : 0);
  if (!handle)
    WriteLog("TEngine.GetSound: ResPath = " + path +
             ". BassError = " + std::to_string(audio_->ErrorGetCode()));
  return handle;
}

uint32_t TEngine::GetSoundChannel(const std::string& path, uint32_t& sample) {
  sample = GetSound(path, 1, true);
  if (!sample || !audio_) return 0;
  return audio_->SampleGetChannel(sample, false);
}

void TEngine::FreeSound(uint32_t handle) {
  if (audio_ && handle) audio_->SampleFree(handle);
}

}  // namespace kalio
