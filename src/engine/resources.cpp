/*
 * Implements the engine's resources. TResource reads and writes the definition (file and
 * load-on-demand) and tracks unloaded_, while its subclasses' LoadData and UnloadData manage the
 * actual data. Image resources decode PNG, JPEG, or a JPEG colour file paired with a greyscale PNG
 * mask into B, G, R, A surfaces. Sound and music resources get their handles from the owner and
 * give them back to it. A font substitute turns its comma-separated font names into font
 * references when it gets an owner. Groups keep their members in their own collection and pass
 * load, unload and owner changes on to each member. The collection is keyed by resource name.
 */
#include "engine/resources.h"

#include <algorithm>

#include "engine/image_decoders.h"
#include "engine/surface.h"
#include "framework/class_registry.h"
#include "framework/storage_values.h"
#include "platform/os.h"
#include "platform/trace_log.h"

namespace kalio {

namespace {

const char* const kImageFormats = "/png/jpeg/jpng/unknown";
const char* const kMusicFormats = "/mo3/ogg";

// An empty group name matches every resource; RemoveGroup and UnloadGroup rely on this.
bool InGroup(IResource* resource, const std::string& group) {
  return group.empty() || resource->GetGroup() == group;
}

// Strips spaces, tabs and line breaks from both ends, so " Arial " becomes "Arial". A string made
// only of these characters becomes empty.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// A surface of the decoded image's size; colour from rgb (3 or 4 channels),
// alpha from alphaOf(x, y).
template <class AlphaOf>
Ref<ISurface> MakeSurface(const DecodedImage& rgb, bool hasAlpha, AlphaOf alphaOf) {
  Ref<TSurface> surface = MakeRef<TSurface>();
  // When SetSize fails the result is nullptr, which callers report as "cannot create the surface".
  if (!surface->SetSize(rgb.width, rgb.height)) return nullptr;
  surface->SetHasAlpha(hasAlpha);
  const size_t channels = static_cast<size_t>(rgb.channels);
  for (int y = 0; y < rgb.height; ++y) {
    const uint8_t* src = rgb.pixels.data() + size_t(y) * size_t(rgb.width) * channels;
    uint8_t* dst = surface->GetScanLine(y);
    // src advances by the decoded channel count (3 for JPEG, 4 for PNG), while dst always advances
    // by the surface's 4 bytes.
    for (int x = 0; x < rgb.width; ++x, src += channels, dst += 4) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
      // alphaOf also receives the source pixel so the PNG path can use that pixel's own fourth
      // byte.
      dst[3] = alphaOf(x, y, src);
    }
  }
  return Ref<ISurface>(surface.get());
}

}  // namespace

// ---------------------------------------------------------------------------
// TResource

void TResource::Create() {
  TPersistObject::Create();
  SetStorageTag("resource");
}

void TResource::DoLoad(IHierStorage* node) {
  TPersistObject::DoLoad(node);
  file_ = ReadString(node, "file", "");
  loadByDemand_ = ReadBool(node, "loadbydemand", false);
  // A resource loaded on demand starts out unloaded, so SetOwner does not load it. Any other
  // resource is loaded as soon as it gets an owner.
  unloaded_ = loadByDemand_;
}

void TResource::DoSave(IHierStorage* node) {
  TPersistObject::DoSave(node);
  // Written only when the value differs from its default, and the same rule applies to
  // loadbydemand.
  WriteString(node, "file", file_, !file_.empty());
  WriteBool(node, "loadbydemand", loadByDemand_, loadByDemand_);
}

void TResource::Load() {
  unloaded_ = false;
  LoadData();
}

void TResource::Unload() {
  unloaded_ = true;
  UnloadData();
}

void TResource::SetOwner(IResourceOwner* owner) {
  owner_ = owner;
  if (!unloaded_) Load();
}

void TResource::ReleaseResource() {
  // Unloading happens before owner_ is cleared, because sounds and music free their handles
  // through the owner.
  Unload();
  owner_ = nullptr;
}

// ---------------------------------------------------------------------------
// TImageResource

void TImageResource::DoLoad(IHierStorage* node) {
  TResource::DoLoad(node);
  // A missing format reads as Unknown, and LoadData then creates no surface.
  format_ = static_cast<ImageFormat>(
      ReadEnum(node, "format", kImageFormats, static_cast<int>(ImageFormat::Unknown)));
}

void TImageResource::DoSave(IHierStorage* node) {
  TResource::DoSave(node);
  if (format_ != ImageFormat::Unknown) WriteEnum(node, "format", kImageFormats, static_cast<int>(format_));
}

int TImageResource::GetWidth() {
  EnsureLoaded();
  return width_;
}

int TImageResource::GetHeight() {
  EnsureLoaded();
  return height_;
}

Ref<ISurface> TImageResource::GetSurface() {
  EnsureLoaded();
  return surface_;
}

void TImageResource::LoadData() {
  // Decoded once; a failed decode is not retried until the next Unload.
  if (loaded_) return;
  // loaded_ is set before decoding, so a failed decode stays failed and leaves width and height at
  // 0.
  loaded_ = true;
  switch (format_) {
    case ImageFormat::Png:
      surface_ = CreateSurfaceFromPng();
      break;
    case ImageFormat::Jpeg:
      surface_ = CreateSurfaceFromJpeg();
      break;
    case ImageFormat::Jpng:
      surface_ = CreateSurfaceFromJpng();
      break;
    case ImageFormat::Unknown:
      break;
  }
  width_ = surface_ ? surface_->GetWidth() : 0;
  height_ = surface_ ? surface_->GetHeight() : 0;
}

void TImageResource::UnloadData() {
  surface_.reset();
  width_ = 0;
  height_ = 0;
  loaded_ = false;
}

bool TImageResource::ReadFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  // Without an owner the read fails, and the caller logs "cannot open".
  return owner_ && owner_->GetResourceStream(path, bytes);
}

Ref<ISurface> TImageResource::CreateSurfaceFromPng() {
  std::string bytes;
  std::string error;
  DecodedImage image;
  if (!ReadFile(file_, bytes))
    error = "cannot open " + file_;
  else if (DecodePng(bytes, image, error)) {
    Ref<ISurface> surface =
        MakeSurface(image, image.hasAlpha, [](int, int, const uint8_t* p) { return p[3]; });
    if (surface) return surface;
    error = "cannot create the surface";
  }
  WriteLog("TImageResource.CreateSurfaceFromPNG. Name: " + name_ + "; Err = " + error);
  return nullptr;
}

Ref<ISurface> TImageResource::CreateSurfaceFromJpeg() {
  std::string bytes;
  std::string error;
  DecodedImage image;
  if (!ReadFile(file_, bytes)) {
    error = "cannot open " + file_;
  } else {
    bool ok = DecodeJpeg(bytes, image, error);
    // The progressive flag is logged even when the decode succeeds.
    if (image.progressive) WriteLog("TImageResource.CreateSurfaceFromJPEG: ProgressiveEncoding in " + file_);
    if (ok) {
      Ref<ISurface> surface =
          MakeSurface(image, false, [](int, int, const uint8_t*) { return uint8_t{255}; });
      if (surface) return surface;
      error = "cannot create the surface";
    }
  }
  WriteLog("TImageResource.CreateSurfaceFromJPEG: Err = " + error);
  return nullptr;
}

Ref<ISurface> TImageResource::CreateSurfaceFromJpng() {
  std::string error;
  // The colour half is the mask's path with its four-character extension
  // replaced; a path too short to have one names no pair.
  if (file_.size() < 4) {
    WriteLog("TImageResource.CreateSurfaceFromJPEG: Err = no jpng pair for file name '" + file_ + "'");
    return nullptr;
  }
  // file_ names the PNG mask, and the colour half is that path with ".jpg": "art/door.png" becomes
  // "art/door.jpg".
  const std::string jpegPath = file_.substr(0, file_.size() - 4) + ".jpg";
  std::string jpegBytes, pngBytes;
  DecodedImage colour, mask;
  if (!ReadFile(jpegPath, jpegBytes)) {
    error = "cannot open " + jpegPath;
  } else {
    bool ok = DecodeJpeg(jpegBytes, colour, error);
    if (colour.progressive)
      WriteLog("TImageResource.CreateSurfaceFromJPEG: ProgressiveEncoding in " + jpegPath);
    if (ok) {
      if (!ReadFile(file_, pngBytes))
        error = "cannot open " + file_;
      else if (!DecodePng(pngBytes, mask, error))
        ;
      else if (!mask.grey)
        error = "the mask " + file_ + " is not a greyscale image";
      else {
        // Pixels the mask does not cover are transparent rather than read
        // past its rows.
        Ref<ISurface> surface = MakeSurface(colour, true, [&mask](int x, int y, const uint8_t*) -> uint8_t {
          if (x >= mask.width || y >= mask.height) return 0;
          // A greyscale mask is expanded to R, G, B, A, so the first byte holds the grey level.
          // The byte index is (y * mask width + x) * 4; for x = 3, y = 2 and a width of 10 that
          // gives 92.
          return mask.pixels[(size_t(y) * size_t(mask.width) + size_t(x)) * 4];
        });
        if (surface) return surface;
        error = "cannot create the surface";
      }
    }
  }
  WriteLog("TImageResource.CreateSurfaceFromJPEG: Err = " + error);
  return nullptr;
}

// ---------------------------------------------------------------------------
// TFontSubstituteResource

void TFontSubstituteResource::DoLoad(IHierStorage* node) {
  TResource::DoLoad(node);
  fontNames_ = ReadString(node, "fonts", "");
}

void TFontSubstituteResource::DoSave(IHierStorage* node) {
  TResource::DoSave(node);
  WriteString(node, "fonts", fontNames_, !fontNames_.empty());
}

void TFontSubstituteResource::SetOwner(IResourceOwner* owner) {
  // The lists are cleared first so that a repeated SetOwner, or a null owner, does not keep stale
  // fonts.
  fonts_.clear();
  current_.reset();
  if (owner) {
    size_t start = 0;
    // The condition uses <= so the text after the last comma, or the whole string when there is no
    // comma, is still read. "A, B" yields A and B, and "A,,B" skips the empty name between the
    // commas.
    while (start <= fontNames_.size()) {
      size_t comma = fontNames_.find(',', start);
      if (comma == std::string::npos) comma = fontNames_.size();
      std::string name = Trim(fontNames_.substr(start, comma - start));
      if (!name.empty()) {
        // A name that does not resolve to a font resource through the owner is silently left out.
        Ref<IFontResource> font = Supports<IFontResource>(owner->GetResource(name));
        // A substitute never lists itself (that would also keep it alive).
        if (font && font.get() != static_cast<IFontResource*>(this)) fonts_.push_back(font);
      }
      start = comma + 1;
    }
  }
  // The base class stores the owner and loads unless the definition asked for loading on demand.
  TResource::SetOwner(owner);
}

void TFontSubstituteResource::ReleaseResource() {
  TResource::ReleaseResource();
  // The listed fonts belong to the collection; drop our references so a
  // removed group really frees them.
  fonts_.clear();
  current_.reset();
}

// current_ is the font that supplied the last symbol found; until a symbol is found, these
// accessors return 0 or nothing.
int TFontSubstituteResource::GetWidth() { return current_ ? current_->GetWidth() : 0; }
int TFontSubstituteResource::GetHeight() { return current_ ? current_->GetHeight() : 0; }
Ref<ISurface> TFontSubstituteResource::GetSurface() { return current_ ? current_->GetSurface() : nullptr; }

int TFontSubstituteResource::GetLineHeight() {
  int height = 0;
  // The line height is that of the tallest font in the list, so mixed fonts line up.
  for (const auto& font : fonts_) height = std::max(height, font->GetLineHeight());
  return height;
}

bool TFontSubstituteResource::GetSymbol(const std::string& text, TFontSymbol& symbol) {
  // Fonts are tried in the order they are listed, and the first one that has the character wins.
  for (const auto& font : fonts_) {
    if (font->GetSymbol(text, symbol)) {
      current_ = font;
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// TSoundResource

void TSoundResource::DoLoad(IHierStorage* node) {
  TResource::DoLoad(node);
  // Out-of-range values are clamped: 150 becomes 100 and -5 becomes 0.
  masterVolume_ = static_cast<uint8_t>(std::clamp(ReadInt(node, "master_volume", 100), 0, 100));
  maxPlaybacks_ = static_cast<uint16_t>(std::clamp(ReadInt(node, "maxplaybacks", 0), 0, 0xFFFF));
}

void TSoundResource::DoSave(IHierStorage* node) {
  TResource::DoSave(node);
  WriteInt(node, "master_volume", masterVolume_, masterVolume_ != 100);
  WriteInt(node, "maxplaybacks", maxPlaybacks_, maxPlaybacks_ != 0);
}

void TSoundResource::SetOwner(IResourceOwner* owner) {
  // A stored 0 means one playback; after this change DoSave writes maxplaybacks as 1.
  if (maxPlaybacks_ == 0) maxPlaybacks_ = 1;
  TResource::SetOwner(owner);
}

AudioHandle TSoundResource::GetSample() {
  EnsureLoaded();
  return sample_;
}

void TSoundResource::LoadData() {
  // A second Load without Unload would otherwise lose the first handle.
  if (loaded_) return;
  loaded_ = true;
  sample_ = owner_ ? owner_->GetSound(file_, maxPlaybacks_, false) : 0;
}

void TSoundResource::UnloadData() {
  // A sample can be given back only through an owner; in every case the handle is then forgotten.
  if (sample_ && owner_) owner_->FreeSound(sample_);
  sample_ = 0;
  loaded_ = false;
}

// ---------------------------------------------------------------------------
// TMusicResource

void TMusicResource::DoLoad(IHierStorage* node) {
  TResource::DoLoad(node);
  format_ = ReadEnum(node, "format", kMusicFormats, kMusicFormatMo3);
}

void TMusicResource::DoSave(IHierStorage* node) {
  TResource::DoSave(node);
  if (format_ != kMusicFormatMo3) WriteEnum(node, "format", kMusicFormats, format_);
}

AudioHandle TMusicResource::GetHandle() {
  EnsureLoaded();
  return handle_;
}

void TMusicResource::LoadData() {
  if (loaded_) return;
  loaded_ = true;
  // Both handles are reset before the check for an owner, so a resource without an owner reads as
  // having no audio.
  handle_ = 0;
  sample_ = 0;
  if (!owner_) return;
  // For Ogg, UnloadData frees sample_ and not the channel handle; other formats free the handle
  // through FreeMusic.
  if (format_ == kMusicFormatOgg)
    handle_ = owner_->GetSoundChannel(file_, sample_);
  else
    handle_ = owner_->GetMusic(file_);
}

void TMusicResource::UnloadData() {
  if (owner_) {
    if (format_ == kMusicFormatOgg) {
      if (sample_) owner_->FreeSound(sample_);
    } else if (handle_) {
      owner_->FreeMusic(handle_);
    }
  }
  handle_ = 0;
  sample_ = 0;
  loaded_ = false;
}

// ---------------------------------------------------------------------------
// TResourceCollection

void TResourceCollection::Create() {
  TTypedCreationPersistItemCollection::Create();
  SetStorageTag("resources");
  // itemTag_ is the tag used for each child entry.
  itemTag_ = "resource";
}

void TResourceCollection::AddItem(const Ref<TAbstractObject>& item) {
  // Items that do not implement IResource are dropped without notice.
  if (Ref<IResource> resource = Supports<IResource>(item)) Add(resource);
}

bool TResourceCollection::Add(const Ref<IResource>& resource) {
  if (!resource) return false;
  // The resource's name is the key, so a second resource with a name already taken is not added.
  return items_.Add(resource->GetName(), Ref<TAbstractObject>(resource.get()));
}

Ref<IResource> TResourceCollection::Get(const Value& key) {
  const Ref<TAbstractObject>* item = items_.FindByKey(key);
  // A key that matches an item which is not a resource also gives nothing.
  return item ? Supports<IResource>(*item) : nullptr;
}

void TResourceCollection::RemoveGroup(const std::string& group) {
  // The loop goes backwards so that deleting at index i does not shift entries not yet visited.
  for (int i = items_.Count() - 1; i >= 0; --i) {
    if (i >= items_.Count()) continue;  // a release removed more than itself
    Ref<IResource> resource = Supports<IResource>(*items_.At(i));
    if (!resource || !InGroup(resource.get(), group)) continue;
    // The local Ref keeps the object alive while it is released and removed.
    resource->ReleaseResource();
    // Releasing may have touched the collection; remove this very object.
    for (int j = std::min(i, items_.Count() - 1); j >= 0; --j) {
      if (items_.At(j)->get() == static_cast<TAbstractObject*>(resource.get())) {
        items_.DeleteAt(j);
        break;
      }
    }
  }
}

void TResourceCollection::UnloadGroup(const std::string& group) {
  // Unloading removes nothing, so a plain forward pass is enough here.
  for (int i = 0; i < items_.Count(); ++i) {
    Ref<IResource> resource = Supports<IResource>(*items_.At(i));
    if (resource && InGroup(resource.get(), group)) resource->Unload();
  }
}

// ---------------------------------------------------------------------------
// Groups

void TGroupResource::Create() {
  TResource::Create();
  // Members live in their own collection, separate from the owner's collection.
  members_ = CreateWithParams<TResourceCollection>();
}

void TGroupResource::DoLoad(IHierStorage* node) {
  TResource::DoLoad(node);
  // Cleared first so that loading the definition again replaces the members instead of adding to
  // them.
  members_->Clear();
  LoadObjectChild(members_.get(), node, "resources", 0);
}

void TGroupResource::DoSave(IHierStorage* node) {
  TResource::DoSave(node);
  SaveObjectChild(members_.get(), node, "resources");
}

std::vector<Ref<IResource>> TGroupResource::MemberList() {
  std::vector<Ref<IResource>> list;
  for (const auto& e : members_->Items().Entries())
    if (Ref<IResource> r = Supports<IResource>(e.item)) list.push_back(r);
  return list;
}

Ref<IResource> TGroupResource::RandomMember() {
  const int count = members_->Count();
  // For an empty group the result is nothing, and Select then keeps whatever was selected before.
  if (count <= 0) return nullptr;
  // The member is looked up by its index, and Get returns nothing for an index out of range.
  return members_->Get(Value(os::RandomInt(count)));
}

void TGroupResource::Load() {
  unloaded_ = false;
  // The group marks itself loaded but holds no data of its own; each member loads its own data.
  for (auto& m : MemberList()) m->Load();
}

void TGroupResource::Unload() {
  unloaded_ = true;
  for (auto& m : MemberList()) m->Unload();
}

void TGroupResource::SetOwner(IResourceOwner* owner) {
  owner_ = owner;
  // Unlike TResource::SetOwner, the group does not load itself here; each member decides for
  // itself through its own SetOwner.
  for (auto& m : MemberList()) m->SetOwner(owner);
}

void TGroupResource::ReleaseResource() {
  for (auto& m : MemberList()) m->ReleaseResource();
  // Members are released before the group marks itself unloaded and drops its owner.
  unloaded_ = true;
  owner_ = nullptr;
}

void TSoundGroupResource::Select() {
  // A member that is not a sound resource leaves selected_ empty.
  if (Ref<IResource> member = RandomMember()) selected_ = Supports<ISoundResource>(member);
}

void TSoundGroupResource::ReleaseResource() {
  TGroupResource::ReleaseResource();
  // Drops the selected member so the group holds no reference to a member that has been released.
  selected_.reset();
}

void TMusicGroupResource::Select() {
  if (Ref<IResource> member = RandomMember()) selected_ = Supports<IMusicResource>(member);
}

void TMusicGroupResource::ReleaseResource() {
  TGroupResource::ReleaseResource();
  selected_.reset();
}

// ---------------------------------------------------------------------------

Ref<IResourceCollection> CreateResourceCollection() {
  // The collection is created with CreateWithParams and handed out through its interface.
  Ref<TResourceCollection> collection = CreateWithParams<TResourceCollection>();
  return Ref<IResourceCollection>(collection.get());
}

}  // namespace kalio
