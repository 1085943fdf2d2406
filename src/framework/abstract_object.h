// Root of every engine and game object: an intrusive, non-atomic reference
// count, a virtual constructor and creation parameters.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

namespace kalio {

class Value;

// Every engine object and every interface derives virtually from this class,
// so one object that implements several interfaces has exactly one counter.
// Objects live as long as some Ref<> holds them; plain pointers are only back
// references and never keep anything alive.
class TAbstractObject {
 public:
  TAbstractObject() = default;
  TAbstractObject(const TAbstractObject&) = delete;
  TAbstractObject& operator=(const TAbstractObject&) = delete;
  virtual ~TAbstractObject() = default;

  void AddRef() const noexcept { ++refCount_; }
  void Release() const noexcept {
    if (--refCount_ == 0) delete this;
  }
  int RefCount() const noexcept { return refCount_; }

  // The virtual constructor: runs once after allocation, before any
  // SetInitParam. Overrides call the inherited Create first.
  virtual void Create() {}
  // One creation parameter; the base class ignores them all.
  virtual void SetInitParam(const std::string& name, const Value& value);

 private:
  mutable int refCount_ = 0;
};

// A counted reference to T (a class or an interface deriving from
// TAbstractObject).
template <class T>
class Ref {
 public:
  Ref() noexcept = default;
  Ref(std::nullptr_t) noexcept {}
  // The count is always the root's: an interface may declare operations of
  // the same names (a client manager "releases" its board) without hiding
  // it.
  Ref(T* p) noexcept : p_(p) {
    if (p_) static_cast<const TAbstractObject*>(p_)->AddRef();
  }
  Ref(const Ref& other) noexcept : Ref(other.p_) {}
  Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) noexcept : Ref(other.get()) {}
  ~Ref() {
    if (p_) static_cast<const TAbstractObject*>(p_)->Release();
  }
  Ref& operator=(Ref other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  void reset() noexcept { Ref().swap(*this); }
  void swap(Ref& other) noexcept { std::swap(p_, other.p_); }

  friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.p_ == b.p_; }
  friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

// The object seen through another interface ("supports"), or null.
template <class U, class T>
Ref<U> Supports(const Ref<T>& object) {
  return Ref<U>(dynamic_cast<U*>(object.get()));
}
template <class U, class T>
U* SupportsPtr(T* object) {
  return dynamic_cast<U*>(object);
}

// Allocates T, runs its virtual constructor and hands out the first reference.
template <class T, class... Args>
Ref<T> MakeRef(Args&&... args) {
  Ref<T> r(new T(std::forward<Args>(args)...));
  r->Create();
  return r;
}

}  // namespace kalio
