#!/usr/bin/env bash
# Installs what the build needs from Debian's packages. Idempotent: packages
# already present are skipped, and the package lists are refreshed only when
# something is missing.
set -euo pipefail

packages=(
    build-essential
    cmake
    ninja-build
    pkg-config
    googletest
    libgtest-dev
    libgmock-dev
    libbenchmark-dev
    libfftw3-dev
    libsndfile1-dev
    # The tools read MPEG audio with libsndfile's own decoder.
    libmpg123-dev
    libeigen3-dev
    # The network's model text is read with simdjson; the tests build model
    # texts with nlohmann-json and check their hash with nettle's SHA-256,
    # by which the mp3 and wma reader also keys the scans it keeps.
    libsimdjson-dev
    nlohmann-json3-dev
    nettle-dev
    # The tools' command lines.
    libcli11-dev
    juce-modules-source
    # The program sets a hook of Xlib's (the sideways wheel), and the tests'
    # drag source and close request speak to X themselves.
    libx11-dev
    libavformat-dev
    libavcodec-dev
    libswresample-dev
    libavutil-dev
    # The reader's test against the analyser and its benchmark encode mp3 and
    # wma with the command-line tool at run time.
    ffmpeg
    xvfb
    xauth
    # The end-to-end tests and scripts/look.sh find the window and take
    # screenshots of the X server.
    xdotool
    x11-apps
    imagemagick
    fonts-dejavu-core
    # The level tests run the dispatch on emulated processors of each level.
    qemu-user
    # tools/compare-analysis.sh renders its two chord songs.
    sox
    # The whole-analysis benchmark times aubiotrack as the tracker's peer.
    aubio-tools
    # The tests check every C++ file's layout (style.format), and
    # scripts/format.sh writes it.
    clang-format
)

# One query for every package (one each would cost seconds on every run).
declare -A installed=()
while read -r name status; do
    [ "$status" = "installed" ] && installed["$name"]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
    [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=600 --no-install-recommends "${missing[@]}"
