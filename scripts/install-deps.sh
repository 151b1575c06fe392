#!/usr/bin/env bash
# Installs the Debian packages the editor needs (and, with "test", what the tests need; with
# "fuzz", what the fuzzer needs).
# Quick and silent when everything is there already.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config
          libogre-1.12-dev libsdl2-dev libois-dev libmygui-dev libtinyxml-dev
          libgl1-mesa-dri fonts-dejavu-core imagemagick libx11-dev libpng-dev)
if [ "${1:-}" = "test" ]; then
  packages+=(libgtest-dev xvfb xauth xdotool x11-utils desktop-file-utils)
fi
# The fuzzer (scripts/fuzz.sh) only: clang with libFuzzer.
if [ "${1:-}" = "fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
