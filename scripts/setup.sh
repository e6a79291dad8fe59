#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
# Run by the other scripts; safe to run again and again. Arguments name further packages
# (the browser build's, from scripts/web-setup.sh).
set -euo pipefail

CARDGAME_PACKAGES=(
  cmake make g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libssl-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libpng-dev fonts-dejavu-core
  mono-mcs mono-runtime libmono-system-runtime-serialization4.0-cil
  libcurl4-openssl-dev libcpp-httplib-dev libsqlite3-dev
  redis-server redis-tools libhiredis-dev haproxy libboost-dev
  desktop-file-utils appstream
  valgrind
  "$@"
)

missing=()
for pkg in "${CARDGAME_PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

line="apt-get install -y --no-install-recommends ${missing[*]}"
if [[ $(id -u) -ne 0 ]]; then
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them as root, then run this command again:" >&2
  echo "  sudo apt-get update && sudo $line" >&2
  exit 1
fi

echo "Installing Debian packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
$line
