/*
 * Wraps a storage node so that every read still goes to the real node while a ReadLog records,
 * under the matching element of the mirror parse, which attribute and child names were asked for
 * and whether a whole subtree was taken as text. Children fetched through GetChild come back
 * wrapped as well, each paired with the mirror child at the same name and index, so the recording
 * follows the loader down the tree. Writes and structural edits go straight through and are not
 * recorded. AppendCopy and RemoveChild unwrap their argument so the inner storage receives its own
 * node type. A wrapper with an empty mirror or a null log records nothing.
 */
#include "recording_storage.h"

namespace kalio::datacheck {

namespace {

// Counts only siblings with that tag: index 1 for name "a" among <a/><b/><a/> is the third
// element. A negative or out-of-range index gives an empty node.
pugi::xml_node NthChild(pugi::xml_node parent, const std::string& name, int index) {
  if (!parent || index < 0) return {};
  for (pugi::xml_node c = parent.child(name.c_str()); c; c = c.next_sibling(name.c_str()))
    if (index-- == 0) return c;
  return {};
}

class TRecordingStorage : public IHierStorage {
 public:
  TRecordingStorage(Ref<IHierStorage> inner, pugi::xml_node mirror, ReadLog* log)
      : inner_(std::move(inner)), mirror_(mirror), log_(log) {
    // Being wrapped marks the element as visited, so an element reached through GetChild counts
    // even if none of its values is read.
    if (ElementReads* r = Reads()) r->visited = true;
  }

  static IHierStorage* Unwrap(IHierStorage* node) {
    // Peels off a single layer, and a node that is not a wrapper is returned unchanged.
    auto* wrapped = dynamic_cast<TRecordingStorage*>(node);
    return wrapped ? wrapped->inner_.get() : node;
  }

  std::string GetNodeName() override { return inner_->GetNodeName(); }
  int GetValueCount() override { return inner_->GetValueCount(); }
  std::string GetValueName(int index) override { return inner_->GetValueName(index); }
  Value ReadValueAt(int index, const Value& def) override {
    // The read is recorded under the name the inner node reports for that index.
    NoteAttribute(inner_->GetValueName(index));
    return inner_->ReadValueAt(index, def);
  }
  Value ReadValue(const std::string& name, const Value& def) override {
    NoteAttribute(name);
    return inner_->ReadValue(name, def);
  }
  void WriteValueAt(int index, const Value& value) override { inner_->WriteValueAt(index, value); }
  void WriteValue(const std::string& name, const Value& value) override { inner_->WriteValue(name, value); }
  void DeleteValue(const std::string& name) override { inner_->DeleteValue(name); }
  Ref<IHierStorage> AddChild(const std::string& name) override { return inner_->AddChild(name); }
  int GetChildCount(const std::string& name) override {
    NoteChild(name);
    return inner_->GetChildCount(name);
  }
  Ref<IHierStorage> GetChild(const std::string& name, int index) override {
    NoteChild(name);
    Ref<IHierStorage> child = inner_->GetChild(name, index);
    if (!child) return child;
    // If the mirror has no child at that index, the child is still wrapped but with an empty
    // mirror, so its reads are not recorded.
    return WrapForRecording(child, NthChild(mirror_, name, index), log_);
  }
  // Paths reach anywhere: the subtree is taken as read.
  Ref<IHierStorage> SelectNode(const std::string& path) override {
    Consume();
    return inner_->SelectNode(path);
  }
  std::string GetText() override { return inner_->GetText(); }
  void SetText(const Value& value) override { inner_->SetText(value); }
  Value GetChildText(const std::string& name) override {
    ConsumeChild(name);
    return inner_->GetChildText(name);
  }
  void SetChildText(const std::string& name, const Value& value) override {
    inner_->SetChildText(name, value);
  }
  bool AppendCopy(IHierStorage* node) override { return inner_->AppendCopy(Unwrap(node)); }
  void RemoveChild(IHierStorage* node) override { inner_->RemoveChild(Unwrap(node)); }
  std::string GetXml() override {
    Consume();
    return inner_->GetXml();
  }
  std::string GetContent() override {
    Consume();
    return inner_->GetContent();
  }
  void SetContent(const std::string& value) override { inner_->SetContent(value); }
  Value GetChildContent(const std::string& name) override {
    ConsumeChild(name);
    return inner_->GetChildContent(name);
  }
  void SetChildContent(const std::string& name, const std::string& value) override {
    inner_->SetChildContent(name, value);
  }
  Ref<IHierStorage> FindChildByPath(const std::string& path, const std::string& container) override {
    Consume();
    return inner_->FindChildByPath(path, container);
  }
  void Clear() override { inner_->Clear(); }

 private:
  // At creates the entry on first use, so merely asking for the entry adds the element to the log.
  ElementReads* Reads() { return mirror_ && log_ ? &log_->At(mirror_) : nullptr; }
  void NoteAttribute(const std::string& name) {
    if (ElementReads* r = Reads()) r->attributes.insert(name);
  }
  void NoteChild(const std::string& name) {
    if (ElementReads* r = Reads()) r->children.insert(name);
  }
  void Consume() {
    if (ElementReads* r = Reads()) r->consumed = true;
  }
  void ConsumeChild(const std::string& name) {
    NoteChild(name);
    // Only the first mirror child with that name is marked consumed.
    pugi::xml_node child = NthChild(mirror_, name, 0);
    if (child && log_) log_->At(child).consumed = true;
  }

  Ref<IHierStorage> inner_;
  pugi::xml_node mirror_;
  ReadLog* log_;
};

}  // namespace

Ref<IHierStorage> WrapForRecording(Ref<IHierStorage> inner, pugi::xml_node mirror, ReadLog* log) {
  if (!inner) return inner;
  return Ref<IHierStorage>(new TRecordingStorage(std::move(inner), mirror, log));
}

}  // namespace kalio::datacheck
