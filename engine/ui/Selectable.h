// Controls that take taps: buttons, and input fields that take typed text while focused.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Graphic.h"

namespace engine {

template <class T>
class TypeBuilder;

class Selectable : public Behaviour {
  public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;

    // Usable now: interactable, enabled on an active object, and allowed by the canvas
    // groups above it.
    bool IsInteractable() const;

    // Sent by the event system.
    virtual void OnPointerClick() {}
    virtual void OnSelect() {}
    virtual void OnDeselect() {}

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("interactable", &T::interactable).Field("targetGraphic", &T::targetGraphic);
    }

  protected:
    Selectable() = default;
    Selectable(const Selectable&) = default;
};

class Button final : public Selectable {
  public:
    Button() = default;
    Button(const Button&) = default;

    EventList onClick;

    // Raises onClick if the button is usable.
    void Press();
    void OnPointerClick() override { Press(); }

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        Selectable::Reflect(t);
        t.Field("onClick", &T::onClick).Method("Press", &T::Press);
    }
};

class InputField final : public Selectable {
  public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber };
    static constexpr std::string_view kContentTypeNames[] = {"Standard", "IntegerNumber",
                                                             "DecimalNumber"};

    InputField() = default;
    InputField(const InputField&) = default;

    ContentType contentType = ContentType::Standard;
    int characterLimit = 0;    // 0 for none
    Ref<Text> textComponent;   // shows the text
    Ref<Graphic> placeholder;  // shown while the text is empty
    EventList onValueChanged;  // after every change of the text
    EventList onEndEdit;       // when editing ends (Return, or focus lost)

    const std::string& text() const { return text_; }
    // Keeps only what the content type accepts, as if typed; raises onValueChanged if
    // the text changed.
    void SetText(std::string t);
    void SetTextWithoutNotify(std::string t);

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    // Ends editing: raises onEndEdit if the field was focused.
    void DeactivateInputField();
    // Typed characters: '\b' deletes the last character, '\n' or '\r' ends editing.
    void AppendTyped(std::string_view typed);

    void OnPointerClick() override { ActivateInputField(); }
    void OnDeselect() override { DeactivateInputField(); }
    void OnEnable() override { ShowText(); }
    void OnDisable() override { focused_ = false; }

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        Selectable::Reflect(t);
        t.Field("contentType", &T::contentType)
            .Field("characterLimit", &T::characterLimit)
            .Field("textComponent", &T::textComponent)
            .Field("placeholder", &T::placeholder)
            .Field("onValueChanged", &T::onValueChanged)
            .Field("onEndEdit", &T::onEndEdit)
            .Property("text", &T::textValue, &T::SetText)
            .Method("ActivateInputField", &T::ActivateInputField)
            .Method("DeactivateInputField", &T::DeactivateInputField);
    }

  private:
    std::string textValue() const { return text_; }
    // Whether `c` may go after `sofar` for this content type.
    bool Accepts(const std::string& sofar, char c) const;
    std::string Validate(std::string_view t) const;
    void ShowText();

    std::string text_;
    bool focused_ = false;
};
static_assert(NamesEveryValue(InputField::kContentTypeNames,
                              InputField::ContentType::DecimalNumber),
              "one name per InputField::ContentType");

}  // namespace engine
