// Content loading: scenes, templates and the asset library from JSON, checked as they
// load (a problem names the file and the JSON path), and event bindings.
//
//   Content.h  the loader, the content store, the registration of the content types
//   Baked.h    content parsed at build time into a compact form, read in place of the text
#pragma once

#include "engine/content/Baked.h"
#include "engine/content/Content.h"
