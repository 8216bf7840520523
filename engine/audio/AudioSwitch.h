// A switch for one audio channel (music or effects), for a button's click: flips the
// channel in the audio system, which keeps it in audio.json, and shows the state in a text.
#pragma once

#include <string>

#include "engine/audio/Mixer.h"
#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/Graphic.h"

namespace engine {

class AudioSwitch final : public Behaviour {
  public:
    AudioChannel channel = AudioChannel::Effects;
    Ref<Text> label;  // optional: shows onText or offText
    std::string onText = "SOUND ON";
    std::string offText = "SOUND OFF";

    void Start() override { Refresh(); }
    void Toggle();
    void SetOn(bool on);
    bool isOn() const;
    // Writes the channel's state into the label.
    void Refresh();

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("channel", &T::channel)
            .Field("label", &T::label)
            .Field("onText", &T::onText)
            .Field("offText", &T::offText)
            .Method("Toggle", &T::Toggle)
            .Method("SetOn", &T::SetOn)
            .Method("Refresh", &T::Refresh)
            .Property("isOn", &T::isOn, nullptr);
    }
};

}  // namespace engine
