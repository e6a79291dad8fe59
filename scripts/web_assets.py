"""Gathers the browser build's assets: python3 web_assets.py ASSETS SOURCES OUT

The page loads every file of them at each start, so they are made small without changing a pixel:
- the desktop's application icons are left out, but the window's and the menu's title picture (the
  page has its own icons);
- the fonts are cut down to the characters the game can show: every character written in its
  sources (its texts in every language, the card marks) and whole ranges around them for what a
  player types as a name (Latin with its first extension, Cyrillic, punctuation, common symbols);
  anything else shows as the font's empty box;
- the pictures are compressed again, losslessly (optipng; the felt and wood have few enough
  colours for a palette).
"""
import pathlib
import shutil
import subprocess
import sys

RANGES = [(0x20, 0x7E), (0xA0, 0x17F), (0x400, 0x45F), (0x2010, 0x205E), (0x20AC, 0x20AC), (0x2190, 0x21FF),
          (0x2200, 0x22FF), (0x25A0, 0x25FF), (0x2600, 0x26FF)]
KEPT_ICONS = ("cardgame-64.png", "cardgame-256.png")  # the window's, and the menu's title picture


def shown_characters(sources):
    """pyftsubset's list: the ranges, and the sources' characters outside them."""
    points = set()
    for path in pathlib.Path(sources).rglob("*"):
        if path.suffix in (".cpp", ".h"):
            points.update(ord(c) for c in path.read_text(encoding="utf-8", errors="ignore") if ord(c) > 0x7E)
    points = {p for p in points if not any(low <= p <= high for low, high in RANGES)}
    return ",".join([f"U+{low:04X}-{high:04X}" for low, high in RANGES] + [f"U+{p:04X}" for p in sorted(points)])


def main():
    assets, sources, out = (pathlib.Path(p) for p in sys.argv[1:4])
    if out.exists():
        shutil.rmtree(out)
    shutil.copytree(assets, out)
    for icon in (out / "Icons" / "App").glob("*.png"):
        if icon.name not in KEPT_ICONS:
            icon.unlink()
    unicodes = shown_characters(sources)
    for font in out.rglob("*.ttf"):
        cut = font.with_suffix(".cut")
        subprocess.run(["pyftsubset", str(font), "--unicodes=" + unicodes, "--output-file=" + str(cut),
                        "--layout-features=*", "--hinting"], check=True)
        cut.replace(font)
    pictures = [str(p) for p in out.rglob("*.png")]
    if pictures:
        subprocess.run(["optipng", "-quiet", "-o2", *pictures], check=True)


if __name__ == "__main__":
    main()
