// The channel switch.
#include "engine/audio/AudioSwitch.h"

#include "engine/audio/Audio.h"
#include "engine/ui/Graphic.h"

namespace engine {

// Flips or sets one channel through the current world's AudioSystem and keeps no copy of the
// state, so the label is rewritten from the system's answer.
void AudioSwitch::Toggle() {
    SetOn(!isOn());
}

void AudioSwitch::SetOn(bool on) {
    World::Current().GetSystem<AudioSystem>().SetChannelOn(channel, on);
    Refresh();
}

bool AudioSwitch::isOn() const {
    return World::Current().GetSystem<AudioSystem>().channelOn(channel);
}

void AudioSwitch::Refresh() {
    if (label) label->SetText(isOn() ? onText : offText);
}

}  // namespace engine
