// Buttons and input fields.
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace engine {

// Decides when a control may be used, and keeps an input field's text and focus in step. Set text
// and typed text both pass through Accepts one character at a time, then ShowText updates the
// label and placeholder. Focus is held in focused_ and mirrored in the event system's selection,
// if there is one.
bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(gameObject());
}

void Button::Press() {
    if (IsInteractable()) onClick.Invoke();
}

bool InputField::Accepts(const std::string& sofar, char c) const {
    // Zero or a negative limit means no limit.
    if (characterLimit > 0 && static_cast<int>(sofar.size()) >= characterLimit) return false;
    switch (contentType) {
        case ContentType::Standard:
            return true;
        case ContentType::IntegerNumber:
            return (c >= '0' && c <= '9') || (c == '-' && sofar.empty());
        case ContentType::DecimalNumber:
            // A minus goes only in front and a point only once: "-1.5.2" keeps "-1.52".
            return (c >= '0' && c <= '9') || (c == '-' && sofar.empty()) ||
                   (c == '.' && sofar.find('.') == std::string::npos);
    }
    return false;
}

std::string InputField::Validate(std::string_view t) const {
    std::string out;
    for (char c : t) {
        // A single-line field: line breaks never go in.
        if (c == '\n' || c == '\r') continue;
        // Judged against what was kept, not the raw input: for an integer, "a-5" gives "-5", since
        // the minus still comes first.
        if (Accepts(out, c)) out += c;
    }
    return out;
}

void InputField::ShowText() {
    if (Text* label = textComponent.get()) label->SetText(text_);
    if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

void InputField::SetTextWithoutNotify(std::string t) {
    text_ = Validate(t);
    ShowText();
}

void InputField::SetText(std::string t) {
    // Compared after filtering, so setting "12a" on an integer field holding "12" raises nothing.
    std::string before = text_;
    SetTextWithoutNotify(std::move(t));
    if (text_ != before) onValueChanged.Invoke();
}

void InputField::ActivateInputField() {
    if (!IsInteractable() || focused_) return;
    focused_ = true;
    if (EventSystem* es = EventSystem::current()) es->SetSelected(this);
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the selection is: should that call OnDeselect, the nested call returns at the
    // check above and onEndEdit is raised once.
    focused_ = false;
    if (EventSystem* es = EventSystem::current(); es && es->selected() == this)
        es->SetSelected(nullptr);
    onEndEdit.Invoke();
}

void InputField::AppendTyped(std::string_view typed) {
    if (!focused_) return;
    std::string t = text_;
    bool end = false;
    for (char c : typed) {
        if (c == '\b') {
            // Removes a whole UTF-8 character.
            while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80)
                t.pop_back();
            // The loop dropped the continuation bytes; this drops the lead byte, or a plain ASCII
            // character.
            if (!t.empty()) t.pop_back();
        } else if (c == '\n' || c == '\r') {
            end = true;
            // Whatever was typed after the line break is dropped.
            break;
        } else if (Accepts(t, c)) {
            t += c;
        }
    }
    // One event for the whole batch, and none if it cancels out, as a letter followed by its
    // backspace does.
    if (t != text_) {
        text_ = std::move(t);
        ShowText();
        onValueChanged.Invoke();
    }
    // Last, so onValueChanged listeners run before onEndEdit ones.
    if (end) DeactivateInputField();
}

}  // namespace engine
