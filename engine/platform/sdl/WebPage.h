// The browser page's side of the window back end (built for the browser only): the page
// tells the game when it is hidden and shown, what the screen's safe area is, when the
// WebGL context is lost and given back; vibration goes to the browser's; every file the
// game writes is handed to the page to keep in the browser's storage.
#pragma once

namespace engine {

class SdlPlatform;

namespace web {

// The window the page's notices go to; null when it closes.
void AttachPage(SdlPlatform* platform);

}  // namespace web
}  // namespace engine
