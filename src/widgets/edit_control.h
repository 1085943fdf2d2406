#pragma once

#include <string>

#include "widgets/control_widget.h"

namespace kalio {

class TTextWidget;

// "EditControl": a one-line text entry shown through its "text" child with
// a "cursor" child at the caret. Until the player types, the value is a
// preset that the first character replaces. Ctrl+V (the paste character)
// inserts the clipboard's text, filtered like typed characters.
class TEditControl : public TControlWidget {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void SetOwner(IWidgetOwner* owner) override;
  bool IsTabStop() const override { return tabstop_ && IsVisible() && enabled_; }
  void OnFocus() override;
  void OnFocusLost() override;
  void OnCaptureLost() override;
  bool HandleKey(uint32_t message, uint64_t key, int64_t flags) override;

  void SetValue(const std::u16string& value);
  const std::u16string& GetValue() const { return value_; }
  int Caret() const { return caret_; }
  bool IsDefaultValue() const { return defaultValue_; }
  void UpdateCaret();

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  TTextWidget* Text();
  void HandleChar(uint64_t code);
  void Paste();
  // Inserts c at the caret when there is room and the character is
  // accepted; false when the value is full.
  bool InsertChar(char16_t c);

  std::u16string value_;
  int caret_ = 0;
  int max_ = 255;
  bool capitalize_ = false;
  bool defaultValue_ = false;
  // Characters never taken, typed or pasted ("refused_chars").
  std::u16string refused_;
  TPoint cursoroffset_{};
};

}  // namespace kalio
