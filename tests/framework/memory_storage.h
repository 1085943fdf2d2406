// A small in-memory storage node for framework tests: attributes in order,
// children in order, text. Enough of IHierStorage for loading and saving
// objects without files.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "framework/hier_storage.h"

namespace kalio::testing_support {

// Stores attributes as strings in insertion order and builds a Value from that string on every
// read; the writes counter lets tests see whether loading wrote anything.
class MemoryNode : public virtual TAbstractObject, public virtual IHierStorage {
 public:
  explicit MemoryNode(std::string name) : name_(std::move(name)) {}

  // Every attribute goes through WriteValue, so a node made with n attributes starts with writes
  // equal to n.
  static Ref<MemoryNode> Make(std::string name, std::vector<std::pair<std::string, std::string>> attrs = {}) {
    Ref<MemoryNode> n(new MemoryNode(std::move(name)));
    for (auto& [k, v] : attrs) n->WriteValue(k, Value(v));
    return n;
  }
  // The child is returned so a test can go on filling it.
  Ref<MemoryNode> Add(std::string name, std::vector<std::pair<std::string, std::string>> attrs = {}) {
    Ref<MemoryNode> n = Make(std::move(name), std::move(attrs));
    children_.push_back(n);
    return n;
  }
  bool Has(const std::string& name) const { return Find(name) >= 0; }
  // A missing name gives "<absent>", so a test can tell a missing attribute from an empty one.
  std::string Attr(const std::string& name) const {
    int i = Find(name);
    return i < 0 ? std::string("<absent>") : attrs_[static_cast<size_t>(i)].second;
  }
  const std::vector<Ref<MemoryNode>>& Children() const { return children_; }
  // Counts calls to WriteValue and WriteValueAt, even when the value is unchanged; deletes, text
  // changes and Clear leave it as it is.
  int writes = 0;

  std::string GetNodeName() override { return name_; }
  int GetValueCount() override { return static_cast<int>(attrs_.size()); }
  // Uses at(), which throws on a bad index, whereas ReadValueAt returns the default for one.
  std::string GetValueName(int index) override { return attrs_.at(static_cast<size_t>(index)).first; }
  Value ReadValueAt(int index, const Value& def) override {
    if (index < 0 || index >= GetValueCount()) return def;
    return Value(attrs_[static_cast<size_t>(index)].second);
  }
  Value ReadValue(const std::string& name, const Value& def) override {
    int i = Find(name);
    return i < 0 ? def : Value(attrs_[static_cast<size_t>(i)].second);
  }
  void WriteValueAt(int index, const Value& value) override {
    attrs_.at(static_cast<size_t>(index)).second = value.AsString();
    ++writes;
  }
  // An existing name is replaced in place and keeps its position; a new name is appended.
  void WriteValue(const std::string& name, const Value& value) override {
    ++writes;
    int i = Find(name);
    if (i < 0)
      attrs_.emplace_back(name, value.AsString());
    else
      attrs_[static_cast<size_t>(i)].second = value.AsString();
  }
  void DeleteValue(const std::string& name) override {
    int i = Find(name);
    if (i >= 0) attrs_.erase(attrs_.begin() + i);
  }
  Ref<IHierStorage> AddChild(const std::string& name) override { return Add(name); }
  int GetChildCount(const std::string& name) override {
    int n = 0;
    for (auto& c : children_) n += c->name_ == name;
    return n;
  }
  // The index counts only children with this name: a request for index 1 returns the second
  // matching child, whatever other children lie between.
  Ref<IHierStorage> GetChild(const std::string& name, int index) override {
    for (auto& c : children_)
      if (c->name_ == name && index-- == 0) return c;
    return nullptr;
  }
  // Path queries, child text and XML output are not supported here; these return null, empty or
  // false, or do nothing.
  Ref<IHierStorage> SelectNode(const std::string&) override { return nullptr; }
  std::string GetText() override { return text_; }
  void SetText(const Value& value) override { text_ = value.AsString(); }
  Value GetChildText(const std::string&) override { return Value::Null(); }
  void SetChildText(const std::string&, const Value&) override {}
  bool AppendCopy(IHierStorage*) override { return false; }
  // Compares through the IHierStorage base, since with these virtual bases the pointer to a given
  // base need not equal the object pointer; only the first match is removed.
  void RemoveChild(IHierStorage* node) override {
    for (size_t i = 0; i < children_.size(); ++i)
      if (static_cast<IHierStorage*>(children_[i].get()) == node) {
        children_.erase(children_.begin() + static_cast<long>(i));
        return;
      }
  }
  std::string GetXml() override { return {}; }
  std::string GetContent() override { return text_; }
  void SetContent(const std::string& value) override { text_ = value; }
  Value GetChildContent(const std::string&) override { return Value::Null(); }
  void SetChildContent(const std::string&, const std::string&) override {}
  Ref<IHierStorage> FindChildByPath(const std::string&, const std::string&) override { return nullptr; }
  // The node name and the writes counter are kept.
  void Clear() override {
    attrs_.clear();
    children_.clear();
    text_.clear();
  }

 private:
  // Linear search with exact, case-sensitive names; -1 when absent.
  int Find(const std::string& name) const {
    for (size_t i = 0; i < attrs_.size(); ++i)
      if (attrs_[i].first == name) return static_cast<int>(i);
    return -1;
  }
  std::string name_;
  std::vector<std::pair<std::string, std::string>> attrs_;
  std::vector<Ref<MemoryNode>> children_;
  std::string text_;
};

}  // namespace kalio::testing_support
