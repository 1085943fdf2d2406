// kalio-font: renders ".font" descriptions into bitmap-font atlases and one
// resource definition file that declares them all.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "content/font_atlas.h"
#include "content/recipe_file.h"
#include "engine/png_writer.h"

namespace {

constexpr const char* kUsage =
    "usage: kalio-font --out-dir DIR --data-path PATH --definition FILE NAME.font...\n"
    "  writes DIR/NAME.png for every font and FILE, a resource definition with one\n"
    "  FontResource NAME whose file is PATH\\NAME.png\n";

int Fail(const std::string& message, int code = 1) {
  std::fprintf(stderr, "kalio-font: %s\n", message.c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::string outDir, dataPath, definition;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option given as the last argument has no value after it, so it falls to the "--" branch
    // and fails as an unknown option.
    if ((a == "--out-dir" || a == "--data-path" || a == "--definition") && i + 1 < argc) {
      (a == "--out-dir" ? outDir : a == "--data-path" ? dataPath : definition) = argv[++i];
    } else if (a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a.rfind("--", 0) == 0) {
      return Fail("unknown option " + a + "\n" + kUsage, 2);
    } else {
      inputs.push_back(a);
    }
  }
  // All three options and at least one input are required, and a failure prints the usage text
  // with exit code 2.
  if (outDir.empty() || dataPath.empty() || definition.empty() || inputs.empty()) return Fail(kUsage, 2);
  std::error_code ec;
  // The error is ignored here; if the folder could not be created, the PNG write below fails and
  // reports it.
  fs::create_directories(outDir, ec);
  std::vector<std::string> resources;
  for (const std::string& input : inputs) {
    const fs::path path(input);
    // The stem names both the atlas and its resource: "fonts/title.font" gives DIR/title.png and
    // FontResource "title".
    const std::string name = path.stem().string();
    std::string text;
    if (!kalio::content::ReadFileBytes(input, text)) return Fail("can not read " + input);
    kalio::content::FontRecipe recipe;
    try {
      recipe = kalio::content::ParseFontRecipe(text, path.parent_path().string());
    } catch (const std::exception& e) {
      return Fail(input + ": " + e.what());
    }
    kalio::content::FontAtlas atlas;
    std::string error;
    if (!kalio::content::RenderFontAtlas(recipe, atlas, error)) return Fail(input + ": " + error);
    const std::string png = (fs::path(outDir) / (name + ".png")).string();
    if (!kalio::WriteRgbaPng(png, atlas.width, atlas.height, atlas.rgba, error)) return Fail(error);
    // The data path is joined with a backslash, so data path "fonts" gives the file
    // "fonts\title.png".
    resources.push_back(kalio::content::FontResourceXml(name, dataPath + "\\" + name + ".png", atlas));
  }
  // The definition is written only after every font has rendered. An earlier failure leaves no
  // definition file, though the PNGs already written stay on disk.
  const std::string xml = kalio::content::ResourceDefinitionXml(resources);
  if (!kalio::content::WriteFileBytes(definition, xml.data(), xml.size()))
    return Fail("can not write " + definition);
  return 0;
}
