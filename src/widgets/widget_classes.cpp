/*
 * Implements the widget class hierarchy. An abstract widget has a clock, properties, aliases, path
 * lookup, sounds and an optional function object. Visual widgets add position, z, transparency and
 * dirty-rectangle tracking, and sized rectangle and surface widgets, decorators and replicators
 * that wrap one widget, and groups with a child collection, templates, an optional cache and mouse
 * modes build on them. SetPropertyValue and GetPropertyValue form a chain: each class handles its
 * own names and passes the rest to its base, down to TPropertyObject. Each frame a widget is
 * updated (clock, time-to-live, function step); AddDirtyRects then compares the old and new screen
 * rectangles and reports them to the owner. DoLoad and DoSave run base first and write most values
 * only when they differ from the load defaults.
 */
#include "widgets/widget_classes.h"

#include <algorithm>
#include <cstring>

#include "framework/storage_values.h"
#include "platform/trace_log.h"
#include "widgets/widget_collection.h"
#include "widgets/widget_factories.h"

namespace kalio {

namespace {

// Aliases and property paths re-enter property access on this or other
// widgets; a list that leads back to itself (a -> ./b, b -> ./a) would
// recurse for ever. All property access runs on the main thread.
constexpr int kMaxIndirectionDepth = 8;
// Current nesting of guarded property accesses, shared by all widgets and raised and lowered only
// by IndirectionGuard.
int indirectionDepth = 0;

// Scoped depth counter. Construction takes a level when fewer than kMaxIndirectionDepth are in
// use; otherwise it logs and reports not ok. Destruction returns the level only if one was taken,
// so a refused guard leaves the depth as it found it.
class IndirectionGuard {
 public:
  IndirectionGuard(const char* method, const std::string& name) {
    ok_ = indirectionDepth < kMaxIndirectionDepth;
    if (ok_) {
      ++indirectionDepth;
    } else {
      WriteLog(std::string("TAbstractWidget.") + method + ": name=[" + name +
               "] Err = aliases or paths nested deeper than " + std::to_string(kMaxIndirectionDepth) +
               " levels (a cycle?)");
    }
  }
  ~IndirectionGuard() {
    if (ok_) --indirectionDepth;
  }
  IndirectionGuard(const IndirectionGuard&) = delete;
  IndirectionGuard& operator=(const IndirectionGuard&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

// Private copy of a child element, so the widget keeps nothing of the
// document it was loaded from.
Ref<IHierStorage> CopyChild(IHierStorage* node, const std::string& name) {
  // A missing node or no child of that name gives null; only the first such child is copied.
  if (!node || node->GetChildCount(name) <= 0) return nullptr;
  Ref<IHierStorage> child = node->GetChild(name, 0);
  // The copy goes through the XML text, so the result is a separate storage tree built from it.
  return child ? CreateStorageFromUTF8(child->GetXml()) : nullptr;
}

// Out-of-range levels are clamped, not rejected: 300 becomes 255 and -5 becomes 0.
int ToLevel(const Value& v) { return std::clamp(v.ToInt(), 0, 255); }

TPoint Offset(TPoint p, int dx, int dy) { return TPoint{p.x + dx, p.y + dy}; }

TRect Shift(const TRect& r, int dx, int dy) {
  return TRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Splits a path at its first "/"; a leading "/" is a head of its own.
void SplitPath(const std::string& path, std::string& head, std::string& rest) {
  // For "a/b/c" the head is "a" and the rest "b/c"; for "/x" the head is "/" and the rest "x"; for
  // "a" the rest is empty.
  const size_t slash = path.find('/');
  if (slash == std::string::npos) {
    head = path;
    rest.clear();
  } else if (slash == 0) {
    head = "/";
    rest = path.substr(1);
  } else {
    head = path.substr(0, slash);
    rest = path.substr(slash + 1);
  }
}

// Splits a property path into the widget path and the property. Resolving
// the head step by step ("a" then "b/prop" on a ...) ends on the same
// widget as resolving everything before the last "/" at once, which counts
// as one indirection however deep the path is.
void SplitPropertyPath(const std::string& name, std::string& widgetPath, std::string& property) {
  // Callers pass only names that contain '/'. For "a/b/prop" this gives widgetPath "a/b" and
  // property "prop".
  const size_t slash = name.rfind('/');
  widgetPath = name.substr(0, slash);
  property = name.substr(slash + 1);
}

// Whether the owner chain ends at an owner that is not a widget (a screen,
// the game): only there do "window:" paths lead anywhere.
bool ReachesTheTop(IWidgetOwner* owner) {
  // The depth cap ends the walk if an owner chain loops; reaching the cap counts as not reaching
  // the top.
  for (int depth = 0; owner && depth < 10000; ++depth) {
    auto* widget = dynamic_cast<IWidget*>(owner);
    if (!widget) return true;
    owner = widget->GetOwner();
  }
  return false;
}

void ApplyRedefinedParamsOf(IWidget* widget) {
  // Widgets not derived from TAbstractWidget are passed over.
  if (auto* w = dynamic_cast<TAbstractWidget*>(widget)) w->ApplyRedefinedParamsInTree();
}

}  // namespace

// TAbstractWidget

void TAbstractWidget::Create() {
  TPropertyObject::Create();
  storageTag_ = "widget";
  // Starts from the set built from an empty description, as ClearContent also does.
  extraparams_ = LoadExtraParams("");
  // firstframe_ makes the first dirty pass report the widget's area even when nothing has changed.
  firstframe_ = true;
}

void TAbstractWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "paused") {
      SetPaused(value.ToBool());
      return;
    }
    if (name == "currenttime") {
      const int v = value.ToInt();
      // Only a real change marks the widget changed, so writing the same time again causes no
      // redraw.
      if (v != currenttime_) {
        currenttime_ = v;
        SetChanged(true);
      }
      return;
    }
    if (name == "timetolive") {
      timetolive_ = value.ToInt();
      return;
    }
    if (name == "time_rate") {
      const double rate = value.ToDouble();
      // A NaN or infinite rate throws here; the catch logs it and the old rate stays.
      if (!std::isfinite(rate)) throw ValueError("time_rate must be finite");
      timeRate_ = rate;
      return;
    }
    if (name == "aliases") {
      aliases_ = value.ToString();
      return;
    }
    if (name == "redefinedparams") {
      redefinedparams_ = value.ToString();
      return;
    }
    if (name == "extraparams") {
      extraparams_ = LoadExtraParams(value.ToString());
      return;
    }
    if (name == "dead") {
      SetDead(value.ToBool());
      return;
    }
    // A name containing '/' is a property of another widget found by path. The guard bounds chains
    // of paths that lead back here.
    if (name.find('/') != std::string::npos) {
      IndirectionGuard guard("SetPropertyValue", name);
      if (!guard.ok()) return;
      std::string widgetPath, property;
      SplitPropertyPath(name, widgetPath, property);
      // A path that finds no widget makes the write do nothing.
      if (Ref<IWidget> target = FindWidget(widgetPath)) target->SetPropertyValue(property, value);
      return;
    }
    // Aliases are checked after the fixed names and paths, so they cannot shadow those. Each
    // target is set through this same method, so a target may itself be a path or an alias,
    // counted against the same depth limit.
    if (!aliases_.empty() && !AliasTargets(aliases_, name).empty()) {
      IndirectionGuard guard("SetPropertyValue", name);
      if (!guard.ok()) return;
      WriteAlias(aliases_, name, value,
                 [this](const std::string& target, const Value& v) { SetPropertyValue(target, v); });
      return;
    }
    // Extra parameters are written only under names the set already has; other names go on to the
    // base.
    if (extraparams_ && extraparams_->Has(name)) {
      extraparams_->Set(name, value);
      return;
    }
  } catch (const std::exception& e) {
    // A conversion error is logged with the property name and goes no further.
    LogSetPropertyError("TAbstractWidget", name, e.what());
    return;
  }
  TPropertyObject::SetPropertyValue(name, value);
}

Value TAbstractWidget::GetPropertyValue(const std::string& name) {
  if (name == "paused") return Value(paused_);
  if (name == "currenttime") return Value(currenttime_);
  if (name == "timetolive") return Value(timetolive_);
  if (name == "time_rate") return Value(timeRate_);
  if (name == "aliases") return Value(aliases_);
  if (name == "redefinedparams") return Value(redefinedparams_);
  if (name == "extraparams") return Value(ExtraParamsToString(extraparams_.get()));
  if (name == "dead") return Value(dead_);
  // "owner" holds a reference only when the owner is also a TAbstractObject; otherwise it is null.
  if (name == "owner") return Value(Ref<TAbstractObject>(dynamic_cast<TAbstractObject*>(owner_)));
  // Each read of "image" renders a new picture.
  if (name == "image") return Value(CreateImage());
  if (name == "mouse_x" || name == "mouse_y") {
    // Without an owner, the mouse coordinates read as 0.
    if (!owner_) return Value(0);
    const TPoint p = owner_->GetCursorPos();
    return Value(name == "mouse_x" ? p.x : p.y);
  }
  if (name.find('/') != std::string::npos) {
    IndirectionGuard guard("GetPropertyValue", name);
    // At the depth limit the read gives Null.
    if (!guard.ok()) return Value::Null();
    std::string widgetPath, property;
    SplitPropertyPath(name, widgetPath, property);
    Ref<IWidget> target = FindWidget(widgetPath);
    // A path that resolves to no widget reads as Null.
    return target ? target->GetPropertyValue(property) : Value::Null();
  }
  if (!aliases_.empty() && !AliasTargets(aliases_, name).empty()) {
    IndirectionGuard guard("GetPropertyValue", name);
    if (!guard.ok()) return Value::Null();
    Value out;
    // ReadAlias fills out by reading targets through this same method, so aliases can chain
    // through paths and other aliases up to the guard's limit.
    ReadAlias(
        aliases_, name, [this](const std::string& target) { return GetPropertyValue(target); }, out);
    return out;
  }
  if (extraparams_ && extraparams_->Has(name)) return extraparams_->Get(name);
  return TPropertyObject::GetPropertyValue(name);
}

void TAbstractWidget::ClearContent() {
  TPropertyObject::ClearContent();
  // Extra parameters return to an empty set. The function is unbound before it is dropped, as in
  // DoLoad.
  extraparams_ = LoadExtraParams("");
  sounds_.reset();
  if (function_) function_->Unbind();
  function_.reset();
  functionNode_.reset();
}

void TAbstractWidget::DoLoad(IHierStorage* node) {
  TPropertyObject::DoLoad(node);
  paused_ = ReadBool(node, "paused", false);
  // The loaded "currenttime" is kept as starttime_, and DoSave writes starttime_, so time that has
  // run since loading is not saved.
  starttime_ = ReadInt(node, "currenttime", 0);
  currenttime_ = starttime_;
  timetolive_ = ReadInt(node, "timetolive", 0);
  timeRate_ = ReadFloat(node, "time_rate", 1.0);
  aliases_ = ReadString(node, "aliases", "");
  redefinedparams_ = ReadString(node, "redefinedparams", "");
  extraparams_ = LoadExtraParams(ReadString(node, "extraparams", ""));
  // Sounds and the function are rebuilt from this node, so a reload keeps none of an earlier
  // load's.
  sounds_.reset();
  if (node->GetChildCount("sounds") > 0) {
    sounds_ = CreateWithParams<TSoundCollection>();
    LoadObjectChild(sounds_.get(), node, "sounds", 0);
  }
  if (function_) function_->Unbind();
  function_.reset();
  functionNode_.reset();
  if (node->GetChildCount("function_widget") > 0) {
    // If the child builds into an IFunction, it is kept live. Otherwise its XML is copied so that
    // DoSave can append it back unchanged.
    Ref<TAbstractObject> object = CreateObjectFromChild(node, "function_widget", 0);
    function_ = Ref<IFunction>(dynamic_cast<IFunction*>(object.get()));
    if (!function_) functionNode_ = CopyChild(node, "function_widget");
  }
}

void TAbstractWidget::DoSave(IHierStorage* node) {
  TPropertyObject::DoSave(node);
  // paused is written every time; the fields after it only when they differ from DoLoad's
  // defaults.
  WriteBool(node, "paused", paused_, true);
  if (starttime_ != 0) WriteInt(node, "currenttime", starttime_, true);
  if (timetolive_ != 0) WriteInt(node, "timetolive", timetolive_, true);
  if (timeRate_ != 1.0) WriteFloat(node, "time_rate", timeRate_, true);
  if (!aliases_.empty()) WriteString(node, "aliases", aliases_, true);
  if (!redefinedparams_.empty()) WriteString(node, "redefinedparams", redefinedparams_, true);
  const std::string extra = ExtraParamsToString(extraparams_.get());
  if (!extra.empty()) WriteString(node, "extraparams", extra, true);
  if (sounds_) SaveObjectChild(sounds_.get(), node, "sounds");
  // A live function is saved from its own state; failing that, the copied element is appended as
  // it was loaded.
  if (function_)
    SaveObjectChild(function_.get(), node, "function_widget");
  else if (functionNode_)
    node->AppendCopy(functionNode_.get());
}

void TAbstractWidget::ApplyRedefinedParams() { RedefineOwnParams(this, redefinedparams_, name_); }

void TAbstractWidget::ReportDirtyRect(const TRect& rect) {
  // Empty rectangles, and widgets without an owner, report nothing.
  if (owner_ && !rect.IsEmpty()) owner_->AddDirtyRect(rect);
}

void TAbstractWidget::SetOwner(IWidgetOwner* owner) {
  // Redefined params are applied on every owner change, removal included.
  owner_ = owner;
  ApplyRedefinedParams();
  // Losing the owner unbinds the function but keeps it, so a later SetOwner can bind it again
  // through ResetFunction.
  if (!owner) {
    if (function_) function_->Unbind();
    return;
  }
  // A running widget takes one function step at once, so its outputs apply before the next update.
  ResetFunction();
  if (!paused_) RunFunctionStep();
}

namespace {

// The host's side of a function: the named cells of column `col` take the
// widget's properties of those names, when they read as numbers.
void ReadProperties(IWidget* widget, IFunction* function, int col) {
  // Unnamed cells are skipped. A property that does not read as a number leaves its cell
  // unchanged.
  IParamSpace* space = function->GetParamSpace();
  for (int i = 0; i < space->ColLength(col); ++i) {
    const std::string name = function->CellName(col, i);
    if (name.empty()) continue;
    if (std::optional<double> v = widget->GetPropertyValue(name).TryDouble()) space->SetValue(col, i, *v);
  }
}

// Every named output is written to the property of its name. An output
// that is NaN or infinite is not: no property has a use for it.
void WriteProperties(IWidget* widget, IFunction* function) {
  for (int i = 0; i < function->OutputCount(); ++i) {
    // Output names come from column 0, the same column ReadProperties fills first.
    const std::string name = function->CellName(0, i);
    const double v = function->GetOutput(i);
    if (!name.empty() && std::isfinite(v)) widget->SetPropertyValue(name, Value(v));
  }
}

}  // namespace

void TAbstractWidget::ResetFunction() {
  // Needs both a function and an owner; without an owner, nothing is bound or prepared.
  if (!function_ || !owner_) return;
  // The widget may go while its properties are written.
  Ref<TAbstractObject> keep(RefCount() > 0 ? static_cast<TAbstractObject*>(this) : nullptr);
  Ref<IFunction> function = function_;
  // An unbound function is bound with a null argument; one already bound keeps its binding.
  if (!function->IsBound()) function->Bind(nullptr);
  // Both columns are read before Prepare and the outputs written after it, so the function starts
  // from the current property values.
  ReadProperties(this, function.get(), 0);
  ReadProperties(this, function.get(), 1);
  function->Prepare();
  WriteProperties(this, function.get());
}

void TAbstractWidget::RunFunctionStep() {
  // Unlike ResetFunction, this never binds: steps run only once ResetFunction or an earlier
  // binding has bound the function.
  if (!function_ || !function_->IsBound()) return;
  Ref<TAbstractObject> keep(RefCount() > 0 ? static_cast<TAbstractObject*>(this) : nullptr);
  Ref<IFunction> function = function_;
  ReadProperties(this, function.get(), 0);
  ReadProperties(this, function.get(), 1);
  function->Compute();
  WriteProperties(this, function.get());
}

void TAbstractWidget::Detach() {
  IWidgetOwner* old = owner_;
  // owner_ is cleared first, so anything called while the old owner is notified sees this widget
  // as detached.
  owner_ = nullptr;
  if (function_) function_->Unbind();
  if (!old) return;
  // The owner's collection may hold the last reference.
  Ref<TAbstractObject> keep(RefCount() > 0 ? static_cast<TAbstractObject*>(this) : nullptr);
  old->OnWidgetRemoved(this);
  // The owner learns of it so that it does not keep (or draw) a child that
  // has left; the group sweeps it out at once or after its update pass.
  if (auto* group = dynamic_cast<TGroupWidget*>(old)) {
    if (TWidgetCollection* children = group->GetChildren()) children->ChildDetached(this);
  } else if (auto* decorator = dynamic_cast<TDecorateWidget*>(old)) {
    // A decorator drops this widget only if it still decorates it.
    if (decorator->Decorated() == static_cast<IWidget*>(this)) decorator->SetDecorated(nullptr);
  }
}

void TAbstractWidget::UpdateScaled(int dt) {
  // The rate scales dt and truncates toward zero. Rate 0.5 with dt 33 gives 16, and rate -1 gives
  // -33, which runs the clock back.
  if (timeRate_ != 1.0) dt = static_cast<int>(std::trunc(timeRate_ * dt));
  Update(dt);
}

void TAbstractWidget::Update(int dt) {
  updated_ = true;
  currenttime_ += dt;
  // A positive timetolive kills the widget once its clock reaches it; 0 or less sets no limit.
  if (timetolive_ > 0 && currenttime_ >= timetolive_) SetDead(true);
  // The function step follows the clock change, so a function that reads "currenttime" sees the
  // new value.
  RunFunctionStep();
}

void TAbstractWidget::Restart() {
  // Rewinds and unpauses, reapplies redefined params and re-prepares the function. A zero-length
  // update then runs the function step and the time-to-live check on the reset state.
  currenttime_ = 0;
  paused_ = false;
  ApplyRedefinedParams();
  ResetFunction();
  Update(0);
}

Ref<IWidget> TAbstractWidget::FindWidget(const std::string& path) {
  // An empty path is this widget. Each step consumes one head: "./a" means a here, "../b" asks the
  // owner for b, and "a/" ends on child a with an empty rest.
  if (path.empty()) return Ref<IWidget>(this);
  std::string head, rest;
  SplitPath(path, head, rest);
  if (head == ".") return FindWidget(rest);
  // "..", like "window:", gives null when there is no owner.
  if (head == "..") return owner_ ? owner_->FindWidget(rest) : nullptr;
  // The top of the tree (the screen) knows its window.
  if (head == "window:") return owner_ ? owner_->FindWidget(path) : nullptr;
  Ref<IWidget> child = GetChild(head);
  return child ? child->FindWidget(rest) : nullptr;
}

// Without an owner, the point comes back unchanged.
TPoint TAbstractWidget::ScreenToParent(TPoint point) { return owner_ ? owner_->ScreenToLocal(point) : point; }

uint32_t TAbstractWidget::PlaySound(const std::string& name, bool override, int volume, int pan) {
  Ref<ISound> sound = GetSound(name);
  IEngine* engine = owner_ ? owner_->GetEngine() : nullptr;
  if (!sound || !engine) return 0;
  // Without override, the sound plays at its own volume and pan.
  if (!override) return engine->PlaySound(sound.get());
  const int oldVolume = sound->GetVolume();
  const int oldPan = sound->GetPan();
  // The override is set only around the PlaySound call, so afterwards the sound keeps the volume
  // and pan it had.
  sound->SetVolume(volume);
  sound->SetPan(pan);
  const uint32_t channel = engine->PlaySound(sound.get());
  sound->SetVolume(oldVolume);
  sound->SetPan(oldPan);
  return channel;
}

void TAbstractWidget::StopSound(const std::string& name) {
  Ref<ISound> sound = GetSound(name);
  IEngine* engine = owner_ ? owner_->GetEngine() : nullptr;
  if (sound && engine) engine->StopSound(sound.get());
}

Ref<ISound> TAbstractWidget::GetSound(const std::string& name) {
  // The widget's own sounds shadow those of its owners; other names are looked up up the owner
  // chain.
  if (sounds_)
    if (Ref<ISound> own = sounds_->GetSound(Value(name))) return own;
  return owner_ ? owner_->GetSound(name) : nullptr;
}

void TAbstractWidget::Show(bool flag) {
  // Showing also resumes the widget, and hiding also pauses it.
  SetVisible(flag);
  SetPaused(!flag);
}

void TAbstractWidget::SetExtraParam(const std::string& name, const Value& value) {
  // Creates the set when it is missing. Unlike the property write, this calls Set without checking
  // Has first.
  if (!extraparams_) extraparams_ = LoadExtraParams("");
  extraparams_->Set(name, value);
}

// TVisualWidget

void TVisualWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "visible") {
      SetVisible(value.ToBool());
      return;
    }
    if (name == "z") {
      SetZ(value.ToInt());
      return;
    }
    if (name == "transparentlevel") {
      // Levels are clamped to 0..255 before SetTransparentLevel.
      SetTransparentLevel(ToLevel(value));
      return;
    }
    if (name == "anchor_left") {
      SetAnchorLeft(value.ToDouble());
      return;
    }
    if (name == "anchor_top") {
      SetAnchorTop(value.ToDouble());
      return;
    }
    if (name == "mousestop") {
      SetMouseStop(value.ToBool());
      return;
    }
    if (name == "enabled") {
      SetEnabled(value.ToBool());
      return;
    }
    if (name == "tabstop") {
      SetTabStop(value.ToBool());
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TAbstractWidget", name, e.what());
    return;
  }
  TAbstractWidget::SetPropertyValue(name, value);
}

Value TVisualWidget::GetPropertyValue(const std::string& name) {
  if (name == "visible") return Value(IsVisible());
  if (name == "z") return Value(GetZ());
  if (name == "transparentlevel") return Value(GetTransparentLevel());
  if (name == "anchor_left") return Value(GetAnchorLeft());
  if (name == "anchor_top") return Value(GetAnchorTop());
  if (name == "left") return Value(GetLeft());
  if (name == "top") return Value(GetTop());
  if (name == "width") return Value(GetWidth());
  if (name == "height") return Value(GetHeight());
  if (name == "mousestop") return Value(IsMouseStop());
  if (name == "enabled") return Value(IsEnabled());
  if (name == "tabstop") return Value(IsTabStop());
  return TAbstractWidget::GetPropertyValue(name);
}

void TVisualWidget::DoLoad(IHierStorage* node) {
  TAbstractWidget::DoLoad(node);
  // A widget is hidden unless its node says it is visible.
  visible_ = ReadBool(node, "visible", false);
  z_ = ReadInt(node, "z", 0);
  // Loaded levels are clamped as property writes are.
  transparentLevel_ = std::clamp(ReadInt(node, "transparentlevel", 255), 0, 255);
  anchorLeft_ = ReadFloat(node, "anchor_left", 0);
  anchorTop_ = ReadFloat(node, "anchor_top", 0);
  mousestop_ = ReadBool(node, "mousestop", false);
}

void TVisualWidget::DoSave(IHierStorage* node) {
  TAbstractWidget::DoSave(node);
  WriteBool(node, "visible", visible_, true);
  if (z_ != 0) WriteInt(node, "z", z_, true);
  if (transparentLevel_ != 255) WriteInt(node, "transparentlevel", transparentLevel_, true);
  // Both anchors are written together when either is non-zero.
  if (anchorLeft_ != 0 || anchorTop_ != 0) {
    WriteFloat(node, "anchor_left", anchorLeft_, true);
    WriteFloat(node, "anchor_top", anchorTop_, true);
  }
  if (mousestop_) WriteBool(node, "mousestop", true, true);
}

void TVisualWidget::Detach() {
  // The old area is repainted while the owner chain still leads to the
  // screen.
  if (owner_) {
    // TKeepUpdatedFlags keeps AddOwnDirtyRects from clearing updated_ during this extra pass.
    TKeepUpdatedFlags keep;
    // forceOld reports the last drawn rectangle even without a geometry change.
    AddDirtyRects(true, false);
  }
  TAbstractWidget::Detach();
}

void TVisualWidget::SetZ(int z) {
  if (z == z_) return;
  z_ = z;
  SetChanged(true);
}

void TVisualWidget::SetAnchorLeft(double value) {
  // Anchor changes move the widget, so they mark geometry rather than content.
  if (value == anchorLeft_) return;
  anchorLeft_ = value;
  geometrychanged_ = true;
}

void TVisualWidget::SetAnchorTop(double value) {
  if (value == anchorTop_) return;
  anchorTop_ = value;
  geometrychanged_ = true;
}

void TVisualWidget::SetTransparentLevel(int level) {
  // Clamped here as well, for callers that do not go through ToLevel.
  level = std::clamp(level, 0, 255);
  if (level == transparentLevel_) return;
  transparentLevel_ = level;
  SetChanged(true);
}

TRect TVisualWidget::GetRect() {
  // round(left + width) could fall one pixel short of what Draw covers
  // (round(1.5) = 2 but round(4.5) = 4): the corner is rounded once and the
  // size added.
  const int l = RoundHalfEven(GetLeft());
  const int t = RoundHalfEven(GetTop());
  // Negative sizes count as 0, giving an empty rectangle. With left 1.5 and width 3, l is 2 and
  // right is 5.
  return TRect{l, t, l + std::max(0, GetWidth()), t + std::max(0, GetHeight())};
}

Ref<ISurface> TVisualWidget::CreateImage() {
  const TRect r = GetRect();
  // A widget with no area has no image.
  if (r.IsEmpty()) return nullptr;
  Ref<TSurface> image = MakeRef<TSurface>();
  if (!image->SetSize(r.Width(), r.Height())) return nullptr;
  image->SetHasAlpha(true);
  // Drawing at anchor minus rect.left puts the rectangle's corner at the image origin. With anchor
  // 10 and left 14, the widget draws at -4.
  Draw(image.get(), RoundHalfEven(anchorLeft_) - r.left, RoundHalfEven(anchorTop_) - r.top);
  return Ref<ISurface>(image.get());
}

Ref<IWidget> TVisualWidget::GetWidgetAt(TPoint point) {
  // Only visible widgets with mousestop set take the mouse.
  if (IsVisible() && IsMouseStop() && HitTest(point, false)) return Ref<IWidget>(this);
  return nullptr;
}

bool TVisualWidget::HitTest(TPoint point, bool ignoreVisibility) {
  if (!IsVisible() && !ignoreVisibility) return false;
  const TRect r = GetRect();
  // Both edges count: a point on the right or bottom edge hits.
  return r.left <= point.x && point.x <= r.right && r.top <= point.y && point.y <= r.bottom;
}

TRect TVisualWidget::ComputeScreenRect() {
  // ScreenToParent of the screen origin gives where that origin lies in parent coordinates;
  // subtracting it turns the rectangle into screen coordinates. For a parent at screen (100,50),
  // the origin maps to (-100,-50), so a left of 10 becomes 110.
  const TPoint origin = ScreenToParent(TPoint{0, 0});
  return Shift(GetRect(), -origin.x, -origin.y);
}

void TVisualWidget::AddDirtyRects(bool forceOld, bool forceNew) { AddOwnDirtyRects(forceOld, forceNew); }

void TVisualWidget::AddOwnDirtyRects(bool forceOld, bool forceNew) {
  // dirty_ ends true when a rectangle was reported or the widget has just been hidden. The flags
  // are cleared at the end, so the next pass sees only new changes.
  dirty_ = false;
  if (!TKeepUpdatedFlags::Active()) updated_ = false;
  const bool vis = IsVisible();
  // The old area is repainted when it was shown and now moves, hides, or is forced.
  if (wasvisible_ && (geometrychanged_ || !vis || forceOld)) {
    ReportDirtyRect(oldrect_);
    if (!vis) dirty_ = true;
  }
  // The new area is recomputed only when something could have changed it; dead widgets report
  // none. Otherwise rect_ keeps its last value.
  if (vis && !dead_ && (geometrychanged_ || firstframe_ || changed_ || forceNew || !wasvisible_)) {
    rect_ = ComputeScreenRect();
    ReportDirtyRect(rect_);
    dirty_ = true;
  }
  firstframe_ = false;
  geometrychanged_ = false;
  changed_ = false;
  // oldrect_ takes rect_ even when rect_ was not recomputed, so a hidden widget's old rectangle
  // stays the last one shown.
  oldrect_ = rect_;
  wasvisible_ = vis;
}

// TSingleWidget

void TSingleWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "width") {
      SetWidth(value.ToInt());
      return;
    }
    if (name == "height") {
      SetHeight(value.ToInt());
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TSingleWidget", name, e.what());
    return;
  }
  TVisualWidget::SetPropertyValue(name, value);
}

void TSingleWidget::SetWidth(int width) {
  // Size changes mark geometry, so both the old and the new areas are repainted.
  if (width == width_) return;
  width_ = width;
  geometrychanged_ = true;
}

void TSingleWidget::SetHeight(int height) {
  if (height == height_) return;
  height_ = height;
  geometrychanged_ = true;
}

void TSingleWidget::DoLoad(IHierStorage* node) {
  TVisualWidget::DoLoad(node);
  width_ = ReadInt(node, "width", 0);
  height_ = ReadInt(node, "height", 0);
}

void TSingleWidget::DoSave(IHierStorage* node) {
  TVisualWidget::DoSave(node);
  WriteInt(node, "width", width_, true);
  WriteInt(node, "height", height_, true);
}

// TRectWidget

void TRectWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "color") {
      // Read as 64 bits so that values above INT32_MAX, such as 0xFF000000, fit; GetPropertyValue
      // returns the same bits as a signed int.
      const uint32_t c = static_cast<uint32_t>(value.ToInt64());
      if (c != color_) {
        color_ = c;
        SetChanged(true);
      }
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TSingleWidget", name, e.what());
    return;
  }
  TSingleWidget::SetPropertyValue(name, value);
}

Value TRectWidget::GetPropertyValue(const std::string& name) {
  if (name == "color") return Value(static_cast<int32_t>(color_));
  return TSingleWidget::GetPropertyValue(name);
}

void TRectWidget::DoLoad(IHierStorage* node) {
  TSingleWidget::DoLoad(node);
  color_ = static_cast<uint32_t>(ReadInt(node, "color", 0));
}

void TRectWidget::DoSave(IHierStorage* node) {
  TSingleWidget::DoSave(node);
  WriteHex(node, "color", static_cast<int>(color_), true);
}

void TRectWidget::Draw(ISurface* surface, int x, int y) {
  if (!surface || width_ <= 0 || height_ <= 0) return;
  // The mask is rebuilt only when the size changes. A failed allocation drops it, and nothing is
  // drawn this frame.
  if (!mask_ || mask_->GetWidth() != width_ || mask_->GetHeight() != height_) {
    mask_ = MakeRef<TSurface>();
    if (!mask_->SetSize(width_, height_)) {
      mask_.reset();
      return;
    }
    mask_->SetHasAlpha(true);
    // Every byte 0xFF, four per pixel, makes the mask fully opaque, so FillColor covers the whole
    // rectangle at transparentLevel_.
    for (int row = 0; row < height_; ++row) std::memset(mask_->GetScanLine(row), 0xFF, size_t(width_) * 4);
  }
  surface->FillColor(color_, mask_.get(), BlendMode::Normal, transparentLevel_,
                     TRect{x, y, x + width_, y + height_}, TRect{0, 0, width_, height_});
}

// TSurfaceWidget

void TSurfaceWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "drawmode") {
      const int mode = value.ToInt();
      // Any value other than the two draw modes is logged, and the mode stays as it was.
      if (mode != CopyRect && mode != FillColor) throw ValueError("drawmode out of range");
      drawmode_ = mode;
      SetChanged(true);
      return;
    }
    if (name == "fillcolor") {
      fillcolor_ = static_cast<uint32_t>(value.ToInt64());
      SetChanged(true);
      return;
    }
    if (name == "surface") {
      // Unassigned clears the surface; any other value that is not a surface throws.
      if (value.IsUnassigned()) {
        SetSurface(nullptr);
      } else {
        Ref<ISurface> s = value.AsObjectOf<ISurface>();
        if (!s) throw ValueError("not a surface");
        SetSurface(s);
      }
      return;
    }
    if (name == "shiftleft") {
      shiftleft_ = value.ToInt();
      SetChanged(true);
      return;
    }
    if (name == "shifttop") {
      shifttop_ = value.ToInt();
      SetChanged(true);
      return;
    }
    if (name == "width") {
      // Width and height go to Resize, which puts a new blank surface in place of the old one.
      Resize(value.ToInt(), GetHeight());
      return;
    }
    if (name == "height") {
      Resize(GetWidth(), value.ToInt());
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TSurfaceWidget", name, e.what());
    return;
  }
  TVisualWidget::SetPropertyValue(name, value);
}

Value TSurfaceWidget::GetPropertyValue(const std::string& name) {
  if (name == "drawmode") return Value(drawmode_);
  if (name == "fillcolor") return Value(static_cast<int32_t>(fillcolor_));
  if (name == "surface") return surface_ ? Value(surface_) : Value::Null();
  if (name == "shiftleft") return Value(shiftleft_);
  if (name == "shifttop") return Value(shifttop_);
  return TVisualWidget::GetPropertyValue(name);
}

void TSurfaceWidget::SetSurface(const Ref<ISurface>& surface) {
  // Setting the surface that is already held counts as a content change; a different surface marks
  // geometry, since its size may differ.
  if (surface == surface_) {
    SetChanged(true);
    return;
  }
  surface_ = surface;
  geometrychanged_ = true;
}

void TSurfaceWidget::Resize(int width, int height) {
  // Sides must lie in 0..kMaxSurfaceSide; anything else throws and the catch logs it.
  if (width < 0 || height < 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
    throw ValueError("size out of range");
  // Equal sizes keep the existing surface and its pixels.
  if (width == GetWidth() && height == GetHeight()) return;
  Ref<TSurface> s = MakeRef<TSurface>();
  s->SetHasAlpha(true);
  // A zero width or height skips SetSize. A larger size that SetSize refuses throws before
  // surface_ is replaced.
  if (width > 0 && height > 0 && !s->SetSize(width, height)) throw ValueError("size refused");
  surface_ = Ref<ISurface>(s.get());
  geometrychanged_ = true;
}

void TSurfaceWidget::DoLoad(IHierStorage* node) {
  TVisualWidget::DoLoad(node);
  drawmode_ = ReadEnum(node, "drawmode", "/copyrect/fillcolor", CopyRect);
  fillcolor_ = static_cast<uint32_t>(ReadInt(node, "fillcolor", 0));
}

void TSurfaceWidget::DoSave(IHierStorage* node) {
  TVisualWidget::DoSave(node);
  WriteEnum(node, "drawmode", "/copyrect/fillcolor", drawmode_);
  WriteHex(node, "fillcolor", static_cast<int>(fillcolor_), true);
}

void TSurfaceWidget::Draw(ISurface* surface, int x, int y) {
  if (!surface || !surface_) return;
  const int w = surface_->GetWidth();
  const int h = surface_->GetHeight();
  if (w <= 0 || h <= 0) return;
  const TRect dest{x, y, x + w, y + h};
  // shiftleft_ and shifttop_ move the source window within the surface, while the destination
  // keeps the surface's size.
  const TRect source{shiftleft_, shifttop_, shiftleft_ + w, shifttop_ + h};
  // In fill mode the surface acts as the mask for fillcolor_.
  if (drawmode_ == FillColor)
    surface->FillColor(fillcolor_, surface_.get(), BlendMode::Normal, transparentLevel_, dest, source);
  else
    surface->Draw(surface_.get(), source, BlendMode::Normal, transparentLevel_, dest);
}

bool TSurfaceWidget::HitTest(TPoint point, bool ignoreVisibility) {
  if (!TVisualWidget::HitTest(point, ignoreVisibility) || !surface_) return false;
  // The point is made relative to the truncated anchor before the pixel is read.
  const int px = point.x - static_cast<int>(std::trunc(anchorLeft_));
  const int py = point.y - static_cast<int>(std::trunc(anchorTop_));
  // Only pixels with an alpha above 10 are solid.
  return surface_->GetPixel(px, py) > 0x0AFFFFFFu;
}

// TLinkedSurfaceWidget

void TLinkedSurfaceWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "linked_widget_name") {
      linkedWidgetName_ = value.ToString();
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TLinkedSurfaceWidget", name, e.what());
    return;
  }
  TSurfaceWidget::SetPropertyValue(name, value);
}

Value TLinkedSurfaceWidget::GetPropertyValue(const std::string& name) {
  if (name == "linked_widget_name") return Value(linkedWidgetName_);
  return TSurfaceWidget::GetPropertyValue(name);
}

void TLinkedSurfaceWidget::DoLoad(IHierStorage* node) {
  TSurfaceWidget::DoLoad(node);
  linkedWidgetName_ = ReadString(node, "linked_widget_name", "");
}

void TLinkedSurfaceWidget::DoSave(IHierStorage* node) {
  TSurfaceWidget::DoSave(node);
  if (!linkedWidgetName_.empty()) WriteString(node, "linked_widget_name", linkedWidgetName_, true);
}

void TLinkedSurfaceWidget::Update(int dt) {
  TSurfaceWidget::Update(dt);
  if (linkedWidgetName_.empty()) return;
  // The link is resolved on every update, so a renamed or removed target just stops the copying.
  Ref<IWidget> linked = FindWidget(linkedWidgetName_);
  // Linking to itself would draw its own picture into itself.
  if (!linked || linked.get() == static_cast<IWidget*>(this)) return;
  // The linked widget's current picture becomes this widget's surface.
  Ref<ISurface> image = linked->CreateImage();
  // sameSize picks a content change over a geometry change; a null image on either side counts as
  // a size change.
  const bool sameSize = image && surface_ && image->GetWidth() == surface_->GetWidth() &&
                        image->GetHeight() == surface_->GetHeight();
  surface_ = image;
  // The picture is new every frame.
  if (sameSize)
    SetChanged(true);
  else
    geometrychanged_ = true;
}

// TDecorateWidget

TDecorateWidget::~TDecorateWidget() {
  // The inner widget's owner is dropped only if it still points here, so a widget moved elsewhere
  // is left alone.
  if (auto* inner = dynamic_cast<TAbstractWidget*>(widget_.get()); inner && inner->GetOwner() == this)
    inner->DropOwner();
}

void TDecorateWidget::SetDecorated(const Ref<IWidget>& widget) {
  if (widget.get() == widget_.get()) return;
  Ref<IWidget> old = widget_;
  widget_.reset();
  if (auto* inner = dynamic_cast<TAbstractWidget*>(old.get()); inner && inner->GetOwner() == this)
    inner->DropOwner();
  if (widget) {
    // A widget owned elsewhere is detached there first, which notifies that owner.
    if (widget->GetOwner()) widget->Detach();
    widget_ = widget;
    // SetOwner also applies redefined params and resets the new widget's function.
    widget->SetOwner(this);
  }
  geometrychanged_ = true;
}

void TDecorateWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "widget") {
      Ref<IWidget> w = value.AsObjectOf<IWidget>();
      // Unassigned clears the decoration; any other value that is not a widget throws.
      if (!w && !value.IsUnassigned()) throw ValueError("not a widget");
      SetDecorated(w);
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TDecorateWidget", name, e.what());
    return;
  }
  TVisualWidget::SetPropertyValue(name, value);
}

Value TDecorateWidget::GetPropertyValue(const std::string& name) {
  if (name == "widget") return widget_ ? Value(widget_) : Value::Null();
  return TVisualWidget::GetPropertyValue(name);
}

void TDecorateWidget::ClearContent() {
  TVisualWidget::ClearContent();
  SetDecorated(nullptr);
}

void TDecorateWidget::DoLoad(IHierStorage* node) {
  TVisualWidget::DoLoad(node);
  // The decorated widget is the first "widget" element inside the first "widgets" element. A
  // result that is not an IWidget clears the decoration.
  Ref<IHierStorage> widgets = node->GetChildCount("widgets") > 0 ? node->GetChild("widgets", 0) : nullptr;
  Ref<TAbstractObject> object = CreateObjectFromChild(widgets.get(), "widget", 0);
  SetDecorated(Ref<IWidget>(dynamic_cast<IWidget*>(object.get())));
}

void TDecorateWidget::DoSave(IHierStorage* node) {
  TVisualWidget::DoSave(node);
  if (!widget_) return;
  Ref<IHierStorage> widgets = node->AddChild("widgets");
  if (widgets) SaveObjectChild(widget_.get(), widgets.get(), "widget");
}

void TDecorateWidget::Update(int dt) {
  TVisualWidget::Update(dt);
  // The decorated widget runs on this widget's clock, scaled by its own rate, unless it is paused.
  if (widget_ && !widget_->IsPaused()) widget_->UpdateScaled(dt);
}

void TDecorateWidget::Restart() {
  // The inner widget restarts before the decorator.
  if (widget_) widget_->Restart();
  TVisualWidget::Restart();
}

void TDecorateWidget::SetOwner(IWidgetOwner* owner) {
  TVisualWidget::SetOwner(owner);
  // Redefined params reach the decorated widget only when the chain ends at an owner that is not a
  // widget.
  if (widget_ && ReachesTheTop(owner)) ApplyRedefinedParamsOf(widget_.get());
}

void TDecorateWidget::ApplyRedefinedParamsInTree() {
  ApplyRedefinedParams();
  if (widget_) ApplyRedefinedParamsOf(widget_.get());
}

Ref<IWidget> TDecorateWidget::GetChild(const std::string& key) {
  if (widget_ && KeysEqual(widget_->GetName(), key)) return widget_;
  return nullptr;
}

double TDecorateWidget::GetLeft() { return anchorLeft_ + (widget_ ? widget_->GetLeft() : 0); }
double TDecorateWidget::GetTop() { return anchorTop_ + (widget_ ? widget_->GetTop() : 0); }
// The size is the inner rectangle's size multiplied by Cols() and Rows().
int TDecorateWidget::GetWidth() { return widget_ ? widget_->GetRect().Width() * Cols() : 0; }
int TDecorateWidget::GetHeight() { return widget_ ? widget_->GetRect().Height() * Rows() : 0; }

TRect TDecorateWidget::GetRect() {
  const int ax = RoundHalfEven(anchorLeft_);
  const int ay = RoundHalfEven(anchorTop_);
  // Without a widget, the rectangle is empty at the rounded anchor.
  if (!widget_) return TRect{ax, ay, ax, ay};
  const TRect inner = widget_->GetRect();
  // With an inner rect from (5,5) to (15,25), anchor (100,0), 3 cols and 2 rows, the result runs
  // from (105,5) to (135,45).
  return TRect{ax + inner.left, ay + inner.top, ax + inner.left + inner.Width() * Cols(),
               ay + inner.top + inner.Height() * Rows()};
}

void TDecorateWidget::Draw(ISurface* surface, int x, int y) {
  if (!widget_ || !widget_->IsVisible()) return;
  const TRect inner = widget_->GetRect();
  const int wx = x + RoundHalfEven(widget_->GetAnchorLeft());
  const int wy = y + RoundHalfEven(widget_->GetAnchorTop());
  // Copies are offset by whole inner widths and heights, so they tile without gaps.
  for (int row = 0; row < Rows(); ++row)
    for (int col = 0; col < Cols(); ++col)
      widget_->Draw(surface, wx + inner.Width() * col, wy + inner.Height() * row);
}

void TDecorateWidget::AddDirtyRects(bool forceOld, bool forceNew) {
  // The decorated widget's reports arrive in AddDirtyRect below.
  if (widget_) widget_->AddDirtyRects(false, false);
  AddOwnDirtyRects(forceOld, forceNew);
}

void TDecorateWidget::SetUpdated(bool updated) {
  TVisualWidget::SetUpdated(updated);
  if (widget_) widget_->SetUpdated(updated);
}

TPoint TDecorateWidget::ScreenToLocal(TPoint point) {
  return Offset(ScreenToParent(point), -RoundHalfEven(anchorLeft_), -RoundHalfEven(anchorTop_));
}

std::string TDecorateWidget::GetPath() {
  if (!owner_) return name_;
  // An owner that is not a widget makes this the window.
  if (!dynamic_cast<IWidget*>(owner_)) return "window:";
  return owner_->GetPath() + "/" + name_;
}

// Any report from the decorated widget becomes a geometry change of the whole decorator.
void TDecorateWidget::AddDirtyRect(const TRect&) { geometrychanged_ = true; }

// TReplicatorWidget

int TReplicatorWidget::ClampCopies(int n) { return std::clamp(n, 0, kMaxCopies); }

void TReplicatorWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "cols" || name == "rows") {
      // Counts are clamped to 0..kMaxCopies; 0 gives a zero size and draws nothing.
      const int n = ClampCopies(value.ToInt());
      int& field = name == "cols" ? cols_ : rows_;
      if (n != field) {
        field = n;
        geometrychanged_ = true;
      }
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TReplicatorWidget", name, e.what());
    return;
  }
  TDecorateWidget::SetPropertyValue(name, value);
}

Value TReplicatorWidget::GetPropertyValue(const std::string& name) {
  if (name == "cols") return Value(cols_);
  if (name == "rows") return Value(rows_);
  return TDecorateWidget::GetPropertyValue(name);
}

void TReplicatorWidget::DoLoad(IHierStorage* node) {
  TDecorateWidget::DoLoad(node);
  cols_ = ClampCopies(ReadInt(node, "cols", 1));
  rows_ = ClampCopies(ReadInt(node, "rows", 1));
}

void TReplicatorWidget::DoSave(IHierStorage* node) {
  TDecorateWidget::DoSave(node);
  WriteInt(node, "cols", cols_, true);
  WriteInt(node, "rows", rows_, true);
}

// TGroupWidget

void TGroupWidget::Create() {
  TVisualWidget::Create();
  // The collection holds a back pointer to this group, which the destructor clears.
  widgets_ = CreateWithParams<TWidgetCollection>();
  widgets_->SetOwnerWidget(this);
  factories_ = CreateWithParams<TWidgetFactoryCollection>();
}

TGroupWidget::~TGroupWidget() {
  // Children held elsewhere must not keep a pointer to this group.
  if (!widgets_) return;
  widgets_->SetOwnerWidget(nullptr);
  for (const Ref<IWidget>& child : widgets_->Snapshot())
    if (auto* w = dynamic_cast<TAbstractWidget*>(child.get()); w && w->GetOwner() == this) w->DropOwner();
}

void TGroupWidget::ClearContent() {
  TVisualWidget::ClearContent();
  // Removal works from a snapshot, so the collection is not changed under its own iteration.
  for (const Ref<IWidget>& child : widgets_->Snapshot()) widgets_->RemoveWidget(child.get());
  factories_->Clear();
}

Ref<IWidget> TGroupWidget::GetChild(const std::string& key) { return widgets_->Find(key); }

bool TGroupWidget::AddWidget(const Ref<IWidget>& widget) { return widgets_->AddWidget(widget); }

void TGroupWidget::Update(int dt) {
  // The group's own clock and function step run first, then the children's pass.
  TVisualWidget::Update(dt);
  UpdateChildren(dt);
}

void TGroupWidget::UpdateChildren(int dt) { widgets_->UpdatePass(dt); }

void TGroupWidget::SetOwner(IWidgetOwner* owner) {
  TVisualWidget::SetOwner(owner);
  if (!widgets_ || !ReachesTheTop(owner)) return;
  // As in the decorator, children get redefined params only once the chain reaches the top.
  for (const Ref<IWidget>& child : widgets_->Snapshot()) ApplyRedefinedParamsOf(child.get());
}

void TGroupWidget::ApplyRedefinedParamsInTree() {
  ApplyRedefinedParams();
  if (!widgets_) return;
  for (const Ref<IWidget>& child : widgets_->Snapshot()) ApplyRedefinedParamsOf(child.get());
}

void TGroupWidget::Restart() {
  std::vector<Ref<IWidget>> children = widgets_->Snapshot();
  // Children restart in reverse order, then the group itself.
  for (auto it = children.rbegin(); it != children.rend(); ++it) (*it)->Restart();
  TVisualWidget::Restart();
}

void TGroupWidget::Resume() {
  TVisualWidget::Resume();
  for (const Ref<IWidget>& child : widgets_->Snapshot()) child->Resume();
}

void TGroupWidget::Pause() {
  TVisualWidget::Pause();
  for (const Ref<IWidget>& child : widgets_->Snapshot()) child->Pause();
}

void TGroupWidget::SetUpdated(bool updated) {
  TVisualWidget::SetUpdated(updated);
  // A hidden group's children skip the dirty pass; their clocks must still
  // run next frame.
  if (!updated)
    for (const Ref<IWidget>& child : widgets_->Snapshot()) child->SetUpdated(false);
}

TPoint TGroupWidget::ScreenToLocal(TPoint point) {
  return Offset(ScreenToParent(point), -RoundHalfEven(anchorLeft_), -RoundHalfEven(anchorTop_));
}

Ref<IWidget> TGroupWidget::CreateFromFactory(const std::string& templateName,
                                             const IParamCollection* params) {
  // Templates are looked up here first, then in each owner up the chain.
  if (Ref<IWidgetFactory> factory = factories_->GetFactory(templateName))
    return factory->CreateWidget(params);
  return owner_ ? owner_->CreateFromFactory(templateName, params) : nullptr;
}

std::string TGroupWidget::GetPath() {
  if (!owner_) return name_;
  // The window (the top group) is "window:"; its children "window:/name".
  if (!dynamic_cast<IWidget*>(owner_)) return "window:";
  return owner_->GetPath() + "/" + name_;
}

void TGroupWidget::DoLoad(IHierStorage* node) {
  TVisualWidget::DoLoad(node);
  // Templates first: children may be built from them.
  LoadObjectChild(factories_.get(), node, "widgetfactories", 0);
  LoadObjectChild(widgets_.get(), node, "widgets", 0);
}

void TGroupWidget::DoSave(IHierStorage* node) {
  TVisualWidget::DoSave(node);
  // Templates are saved only when there are any; the widget list is saved every time.
  if (factories_->Count() > 0) SaveObjectChild(factories_.get(), node, "widgetfactories");
  SaveObjectChild(widgets_.get(), node, "widgets");
}

// TVisualGroupWidget

void TVisualGroupWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "caching") {
      SetCaching(value.ToBool());
      return;
    }
    if (name == "process_mouse_type") {
      const int mode = value.ToInt();
      // Modes outside TopByPos..GiveUntilProcessByPos throw and leave the old mode.
      if (mode < TopByPos || mode > GiveUntilProcessByPos)
        throw ValueError("process_mouse_type out of range");
      processMouseType_ = mode;
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TVisualGroupWidget", name, e.what());
    return;
  }
  TGroupWidget::SetPropertyValue(name, value);
}

Value TVisualGroupWidget::GetPropertyValue(const std::string& name) {
  if (name == "caching") return Value(caching_);
  if (name == "cachesurface") return cache_ ? Value(Ref<ISurface>(cache_.get())) : Value::Null();
  if (name == "process_mouse_type") return Value(processMouseType_);
  return TGroupWidget::GetPropertyValue(name);
}

void TVisualGroupWidget::DoLoad(IHierStorage* node) {
  TGroupWidget::DoLoad(node);
  // Unless stored, caching is on exactly when the group is not fully opaque.
  caching_ = ReadBool(node, "caching", transparentLevel_ != 255);
  // returnselfbypos only picks the default mode used when process_mouse_type is absent.
  const bool returnSelf = ReadBool(node, "returnselfbypos", false);
  processMouseType_ =
      ReadEnum(node, "process_mouse_type", kMouseModes, returnSelf ? TopOrSelfByPos : TopByPos);
  cacheStale_ = true;
}

void TVisualGroupWidget::DoSave(IHierStorage* node) {
  TGroupWidget::DoSave(node);
  // Written whenever it differs from what loading would assume, so that an
  // uncached transparent group stays uncached after a round trip.
  if (caching_ != (transparentLevel_ != 255)) WriteBool(node, "caching", caching_, true);
  WriteEnum(node, "process_mouse_type", kMouseModes, processMouseType_);
}

void TVisualGroupWidget::SetCaching(bool caching) {
  caching_ = caching;
  // Each toggle drops the cache, so the next cached Draw rebuilds it.
  cache_.reset();
  cacheStale_ = true;
  SetChanged(true);
}

void TVisualGroupWidget::Invalidate() {
  cacheStale_ = true;
  SetChanged(true);
}

TRect TVisualGroupWidget::ChildrenBox() {
  // The union of the visible children's non-empty rects, in the group's local coordinates. With no
  // such child, the box stays a default TRect.
  TRect box{};
  bool any = false;
  for (int i = 0; i < widgets_->WidgetCount(); ++i) {
    IWidget* child = widgets_->WidgetAt(i);
    if (!child || !child->IsVisible()) continue;
    const TRect r = child->GetRect();
    if (r.IsEmpty()) continue;
    box = any ? BoundingBox(box, r) : r;
    any = true;
  }
  return box;
}

double TVisualGroupWidget::GetLeft() { return anchorLeft_ + ChildrenBox().left; }
double TVisualGroupWidget::GetTop() { return anchorTop_ + ChildrenBox().top; }
int TVisualGroupWidget::GetWidth() { return ChildrenBox().Width(); }
int TVisualGroupWidget::GetHeight() { return ChildrenBox().Height(); }

TRect TVisualGroupWidget::GetRect() {
  return Shift(ChildrenBox(), RoundHalfEven(anchorLeft_), RoundHalfEven(anchorTop_));
}

void TVisualGroupWidget::DrawChildren(ISurface* surface, int x, int y) {
  for (const Ref<IWidget>& child : widgets_->Snapshot())
    if (child->IsVisible())
      child->Draw(surface, x + RoundHalfEven(child->GetAnchorLeft()),
                  y + RoundHalfEven(child->GetAnchorTop()));
}

void TVisualGroupWidget::RebuildCache() {
  // cacheStale_ is cleared first, so a SetSize failure below is not retried until the cache is
  // marked stale again.
  cacheStale_ = false;
  TRect box = ChildrenBox();
  // The cache is capped at kMaxCacheSide on each side, and children beyond that are cut off.
  box.right = std::min(box.right, box.left + kMaxCacheSide);
  box.bottom = std::min(box.bottom, box.top + kMaxCacheSide);
  cacheBox_ = box;
  if (box.IsEmpty()) {
    cache_.reset();
    return;
  }
  if (!cache_) {
    cache_ = MakeRef<TSurface>();
    cache_->SetHasAlpha(true);
  }
  // A cache of the same size is cleared and reused instead of being resized.
  if (cache_->GetWidth() == box.Width() && cache_->GetHeight() == box.Height())
    cache_->Clear();
  else if (!cache_->SetSize(box.Width(), box.Height()))
    return;
  // Offsetting by -box.left and -box.top puts the box corner at the cache origin: for a box
  // starting at (20,10), children draw 20 left and 10 up.
  DrawChildren(cache_.get(), -box.left, -box.top);
}

void TVisualGroupWidget::Draw(ISurface* surface, int x, int y) {
  if (!surface) return;
  if (!caching_) {
    DrawChildren(surface, x, y);
    return;
  }
  // The cache is rebuilt when marked stale, when the child collection reports a change, or when
  // none exists yet.
  if (cacheStale_ || widgets_->Changed() || !cache_) RebuildCache();
  if (!cache_ || cacheBox_.IsEmpty()) return;
  // cacheBox_ is local, so shifting it by x and y places the cache where the children would have
  // drawn.
  const TRect dest = Shift(cacheBox_, x, y);
  surface->Draw(cache_.get(), TRect{0, 0, cacheBox_.Width(), cacheBox_.Height()}, BlendMode::Normal,
                transparentLevel_, dest);
}

Ref<ISurface> TVisualGroupWidget::CreateImage() {
  // Caching is switched off while rendering, so the image comes from the children directly.
  const bool was = caching_;
  caching_ = false;
  Ref<ISurface> image = TGroupWidget::CreateImage();
  caching_ = was;
  return image;
}

bool TVisualGroupWidget::HitTest(TPoint point, bool ignoreVisibility) {
  if (!IsVisible() && !ignoreVisibility) return false;
  // Children are tested in local coordinates, last (topmost) first; the group has no area of its
  // own.
  const TPoint local = Offset(point, -RoundHalfEven(anchorLeft_), -RoundHalfEven(anchorTop_));
  std::vector<Ref<IWidget>> children = widgets_->Snapshot();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if ((*it)->HitTest(local, ignoreVisibility)) return true;
  return false;
}

Ref<IWidget> TVisualGroupWidget::GetWidgetAt(TPoint point) {
  if (!IsVisible() || !IsMouseStop()) return nullptr;
  // Saved for HandleMouse, which uses it to pick targets in the ByPos modes.
  mousePoint_ = point;
  // In the Top modes, the topmost child that takes the mouse wins. TopOrSelfByPos falls back to
  // the group when some child's area is hit but no child takes the mouse.
  if (processMouseType_ == TopByPos || processMouseType_ == TopOrSelfByPos) {
    const TPoint local = Offset(point, -RoundHalfEven(anchorLeft_), -RoundHalfEven(anchorTop_));
    std::vector<Ref<IWidget>> children = widgets_->Snapshot();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (Ref<IWidget> found = (*it)->GetWidgetAt(local)) return found;
    if (processMouseType_ == TopOrSelfByPos && HitTest(point, false)) return Ref<IWidget>(this);
    return nullptr;
  }
  // The other modes take the event themselves and hand it on in HandleMouse.
  return HitTest(point, false) ? Ref<IWidget>(this) : nullptr;
}

bool TVisualGroupWidget::HandleMouse(uint32_t message, TPoint point, uint64_t flags) {
  std::vector<Ref<IWidget>> children = widgets_->Snapshot();
  switch (processMouseType_) {
    case GiveToAll: {
      bool handled = false;
      for (auto it = children.rbegin(); it != children.rend(); ++it)
        handled = (*it)->HandleMouse(message, point, flags) || handled;
      return handled;
    }
    case GiveToAllByPos:
    case GiveUntilProcessByPos: {
      // Targets are picked with the point saved in GetWidgetAt; the message's own point is passed
      // on unchanged.
      const TPoint local = Offset(mousePoint_, -RoundHalfEven(anchorLeft_), -RoundHalfEven(anchorTop_));
      bool handled = false;
      for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Ref<IWidget> target = (*it)->GetWidgetAt(local);
        if (!target || !target->HandleMouse(message, point, flags)) continue;
        handled = true;
        if (processMouseType_ == GiveUntilProcessByPos) break;
      }
      return handled;
    }
    default:
      // The Top modes take no events here, since GetWidgetAt returned a child instead.
      return false;
  }
}

void TVisualGroupWidget::AddDirtyRects(bool forceOld, bool forceNew) {
  const bool vis = IsVisible();
  // Child forces follow the group's own test: children's old areas repaint when the group moved,
  // hid or is forced, and their new areas when the group changed or appeared.
  const bool childOld = wasvisible_ && (geometrychanged_ || !vis || forceOld);
  const bool childNew = vis && (geometrychanged_ || changed_ || firstframe_ || !wasvisible_ || forceNew);
  // Read before DirtyPass and cleared after it, so additions count toward this frame's content
  // change once.
  const bool added = widgets_->Changed();
  const bool childDirty = widgets_->DirtyPass(childOld, childNew);
  widgets_->SetChanged(false);
  const bool content = added || childDirty;
  // Any child change makes the cache stale for the next Draw.
  if (content) cacheStale_ = true;
  AddOwnDirtyRects(forceOld, forceNew);
  if (content) {
    // The children reported their own areas; the group only keeps its box
    // current and tells its parent (whose cache may hold it).
    dirty_ = true;
    if (vis) oldrect_ = rect_ = ComputeScreenRect();
  }
}

}  // namespace kalio
