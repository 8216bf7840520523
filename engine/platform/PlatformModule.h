// What runs the world: the platform interface and its headless back end (a virtual clock,
// scripted input), and what any back end shares. The window back end is in sdl/, the only
// code that includes SDL or OpenGL.
//
//   Platform.h                    the interface: each frame's input and length, drawing, devices
//   headless/HeadlessPlatform.h   the headless back end
//   ScriptedInput.h               input scripts and the bot for headless runs
//   InputRecorder.h               records a run's input as a script that plays it back
//   FramePacer.h                  which display refreshes a frame runs on (a browser's loop)
//   ScreenOverlay.h               the card and strip a layer above puts over the world
//   Png.h                         PNG pictures: screenshots and level maps, built headless
#pragma once

#include "engine/platform/FramePacer.h"
#include "engine/platform/InputRecorder.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Png.h"
#include "engine/platform/ScreenOverlay.h"
#include "engine/platform/ScriptedInput.h"
#include "engine/platform/headless/HeadlessPlatform.h"
