#!/usr/bin/env bash
# Installs everything Pebblewick needs to build, run and test on Debian 12. Idempotent: it only
# asks apt and npm for what is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

apt_packages=(
    build-essential python3 cmake ninja-build pkg-config git clang clang-format clang-tidy libclang-rt-14-dev
    libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev nlohmann-json3-dev libgtest-dev
    libsecret-1-dev libsodium-dev
    libx11-dev libx11-xcb-dev libxcb1-dev libxi-dev libxtst-dev libxdamage-dev libayatana-appindicator3-dev
    nodejs npm
    xvfb openbox xcompmgr trayer dbus dbus-x11 gnome-keyring x11-utils x11-xserver-utils xdotool imagemagick xclip xdg-utils
    chromium fonts-noto-cjk
)

missing=()
for package in "${apt_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
# Node may come from outside Debian (a newer one than Debian's); keep that one.
if command -v node >/dev/null && command -v npm >/dev/null; then
    filtered=()
    for package in "${missing[@]}"; do
        [ "$package" = nodejs ] || [ "$package" = npm ] || filtered+=("$package")
    done
    missing=("${filtered[@]}")
fi

if [ "${#missing[@]}" -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "setup: installing ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

install_npm() {
    local folder=$1
    local stamp="$folder/node_modules/.pebblewick-lock"
    if [ ! -f "$stamp" ] || ! cmp -s "$folder/package-lock.json" "$stamp"; then
        echo "setup: npm ci in ${folder#"$root"/}"
        (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error)
        cp "$folder/package-lock.json" "$stamp"
    fi
}

install_npm "$root/pages"
if [ -f "$root/game-server/package-lock.json" ]; then
    # The game server's better-sqlite3 is built from its source (game-server/.prebuild-installrc)
    # by node-gyp, against the headers that came with this Node: node-gyp would otherwise fetch
    # them from nodejs.org, which these machines do not reach.
    node_prefix=$(dirname "$(dirname "$(node -p process.execPath)")")
    if [ -f "$node_prefix/include/node/node_version.h" ]; then
        export npm_config_nodedir=$node_prefix
    else
        echo "setup: no headers of this Node in $node_prefix/include/node; node-gyp will try to download them" >&2
    fi
    install_npm "$root/game-server"
fi
