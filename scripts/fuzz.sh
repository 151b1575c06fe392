#!/usr/bin/env bash
# Builds the world-file fuzzer with clang (libFuzzer + AddressSanitizer) and runs it.
# Usage: fuzz.sh BUILD_DIR [MINUTES]   (MINUTES also from $FUZZ_MINUTES; default 10; 0 only builds)
# The corpus grows in BUILD_DIR/fuzz/corpus (seeded from fuzz/seeds and the regression cases);
# inputs that crash land in BUILD_DIR/fuzz/crashes: copy each into tests/dotxml/regressions/
# once fixed, so ./test replays it.
set -euo pipefail
src_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=$(cd "$1" && pwd)
minutes=${2:-${FUZZ_MINUTES:-10}}
out=$build_dir/fuzz

"$src_dir/scripts/install-deps.sh" fuzz
if [ ! -f "$out/build/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$src_dir/fuzz" -B "$out/build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
        -DMEDIA_BUILD_DIR="$build_dir/media" "${launcher[@]}" >/dev/null
fi
cmake --build "$out/build"
[ "$minutes" -gt 0 ] || exit 0

# Seeds: a first byte choosing the loader (0 scene, 1 template, 2 heightmap, 3 layer image, 240 to
# 243 an autosave's file of changed blocks, 244 to 247 the second layer image of a 60 x 60 world
# of eight layers, 248 to 251 the ground layers' file, 252 and above a world of its own size),
# then a file of that kind.
mkdir -p "$out/corpus" "$out/crashes"
seed() { { printf "$1"; cat; } > "$out/corpus/seed-$2"; }
for f in "$src_dir"/fuzz/seeds/*.xml "$src_dir"/media/seed/scene.xml; do seed '\x00' "$(basename "$f")" < "$f"; done
for f in "$src_dir"/media/objects/*.oxml "$src_dir"/media/otherobjects/*.oxml; do seed '\x01' "$(basename "$f")" < "$f"; done
head -c 4000 "$build_dir/media/seed/mapa.bin" | seed '\x02' mapa.bin
convert -size 12x10 gradient:red-blue png:- | seed '\x03' rgb.png
# A world of 61 x 73 samples: its size (50 + each two-byte value), then its heightmap.
{ printf '\x0b\x00\x17\x00'; head -c 8906 "$build_dir/media/seed/mapa.bin"; } | seed '\xfc' world
convert -size 9x7 gradient: -depth 16 png:- | seed '\x03' grey16.png
convert -size 8x8 xc:green -alpha set -channel A -evaluate set 50% png:- | seed '\x03' rgba.png
convert -size 60x60 gradient:red-blue -alpha set -channel A -evaluate set 25% png32:- | seed '\xf4' terrain2.png
convert -size 30x60 xc:blue -alpha set png32:- | seed '\xf4' terrain2-small.png
# Blocks of a 70 x 50 world: a block of heights and one of the second layer image.
{ printf 'WEBLKS1\n\x46\0\0\0\x32\0\0\0\x40\0\0\0\x02\0\0\0'
  printf '\0\0\0\0\0\0\0\0\0\0\0\0'; head -c 6400 "$build_dir/media/seed/mapa.bin"
  printf '\x02\0\0\0\x01\0\0\0\0\0\0\0'; head -c 1200 "$build_dir/media/seed/mapa.bin"; } | seed '\xf0' changes.blocks
# An instance file: two templates, two instances (a tree leaning, a rock).
{ printf 'WEINST1\n\x02\0\0\0\x04Tree\x04Rock\x02\0\0\0'
  printf '\0\0\xc8\x42\0\0\x20\x41\0\0\x48\xc3\x00\x40\x00\x10\x0a\xf6\x00\x00'
  printf '\0\0\x7a\xc4\0\0\0\0\0\0\x7a\x44\xff\xff\x00\x20\x00\x00\x01\x00'; } | seed '\xec' instances.bin
printf '# layers\nlayer = Dirt.jpg 5\nlayer=textures/rock.png 2.5\nlayer = grass_1024.jpg\nlayer = a b.png 7\n' | seed '\xf8' layers.cfg
cp -n "$src_dir"/tests/dotxml/regressions/* "$out/corpus/" 2>/dev/null || true
echo "Fuzzing the world-file loaders for $minutes minute(s); corpus $out/corpus, crashes $out/crashes"
cd "$out"
# One worker process at a time that carries on past crashes, time-outs and memory blow-ups, so one
# run collects every finding (each lands in crashes/ with its kind in the file name).
exec "$out/build/fuzz_world_files" -max_total_time=$((minutes * 60)) -max_len=16384 -timeout=10 \
     -rss_limit_mb=2048 -malloc_limit_mb=1024 -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
     -artifact_prefix="$out/crashes/" -print_final_stats=1 "$out/corpus"
