// TXMLStorage: the hierarchical storage over pugixml. This is the only file
// that sees the XML library; everything else goes through IHierStorage.
#include <iconv.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <pugixml.hpp>
#include <sstream>
#include <vector>

#include "framework/cipher.h"
#include "framework/hier_storage.h"
#include "framework/param_string.h"
#include "framework/resource_reader.h"
#include "platform/trace_log.h"

namespace kalio {

namespace {

// parse_fragment lets the parser accept several roots and loose text, which ParseUtf8 then rejects
// with its own messages; parse_ws_pcdata_single keeps a whitespace-only text when it is an
// element's only child.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_fragment;

StoragePersistHook g_loadHook = nullptr;
StoragePersistHook g_saveHook = nullptr;

// One parsed document, shared by all its nodes. Every change to the element
// structure bumps the counter, so that cached child lists are rebuilt and no
// node hands out a child that was removed.
class XmlDocument : public virtual TAbstractObject {
 public:
  pugi::xml_document doc;
  // This counter is compared against each node's cacheStamp_; attribute and text changes leave it
  // alone because the child lists hold elements only.
  uint64_t changes = 0;

  // Removed elements are parked here instead of being destroyed: other node
  // objects may still stand for them, and they must stay valid.
  pugi::xml_node Graveyard() {
    // The graveyard is created on first use as an unnamed element at document level, beside the
    // root element; RootElement and GetXmlText skip it.
    if (!graveyard_) graveyard_ = doc.append_child(pugi::node_element);
    return graveyard_;
  }
  bool IsGraveyard(pugi::xml_node n) const { return graveyard_ && n == graveyard_; }

  pugi::xml_node RootElement() const {
    for (pugi::xml_node n : doc.children())
      if (n.type() == pugi::node_element && n != graveyard_) return n;
    return {};
  }

 private:
  pugi::xml_node graveyard_;
};

std::string ToUpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string PrintNode(pugi::xml_node n) {
  std::ostringstream out;
  n.print(out, "", pugi::format_raw, pugi::encoding_utf8);
  return out.str();
}

// Object values have no text and become empty strings.
std::string ValueText(const Value& v) { return v.AsString(); }

// windows-1252 bytes to UTF-8.
bool AnsiToUtf8(const std::string& in, std::string& out) {
  iconv_t cd = iconv_open("UTF-8", "WINDOWS-1252");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Each windows-1252 byte takes at most 3 UTF-8 bytes, so in.size()*3 leaves room without
  // regrowing; the unused tail is cut off at the end.
  out.assign(in.size() * 3 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  bool ok = true;
  while (srcLeft > 0) {
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
      // EILSEQ and EINVAL leave src on the offending byte, so it is skipped by hand after the
      // replacement; any other error, such as a full output, ends the conversion as a failure.
      if (errno == EILSEQ || errno == EINVAL) {
        // Bytes windows-1252 leaves undefined become U+FFFD.
        if (dstLeft < 3) {
          ok = false;
          break;
        }
        *dst++ = '\xEF';
        *dst++ = '\xBF';
        *dst++ = '\xBD';
        dstLeft -= 3;
        ++src;
        --srcLeft;
      } else {
        ok = false;
        break;
      }
    }
  }
  iconv_close(cd);
  // On failure the text converted so far is kept, but the false result makes ParseBuffer discard
  // it.
  out.resize(out.size() - dstLeft);
  return ok;
}

// Reads the XML declaration at the start (after a BOM or blanks), if any:
// true when it names an encoding other than UTF-8.
bool DeclaresOtherEncoding(const std::string& buffer) {
  std::size_t p = 0;
  if (buffer.compare(0, 3, "\xEF\xBB\xBF") == 0) p = 3;
  while (p < buffer.size() && static_cast<unsigned char>(buffer[p]) <= ' ') ++p;
  // Only a declaration at the very start counts; any other processing instruction there gives
  // false through the type and name checks below.
  if (buffer.compare(p, 2, "<?") != 0) return false;
  const std::size_t end = buffer.find("?>", p);
  if (end == std::string::npos) return false;
  // Parse only the declaration; a declaration that does not parse means UTF-8.
  pugi::xml_document decl;
  const std::string text = buffer.substr(p, end + 2 - p);
  if (!decl.load_buffer(text.data(), text.size(), pugi::parse_declaration | pugi::parse_fragment,
                        pugi::encoding_utf8))
    return false;
  pugi::xml_node d = decl.first_child();
  if (d.type() != pugi::node_declaration || std::string(d.name()) != "xml") return false;
  pugi::xml_attribute enc = d.attribute("encoding");
  if (!enc) return false;
  // Any encoding name other than UTF-8, in any ASCII case, reports true, and ParseBuffer then
  // converts from windows-1252 whatever the name was.
  return !AsciiEqualsNoCase(enc.value(), "utf-8");
}

// Parses UTF-8 text strictly: exactly one root element and no text beside it.
Ref<XmlDocument> ParseUtf8(const std::string& text, std::string* error) {
  Ref<XmlDocument> doc(new XmlDocument);
  pugi::xml_parse_result r = doc->doc.load_buffer(text.data(), text.size(), kParseFlags, pugi::encoding_utf8);
  if (!r) {
    if (error) *error = std::string(r.description()) + " at offset " + std::to_string(r.offset);
    return nullptr;
  }
  // Counts the top-level elements; comments and declarations are allowed beside the root, and text
  // only when it is blank.
  int elements = 0;
  for (pugi::xml_node n : doc->doc.children()) {
    if (n.type() == pugi::node_element) {
      ++elements;
    } else if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
      for (const char* c = n.value(); *c; ++c)
        if (static_cast<unsigned char>(*c) > ' ') {
          if (error) *error = "text outside the root element";
          return nullptr;
        }
    }
  }
  if (elements != 1) {
    if (error) *error = elements == 0 ? "no root element" : "more than one root element";
    return nullptr;
  }
  return doc;
}

Ref<XmlDocument> ParseBuffer(const std::string& buffer, std::string* error) {
  // sizeof counts the terminating zero byte, so the marker matches only when a NUL follows it in
  // the buffer.
  static const char kBinaryMarker[] = "< binary-xml >";
  if (buffer.size() >= sizeof kBinaryMarker &&
      buffer.compare(0, sizeof kBinaryMarker, kBinaryMarker, sizeof kBinaryMarker) == 0) {
    if (error) *error = "the binary XML form is not supported";
    return nullptr;
  }
  if (DeclaresOtherEncoding(buffer)) {
    std::string utf8;
    if (!AnsiToUtf8(buffer, utf8)) {
      if (error) *error = "can not convert the text from windows-1252";
      return nullptr;
    }
    return ParseUtf8(utf8, error);
  }
  return ParseUtf8(buffer, error);
}

// ---- File cache -------------------------------------------------------------

std::mutex& CacheMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, Ref<IHierStorage>>& Cache() {
  static std::map<std::string, Ref<IHierStorage>> cache;
  return cache;
}
// Files being opened on this thread: a fallback chain that returns to one of
// them is a cycle.
thread_local std::vector<std::string> t_opening;

// ---- Nodes --------------------------------------------------------------------

class TXMLStorage : public IHierStorage {
 public:
  TXMLStorage(Ref<XmlDocument> doc, pugi::xml_node element) { Attach(element, std::move(doc)); }

  // Makes the node stand for an element and opens the element's own
  // "_outstorage" fallback.
  void Attach(pugi::xml_node element, Ref<XmlDocument> doc) {
    doc_ = std::move(doc);
    el_ = element;
    cacheName_.clear();
    cacheList_.clear();
    // Everything tied to the previous element is reset, so re-attaching a root to a new document
    // leaves no stale fallback or child list.
    fallback_.reset();
    outstorage_.clear();
    if (!el_) return;
    outstorage_ = el_.attribute("_outstorage").value();
    // The attribute value is a parameter string with a "file" item and an optional "cryptkey"
    // item, resolved through the shared cache of OpenFileStorage.
    if (!outstorage_.empty()) fallback_ = OpenFileStorage(outstorage_);
  }
  pugi::xml_node GetXmlNode() const { return el_; }
  XmlDocument* Document() const { return doc_.get(); }

  std::string GetNodeName() override { return el_ ? el_.name() : ""; }
  int GetValueCount() override {
    int n = 0;
    for (auto a = el_.first_attribute(); a; a = a.next_attribute()) ++n;
    return n;
  }
  std::string GetValueName(int index) override {
    auto a = AttrAt(index);
    return a ? a.name() : "";
  }
  Value ReadValueAt(int index, const Value& def) override {
    // The attribute exists, so the fallback could only supply the default.
    auto a = AttrAt(index);
    return a ? Value(std::string(a.value())) : def;
  }
  Value ReadValue(const std::string& name, const Value& def) override {
    // The fallback is always asked first and its answer becomes the default, so the element's own
    // attribute wins, the fallback fills in a missing one, and def is the last resort; the
    // fallback may in turn have a fallback of its own.
    Value d = fallback_ ? fallback_->ReadValue(name, def) : def;
    if (el_) {
      if (auto a = el_.attribute(name.c_str())) return Value(std::string(a.value()));
    }
    return d;
  }
  void WriteValueAt(int index, const Value& value) override {
    if (auto a = AttrAt(index)) a.set_value(ValueText(value).c_str());
  }
  void WriteValue(const std::string& name, const Value& value) override {
    if (!el_ || name.empty()) return;
    auto a = el_.attribute(name.c_str());
    // An unknown name is appended after the existing attributes, and an existing one keeps its
    // place; the child lists hold no attributes, so the change counter is left alone.
    if (!a) a = el_.append_attribute(name.c_str());
    a.set_value(ValueText(value).c_str());
  }
  void DeleteValue(const std::string& name) override {
    if (el_) el_.remove_attribute(name.c_str());
  }
  Ref<IHierStorage> AddChild(const std::string& name) override {
    if (!el_ || name.empty()) return nullptr;
    pugi::xml_node child = el_.append_child(name.c_str());
    Changed();
    return Make(child);
  }
  int GetChildCount(const std::string& name) override {
    const int own = static_cast<int>(Children(name).size());
    // The fallback counts only when the element has no child of that name itself; own children and
    // fallback children are never merged.
    if (own == 0 && fallback_) return fallback_->GetChildCount(name);
    return own;
  }
  Ref<IHierStorage> GetChild(const std::string& name, int index) override {
    const auto& list = Children(name);
    // An index past the own list goes to the fallback with the same index: with 2 own children,
    // index 3 asks the fallback for its fourth child.
    if (index >= 0 && static_cast<std::size_t>(index) < list.size()) return Make(list[index]);
    if (fallback_) return fallback_->GetChild(name, index);
    return nullptr;
  }
  Ref<IHierStorage> SelectNode(const std::string& path) override {
    pugi::xml_node n = el_;
    std::size_t start = 0;
    // Steps are split at '/', and empty steps or "." stay put, so an empty path answers this node
    // itself and a leading '/' does not start from the root.
    while (n && start <= path.size()) {
      std::size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      const std::string step = path.substr(start, end - start);
      start = end + 1;
      if (step.empty() || step == ".") continue;
      if (step == "..") {
        n = n.parent();
        // Going up stops at the document level or at the graveyard, so removed elements cannot
        // climb back into the tree.
        if (n.type() != pugi::node_element || doc_->IsGraveyard(n)) return nullptr;
        continue;
      }
      // A step "name[@attr=value]" picks the first child of that name whose attribute equals
      // value; the '@' and matching quotes around the value are optional.
      std::string name = step, attr, value;
      const std::size_t open = step.find('[');
      if (open != std::string::npos) {
        if (step.back() != ']') return nullptr;
        name = step.substr(0, open);
        const std::string cond = step.substr(open + 1, step.size() - open - 2);
        const std::size_t eq = cond.find('=');
        if (eq == std::string::npos) return nullptr;
        attr = cond.substr(0, eq);
        if (!attr.empty() && attr[0] == '@') attr.erase(0, 1);
        value = cond.substr(eq + 1);
        if (value.size() >= 2 && (value[0] == '\'' || value[0] == '"') && value.back() == value[0])
          value = value.substr(1, value.size() - 2);
      }
      pugi::xml_node next;
      for (pugi::xml_node c = n.child(name.c_str()); c; c = c.next_sibling(name.c_str())) {
        if (attr.empty() || value == c.attribute(attr.c_str()).value()) {
          next = c;
          break;
        }
      }
      n = next;
      // This was the last step; when no child matched, n is null and nothing is returned.
      if (end == path.size()) break;
    }
    return n ? Make(n) : nullptr;
  }
  std::string GetText() override { return el_ ? el_.text().get() : ""; }
  void SetText(const Value& value) override {
    if (el_) el_.text().set(ValueText(value).c_str());
  }
  Value GetChildText(const std::string& name) override {
    auto c = GetChild(name, 0);
    return c ? Value(c->GetText()) : Value();
  }
  void SetChildText(const std::string& name, const Value& value) override {
    auto c = GetChild(name, 0);
    if (!c) c = AddChild(name);
    if (c) c->SetText(value);
  }
  bool AppendCopy(IHierStorage* node) override {
    auto* other = dynamic_cast<TXMLStorage*>(node);
    if (!el_ || !other || !other->el_) return false;
    // The copy is deep and may come from another document.
    const bool ok = static_cast<bool>(el_.append_copy(other->el_));
    Changed();
    return ok;
  }
  void RemoveChild(IHierStorage* node) override {
    auto* other = dynamic_cast<TXMLStorage*>(node);
    // Only a direct child in the same document is removed, and anything else is ignored; the
    // element moves to the graveyard, so node objects that stand for it stay usable but detached.
    if (!el_ || !other || other->doc_.get() != doc_.get() || other->el_.parent() != el_) return;
    doc_->Graveyard().append_move(other->el_);
    Changed();
  }
  std::string GetXml() override { return el_ ? PrintNode(el_) : ""; }
  std::string GetContent() override {
    if (!el_) return "";
    pugi::xml_node first = el_.first_child();
    if (!first) return "";
    // A single text child is answered as its unescaped value; mixed or element content is answered
    // as the raw XML of every child, concatenated.
    if (!first.next_sibling() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
      return first.value();
    std::string out;
    for (pugi::xml_node c : el_.children()) out += PrintNode(c);
    return out;
  }
  void SetContent(const std::string& value) override {
    if (!el_) return;
    // Text that parses as one element is appended as a copy beside any existing children; anything
    // else, plain words included, is set as the element's text.
    if (Ref<XmlDocument> parsed = ParseUtf8(value, nullptr)) {
      el_.append_copy(parsed->RootElement());
      Changed();
    } else {
      SetText(Value(value));
    }
  }
  Value GetChildContent(const std::string& name) override {
    auto c = GetChild(name, 0);
    return c ? Value(c->GetContent()) : Value();
  }
  void SetChildContent(const std::string& name, const std::string& value) override {
    auto c = GetChild(name, 0);
    if (!c) c = AddChild(name);
    if (c) c->SetContent(value);
  }
  Ref<IHierStorage> FindChildByPath(const std::string& path, const std::string& container) override {
    pugi::xml_node n = el_;
    if (!n) return nullptr;
    std::size_t start = 0;
    while (start < path.size()) {
      std::size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      // Each key is compared upper-cased against both the tag name and the "name" attribute, so
      // "Items/FIRST" matches <items><entry name="first"/></items>.
      const std::string key = ToUpperAscii(path.substr(start, end - start));
      start = end + 1;
      if (key.empty()) continue;
      auto search = [&](pugi::xml_node parent) -> pugi::xml_node {
        for (pugi::xml_node c : parent.children()) {
          if (c.type() != pugi::node_element) continue;
          if (ToUpperAscii(c.name()) == key || ToUpperAscii(c.attribute("name").value()) == key) return c;
        }
        return {};
      };
      pugi::xml_node found;
      // The named container child is searched first, then the direct children; the first match
      // wins at every step.
      if (!container.empty())
        if (pugi::xml_node box = n.child(container.c_str())) found = search(box);
      if (!found) found = search(n);
      if (!found) return nullptr;
      n = found;
    }
    return Make(n);
  }
  void Clear() override {
    // Detaches this node without touching the document, so other nodes of the same document keep
    // working.
    el_ = pugi::xml_node();
    doc_.reset();
    cacheName_.clear();
    cacheList_.clear();
    fallback_.reset();
    outstorage_.clear();
  }

 protected:
  // Every call makes a new node object, each with its own cache and its own fallback opened from
  // the element's attribute.
  Ref<IHierStorage> Make(pugi::xml_node n) const { return Ref<IHierStorage>(new TXMLStorage(doc_, n)); }
  void Changed() {
    if (doc_) ++doc_->changes;
  }
  pugi::xml_attribute AttrAt(int index) const {
    if (index < 0 || !el_) return {};
    auto a = el_.first_attribute();
    for (int i = 0; a && i < index; ++i) a = a.next_attribute();
    return a;
  }
  const std::vector<pugi::xml_node>& Children(const std::string& name) {
    if (!el_) {
      cacheList_.clear();
      return cacheList_;
    }
    // Each node keeps one list, for the last name asked: alternating names rebuild it every time,
    // and any structural change anywhere in the document invalidates it.
    if (!cacheValid_ || name != cacheName_ || cacheStamp_ != doc_->changes) {
      cacheList_.clear();
      for (pugi::xml_node c = el_.child(name.c_str()); c; c = c.next_sibling(name.c_str()))
        cacheList_.push_back(c);
      cacheName_ = name;
      cacheStamp_ = doc_->changes;
      cacheValid_ = true;
    }
    return cacheList_;
  }

  Ref<XmlDocument> doc_;
  pugi::xml_node el_;
  std::string cacheName_;
  std::vector<pugi::xml_node> cacheList_;
  uint64_t cacheStamp_ = 0;
  bool cacheValid_ = false;
  std::string outstorage_;
  Ref<IHierStorage> fallback_;
};

// The root node of a document, which also answers for the document.
class TXMLStorageRoot : public TXMLStorage, public IHierStorageRoot {
 public:
  // For an empty document RootElement is null, and the node answers defaults until a document is
  // created or loaded.
  explicit TXMLStorageRoot(Ref<XmlDocument> doc) : TXMLStorage(doc, doc->RootElement()) {}

  bool CreateDocument(const std::string& rootName) override {
    if (rootName.empty()) return false;
    Ref<XmlDocument> doc(new XmlDocument);
    // Replaces this node's document with a fresh one; other nodes still hold the old one.
    pugi::xml_node root = doc->doc.append_child(rootName.c_str());
    if (!root) return false;
    Attach(root, doc);
    return true;
  }
  bool LoadFromResource(const std::string& name) override {
    std::string bytes;
    if (!ReadResourceText(name, bytes)) return false;
    // A failed read or parse leaves the current document in place.
    return Adopt(ParseBuffer(bytes, nullptr));
  }
  bool LoadFromString(const std::string& text) override { return Adopt(ParseBuffer(text, nullptr)); }
  void LoadObject(IStoragePersist* object) override {
    if (object && g_loadHook) g_loadHook(object, this);
  }
  bool SaveToStream(const std::string& name, bool binary) override {
    if (binary) return false;  // the binary form is never written
    auto stream = OpenResourceStream(name, false);
    // OpenResourceStream confines the path to the writable folders; the indented text goes out
    // without any cipher.
    return stream && stream->WriteAll(GetXmlText());
  }
  std::string GetXmlText() override {
    if (!doc_) return "";
    std::ostringstream out;
    for (pugi::xml_node n : doc_->doc.children()) {
      if (doc_->IsGraveyard(n)) continue;
      // Declarations and comments at document level are kept, and each top-level node is printed
      // with two-space indentation.
      n.print(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    }
    return out.str();
  }
  void SaveObject(IStoragePersist* object) override {
    if (object && g_saveHook) g_saveHook(object, this);
  }
  Ref<IHierStorage> Root() override { return Ref<IHierStorage>(this); }

 private:
  bool Adopt(Ref<XmlDocument> doc) {
    if (!doc) return false;
    Attach(doc->RootElement(), doc);
    return true;
  }
};

Ref<TXMLStorageRoot> MakeRoot(Ref<XmlDocument> doc) {
  if (!doc) return nullptr;
  return Ref<TXMLStorageRoot>(new TXMLStorageRoot(std::move(doc)));
}

}  // namespace

Ref<IHierStorageRoot> GetRootStorage(IHierStorage* node) {
  auto* n = dynamic_cast<TXMLStorage*>(node);
  if (!n || !n->Document()) return nullptr;
  if (auto* root = dynamic_cast<TXMLStorageRoot*>(node)) return Ref<IHierStorageRoot>(root);
  // A child node gets a new root object over the same document, standing for the document's root
  // element rather than for the node.
  return Ref<IHierStorageRoot>(MakeRoot(Ref<XmlDocument>(n->Document())).get());
}

Ref<IHierStorageRoot> CreateRootStorage(const std::string& rootName) {
  Ref<TXMLStorageRoot> root(new TXMLStorageRoot(Ref<XmlDocument>(new XmlDocument)));
  // The empty document made by the constructor is replaced at once by one whose root element is
  // named rootName; an empty name gives nothing.
  if (!root->CreateDocument(rootName)) return nullptr;
  return Ref<IHierStorageRoot>(root.get());
}

Ref<IHierStorageRoot> ParseXmlBuffer(const std::string& buffer, std::string* error) {
  return Ref<IHierStorageRoot>(MakeRoot(ParseBuffer(buffer, error)).get());
}

Ref<IHierStorage> CreateStorageFromUTF8(const std::string& text, std::string* error) {
  return Ref<IHierStorage>(MakeRoot(ParseBuffer(text, error)).get());
}

Ref<IHierStorageRoot> LoadStorageFromResource(const std::string& name) {
  std::string bytes;
  if (!ReadResourceText(name, bytes)) return nullptr;
  return ParseXmlBuffer(bytes);
}

Ref<IHierStorage> OpenFileStorage(const std::string& reference) {
  std::string file, key;
  // The cache key is the file text alone, so a later reference to the same file with another
  // cryptkey receives the document already cached.
  FindParamValue(reference, "file", file);
  FindParamValue(reference, "cryptkey", key);
  if (file.empty()) return nullptr;
  {
    std::lock_guard<std::mutex> lock(CacheMutex());
    auto it = Cache().find(file);
    if (it != Cache().end()) return it->second;
  }
  // The cycle check runs outside the lock because the list is per thread; it sees only the files
  // still being parsed on this thread.
  for (const std::string& opening : t_opening) {
    if (opening == file) {
      WriteLog("OpenFileStorage: _outstorage cycle through [" + file + "] refused", LogLevel::Error);
      return nullptr;
    }
  }
  std::string bytes;
  if (!ReadResourceText(file, bytes)) {
    WriteLog("OpenFileStorage: can not open file [" + file + "]", LogLevel::Error);
    return nullptr;
  }
  // The bytes are decoded before the encoding check and the parse, so an encrypted file carries
  // its XML declaration inside the cipher text.
  if (!key.empty()) bytes = CipherDecode(bytes, key);
  std::string error;
  // The file stays on the list only while it is parsed and its root node is made; that root node
  // opens its "_outstorage" fallback there, so a chain leading back to this file is caught.
  t_opening.push_back(file);
  Ref<XmlDocument> doc = ParseBuffer(bytes, &error);
  Ref<IHierStorage> node;
  if (doc) node = Ref<IHierStorage>(MakeRoot(doc).get());
  t_opening.pop_back();
  if (!node) {
    WriteLog("OpenFileStorage: can not parse file [" + file + "] Err = " + error, LogLevel::Error);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(CacheMutex());
  // The lock was released during the parse, so another thread may have cached the same file
  // meanwhile; emplace then keeps the first entry, and that one is returned.
  auto [it, inserted] = Cache().emplace(file, node);
  return it->second;
}

bool SaveFileStorage(IHierStorage* node, const std::string& reference) {
  std::string file, key;
  FindParamValue(reference, "file", file);
  FindParamValue(reference, "cryptkey", key);
  if (file.empty() || !node) return false;
  // The whole document is saved, even when node is one of its children.
  Ref<IHierStorageRoot> root = GetRootStorage(node);
  if (!root) return false;
  std::string text = root->GetXmlText();
  if (!key.empty()) text = CipherEncode(text, key);
  const auto native = ResolveWritePath(file);
  if (!native) return false;
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path target(*native);
  // Missing parent folders are created; an error here shows up as a failed open below.
  fs::create_directories(target.parent_path(), ec);
  // Written beside the target and renamed over it, so a crash midway leaves
  // the old file whole.
  const fs::path temp = target.string() + ".tmp" + std::to_string(::getpid());
  {
    // The inner scope closes the stream before the rename.
    std::unique_ptr<FileStream> out(FileStream::OpenWrite(temp.string()));
    if (!out || !out->WriteAll(text)) {
      fs::remove(temp, ec);
      WriteLog("SaveFileStorage: can not write file [" + file + "]", LogLevel::Error);
      return false;
    }
  }
  // The rename replaces an existing target file.
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    WriteLog("SaveFileStorage: can not write file [" + file + "]", LogLevel::Error);
    return false;
  }
  return true;
}

void ClearStorageCache() {
  std::map<std::string, Ref<IHierStorage>> old;
  {
    std::lock_guard<std::mutex> lock(CacheMutex());
    old.swap(Cache());
  }
  // The documents die here, outside the lock: their fallbacks may reach
  // back into the cache.
}

void SetStoragePersistHooks(StoragePersistHook load, StoragePersistHook save) {
  // The hooks are plain globals read by LoadObject and SaveObject; a null hook makes those calls
  // do nothing.
  g_loadHook = load;
  g_saveHook = save;
}

}  // namespace kalio
