#!/usr/bin/env bash
# The browser build's libraries and its test's driver, in a cache outside the clone
# (RUNNER_WEB_CACHE, by default ~/.cache/runner-web):
#  - mbedTLS, SDL2 (threads off), freetype and SDL2_ttf, built with emscripten from Debian's
#    own source packages (apt-get source; a deb-src entry for the same suites is added when
#    missing), plus copies of the header-only libraries the game uses, into one prefix
#    keyed on the source package versions and this recipe's version: built once, reused;
#  - playwright-core from the npm registry (pinned; it drives Debian's /usr/bin/chromium and
#    downloads no browser).
# Run by `./scripts/setup.sh --web`, after the Debian packages are installed.
#   web-deps.sh            build what is missing, print nothing else on success
#   web-deps.sh --prefix   print the prefix the current sources build into (builds nothing)
#   web-deps.sh --npm      print the folder holding the test driver's node_modules
set -euo pipefail

# Bump when a recipe below changes: the cache key changes with it and the libraries rebuild.
recipe=1
playwright_version=1.66.1
source_packages=(mbedtls libsdl2 freetype libsdl2-ttf)

cache=${RUNNER_WEB_CACHE:-$HOME/.cache/runner-web}
jobs=${RUNNER_JOBS:-$(nproc)}
say() { echo "web-deps: $*" >&2; }
fail() {
  say "$*"
  exit 1
}

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# A deb-src line for each deb line of the system's sources, when there is none yet.
ensure_deb_src() {
  if apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package:'; then
    return 0
  fi
  local list=/etc/apt/sources.list.d/runner-web-src.sources tmp
  tmp=$(mktemp)
  # deb822 files: copy each stanza whose types include deb, as deb-src.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$list" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*(^| )deb( |\n|$)/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$tmp"
  done
  # One-line sources.list entries.
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list >"$tmp.list"
  fi
  if [ ! -s "$tmp" ] && [ ! -s "${tmp}.list" ]; then
    rm -f "$tmp" "$tmp.list"
    fail "found no Debian 'deb' source entry to add a 'deb-src' entry for"
  fi
  say "adding deb-src entries for the system's suites (source packages of the libraries)"
  [ -s "$tmp" ] && "${sudo[@]}" install -m 644 "$tmp" "$list"
  [ -s "$tmp.list" ] && "${sudo[@]}" install -m 644 "$tmp.list" /etc/apt/sources.list.d/runner-web-src.list
  rm -f "$tmp" "$tmp.list"
  "${sudo[@]}" apt-get update -qq || fail "apt-get update failed after adding the deb-src entries"
  apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package:' ||
    fail "no source package for libsdl2 even with deb-src entries"
}

# The .dsc file names apt-get source would fetch now, one a line: they carry the versions.
dsc_names() {
  local p line
  for p in "${source_packages[@]}"; do
    # sed reads to the end: a reader that stops early would break the pipe under pipefail.
    line=$(apt-get source --print-uris -qq "$p" 2>/dev/null | grep -o "[^ ']*\.dsc'" | sed -n 1p)
    [ -n "$line" ] || fail "apt-get source cannot find the source package $p"
    echo "${line%\'}"
  done
}

prefix_dir() {
  local key
  key=$( (
    echo "recipe $recipe"
    dsc_names
    em++ --version | sed -n 1p
  ) | sha256sum | cut -c1-16)
  echo "$cache/libs/$key"
}

npm_dir() { echo "$cache/npm/playwright-core-$playwright_version"; }

emscripten_env() {
  export NODE_PATH=/usr/share/nodejs
  unset EM_CACHE
  command -v emcmake >/dev/null || fail "emcmake is missing (Debian's emscripten package)"
}

# emcmake cmake for one unpacked source tree into the prefix.
cmake_build() {
  local src=$1 name=$2
  shift 2
  local build=$work/build-$name
  say "building $name with emscripten"
  emcmake cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1 ||
    fail "configuring $name failed; see $work/$name.log"
  cmake --build "$build" -j "$jobs" >>"$work/$name.log" 2>&1 || fail "building $name failed; see $work/$name.log"
  cmake --install "$build" >>"$work/$name.log" 2>&1 || fail "installing $name failed; see $work/$name.log"
}

# The unpacked top folder of a source package's .dsc.
unpacked() { find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" -print -quit; }

build_libs() {
  emscripten_env
  work=$(mktemp -d "${cache}/work.XXXXXX")
  mkdir -p "$work/src"
  local start=$SECONDS
  say "building the browser build's libraries once into $prefix (a few minutes)"
  (cd "$work/src" && apt-get source -qq "${source_packages[@]}" >"$work/source.log" 2>&1) ||
    fail "apt-get source failed; see $work/source.log"

  cmake_build "$(unpacked mbedtls)" mbedtls -DENABLE_TESTING=OFF -DENABLE_PROGRAMS=OFF \
    -DUSE_STATIC_MBEDTLS_LIBRARY=ON -DUSE_SHARED_MBEDTLS_LIBRARY=OFF
  cmake_build "$(unpacked libsdl2)" sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
  local ft
  ft=$(unpacked freetype)
  # Debian's freetype source holds the library in a folder of its own beside the demos.
  [ -f "$ft/CMakeLists.txt" ] || ft=$(find "$ft" -mindepth 1 -maxdepth 1 -type d -name 'freetype-*' -print -quit)
  cmake_build "$ft" freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  cmake_build "$(unpacked libsdl2-ttf)" sdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_INSTALL=ON

  # The header-only libraries, copied so that no native /usr/include reaches the compiler.
  local h
  for h in nlohmann glm tsl stb/stb_image_write.h; do
    [ -e "/usr/include/$h" ] || fail "/usr/include/$h is missing (native setup first)"
    mkdir -p "$prefix/include/$(dirname "$h")"
    cp -r "/usr/include/$h" "$prefix/include/$(dirname "$h")/"
  done
  rm -rf "$work"
  touch "$prefix/.complete"
  say "libraries built in $((SECONDS - start)) s"
}

install_driver() {
  local dir
  dir=$(npm_dir)
  [ -f "$dir/node_modules/playwright-core/package.json" ] && return 0
  command -v npm >/dev/null || fail "npm is missing (it installs the browser test's driver)"
  say "installing playwright-core $playwright_version from the npm registry into $dir"
  mkdir -p "$dir"
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --prefix "$dir" --no-audit --no-fund \
    --no-save --loglevel=error "playwright-core@$playwright_version" >&2 ||
    fail "npm install of playwright-core $playwright_version failed"
}

mkdir -p "$cache/libs"
case ${1:-} in
  --prefix)
    ensure_deb_src
    prefix_dir
    exit 0
    ;;
  --npm)
    npm_dir
    exit 0
    ;;
  "") ;;
  *) fail "unknown option $1" ;;
esac

ensure_deb_src
prefix=$(prefix_dir)
if [ ! -f "$prefix/.complete" ]; then
  rm -rf "$prefix"
  mkdir -p "$prefix"
  build_libs
fi
install_driver
