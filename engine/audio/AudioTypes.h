// Registration of the audio components and the clip asset.
#pragma once

namespace engine {
void RegisterAudioTypes();
}
