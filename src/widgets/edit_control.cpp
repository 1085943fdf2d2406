/*
 * Runs a one-line text editor over two named children: a "text" text widget that shows value_, and
 * a "cursor" widget placed at the caret. Typed characters, pasted clipboard text, backspace and
 * caret keys change value_ and caret_. Every change ends in UpdateCaret, which pushes the text to
 * the child and moves the cursor. cursoroffset_, measured when the editor is attached, keeps the
 * cursor's loaded position relative to the text. While defaultValue_ is set, the first typing or
 * backspace replaces the whole value instead of editing it.
 */
#include "widgets/edit_control.h"

#include "framework/storage_values.h"
#include "widgets/text_widget.h"

namespace kalio {

namespace {

// Characters arrive as single bytes of the Latin-1 range.
char16_t Capital(char16_t c) {
  // This maps a-z and the Latin-1 lowercase letters à to þ to their capitals 0x20 lower. The
  // division sign 0xF7 is not a letter, so it is left alone.
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
    return static_cast<char16_t>(c - 0x20);
  return c;
}

}  // namespace

void TEditControl::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    // This also serves "text_utf8". SetValue keeps the caret where it is unless the new text is
    // shorter than the caret position, in which case the caret moves to 0.
    if (name == "value" || name == "text_utf8") return SetValue(Utf8ToUtf16(value.ToString()));
    if (name == "max") return void(max_ = value.ToInt());
    if (name == "capitalize") return void(capitalize_ = value.ToBool());
    if (name == "refused_chars") return void(refused_ = Utf8ToUtf16(value.ToString()));
    if (name == "default_value") {
      defaultValue_ = value.ToBool();
      // Changing the flag puts the caret at the end of the current value.
      caret_ = static_cast<int>(value_.size());
      UpdateCaret();
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TEditControl", name, e.what());
    return;
  }
  TControlWidget::SetPropertyValue(name, value);
}

Value TEditControl::GetPropertyValue(const std::string& name) {
  if (name == "value" || name == "text_utf8") return Value(Utf16ToUtf8(value_));
  if (name == "max") return Value(max_);
  if (name == "capitalize") return Value(capitalize_);
  if (name == "refused_chars") return Value(Utf16ToUtf8(refused_));
  if (name == "default_value") return Value(defaultValue_);
  return TControlWidget::GetPropertyValue(name);
}

void TEditControl::DoLoad(IHierStorage* node) {
  TControlWidget::DoLoad(node);
  value_ = Utf8ToUtf16(ReadString(node, "value", ""));
  max_ = ReadInt(node, "max", 255);
  capitalize_ = ReadBool(node, "capitalize", false);
  refused_ = Utf8ToUtf16(ReadString(node, "refused_chars", ""));
  // The loaded value starts with the caret after its last character.
  caret_ = static_cast<int>(value_.size());
}

void TEditControl::DoSave(IHierStorage* node) {
  // The cursor goes back to its place relative to the text while saving,
  // so a saved definition loads with the same offset.
  TTextWidget* text = Text();
  Ref<IWidget> cursor = GetChild("cursor");
  if (text && cursor) {
    cursor->SetAnchorLeft(text->GetAnchorLeft() - cursoroffset_.x);
    cursor->SetAnchorTop(text->GetAnchorTop() - cursoroffset_.y);
  }
  TControlWidget::DoSave(node);
  // After the base class saves, this puts the cursor back at the caret.
  UpdateCaret();
  if (!value_.empty()) WriteString(node, "value", Utf16ToUtf8(value_), true);
  if (max_ != 255) WriteInt(node, "max", max_, true);
  if (capitalize_) WriteBool(node, "capitalize", capitalize_, true);
  if (!refused_.empty()) WriteString(node, "refused_chars", Utf16ToUtf8(refused_), true);
}

TTextWidget* TEditControl::Text() {
  Ref<IWidget> text = GetChild("text");
  return dynamic_cast<TTextWidget*>(text.get());
}

void TEditControl::SetOwner(IWidgetOwner* owner) {
  TControlWidget::SetOwner(owner);
  // Whatever value is present when attached is treated as a default, and the first edit replaces
  // it.
  defaultValue_ = true;
  TTextWidget* text = Text();
  Ref<IWidget> cursor = GetChild("cursor");
  // The offset is text anchor minus cursor anchor, with each anchor rounded half to even. It is
  // zero when either child is missing.
  cursoroffset_ = text && cursor ? TPoint{RoundHalfEven(text->GetAnchorLeft() - cursor->GetAnchorLeft()),
                                          RoundHalfEven(text->GetAnchorTop() - cursor->GetAnchorTop())}
                                 : TPoint{};
  UpdateCaret();
}

void TEditControl::SetValue(const std::u16string& value) {
  value_ = value;
  if (static_cast<int>(value_.size()) < caret_) caret_ = 0;
  UpdateCaret();
}

void TEditControl::UpdateCaret() {
  TTextWidget* text = Text();
  if (!text) return;
  text->SetPropertyValue("text", Value(Utf16ToUtf8(value_)));
  Ref<IWidget> cursor = GetChild("cursor");
  if (!cursor) return;
  // The cursor is shown only while the editor has focus.
  cursor->SetVisible(focused_);
  double x = std::trunc(text->GetAnchorLeft());
  const std::string align = text->GetPropertyValue("textalign").AsString();
  // Alignment shifts the start: a 200-wide text box holding 80-wide text moves 60 when centred and
  // 120 when right-aligned. The width of the first caret_ characters is then added.
  if (align == "center")
    x += (text->GetWidth() - text->GetTextWidth(value_)) / 2;
  else if (align == "right")
    x += text->GetWidth() - text->GetTextWidth(value_);
  cursor->SetAnchorLeft(x + text->GetTextWidth(value_.substr(0, static_cast<size_t>(caret_))));
  TRect rect{};
  // When the text widget can give the caret character's box, that position replaces the computed
  // one, and the saved offset is applied.
  if (text->GetSymbolRect(caret_, rect)) {
    cursor->SetAnchorLeft(rect.right - cursoroffset_.x);
    cursor->SetAnchorTop(rect.top - cursoroffset_.y);
  }
  SetChanged(true);
}

void TEditControl::OnFocus() {
  TControlWidget::OnFocus();
  UpdateCaret();
}

void TEditControl::OnFocusLost() {
  TControlWidget::OnFocusLost();
  UpdateCaret();
}

void TEditControl::OnCaptureLost() {
  TControlWidget::OnCaptureLost();
  UpdateCaret();
}

void TEditControl::HandleChar(uint64_t code) {
  // Code 8 removes the character before the caret. It does nothing when the caret is at 0, even
  // while a default value is held.
  if (code == 8) {
    if (!value_.empty() && caret_ > 0) {
      if (defaultValue_) {
        value_.clear();
        caret_ = 0;
        defaultValue_ = false;
      } else {
        value_.erase(static_cast<size_t>(caret_ - 1), 1);
        --caret_;
      }
    }
    return;
  }
  if (defaultValue_) {
    value_.clear();
    caret_ = 0;
    defaultValue_ = false;
  }
  if (code == platform::kPasteCharacter) return Paste();
  // A character is one byte of the code page. One beyond it is left out, as
  // when pasted: cut down to its low byte it would become another letter
  // (U+0142 a "B", each half of a surrogate pair some ASCII sign).
  if (code > 0xFF) return;
  InsertChar(static_cast<char16_t>(code));
}

bool TEditControl::InsertChar(char16_t c) {
  TTextWidget* text = Text();
  // False only when there is no text widget or the value already holds max_ characters. Paste
  // stops at that point.
  if (!text || static_cast<int>(value_.size()) >= max_) return false;
  // Capitals are formed before the filters, so a refused character is checked in its capital form.
  if (capitalize_) c = Capital(c);
  // Line breaks, tabs and other control characters are never part of a
  // one-line value, whatever glyphs the font has.
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return true;
  if (refused_.find(c) != std::u16string::npos) return true;
  // A character the font draws with no width is dropped.
  if (text->GetTextWidth(std::u16string(1, c)) <= 0) return true;
  // Rejected characters still return true, so a paste goes on with the characters after them.
  value_.insert(static_cast<size_t>(caret_), 1, c);
  ++caret_;
  return true;
}

void TEditControl::Paste() {
  IEngine* engine = owner_ ? owner_->GetEngine() : nullptr;
  if (!engine) return;
  for (char16_t c : Utf8ToUtf16(engine->GetClipboardText())) {
    // Typed characters are single bytes of the code page: a pasted
    // character beyond it has no byte to stand for it.
    if (c > 0xFF) continue;
    if (!InsertChar(c)) break;
  }
}

bool TEditControl::HandleKey(uint32_t message, uint64_t key, int64_t flags) {
  if (focused_ && message == kMsgKeyDown) {
    const int length = static_cast<int>(value_.size());
    bool handled = true;
    // 35 puts the caret at the end, 36 at the start, and 37 and 39 move it by one within the text.
    // Other keys fall through.
    if (key == 35)
      caret_ = length;
    else if (key == 36)
      caret_ = 0;
    else if (key == 37) {
      if (caret_ > 0) --caret_;
    } else if (key == 39) {
      if (caret_ < length) ++caret_;
    } else {
      handled = false;
    }
    if (handled) {
      UpdateCaret();
      return true;
    }
  }
  // A focused editor takes every character message and sends kEventEditChar, even when the
  // character was dropped.
  if (focused_ && message == kMsgChar) {
    HandleChar(key);
    UpdateCaret();
    SendEvent(kEventEditChar);
    return true;
  }
  return TControlWidget::HandleKey(message, key, flags);
}

}  // namespace kalio
