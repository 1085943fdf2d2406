/*
 * Defines the letter-by-letter text display. InitVisualization hides each text child and builds
 * one wrapped letter widget per placed character, staggering their start times, and sets
 * visualizationTime_ to the control's clock time of the end. Update calls FinishVisualization once
 * the clock passes it; Notify code 3 or a click does so earlier. FinishVisualization clears the
 * letters, shows the text again and sends kEventVisualizationFinished. Restart rebuilds only when
 * init_visualization is set.
 */
#include "widgets/control_text_vizualization.h"

#include "framework/storage_values.h"
#include "widgets/text_widget.h"

namespace kalio {

void TControlTextVizualization::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "startdelaytime") return void(startdelaytime_ = value.ToInt());
    if (name == "letterdelaytime") return void(letterdelaytime_ = value.ToInt());
    if (name == "init_visualization" || name == "InitVizualization") {
      // Any value starts it; a yes/no also decides whether Restart does.
      initVisualization_ = value.AsBool(initVisualization_);
      InitVisualization();
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TControlTextVizualization", name, e.what());
    return;
  }
  TControlWidget::SetPropertyValue(name, value);
}

Value TControlTextVizualization::GetPropertyValue(const std::string& name) {
  if (name == "startdelaytime") return Value(startdelaytime_);
  if (name == "letterdelaytime") return Value(letterdelaytime_);
  if (name == "init_visualization") return Value(initVisualization_);
  // visualization_time and visualization_state can be read here but not set.
  if (name == "visualization_time") return Value(visualizationTime_);
  if (name == "visualization_state") return Value(state_);
  return TControlWidget::GetPropertyValue(name);
}

void TControlTextVizualization::DoLoad(IHierStorage* node) {
  TControlWidget::DoLoad(node);
  startdelaytime_ = ReadInt(node, "startdelaytime", 0);
  letterdelaytime_ = ReadInt(node, "letterdelaytime", 0);
  initVisualization_ = ReadBool(node, "init_visualization", false);
}

void TControlTextVizualization::DoSave(IHierStorage* node) {
  TControlWidget::DoSave(node);
  // init_visualization is read by DoLoad but not written here.
  WriteInt(node, "startdelaytime", startdelaytime_, true);
  WriteInt(node, "letterdelaytime", letterdelaytime_, true);
}

void TControlTextVizualization::ClearLetters(IWidget* letters) {
  TWidgetCollection* children = letters->GetChildren();
  if (!children) return;
  // Marks over a snapshot, then removes in one pass, so the collection is not changed while it is
  // iterated.
  for (const Ref<IWidget>& child : children->Snapshot()) child->SetDead(true);
  children->RemoveDead();
}

void TControlTextVizualization::InitVisualization() {
  Ref<IWidget> letters = GetChild("letters_group");
  // Without a letters_group that has children, nothing is built and the state stays as it was.
  if (!letters || !letters->GetChildren()) return;
  ClearLetters(letters.get());
  visualizationTime_ = startdelaytime_;
  const std::vector<Ref<IWidget>> children = widgets_->Snapshot();
  for (size_t c = 0; c < children.size(); ++c) {
    auto* text = dynamic_cast<TTextWidget*>(children[c].get());
    if (!text) continue;
    letters->SetVisible(true);
    // Running is set only when at least one text child exists.
    state_ = Running;
    text->SetVisible(false);
    // The letters go where the text is laid out now, font and all.
    text->UpdateSymbolsInfo();
    const std::u16string chars = text->Text();
    // Positions are 1-based for GetSymbolRect and each is one UTF-16 unit; a character without a
    // rect gets no letter.
    for (int p = 1; p <= static_cast<int>(chars.size()); ++p) {
      TRect rect{};
      if (!text->GetSymbolRect(p, rect)) continue;
      Ref<TParamCollection> params = NewParamCollection();
      params->SetParam("name", Value(std::to_string(p)));
      params->SetParam("anchor_left", Value(rect.left));
      params->SetParam("anchor_top", Value(rect.top));
      params->SetParam("width", Value(rect.right - rect.left));
      params->SetParam("height", Value(rect.bottom - rect.top));
      params->SetParam("text", Value(""));
      Ref<IWidget> letter = CreateFromFactory(kLetterTemplate, params.get());
      if (!letter) continue;
      letter->SetPropertyValue("text_utf8", Value(Utf16ToUtf8(chars.substr(static_cast<size_t>(p - 1), 1))));
      // The same params build the wrapper, so it shares the letter's rect; its name joins child
      // and position, e.g. child 1, position 12 gives "transparent_112".
      params->SetParam("name", Value("transparent_" + std::to_string(c) + std::to_string(p)));
      Ref<IWidget> wrapper = CreateFromFactory(kWrapperTemplate, params.get());
      if (wrapper) {
        letters->GetChildren()->AddWidget(wrapper);
        wrapper->SetPropertyValue("widget", Value(letter));
        // A negative start delays this letter: with startdelaytime 500 and letterdelaytime 100,
        // three letters start at -500, -600 and -700, and visualizationTime_ reaches 800.
        wrapper->SetPropertyValue("currenttime", Value(-visualizationTime_));
        visualizationTime_ += letterdelaytime_;
      } else {
        // A widget has one owner: a letter inside its wrapper is drawn and
        // updated by the wrapper, so it joins the group itself only
        // without one.
        letters->GetChildren()->AddWidget(letter);
      }
    }
  }
  // Turns the accumulated delay into the control's clock: begun at currenttime_ 2000, the example
  // above finishes once the clock passes 2800.
  visualizationTime_ += currenttime_;
}

void TControlTextVizualization::FinishVisualization() {
  state_ = Finished;
  if (Ref<IWidget> letters = GetChild("letters_group")) {
    letters->SetVisible(false);
    ClearLetters(letters.get());
  }
  for (const Ref<IWidget>& child : widgets_->Snapshot())
    if (dynamic_cast<TTextWidget*>(child.get())) child->SetVisible(true);
  SetChanged(true);
  SendEvent(kEventVisualizationFinished);
}

void TControlTextVizualization::Update(int dt) {
  TControlWidget::Update(dt);
  // Strictly less, so finishing waits for the first update after the clock has passed the end.
  if (state_ == Running && visualizationTime_ < currenttime_) FinishVisualization();
}

void TControlTextVizualization::Restart() {
  TControlWidget::Restart();
  if (initVisualization_) InitVisualization();
}

void TControlTextVizualization::Notify(int code, TAbstractObject* object) {
  TControlWidget::Notify(code, object);
  if (code == 3 && state_ == Running) FinishVisualization();
}

bool TControlTextVizualization::OnMouseUp(TPoint, uint64_t, int) {
  // A click while running skips to the end; once finished it reports a click; while idle it is
  // left unhandled.
  if (state_ == Running) {
    FinishVisualization();
    return true;
  }
  if (state_ == Finished) {
    SendEvent(kEventVisualizationClick);
    return true;
  }
  return false;
}

}  // namespace kalio
