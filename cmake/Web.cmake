# The browser build (emscripten, the `web` preset). Its libraries come from the prefix that
# `./scripts/setup.sh --web` builds from Debian's source packages (RUNNER_WEB_PREFIX, which
# `./scripts/web.sh build` sets); the header-only ones are copies in that prefix, so no
# native header reaches the compiler. No tests or benchmarks: those run natively.

set(RUNNER_WEB_PREFIX "$ENV{RUNNER_WEB_PREFIX}" CACHE PATH "The emscripten-built libraries")
if(NOT RUNNER_WEB_PREFIX OR NOT EXISTS "${RUNNER_WEB_PREFIX}/.complete")
  message(FATAL_ERROR "The browser build needs its libraries: run ./scripts/setup.sh --web "
                      "(or ./scripts/web.sh build), which sets RUNNER_WEB_PREFIX")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${RUNNER_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${RUNNER_WEB_PREFIX}")

set(RUNNER_BENCH OFF)
set(RUNNER_TESTS OFF)

# What the C++ library of emscripten 3.1.6 lacks (<coroutine>, <source_location>,
# std::jthread, make_unique_for_overwrite, floating-point to_chars / from_chars).
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/cmake/compat/web)
# Exceptions are off by default there; wasm's own exception handling (node and every
# browser with WebGL 2 have it) costs nothing until one is thrown, where the JavaScript
# emulation routes every call that might throw through a JavaScript wrapper. No contraction
# of a * b + c into one rounding: every float result is the native build's, bit for bit.
add_compile_options(-fwasm-exceptions -ffp-contract=off)
# Warnings are errors in the native presets, which build the same code; here (a 32-bit target,
# another compiler and library) they stay warnings, so a new one does not stop CI's web step.
# Its clang still finds the coroutine types under std::experimental (cmake/compat/web/coroutine).
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)

foreach(lib IN ITEMS nlohmann_json::nlohmann_json glm::glm tsl::ordered_map)
  add_library(${lib} INTERFACE IMPORTED)
  set_target_properties(${lib} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${RUNNER_WEB_PREFIX}/include")
endforeach()
find_library(MBEDCRYPTO_LIBRARY mbedcrypto REQUIRED)
# Ours, not the SDL of emscripten's ports that its sysroot also describes.
find_package(SDL2 CONFIG REQUIRED PATHS "${RUNNER_WEB_PREFIX}" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_package(SDL2_ttf CONFIG REQUIRED PATHS "${RUNNER_WEB_PREFIX}" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT TARGET SDL2_ttf::SDL2_ttf)
  add_library(SDL2_ttf::SDL2_ttf ALIAS SDL2_ttf::SDL2_ttf-static)
endif()
set(EPOXY_LIBRARY "")  # WebGL 2's functions are linked in

# The page's content folder, laid out by the build (app/CMakeLists.txt): the content with its
# scenes and templates baked into one file in place of their JSON.
set(RUNNER_PAGE_CONTENT_DIR ${CMAKE_BINARY_DIR}/page-content)
set(RUNNER_PAGE_CONTENT_STAMP ${CMAKE_BINARY_DIR}/page-content.stamp)

# Link options of the two executables (app/CMakeLists.txt):
# the game for a page: one frame per animation callback, WebGL 2, the content and the fonts
# preloaded into the in-memory file system; emitted as .js + .wasm (the page is written by
# scripts/web.sh: the .html emitter wants a minifier Debian does not ship).
set(RUNNER_WEB_PAGE_LINK_OPTIONS
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sUSE_SDL=0 -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0
  # The page keeps the data directory in IndexedDB and reads it back before main.
  -lidbfs.js "-sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency"
  "-sEXPORTED_FUNCTIONS=_main,_malloc,_free"
  # SDL's Web Audio driver calls library functions of the runtime that its own port adds;
  # named in a file, as their "$" would not survive the shell.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web-audio-funcs.json"
  "SHELL:--preload-file ${RUNNER_PAGE_CONTENT_DIR}@/content"
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
# the headless runner for node, on the real file system, to compare seeded runs with native.
set(RUNNER_WEB_NODE_LINK_OPTIONS
  -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sUSE_SDL=0
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/app/web/node-pre.js")
