// Keyed ordered collections: an array of {key, item} entries in insertion
// order with lookup by key. Keys are unique without regard to ASCII letter
// case; the folded keys themselves are compared (not only their hashes), so
// two names whose hashes collide never displace each other.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/abstract_object.h"
#include "framework/value.h"

namespace kalio {

// The comparison form of a key or type name: ASCII letters upper-cased,
// every other byte (UTF-8 included) unchanged.
std::string FoldKey(std::string_view key);
bool KeysEqual(std::string_view a, std::string_view b);

// Hash hashes folded keys; a test can give a poor one to force collisions.
template <class T, class Hash = std::hash<std::string>>
class TKeyedCollection {
 public:
  struct Entry {
    std::string key;
    T item;
  };

  int Count() const { return static_cast<int>(entries_.size()); }
  bool Empty() const { return entries_.empty(); }
  const std::vector<Entry>& Entries() const { return entries_; }

  // Adds at the end; false (and nothing changes) when the key is taken.
  bool Add(const std::string& key, T item) { return Insert(Count(), key, std::move(item)); }
  // Inserts before position index (clamped to 0..Count).
  bool Insert(int index, const std::string& key, T item) {
    std::string folded = FoldKey(key);
    if (IndexOfFolded(folded) >= 0) return false;
    NoteKey(folded, key);
    if (index < 0) index = 0;
    if (index >= Count()) {
      entries_.push_back(Entry{key, std::move(item)});
      if (!dirty_) index_.emplace(std::move(folded), entries_.size() - 1);
    } else {
      entries_.insert(entries_.begin() + index, Entry{key, std::move(item)});
      dirty_ = true;
    }
    return true;
  }
  // Adds at the end under a generated key that is not in use and answers
  // the key.
  std::string AddGenerated(T item) {
    std::string key;
    do {
      key = NextKey(greatest_);
      greatest_ = key;
      greatestFolded_ = FoldKey(key);
    } while (IndexOf(key) >= 0);
    Add(key, std::move(item));
    return key;
  }

  int IndexOf(std::string_view key) const { return IndexOfFolded(FoldKey(key)); }
  bool Exists(std::string_view key) const { return IndexOf(key) >= 0; }
  // An integer key is an index, a string key a name; other kinds find
  // nothing (-1).
  int IndexOfKey(const Value& key) const {
    switch (key.kind()) {
      case Value::Kind::Int: {
        int64_t i = key.AsInt(-1);
        return i >= 0 && i < Count() ? static_cast<int>(i) : -1;
      }
      case Value::Kind::String:
        return IndexOf(key.AsString());
      default:
        return -1;
    }
  }

  T* At(int index) { return index >= 0 && index < Count() ? &entries_[index].item : nullptr; }
  const T* At(int index) const { return index >= 0 && index < Count() ? &entries_[index].item : nullptr; }
  const std::string& KeyAt(int index) const { return entries_.at(static_cast<size_t>(index)).key; }
  T* Find(std::string_view key) { return At(IndexOf(key)); }
  const T* Find(std::string_view key) const { return At(IndexOf(key)); }
  // By a Value key: an index or a name.
  T* FindByKey(const Value& key) { return At(IndexOfKey(key)); }
  const T* FindByKey(const Value& key) const { return At(IndexOfKey(key)); }

  bool DeleteAt(int index) {
    if (index < 0 || index >= Count()) return false;
    // Move the item out first so that a destructor that looks back into
    // the collection sees it consistent.
    [[maybe_unused]] T item = std::move(entries_[index].item);
    entries_.erase(entries_.begin() + index);
    dirty_ = true;
    return true;
  }
  bool Delete(std::string_view key) { return DeleteAt(IndexOf(key)); }
  bool DeleteByKey(const Value& key) { return DeleteAt(IndexOfKey(key)); }
  void Clear() {
    std::vector<Entry> old;
    old.swap(entries_);
    index_.clear();
    dirty_ = false;
  }

  // Moves the entry named key to the position given as an index or as the
  // name of the entry whose place it takes.
  bool Move(std::string_view key, const Value& target) {
    int from = IndexOf(key);
    int to = IndexOfKey(target);
    if (from < 0 || to < 0) return false;
    if (from == to) return true;
    Entry e = std::move(entries_[from]);
    entries_.erase(entries_.begin() + from);
    entries_.insert(entries_.begin() + to, std::move(e));
    dirty_ = true;
    return true;
  }

  // The key derived from the greatest key so far: "!" with none; the key
  // plus "!" when it ends in "Z" (or a byte that cannot be incremented within
  // printable ASCII); else the last byte incremented.
  static std::string NextKey(const std::string& greatest) {
    if (greatest.empty()) return "!";
    unsigned char last = static_cast<unsigned char>(greatest.back());
    if (last == 'Z' || last == 'z' || last >= 0x7E || last < 0x20) return greatest + "!";
    std::string key = greatest;
    key.back() = static_cast<char>(last + 1);
    return key;
  }
  const std::string& GreatestKey() const { return greatest_; }

 private:
  void NoteKey(const std::string& folded, const std::string& key) {
    if (folded > greatestFolded_) {
      greatestFolded_ = folded;
      greatest_ = key;
    }
  }
  int IndexOfFolded(const std::string& folded) const {
    if (dirty_) Reindex();
    auto it = index_.find(folded);
    return it == index_.end() ? -1 : static_cast<int>(it->second);
  }
  void Reindex() const {
    index_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(FoldKey(entries_[i].key), i);
    dirty_ = false;
  }

  std::vector<Entry> entries_;
  mutable std::unordered_map<std::string, size_t, Hash> index_;
  mutable bool dirty_ = false;
  std::string greatest_;
  std::string greatestFolded_;
};

// The four kinds: interface references (counted), plain pointers (nothing
// owned), owned objects, and string copies.
using TInterfaceCollection = TKeyedCollection<Ref<TAbstractObject>>;
template <class T>
using TPointerCollection = TKeyedCollection<T*>;
template <class T>
using TObjectCollection = TKeyedCollection<std::unique_ptr<T>>;
using TStringCollection = TKeyedCollection<std::string>;

}  // namespace kalio
