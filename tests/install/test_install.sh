#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what a user of the installed program gets: the
# two binaries, free of run paths into the build or the checkout; the media merged from the checkout
# and the build; a valid desktop entry; the icon at both sizes.
# Arguments: BUILD_DIR SOURCE_DIR
set -u
build_dir=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
prefix=$(mktemp -d /tmp/editor-install.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

output=$(cmake --install "$build_dir" --prefix "$prefix" 2>&1) ||
    { echo "$output" >&2; echo "FAIL: cmake --install failed" >&2; exit 1; }

for program in world-editor world-editor-tool; do
    binary=$prefix/bin/$program
    [ -x "$binary" ] || { fail "bin/$program is missing or not executable"; continue; }
    paths=$(readelf -d "$binary" | grep -E 'R(UN)?PATH' || true)
    case $paths in
        *"$build_dir"* | *"$source_dir"*) fail "bin/$program has a run path into the tree: $paths" ;;
    esac
    missing=$(ldd "$binary" | grep 'not found' || true)
    [ -z "$missing" ] || fail "bin/$program needs libraries that are not found: $missing"
done

media=$prefix/share/world-editor/media
for f in gui/main.layout world/terrain.program world/Dirt.jpg seed/mapa.bin seed/terrain.png seed/scene.xml; do
    [ -s "$media/$f" ] || fail "share/world-editor/media/$f is missing or empty"
done
# Every file of media/<sub> and of the generated build/media/<sub> lands in the same folder.
for sub in engine gui world objects otherobjects seed; do
    [ -d "$media/$sub" ] || { fail "share/world-editor/media/$sub is missing"; continue; }
    for f in "$source_dir/media/$sub"/* "$build_dir/media/$sub"/*; do
        [ -f "$f" ] || continue
        cmp -s "$f" "$media/$sub/$(basename "$f")" || fail "media/$sub/$(basename "$f") is not installed as built"
    done
done

entry=$prefix/share/applications/world-editor.desktop
if [ -f "$entry" ]; then
    report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate rejects the entry: $report"
    grep -qx 'Exec=world-editor %f' "$entry" || fail "the entry does not start world-editor with a folder"
    grep -qx 'Icon=world-editor' "$entry" || fail "the entry does not name the world-editor icon"
else
    fail "share/applications/world-editor.desktop is missing"
fi

for size in 256 48; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/world-editor.png
    [ -f "$icon" ] || { fail "the ${size}x${size} icon is missing"; continue; }
    got=$(identify -format '%m %wx%h %[channels]' "$icon" 2>&1)
    [ "$got" = "PNG ${size}x${size} srgba" ] || fail "the ${size}x${size} icon is '$got', not a ${size}x${size} RGBA PNG"
done

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
