#!/usr/bin/env bash
# Installs the Debian packages the project needs; installs only what is missing.
set -euo pipefail
PACKAGES=(
    cmake g++ make ccache pkg-config
    libboost-dev libboost-serialization-dev libboost-program-options-dev
    libprotobuf-dev protobuf-compiler zlib1g-dev
    locales-all  # a decimal-comma locale for the tests of numbers stored as text
    libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libswscale-dev
    libavfilter-dev libpostproc-dev ffmpeg
    qt6-base-dev libsqlite3-dev libpugixml-dev libgtest-dev
    qt6-translations-l10n  # the standard dialogs' texts in the system's language
    clang-format  # scripts/format.sh --check: Debian 12 carries version 14
    xvfb x11-utils xauth libpulse-dev
    libxcb1-dev  # the window layer asks the X server where a dragged window is
    imagemagick  # "import" of scripts/screenshot.sh
    dbus  # dbus-run-session: a private session bus for the taskbar tests
    xdg-utils  # xdg-open: folders, documents and web pages open with the desktop's programs
    libglib2.0-bin  # gdbus: the file manager's service shows converted files selected
    pulseaudio  # a sound server of the tests' own, for the sound output and device lists
)
missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
