#!/usr/bin/env bash
# Installs the Debian packages the build needs; does nothing when they are all there.
# Installing needs root: run as root, or as a user who may use sudo. When another install
# holds the package manager's lock, this waits for it (up to SETUP_LOCK_WAIT seconds, 600
# by default) instead of failing at once.
#
# With --web it also sets up the browser build and its test: Debian's emscripten and
# chromium, the libraries built with emscripten from Debian's source packages, and the
# browser test's driver from the npm registry, both cached outside the clone
# (scripts/web-deps.sh).
set -euo pipefail

web=0
for arg in "$@"; do
  case $arg in
    --web) web=1 ;;
    *) echo "setup: unknown option $arg (usage: setup.sh [--web])" >&2; exit 2 ;;
  esac
done

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nlohmann-json3-dev libmbedtls-dev libtsl-ordered-map-dev libglm-dev
  libsdl2-dev libsdl2-ttf-dev libepoxy-dev fonts-dejavu-core libstb-dev
  xvfb xauth
)
if ((web)); then
  # dpkg-dev unpacks the source packages; the rest builds, runs and tests the browser build.
  packages+=(emscripten chromium dpkg-dev nodejs)
  # The machine's Node.js may come with its own npm; Debian's is the fallback.
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

web_deps() {
  if ((web)); then
    exec "$(dirname "$0")/web-deps.sh"
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  web_deps
  exit 0
fi

say() { echo "setup: $*" >&2; }

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    say "the build needs these Debian packages, which are not installed: ${missing[*]}"
    say "installing them needs root, and this user is not root and sudo is not available;"
    say "run ./scripts/setup.sh as root (or install the packages yourself), then try again"
    exit 1
  fi
  sudo=(sudo)
  say "installing packages needs root: sudo may ask for your password"
fi

say "installing ${#missing[@]} Debian packages the build needs: ${missing[*]}"
say "this downloads and installs them with apt-get and may take several minutes"

lock_wait=${SETUP_LOCK_WAIT:-600}
# sudo resets the environment, so the variable goes on the command itself.
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o "DPkg::Lock::Timeout=$lock_wait")

# apt-get waits for the dpkg lock itself (DPkg::Lock::Timeout); the package lists have a
# lock of their own, which this waits for here.
update() {
  local deadline=$((SECONDS + lock_wait)) told=0 out
  while :; do
    if out=$("${apt[@]}" update -qq 2>&1); then
      return 0
    fi
    if [[ $out == *"Could not get lock"* || $out == *"Unable to lock"* ]] && ((SECONDS < deadline)); then
      if ((told == 0)); then
        say "another package install holds the lock; waiting for it (up to ${lock_wait} s)"
        told=1
      fi
      sleep "${SETUP_LOCK_POLL:-5}"
      continue
    fi
    printf '%s\n' "$out" >&2
    say "apt-get update failed"
    return 1
  done
}

update
if ! "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
  say "apt-get install failed; the packages above are still missing"
  exit 1
fi
say "done: every package the build needs is installed"
web_deps
