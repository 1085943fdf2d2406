/*
 * Runs a tree of particle types: the widget owns a root TParticleType, and each type holds a
 * parameter space, an optional function with "Create" and "Update" sub-functions, child types and
 * image widgets. Particles form a matching tree, each keeping its children. Attach binds the types
 * depth first and creates one root particle; each Update sets the time on every type and updates
 * the root particle, which updates its children, lets emitting particles spawn children of every
 * child type and prunes finished ones. alive_ counts non-root particles: TakeBudget raises it per
 * creation and pruning hands the removed count to Forget. Types without own images borrow the root
 * type's.
 */
#include "widgets/multi_particle_system.h"

#include <algorithm>

#include "framework/keyed_collection.h"
#include "framework/params.h"
#include "framework/storage_values.h"

namespace kalio {

namespace {

int SubtreeSize(const TMultiParticle& p) {
  int n = 1;
  // Counts the particle and all its descendants: a particle with two children that each have one
  // child gives 5.
  for (const auto& child : p.children) n += SubtreeSize(*child);
  return n;
}

// A particle is dead when C0[0] > 0; it emits while C0 is shorter than 2
// cells or C0[0] is 0; it is finished when C0 is shorter than 2 cells, or
// when it is dead and its children are gone.
bool Emitting(const TMultiParticle& p) { return p.cells.ColLength(0) < 2 || p.cells.Get(0, 0) == 0; }
bool Finished(const TMultiParticle& p) {
  return p.cells.ColLength(0) < 2 || (p.cells.Get(0, 0) > 0 && p.children.empty());
}

}  // namespace

// TParticleTypeCollection

void TParticleTypeCollection::Create() {
  TPersistObject::Create();
  storageTag_ = "particle_types";
}

TParticleType* TParticleTypeCollection::Find(const std::string& name) const {
  // Names compare through KeysEqual and the first match wins among duplicates.
  for (const Ref<TParticleType>& t : items_)
    if (KeysEqual(t->GetName(), name)) return t.get();
  return nullptr;
}

void TParticleTypeCollection::DoLoad(IHierStorage* node) {
  TPersistObject::DoLoad(node);
  // Loading replaces the list; missing child nodes are skipped.
  items_.clear();
  const int count = node->GetChildCount("particle_type");
  for (int i = 0; i < count; ++i) {
    Ref<IHierStorage> child = node->GetChild("particle_type", i);
    if (!child) continue;
    Ref<TParticleType> type = CreateWithParams<TParticleType>();
    type->Load(child.get());
    items_.push_back(type);
  }
}

void TParticleTypeCollection::DoSave(IHierStorage* node) {
  TPersistObject::DoSave(node);
  for (const Ref<TParticleType>& t : items_) SaveObjectChild(t.get(), node, "particle_type");
}

// TParticleType

void TParticleType::Create() {
  TPersistObject::Create();
  storageTag_ = "particle_type";
  // All sub-objects exist from creation on, so Unbind and DoSave can use them without checks.
  space_ = CreateWithParams<TParamSpace>();
  particle_types_ = CreateWithParams<TParticleTypeCollection>();
  widgets_ = CreateWithParams<TWidgetCollection>();
}

// Unbinding on destruction takes the host away from the type's widgets.
TParticleType::~TParticleType() { Unbind(); }

void TParticleType::DoLoad(IHierStorage* node) {
  // Unbinding first clears sub-function pointers into the function about to be replaced.
  Unbind();
  TPersistObject::DoLoad(node);
  static_images_ = ReadBool(node, "static_images", true);
  use_local_images_ = ReadBool(node, "use_local_images", false);
  drawmode_ = ReadEnum(node, "drawmode", kParticleDrawModes, kParticleFillColor);
  blendingmode_ = ReadEnum(node, "blendingmode", kParticleBlendModes, 0);
  alignToAnchor_ = ReadBool(node, "alignToAnchor", false);
  particlestyle_ = ReadEnum(node, "particlestyle", kParticleStyles, kOrdinary);
  // The level is kept within 0..255: 300 becomes 255.
  transparentlevel_ = std::clamp(ReadInt(node, "transparentlevel", 255), 0, 255);
  space_->LoadDefs(node);
  function_.reset();
  if (node->GetChildCount("function") > 0) {
    Ref<TAbstractObject> object = CreateObjectFromChild(node, "function", 0);
    function_ = Ref<TFunction>(dynamic_cast<TFunction*>(object.get()));
  }
  // Both collections are recreated even when the node lacks them, so they are never null.
  particle_types_ = CreateWithParams<TParticleTypeCollection>();
  if (node->GetChildCount("particle_types") > 0)
    LoadObjectChild(particle_types_.get(), node, "particle_types", 0);
  widgets_ = CreateWithParams<TWidgetCollection>();
  if (node->GetChildCount("widgets") > 0) LoadObjectChild(widgets_.get(), node, "widgets", 0);
  // Image sources only: never shown.
  for (const Ref<IWidget>& w : widgets_->Snapshot()) w->SetVisible(false);
}

void TParticleType::DoSave(IHierStorage* node) {
  TPersistObject::DoSave(node);
  WriteBool(node, "static_images", static_images_, true);
  WriteBool(node, "use_local_images", use_local_images_, true);
  WriteEnum(node, "drawmode", kParticleDrawModes, drawmode_);
  WriteEnum(node, "blendingmode", kParticleBlendModes, blendingmode_);
  WriteBool(node, "alignToAnchor", alignToAnchor_, true);
  WriteEnum(node, "particlestyle", kParticleStyles, particlestyle_);
  WriteInt(node, "transparentlevel", transparentlevel_, true);
  space_->SaveDefs(node);
  if (function_) SaveObjectChild(function_.get(), node, "function");
  if (particle_types_->Count() > 0) SaveObjectChild(particle_types_.get(), node, "particle_types");
  if (widgets_->WidgetCount() > 0) SaveObjectChild(widgets_.get(), node, "widgets");
}

// Rebinding always unbinds first, so a type is bound to one host at a time.
void TParticleType::Bind(TMultiParticleSystem* host, TParticleType* parent) {
  Unbind();
  host_ = host;
  parent_ = parent;
  space_->Bind(nullptr);
  if (function_) {
    function_->Bind(nullptr);
    function_->Prepare();
    if (TFunctionCollection* subs = function_->GetSubFunctions()) {
      create_ = subs->Find("Create");
      update_ = subs->Find("Update");
    }
  }
  createCount_ = NamedCell(create_, "count");
  createIndex_ = NamedCell(create_, "index");
  createTotal_ = NamedCell(create_, "total_index");
  // Each Create input whose name (row 1 of Create's space) has a position in the parent type's
  // space is recorded; before every emission that cell of the parent particle is copied into the
  // input.
  if (create_ && parent_) {
    for (int i = 0; i < create_->InputCount(); ++i) {
      const std::string name = create_->Space()->NameAt(1, i);
      int col = 0, row = 0;
      if (!name.empty() && NamedPosition(parent_->Space(), name, col, row))
        inherited_.push_back({i, col, row});
    }
  }
  widgets_->SetOwnerWidget(host);
  for (const Ref<IWidget>& w : widgets_->Snapshot()) w->SetOwner(host);
  // Own images are built now only when static; otherwise PrepareImages builds them for each draw.
  if (UsesOwnImages() && static_images_) BuildImages();
  // Sizes are measured after building so they match the built images.
  MeasureImages();
  // Child types bind after this one so they can read this type's space as parent.
  for (int i = 0; i < particle_types_->Count(); ++i) particle_types_->At(i)->Bind(host, this);
}

void TParticleType::Unbind() {
  if (particle_types_)
    for (int i = 0; i < particle_types_->Count(); ++i) particle_types_->At(i)->Unbind();
  // Child types are unbound even when this type is not; a null host_ means nothing of its own is
  // bound.
  if (!host_) return;
  for (const Ref<IWidget>& w : widgets_->Snapshot()) w->SetOwner(nullptr);
  widgets_->SetOwnerWidget(nullptr);
  if (function_) function_->Unbind();
  space_->Unbind();
  create_ = update_ = nullptr;
  createCount_ = createIndex_ = createTotal_ = nullptr;
  inherited_.clear();
  images_.clear();
  sizes_.clear();
  imagesBuilt_ = false;
  emission_ = 0;
  host_ = nullptr;
  parent_ = nullptr;
}

void TParticleType::SetTime(int time) {
  if (function_) function_->SetInput(0, time);
  for (int i = 0; i < particle_types_->Count(); ++i) particle_types_->At(i)->SetTime(time);
}

std::unique_ptr<TMultiParticle> TParticleType::CreateParticle() {
  // Null when unbound or refused by the budget; callers end their batch on null.
  if (!host_ || !host_->TakeBudget()) return nullptr;
  auto particle = std::make_unique<TMultiParticle>();
  particle->type = this;
  particle->cells = NewParticleCells(*space_, create_);
  UpdateParticle(*particle, 0);
  return particle;
}

void TParticleType::UpdateParticle(TMultiParticle& particle, int dt) {
  // Order per step: own cells, then children, then emission, then pruning, so children born this
  // step keep only their creation update.
  UpdateParticleCells(particle.cells, update_, dt);
  for (const auto& child : particle.children) child->type->UpdateParticle(*child, dt);
  if (Emitting(particle))
    for (int i = 0; i < particle_types_->Count(); ++i) particle_types_->At(i)->EmitFrom(particle, dt);
  RemoveFinished(particle);
}

void TParticleType::RemoveFinished(TMultiParticle& particle) {
  auto& children = particle.children;
  // partition moves survivors to the front; the finished ones are counted with all their
  // descendants before erasing, so a finished child with three descendants adds 4 to gone.
  auto kept = std::partition(children.begin(), children.end(),
                             [](const std::unique_ptr<TMultiParticle>& c) { return !Finished(*c); });
  int gone = 0;
  for (auto it = kept; it != children.end(); ++it) gone += SubtreeSize(**it);
  children.erase(kept, children.end());
  if (host_) host_->Forget(gone);
}

void TParticleType::EmitFrom(TMultiParticle& parent, int dt) {
  if (!create_) return;
  // Inherited inputs are copied from the parent particle before Prepare, so the emission count
  // sees the parent's values.
  for (const Inherited& in : inherited_) create_->SetInput(in.input, parent.cells.Get(in.col, in.row));
  create_->Prepare();
  const int n = TakeWholeParticles(emission_, createCount_ ? *createCount_ : 0.0, dt);
  if (createTotal_) *createTotal_ = ToCell(n);
  for (int i = 0; i < n; ++i) {
    if (createIndex_) *createIndex_ = ToCell(i);
    std::unique_ptr<TMultiParticle> p = CreateParticle();
    if (!p) break;
    parent.children.push_back(std::move(p));
  }
}

// Unlike EmitFrom, the count is given and params go straight to Create's named cells.
void TParticleType::CreateNow(TMultiParticle& parent, int count, const IParamCollection* params) {
  if (create_) {
    for (const Inherited& in : inherited_) create_->SetInput(in.input, parent.cells.Get(in.col, in.row));
    if (params)
      for (int i = 0; i < params->Count(); ++i)
        if (Ref<IParam> p = params->ParamAt(i))
          if (float* cell = NamedCell(create_, p->GetName()))
            if (std::optional<double> v = p->GetValue().TryDouble()) *cell = ToCell(*v);
  }
  if (createTotal_) *createTotal_ = ToCell(count);
  for (int i = 0; i < count; ++i) {
    if (createIndex_) *createIndex_ = ToCell(i);
    std::unique_ptr<TMultiParticle> p = CreateParticle();
    if (!p) break;
    parent.children.push_back(std::move(p));
  }
}

void TParticleType::BuildImages() {
  images_.clear();
  for (const Ref<IWidget>& w : widgets_->Snapshot()) {
    if (!alignToAnchor_) {
      images_.push_back(w->CreateImage());
      continue;
    }
    // Twice the distance from the box's corner to the anchor: the anchor
    // lands in the middle of the image.
    const int ax = RoundHalfEven(w->GetAnchorLeft() - w->GetLeft());
    const int ay = RoundHalfEven(w->GetAnchorTop() - w->GetTop());
    Ref<TSurface> image = MakeRef<TSurface>();
    // An anchor 12 right and 8 below the corner gives a 24 by 16 image with the widget drawn at
    // (12, 8); an anchor at or before the corner gives no image.
    if (ax <= 0 || ay <= 0 || !image->SetSize(2 * ax, 2 * ay)) {
      // A null entry keeps image i aligned with widget i.
      images_.push_back(nullptr);
      continue;
    }
    image->SetHasAlpha(true);
    w->Draw(image.get(), ax, ay);
    images_.push_back(Ref<ISurface>(image.get()));
  }
  imagesBuilt_ = true;
}

void TParticleType::MeasureImages() {
  // Without built images, sizes are derived from the widgets the same way, so bounds still work.
  if (imagesBuilt_) {
    sizes_ = SizesOf(images_);
    return;
  }
  sizes_.clear();
  for (const Ref<IWidget>& w : widgets_->Snapshot()) {
    if (alignToAnchor_) {
      const int ax = RoundHalfEven(w->GetAnchorLeft() - w->GetLeft());
      const int ay = RoundHalfEven(w->GetAnchorTop() - w->GetTop());
      sizes_.push_back(ax > 0 && ay > 0 ? TImageSize{2 * ax, 2 * ay} : TImageSize{});
    } else {
      const TRect r = w->GetRect();
      sizes_.push_back(TImageSize{r.Width(), r.Height()});
    }
  }
}

void TParticleType::PrepareImages() {
  // Non-static own images are built just before a draw and dropped by ReleaseImages after it.
  if (UsesOwnImages() && !static_images_) BuildImages();
  for (int i = 0; i < particle_types_->Count(); ++i) particle_types_->At(i)->PrepareImages();
}

void TParticleType::ReleaseImages() {
  if (!static_images_) {
    images_.clear();
    imagesBuilt_ = false;
  }
  for (int i = 0; i < particle_types_->Count(); ++i) particle_types_->At(i)->ReleaseImages();
}

void TParticleType::SetStaticImages(bool on) {
  if (on == static_images_) return;
  static_images_ = on;
  images_.clear();
  imagesBuilt_ = false;
  // When bound, switching rebuilds static own images and remeasures.
  if (on && host_ && UsesOwnImages()) BuildImages();
  if (host_) MeasureImages();
}

const std::vector<Ref<ISurface>>& TParticleType::DrawingImages() const {
  // An unbound type falls back to its own list.
  return UsesOwnImages() || !host_ ? images_ : host_->HostImages();
}

const std::vector<TImageSize>& TParticleType::DrawingSizes() const {
  return UsesOwnImages() || !host_ ? sizes_ : host_->HostSizes();
}

void TParticleType::DrawParticle(ISurface* surface, const TMultiParticle& particle, int ox, int oy) {
  TParticleLook look;
  look.drawmode = drawmode_;
  look.blend = static_cast<BlendMode>(blendingmode_);
  look.level = transparentlevel_;
  // The afterglow style is passed to both drawing and boxing.
  look.afterglow = particlestyle_ == kAfterglow;
  kalio::DrawParticle(surface, particle.cells, DrawingImages(), look, ox, oy);
  for (const auto& child : particle.children) child->type->DrawParticle(surface, *child, ox, oy);
}

void TParticleType::AddBox(const TMultiParticle& particle, bool& any, TRect& bounds) {
  AddParticleBox(particle.cells, DrawingSizes(), particlestyle_ == kAfterglow, any, bounds);
  for (const auto& child : particle.children) child->type->AddBox(*child, any, bounds);
}

// TMultiParticleSystem

void TMultiParticleSystem::Create() {
  TVisualWidget::Create();
  root_ = CreateWithParams<TParticleType>();
}

TMultiParticleSystem::~TMultiParticleSystem() { DropRunState(); }

void TMultiParticleSystem::ClearContent() {
  DropRunState();
  surface_.Release();
  root_ = CreateWithParams<TParticleType>();
  TVisualWidget::ClearContent();
}

void TMultiParticleSystem::DoLoad(IHierStorage* node) {
  DropRunState();
  TVisualWidget::DoLoad(node);
  width_ = ReadInt(node, "width", 0);
  height_ = ReadInt(node, "height", 0);
  delta_step_ = ReadInt(node, "delta_step", 0);
  root_ = CreateWithParams<TParticleType>();
  // The root type is read from the widget's own storage node.
  root_->LoadFrom(node);
}

void TMultiParticleSystem::DoSave(IHierStorage* node) {
  TVisualWidget::DoSave(node);
  WriteInt(node, "width", width_, true);
  WriteInt(node, "height", height_, true);
  WriteInt(node, "delta_step", delta_step_, true);
  root_->SaveTo(node);
}

void TMultiParticleSystem::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "delta_step") {
      delta_step_ = value.ToInt();
      return;
    }
    // static_images, drawmode and blendingmode apply to the root type only.
    if (name == "static_images") {
      root_->SetStaticImages(value.ToBool());
      return;
    }
    if (name == "drawmode") {
      root_->SetDrawMode(ParticleEnumValue(value, kParticleDrawModes, 2));
      SetChanged(true);
      return;
    }
    if (name == "blendingmode") {
      root_->SetBlendingMode(ParticleEnumValue(value, kParticleBlendModes, kBlendModeCount));
      SetChanged(true);
      return;
    }
    if (name == "width" || name == "height") {
      (name == "width" ? width_ : height_) = value.ToInt();
      return;
    }
    if (surface_.SetProperty(name, value, root_->Function())) return;
  } catch (const std::exception& e) {
    LogSetPropertyError("TMultiParticleSystem", name, e.what());
    return;
  }
  // Unclaimed names go to the root function as numeric cells before the base class sees them.
  ForwardNumberToCell(root_->Function(), name, value);
  TVisualWidget::SetPropertyValue(name, value);
}

Value TMultiParticleSystem::GetPropertyValue(const std::string& name) {
  if (name == "count") return Value(ParticleCount());
  if (name == "delta_step") return Value(delta_step_);
  if (name == "static_images") return Value(root_->StaticImages());
  if (name == "drawmode") return Value(root_->DrawMode());
  if (name == "blendingmode") return Value(root_->BlendingMode());
  return TVisualWidget::GetPropertyValue(name);
}

void TMultiParticleSystem::SetOwner(IWidgetOwner* owner) {
  TVisualWidget::SetOwner(owner);
  if (owner)
    Attach();
  else
    DropRunState();
}

void TMultiParticleSystem::Detach() {
  DropRunState();
  surface_.Release();
  TVisualWidget::Detach();
}

void TMultiParticleSystem::Attach() {
  DropRunState();
  // The root is bound with no parent, so it inherits no inputs.
  root_->Bind(this, nullptr);
  surface_.WriteTo(root_->Function());
  // The budget is started here because creating the root particle takes from it.
  budget_.StartFrame(ReadParticleLimits(GetEngine()));
  rootParticle_ = root_->CreateParticle();
  // The root particle is not counted.
  alive_ = rootParticle_ ? SubtreeSize(*rootParticle_) - 1 : 0;
  stepTime_ = 0;
}

void TMultiParticleSystem::DropRunState() {
  rootParticle_.reset();
  alive_ = 0;
  if (root_) root_->Unbind();
  bounds_ = TRect{};
}

bool TMultiParticleSystem::TakeBudget() {
  // The check uses the count before this particle is added.
  if (!budget_.Take(alive_, "TMultiParticleSystem", name_)) return false;
  ++alive_;
  return true;
}

const std::vector<Ref<ISurface>>& TMultiParticleSystem::HostImages() const {
  // With no root type, static empty lists are answered.
  static const std::vector<Ref<ISurface>> none;
  return root_ ? root_->OwnImages() : none;
}

const std::vector<TImageSize>& TMultiParticleSystem::HostSizes() const {
  static const std::vector<TImageSize> none;
  return root_ ? root_->OwnSizes() : none;
}

void TMultiParticleSystem::StepTree(int time, int dt) {
  root_->SetTime(time);
  root_->UpdateParticle(*rootParticle_, dt);
}

void TMultiParticleSystem::Update(int dt) {
  TVisualWidget::Update(dt);
  // Nothing runs without a root particle, as when unattached or refused by the budget.
  if (!rootParticle_) return;
  budget_.StartFrame(ReadParticleLimits(GetEngine()));
  const bool had = alive_ > 0;
  if (delta_step_ < 1) {
    StepTree(currenttime_, dt);
  } else {
    // The whole tree steps, each step at the time it ended, when the step
    // began at 0 or later.
    RunFixedSteps(stepTime_, dt, delta_step_, currenttime_, [this](int ended) {
      // Steps that began before time 0 are skipped: with delta_step 40, a step ending at 30 is
      // skipped and one ending at 70 runs with dt 40.
      if (ended - delta_step_ >= 0) StepTree(ended, delta_step_);
    });
  }
  bool any = false;
  bounds_ = TRect{};
  // Only the root's descendants are boxed; the root particle itself is never bounded or drawn.
  for (const auto& child : rootParticle_->children) child->type->AddBox(*child, any, bounds_);
  if (had || alive_ > 0) geometrychanged_ = true;
}

void TMultiParticleSystem::Notify(int code, TAbstractObject* object) {
  if (code == kCreateParticleEvent && rootParticle_) {
    auto* params = dynamic_cast<IParamCollection*>(object);
    // Without a chosen type the root type's first child type is used.
    TParticleType* type = root_->Children()->At(0);
    int count = 1;
    if (params) {
      const Value chosen = params->Get("particle_type");
      if (!chosen.IsUnassigned()) {
        // A name is tried first, then a whole number as an index.
        type = root_->Children()->Find(chosen.AsString());
        if (!type)
          if (std::optional<int32_t> index = WholeNumber(chosen)) type = root_->Children()->At(*index);
      }
      if (std::optional<int32_t> n = WholeNumber(params->Get("particles_count"))) count = *n;
    }
    if (!type) return;
    // A copy is edited so the caller's collection is untouched; the two control keys are removed
    // so only cell values reach CreateNow.
    Ref<IParamCollection> rest = params ? CloneParams(params) : nullptr;
    if (rest) {
      rest->Delete(Value("particle_type"));
      rest->Delete(Value("particles_count"));
    }
    type->CreateNow(*rootParticle_, count, rest.get());
  } else if (code == kClearParticlesEvent && rootParticle_) {
    // Only the descendants are subtracted, since the root was never counted.
    alive_ -= SubtreeSize(*rootParticle_) - 1;
    rootParticle_->children.clear();
    bounds_ = TRect{};
    geometrychanged_ = true;
    SetChanged(true);
  }
}

TRect TMultiParticleSystem::GetRect() {
  const int l = RoundHalfEven(anchorLeft_);
  const int t = RoundHalfEven(anchorTop_);
  return TRect{l + bounds_.left, t + bounds_.top, l + bounds_.right, t + bounds_.bottom};
}

void TMultiParticleSystem::Draw(ISurface* surface, int x, int y) {
  if (!surface || !rootParticle_) return;
  // Images are prepared for the whole type tree before drawing and released after it.
  root_->PrepareImages();
  for (const auto& child : rootParticle_->children) child->type->DrawParticle(surface, *child, x, y);
  root_->ReleaseImages();
}

TPoint TMultiParticleSystem::ScreenToLocal(TPoint point) {
  const TPoint p = ScreenToParent(point);
  // Local coordinates are measured from the rounded anchor, matching GetRect.
  return TPoint{p.x - RoundHalfEven(anchorLeft_), p.y - RoundHalfEven(anchorTop_)};
}

std::string TMultiParticleSystem::GetPath() {
  // The path is the bare name without an owner, "window:" for an owner that is not a widget, and
  // the owner's path plus "/" and the name otherwise.
  if (!owner_) return name_;
  if (!dynamic_cast<IWidget*>(owner_)) return "window:";
  return owner_->GetPath() + "/" + name_;
}

}  // namespace kalio
