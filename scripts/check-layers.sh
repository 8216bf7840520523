#!/usr/bin/env bash
# Fails when a source file includes a layer above its own. The order is
# engine -> tolvi -> services -> game -> devtools -> app; tests, bench and fuzz may include
# anything. Only engine/platform/sdl includes SDL or OpenGL.
set -euo pipefail
cd "$(dirname "$0")/.."

rank() {
    case "$1" in
        engine) echo 0 ;; tolvi) echo 1 ;; services) echo 2 ;; game) echo 3 ;;
        devtools) echo 4 ;; app) echo 5 ;; *) echo -1 ;;
    esac
}

bad=0
while IFS= read -r file; do
    own=$(rank "${file%%/*}")
    [ "$own" -ge 0 ] || continue
    while IFS=: read -r line inc; do
        target=$(rank "${inc%%/*}")
        if [ "$target" -gt "$own" ]; then
            echo "$file:$line: includes \"$inc\", a layer above ${file%%/*}" >&2
            bad=1
        fi
    done < <(grep -noE '^\s*#\s*include\s+"[^"]+"' "$file" | sed -E 's/^([0-9]+):.*"([^"]+)"/\1:\2/')
    case "$file" in
        engine/platform/sdl/*) ;;
        *)
            if grep -qE '^\s*#\s*include\s+[<"](SDL|epoxy/|GL/|GLES)' "$file"; then
                echo "$file: includes SDL or OpenGL outside engine/platform/sdl" >&2
                bad=1
            fi
            ;;
    esac
done < <(git ls-files 'engine/*' 'tolvi/*' 'services/*' 'game/*' 'devtools/*' 'app/*' |
    grep -E '\.(h|hpp|cpp|cc|in)$')

# The engine knows nothing of the layers above it, not even their folder names.
if git grep -nE '"[^"]*/?(tolvi|game|services|devtools)/' -- 'engine/*.h' 'engine/*.cpp' >&2; then
    echo "engine code names a folder of a layer above it" >&2
    bad=1
fi

# A service's interface stands apart from its desktop back end: services/sdk includes no
# back end and no more of the JSON library than its declarations, and the game talks to the
# interfaces only.
if git grep -nE '^\s*#\s*include\s+("services/desktop/|<nlohmann/json\.hpp>)' -- 'services/sdk/*' >&2; then
    echo "services/sdk includes a desktop back end or the whole JSON header" >&2
    bad=1
fi
if git grep -nE '^\s*#\s*include\s+"services/desktop/' -- 'game/*' >&2; then
    echo "game code includes a desktop back end of a service" >&2
    bad=1
fi

# No game file knows which build it is in: only the platform layer and the runner's entry
# point may ask whether they are in the browser build.
if git grep -nE '__EMSCRIPTEN__' -- 'engine/*' 'tolvi/*' 'services/*' 'game/*' 'devtools/*' 'app/*' |
    grep -vE '^(engine/platform/|app/runner/main\.cpp:)' >&2; then
    echo "only engine/platform and app/runner/main.cpp may test __EMSCRIPTEN__" >&2
    bad=1
fi

[ "$bad" -eq 0 ] && echo "layers: every include points down the layer order"
exit "$bad"
