#!/usr/bin/env bash
# Sets up the browser build: the Debian packages it needs, then the sources of SDL2, SDL2_ttf,
# freetype, libpng and zlib from Debian's source packages, built once with emscripten into
# build/web-deps/prefix. Safe to run again: what is there already is left as it is.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)

# The desktop packages too: the interface pictures are drawn by a desktop build of tools/artgen.
bash "$here/setup.sh" emscripten binaryen nodejs dpkg-dev xz-utils python3 fonttools optipng \
  chromium chromium-driver python3-selenium

deps=$top/build/web-deps
prefix=$deps/prefix
# Bumped whenever the way the libraries are built changes, so an old cache is rebuilt.
recipe=1
if [[ -f $prefix/.done && $(cat "$prefix/.done") == "$recipe" ]]; then
  exit 0
fi

# Debian's emscripten needs its own node modules (acorn, ...) for optimised builds.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

# --- The sources, from Debian's source packages of this machine's own mirror and suites. ---
srcdir=$deps/src
mkdir -p "$srcdir"
packages=(libsdl2 libsdl2-ttf freetype libpng1.6 zlib)
have_all_sources() {
  local p
  for p in "${packages[@]}"; do
    compgen -G "$srcdir/${p}_*.dsc" >/dev/null || return 1
  done
}

# Writes a deb-src entry for every deb entry of the machine's own sources, in a file of its own.
add_deb_src() {
  local file=/etc/apt/sources.list.d/cardgame-deb-src.sources
  [[ -f $file ]] && return 0
  if [[ $(id -u) -ne 0 ]]; then
    echo "The browser build needs Debian's source packages, and apt has no deb-src entry." >&2
    echo "As root, add one for your Debian mirror (e.g. $file) and run this again." >&2
    exit 1
  fi
  local entries
  entries=$(python3 - <<'EOF'
import glob, re
out = []
# deb822 files: copy each "Types: deb" stanza as "Types: deb-src".
for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    if path.endswith("cardgame-deb-src.sources"):
        continue
    for stanza in re.split(r"\n\s*\n", open(path).read()):
        fields = {}
        for line in stanza.splitlines():
            m = re.match(r"^([A-Za-z-]+):\s*(.*)$", line)
            if m:
                fields[m.group(1).lower()] = m.group(2).strip()
        if "deb" not in fields.get("types", "").split() or fields.get("enabled", "yes") == "no":
            continue
        if "debian" not in fields.get("uris", ""):
            continue
        entry = ["Types: deb-src", "URIs: " + fields["uris"], "Suites: " + fields["suites"],
                 "Components: " + fields.get("components", "main")]
        if "signed-by" in fields:
            entry.append("Signed-By: " + fields["signed-by"])
        out.append("\n".join(entry))
# One-line files.
for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        lines = open(path).read().splitlines()
    except OSError:
        continue
    for line in lines:
        parts = line.split("#", 1)[0].split()
        if len(parts) >= 3 and parts[0] == "deb" and "debian" in line:
            rest = parts[1:]
            opts = ""
            if rest[0].startswith("["):
                opts = rest[0][1:-1].replace("signed-by=", "Signed-By: ") if rest[0].endswith("]") else ""
                rest = rest[1:]
            entry = ["Types: deb-src", "URIs: " + rest[0], "Suites: " + rest[1],
                     "Components: " + " ".join(rest[2:] or ["main"])]
            if opts.startswith("Signed-By: "):
                entry.append(opts)
            out.append("\n".join(entry))
print("\n\n".join(out))
EOF
)
  if [[ -z $entries ]]; then
    echo "No Debian mirror found in apt's sources, so no deb-src entry can be derived." >&2
    exit 1
  fi
  printf '# Added by the card game'"'"'s scripts/web-setup.sh: the source packages of the browser build.\n%s\n' \
    "$entries" >"$file"
  echo "Added a deb-src entry for this machine's Debian mirror and suites in $file (for apt-get source)."
  apt-get update -q
}

if ! have_all_sources; then
  add_deb_src
  echo "Downloading the sources of ${packages[*]} from Debian's source packages into $srcdir"
  (
    cd "$srcdir"
    for p in "${packages[@]}"; do
      compgen -G "${p}_*.dsc" >/dev/null && continue
      # A security update's source is sometimes not on the mirror yet: fall back to the release.
      apt-get source --download-only -q "$p" ||
        { [[ $p == zlib ]] && apt-get source --download-only -q "zlib=1:1.2.13.dfsg-1"; }
    done
  )
fi

# --- Build each library into the prefix. ---
work=$deps/work
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
unpack() { # unpack PACKAGE -> prints the folder
  local dsc
  dsc=$(ls "$srcdir/${1}"_*.dsc | sort -V | tail -1)
  local dir="$work/$1"
  dpkg-source --no-check --skip-patches -x "$dsc" "$dir" >/dev/null
  echo "$dir"
}
cmake_lib() { # cmake_lib SOURCE_DIR [cmake options...]
  local src=$1; shift
  emcmake cmake -S "$src" -B "$src/_build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$src/_build.log" 2>&1 ||
    { tail -30 "$src/_build.log" >&2; exit 1; }
  cmake --build "$src/_build" -j "$jobs" >>"$src/_build.log" 2>&1 || { tail -30 "$src/_build.log" >&2; exit 1; }
  cmake --install "$src/_build" >>"$src/_build.log" 2>&1 || { tail -30 "$src/_build.log" >&2; exit 1; }
}

start=$(date +%s)
echo "Building zlib, libpng, freetype, SDL2 and SDL2_ttf with emscripten into $prefix (once)"
# zlib's CMake wants a win32/ folder that Debian's tarball leaves out: its C files are few.
z=$(unpack zlib)
mkdir -p "$prefix/include" "$prefix/lib"
(
  cd "$z"
  objs=()
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    emcc -O2 -DHAVE_UNISTD_H -c "$c.c" -o "$c.o"
    objs+=("$c.o")
  done
  emar rcs "$prefix/lib/libz.a" "${objs[@]}"
  cp zlib.h zconf.h "$prefix/include/"
)
zlib_opts=(-DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a")
cmake_lib "$(unpack libpng1.6)" "${zlib_opts[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF -DCMAKE_POLICY_DEFAULT_CMP0074=NEW
cmake_lib "$(unpack freetype)" "${zlib_opts[@]}" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cmake_lib "$(unpack libsdl2)" -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
cmake_lib "$(unpack libsdl2-ttf)" -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" \
  -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a"
rm -rf "$work"
echo "$recipe" >"$prefix/.done"
echo "The browser build's libraries took $(( $(date +%s) - start )) s"
