// TGame: screenshots (Alt+S, Alt+D) and the text marks that go with the
// screen's pictures.
#include <fstream>
#include <iterator>

#include "engine/engine_settings.h"
#include "engine/jpeg_writer.h"
#include "engine/surface.h"
#include "framework/storage_values.h"
#include "platform/os.h"
#include "platform/trace_log.h"
#include "shell/game.h"
#include "widgets/text_widget.h"

namespace kalio {

namespace {

// Gives the whole file as bytes, or an empty string if it cannot be opened.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text marks of a widget tree (see SaveTextMarks).
void CollectTextMarks(IWidget* widget, IHierStorage* marks, int depth) {
  // Stops below 256 levels. Only visible text widgets whose original text contains '%' are
  // recorded, each as a "text" child holding that text.
  if (!widget || depth > 256) return;
  if (dynamic_cast<TTextWidget*>(widget) && widget->IsVisible()) {
    std::string text = widget->GetPropertyValue("text_original").AsString();
    if (text.find('%') != std::string::npos) {
      Ref<IHierStorage> child = marks->AddChild("text");
      child->WriteValue("value", Value(text));
    }
  }
  // Children are walked from a snapshot. A widget without children may wrap another in its
  // "widget" property, which is followed only when this widget owns it.
  if (TWidgetCollection* children = widget->GetChildren(); children && children->WidgetCount() > 0) {
    for (const Ref<IWidget>& child : children->Snapshot()) CollectTextMarks(child.get(), marks, depth + 1);
    return;
  }
  Value inner = widget->GetPropertyValue("widget");
  if (!inner.IsObject()) return;
  Ref<IWidget> owned = inner.AsObjectOf<IWidget>();
  if (owned && owned->GetOwner() == dynamic_cast<IWidgetOwner*>(widget))
    CollectTextMarks(owned.get(), marks, depth + 1);
}

}  // namespace

// Keeps only ASCII letters, digits, '_' and '-': "GS Main.1" becomes "GSMain1".
std::string ScreenshotBaseName(const std::string& name) {
  std::string out;
  for (char c : name)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
      out += c;
  return out;
}

std::string TGame::ScreenshotFolder(bool plain) {
  std::string base = engine_ ? engine_->GetApplicationPath() : os::ApplicationFolder();
  // An installed game may not write beside its program; the player's own
  // folder always takes the pictures.
  if (!os::IsWritableDirectory(base)) base = engine_ ? engine_->GetPreferencesPath() : PreferencesPath();
  // plain gives the base folder itself; otherwise pictures go in its "screenshots" subfolder.
  return plain ? base : base + os::ToNativePath("screenshots\\");
}

int TGame::SaveScreenshot(ISurface* surface, bool plain, const std::string& baseName) {
  if (!surface || surface->GetWidth() <= 0 || surface->GetHeight() <= 0) return -1;
  const std::string folder = ScreenshotFolder(plain);
  if (!plain && !os::DirectoryExists(folder) && !os::CreateDirectories(folder)) return -1;
  const std::string name = ScreenshotBaseName(baseName);
  int n = 0;
  while (os::FileExists(folder + name + std::to_string(n) + ".jpg")) ++n;
  if (!WriteSurfaceJpeg(*surface, folder + name + std::to_string(n) + ".jpg")) {
    WriteLog("TGame.SaveScreenshot: cannot write " + folder + name + std::to_string(n) + ".jpg");
    return -1;
  }
  return n;
}

void TGame::SaveTextMarks(int n) {
  IGameScreenSlave* top = TopScreen();
  if (!top) return;
  const std::string folder = ScreenshotFolder(false);
  const std::string entry = ScreenshotBaseName(top->GetName()) + std::to_string(n);
  Ref<IHierStorageRoot> doc = CreateRootStorage("ScreenshotSupplementaryData");
  Ref<IHierStorage> marks = doc->Root()->AddChild("TextMarks");
  CollectTextMarks(top->GetWindowWidget(), marks.get(), 0);
  // The marks go to the screen name plus n with ".xml", then header.xml gets a "filename" entry
  // for it; a header that is missing or has another root is started afresh.
  WriteTextFileAtomically(folder, entry + ".xml", doc->GetXmlText());

  Ref<IHierStorageRoot> header = ParseXmlBuffer(ReadWholeFile(folder + "header.xml"));
  if (!header || header->Root()->GetNodeName() != "ScreenshotsHeader")
    header = CreateRootStorage("ScreenshotsHeader");
  header->Root()->AddChild("filename")->WriteValue("value", Value(entry));
  WriteTextFileAtomically(folder, "header.xml", header->GetXmlText());
}

}  // namespace kalio
