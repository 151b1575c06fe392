#!/usr/bin/env bash
# Prepares a working folder for the editor: engine configuration files and the user's "Media/".
# Usage: prepare-world.sh BUILD_DIR WORLD_DIR
# The configuration files that point into the project are rewritten every time; "ogre.cfg" is the
# editor's (the rendering settings dialog of a first start saves the user's choice there); files in
# "Media/" are seeded only when missing, so nothing the user saved is ever overwritten.
set -euo pipefail

build_dir=$(cd "$1" && pwd)
mkdir -p "$2"
world_dir=$(cd "$2" && pwd)
src_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
plugin_dir=$(pkg-config --variable=plugindir OGRE)
font_dir=/usr/share/fonts/truetype/dejavu

# FreeImage reads every image the editor uses and also writes JPEG (the screenshots).
cat > "$world_dir/plugins.cfg" <<CFG
# Written by prepare-world.sh
PluginFolder=$plugin_dir
Plugin=RenderSystem_GL
Plugin=Codec_FreeImage
Plugin=Plugin_ParticleFX
CFG

# "General" starts with the user's own "Media/" (saves are written there); the project's
# read-only media follow. MyGUI reads every GUI file, including the font, from "General".
cat > "$world_dir/resources.cfg" <<CFG
# Written by prepare-world.sh
[General]
FileSystem=Media/
FileSystem=$src_dir/media/engine
FileSystem=$src_dir/media/gui
FileSystem=$build_dir/media/gui
FileSystem=$src_dir/media/world
FileSystem=$build_dir/media/world
FileSystem=$font_dir

[Objects]
FileSystem=$src_dir/media/objects

[OtherObjects]
FileSystem=$src_dir/media/otherobjects
CFG


# Seed the user's media: the default world's heightmap, layer image and scene.
mkdir -p "$world_dir/Media"
for seed in "$src_dir/media/seed" "$build_dir/media/seed"; do
  [ -d "$seed" ] || continue
  for f in "$seed"/*; do
    [ -e "$f" ] || continue
    name=$(basename "$f")
    [ -e "$world_dir/Media/$name" ] || cp "$f" "$world_dir/Media/$name"
  done
done
