#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Kestrix needs.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

packages=(
    # toolchain and test frameworks
    build-essential cmake ninja-build pkg-config git
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    # test-only reference for the geodesic routines
    libgeographiclib-dev
    # JSON parsing
    libsimdjson-dev
    # HTTP client (curl decodes gzip replies); the loopback test server of the network tests
    libcurl4-openssl-dev zlib1g-dev libcpp-httplib-dev
    # the sample data server is built on cpp-httplib and zlib (above); curl to try it by hand
    curl
    # the object store (SQLite); the crash reporter's stored reports (protobuf-c)
    libsqlite3-dev libprotobuf-c-dev protobuf-c-compiler
    # the satellite and hybrid maps' picture of the earth (data only)
    python-cartopy-data
    # the base map's shorelines, borders and rivers (GSHHG in GMT's binned netCDF files: crude,
    # low and intermediate, then high resolution), the netCDF reader and the HDF5 library under it
    gmt-gshhg-low gmt-gshhg-high libnetcdf-dev libhdf5-dev
    # drawing (Cairo), text (Pango) in the one pinned font, the desktop window (SDL2), and a
    # virtual display for the window's test
    libcairo2-dev libpango1.0-dev fonts-dejavu-core libsdl2-dev xvfb xauth
    # the program's images are drawn as SVG and rasterised at build time; its chime is computed
    # by a Python script
    librsvg2-bin python3
    # the desktop's services over D-Bus (GDBus): GeoClue, notifications, the user's service
    # manager; a private bus and fake services for their tests
    libglib2.0-dev dbus-daemon python3-dbusmock
    # the social network's photos as JPEG (libjpeg-turbo); the login kept in the desktop's Secret
    # Service (libsecret)
    libjpeg62-turbo-dev libsecret-1-dev
    # the web page screen's HTML and CSS engine
    liblitehtml-dev
    # the desktop's opener (xdg-open), which takes web and store pages to the user's browser, and its
    # registry of URL handlers (xdg-mime), which the desktop entry's install step uses
    xdg-utils
    # the rest of the install step: update-desktop-database and desktop-file-validate, and gio,
    # which opens a kskestrix URL in its test as a desktop does
    desktop-file-utils libglib2.0-bin
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all ${#packages[@]} packages present"
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages (run as root to install): ${missing[*]}" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
