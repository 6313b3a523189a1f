#!/usr/bin/env python3
"""Draws the program's toolbar, menu and window images and writes them as pixel sources (.zpm).

Each glyph is drawn with ImageMagick four times larger than its final size and scaled down, so its
edges are smoothed; the pixel sources are committed, so building the program needs neither this
script nor ImageMagick. Run it from anywhere after changing a drawing:

    python3 resources/images/make_images.py

Pixel source (.zpm): a line "ZPM <width> <height> 2", then one line "<code> #AARRGGBB" for each
colour (a code is two characters), a line "PIXELS", then one line of codes for each row, top down.
"""

import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCALE = 4

OUTLINE = "#56677A"
ROW = "#9AA9B8"

# A round badge at the lower right corner, ringed in white so that it stands off the glyph.
def badge(colour, sign):
    ring = f"fill {colour} stroke #FFFFFF stroke-width 5 circle 120,94 120,119\n"
    white = "fill #FFFFFF stroke none\n"
    if sign == "plus":
        return ring + white + "rectangle 106,90 134,98\nrectangle 116,80 124,108\n"
    if sign == "minus":
        return ring + white + "rectangle 106,90 134,98\n"
    if sign == "cross":
        return ring + ("fill none stroke #FFFFFF stroke-width 8 stroke-linecap round\n"
                       "line 111,85 129,103\nline 129,85 111,103\n")
    if sign == "check":
        return ring + ("fill none stroke #FFFFFF stroke-width 8 stroke-linecap round stroke-linejoin round\n"
                       "polyline 108,95 117,104 132,85\n")
    raise ValueError(sign)

DOCUMENT = f"""
fill #FFFFFF stroke {OUTLINE} stroke-width 5 stroke-linejoin round
path 'M 40,10 L 94,10 L 120,36 L 120,114 L 40,114 Z'
fill #DCE3EB path 'M 94,10 L 94,36 L 120,36 Z'
fill {ROW} stroke none
rectangle 53,46 106,52
rectangle 53,61 106,67
rectangle 53,76 94,82
rectangle 53,91 86,97
"""

FOLDER = """
fill #D99A22 stroke #94650F stroke-width 5 stroke-linejoin round
path 'M 24,22 L 60,22 L 70,34 L 132,34 L 132,108 L 24,108 Z'
fill #F7C84F path 'M 24,108 L 36,50 L 144,50 L 132,108 Z'
fill none stroke #FBE3A0 stroke-width 3 line 42,57 136,57
"""

def track_list(selected):
    rows = ""
    for i, y in enumerate((24, 46, 68, 90)):
        if i == selected:
            rows += f"fill #3D7BD9 stroke none rectangle 36,{y - 6} 118,{y + 16}\n"
            rows += f"fill #FFFFFF rectangle 46,{y + 2} 108,{y + 8}\n"
        else:
            rows += f"fill {ROW} stroke none rectangle 46,{y + 2} 108,{y + 8}\n"
    return (f"fill #FFFFFF stroke {OUTLINE} stroke-width 5 roundrectangle 30,10 124,114 8,8\n" + rows)

FILM = """
fill #3B4450 stroke #262C34 stroke-width 3 roundrectangle 22,10 82,118 6,6
fill #E8EDF2 stroke none
""" + "".join(f"rectangle 28,{y} 35,{y + 8}\nrectangle 69,{y} 76,{y + 8}\n" for y in (18, 34, 50, 66, 82, 98)) + """
fill #86B8EA rectangle 41,18 63,60
fill #A7D08C rectangle 41,68 63,110
"""

ARROW = """
fill #F28A1A stroke #B35A05 stroke-width 4 stroke-linejoin round
polygon 74,50 106,50 106,30 146,64 106,98 106,78 74,78
"""

LOG = f"""
fill #FFFFFF stroke {OUTLINE} stroke-width 4 stroke-linejoin round
roundrectangle 10,4 54,60 4,4
fill #3D7BD9 stroke none
rectangle 18,14 46,18
rectangle 18,24 46,28
rectangle 18,34 46,38
rectangle 18,44 38,48
"""

# The destination dialog's two buttons (16 x 16, drawn on 64 x 64): a folder to browse for, and an
# open folder with an arrow out of it.
SMALL_FOLDER = """
fill #D99A22 stroke #94650F stroke-width 3 stroke-linejoin round
path 'M 4,12 L 22,12 L 28,19 L 60,19 L 60,54 L 4,54 Z'
fill #F7C84F path 'M 4,54 L 10,26 L 60,26 L 60,54 Z'
"""
BROWSE = SMALL_FOLDER + """
fill #3B4450 stroke none
circle 20,42 20,47
circle 33,42 33,47
circle 46,42 46,47
"""
OPEN = """
fill #D99A22 stroke #94650F stroke-width 3 stroke-linejoin round
path 'M 2,14 L 18,14 L 24,21 L 46,21 L 46,56 L 2,56 Z'
fill #F7C84F path 'M 2,56 L 12,32 L 56,32 L 46,56 Z'
fill #2E9E46 stroke #1D6B2E stroke-width 3 stroke-linejoin round
polygon 34,22 48,8 44,4 62,2 60,20 56,16 42,30
"""

# The existing-files dialog's icon: a page with a question mark.
QUESTION = f"""
fill #FFFFFF stroke {OUTLINE} stroke-width 4 stroke-linejoin round
path 'M 10,4 L 40,4 L 54,18 L 54,60 L 10,60 Z'
fill #DCE3EB path 'M 40,4 L 40,18 L 54,18 Z'
fill none stroke #3D7BD9 stroke-width 6 stroke-linecap round
path 'M 24,28 C 24,18 42,18 42,28 C 42,36 32,36 32,44'
fill #3D7BD9 stroke none circle 32,53 32,57
"""

# The window icon: the film strip and the arrow on a square.
APP = """
fill #3B4450 stroke #262C34 stroke-width 3 roundrectangle 8,6 56,122 6,6
fill #E8EDF2 stroke none
""" + "".join(f"rectangle 13,{y} 20,{y + 9}\nrectangle 44,{y} 51,{y + 9}\n" for y in (14, 32, 50, 68, 86, 104)) + """
fill #86B8EA rectangle 25,14 39,60
fill #A7D08C rectangle 25,68 39,114
fill #F28A1A stroke #B35A05 stroke-width 5 stroke-linejoin round
polygon 40,42 74,42 74,14 122,64 74,114 74,86 40,86
"""

# The maker's other products, shown in the products menu while they are not installed: one glyph
# each on a 128 x 128 canvas, in the order of their icons 11171 to 11181 (this program's own,
# 11178, is the window icon).
PRODUCTS = [
    ("tsp", "Tonesphere, the companion player", """
fill #2F6FD0 stroke #1D4C97 stroke-width 5 circle 64,64 64,8
fill #FFFFFF stroke none polygon 50,36 96,64 50,92
"""),
    ("fcr", "Framecraft", """
fill #3B4450 stroke #262C34 stroke-width 4 roundrectangle 12,40 116,116 6,6
fill #E8EDF2 stroke #262C34 stroke-width 4 polygon 12,16 108,8 112,34 16,42
fill #3B4450 stroke none polygon 34,14 48,13 40,39 26,40 polygon 64,11 78,10 70,36 56,37
fill #86B8EA rectangle 24,54 104,104
"""),
    ("scl", "Screenloom", """
fill #E8EDF2 stroke #56677A stroke-width 5 roundrectangle 10,14 118,94 6,6
fill #3B4450 stroke none rectangle 20,24 108,84
fill #56677A polygon 48,94 80,94 88,116 40,116
fill #E03C31 stroke #FFFFFF stroke-width 4 circle 64,54 64,34
"""),
    ("dsw", "Discwright", """
fill #C9D3DE stroke #7B8896 stroke-width 4 circle 64,64 64,8
fill #E8EEF5 stroke none circle 64,64 64,30
fill #F28A1A stroke #B35A05 stroke-width 3 circle 64,64 64,50
fill #FFFFFF stroke #7B8896 stroke-width 3 circle 64,64 64,57
"""),
    ("wvs", "Wavesmith", """
fill #2E3A46 stroke #1B232B stroke-width 4 roundrectangle 8,16 120,112 10,10
fill none stroke #5FD17A stroke-width 7 stroke-linecap round stroke-linejoin round
polyline 20,64 30,64 38,40 46,88 54,28 62,100 70,44 78,80 86,52 94,72 102,64 108,64
"""),
    ("tpc", "Tapecatcher", """
fill #4A5561 stroke #262C34 stroke-width 4 roundrectangle 6,22 122,106 8,8
fill #F2E4C2 stroke none roundrectangle 18,32 110,72 4,4
fill #3B4450 circle 42,52 42,40 circle 86,52 86,40
fill #F2E4C2 circle 42,52 42,46 circle 86,52 86,46
fill #262C34 polygon 32,106 40,84 88,84 96,106
"""),
    ("sdl", "Soundloom", """
fill #8A4FD0 stroke none rectangle 58,14 70,84
polygon 70,14 104,30 104,46 70,30
fill #8A4FD0 stroke #5C2F99 stroke-width 4 ellipse 46,88 24,18 0,360
fill #F28A1A stroke #B35A05 stroke-width 4 stroke-linejoin round
polygon 78,92 100,92 100,80 124,100 100,120 100,108 78,108
"""),
    ("pct", "Pictoria", """
fill #FFFFFF stroke #56677A stroke-width 5 roundrectangle 8,18 120,110 6,6
fill #86B8EA stroke none rectangle 16,26 112,102
fill #F7C84F circle 88,46 88,36
fill #4F9A3A polygon 16,102 48,56 76,102
fill #3F7D2E polygon 52,102 80,70 112,102
"""),
    ("clv", "Cleanvault", """
fill #2E9E46 stroke #1E6E30 stroke-width 5 stroke-linejoin round
path 'M 64,8 L 114,26 L 110,70 Q 100,104 64,122 Q 28,104 18,70 L 14,26 Z'
fill none stroke #FFFFFF stroke-width 12 stroke-linecap round stroke-linejoin round
polyline 40,66 58,84 90,46
"""),
    ("syw", "Syncwell", """
fill none stroke #2F6FD0 stroke-width 14 stroke-linecap round stroke-linejoin round
arc 20,20 108,108 200,340
arc 20,20 108,108 20,160
fill #2F6FD0 stroke none
polygon 100,26 122,48 94,56
polygon 28,102 6,80 34,72
"""),
]

# The main toolbar's six buttons, in the order of toolbar 101.
TOOLBAR = [
    DOCUMENT + badge("#2E9E46", "plus"),      # Add files
    FOLDER + badge("#2E9E46", "plus"),        # Add directory
    track_list(1) + badge("#D33A3A", "minus"),  # Remove selected
    track_list(-1) + badge("#D33A3A", "cross"),  # Remove all
    FILM + badge("#2E9E46", "check"),         # Convert checked tracks
    FILM + ARROW,                             # Convert all tracks
]


# The player panel's seven buttons, 22 x 22, in the order of toolbar 102: sound on (Mute), sound off
# (Unmute), Previous, Play, Pause, Stop, Next. Drawn on an 88 x 88 canvas.
PLAYER_INK = "fill #3E4C5C stroke #2A3440 stroke-width 3 stroke-linejoin round\n"
SPEAKER = PLAYER_INK + "polygon 14,34 28,34 46,18 46,70 28,54 14,54\n"
PLAYER = [
    SPEAKER + ("fill none stroke #3D7BD9 stroke-width 6 stroke-linecap round\n"
               "arc 40,28 64,60 -55,55\narc 42,18 78,70 -55,55\n"),
    SPEAKER + ("fill none stroke #D33A3A stroke-width 8 stroke-linecap round\n"
               "line 56,32 78,56\nline 78,32 56,56\n"),
    PLAYER_INK + "rectangle 16,20 26,68\npolygon 72,20 72,68 30,44\n",
    PLAYER_INK + "polygon 24,14 24,74 72,44\n",
    PLAYER_INK + "rectangle 20,18 38,70\nrectangle 50,18 68,70\n",
    PLAYER_INK + "rectangle 20,20 68,68\n",
    PLAYER_INK + "polygon 16,20 16,68 58,44\nrectangle 62,20 72,68\n",
]

VARIANTS = {
    "toolbar_normal.zpm": [],
    "toolbar_hot.zpm": ["-modulate", "110,118"],
    "toolbar_pressed.zpm": ["-modulate", "86,105", "-page", "+1+1", "-background", "none", "-flatten"],
    "toolbar_disabled.zpm": ["-colorspace", "Gray", "-modulate", "125", "-channel", "A", "-evaluate",
                             "multiply", "0.55", "+channel", "-colorspace", "sRGB"],
}


def magick(args):
    subprocess.run(["convert"] + args, check=True)


def draw(mvg, width, height, out, extra=(), drawn=None):
    """Draws the glyph at four times the size it is drawn for (its own size unless told), scales it
    down and applies the extra operations."""
    dw, dh = drawn or (width, height)
    magick(["-size", f"{dw * SCALE}x{dh * SCALE}", "xc:none", "-draw", " ".join(mvg.split("\n")),
            "-filter", "Box", "-resize", f"{width}x{height}!"] + list(extra) + ["PNG32:" + out])


CODES = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-"


def write_zpm(png, out, comment):
    text = subprocess.run(["convert", png, "-depth", "8", "txt:-"], check=True, capture_output=True,
                          text=True).stdout
    lines = [l for l in text.splitlines() if l and not l.startswith("#")]
    size = text.splitlines()[0].split(":")[1].strip().split(",")
    width, height = int(size[0]), int(size[1])
    pixels = {}
    for l in lines:
        where, rest = l.split(":", 1)
        x, y = (int(v) for v in where.split(","))
        rgba = rest.split("#", 1)[1].split()[0]
        r, g, b, a = (int(rgba[i:i + 2], 16) for i in range(0, 8, 2))
        if a == 0:
            r = g = b = 0
        pixels[(x, y)] = (a << 24) | (r << 16) | (g << 8) | b
    colours = sorted(set(pixels.values()))
    if len(colours) > len(CODES) ** 2:
        raise RuntimeError(f"{out}: too many colours")
    code = {c: CODES[i // len(CODES)] + CODES[i % len(CODES)] for i, c in enumerate(colours)}
    with open(out, "w") as f:
        f.write(f"# {comment}\n# Made by make_images.py; edit the drawing there.\n")
        f.write(f"ZPM {width} {height} 2\n")
        for c in colours:
            f.write(f"{code[c]} #{c:08X}\n")
        f.write("PIXELS\n")
        for y in range(height):
            f.write("".join(code[pixels[(x, y)]] for x in range(width)) + "\n")


def strip(glyphs, width, height, out, extra, comment, drawn=None):
    with tempfile.TemporaryDirectory() as tmp:
        parts = []
        for i, mvg in enumerate(glyphs):
            part = os.path.join(tmp, f"{i}.png")
            draw(mvg, width, height, part, extra, drawn)
            parts.append(part)
        joined = os.path.join(tmp, "strip.png")
        magick(parts + ["-background", "none", "+append", "PNG32:" + joined])
        write_zpm(joined, os.path.join(HERE, out), comment)


def menu_strip(glyphs, out, comment):
    """16 x 16 menu images of toolbar glyphs: each drawn as for the toolbar, scaled to the menu's
    height and cut to its middle 16 columns."""
    crop = ["-gravity", "center", "-background", "none", "-extent", "16x16"]
    with tempfile.TemporaryDirectory() as tmp:
        parts = []
        for i, mvg in enumerate(glyphs):
            part = os.path.join(tmp, f"{i}.png")
            draw(mvg, 20, 16, part, crop, (41, 32))
            parts.append(part)
        joined = os.path.join(tmp, "strip.png")
        magick(parts + ["-background", "none", "+append", "PNG32:" + joined])
        write_zpm(joined, os.path.join(HERE, out), comment)


def main():
    for name, extra in VARIANTS.items():
        strip(TOOLBAR, 41, 32, name, extra, f"Main toolbar, six 41 x 32 images ({name[8:-4]})")
    strip(PLAYER, 22, 22, "player_buttons.zpm", [],
          "Player buttons: Mute, Unmute, Previous, Play, Pause, Stop, Next, 22 x 22")
    strip([LOG], 16, 16, "menu_log.zpm", [], "Menu image of Log, 16 x 16")
    menu_strip(TOOLBAR[:4], "menu_tracks.zpm",
               "Menu images of Add Files, Add Directory, Remove Selected Tracks, Remove All Tracks, 16 x 16")
    strip([BROWSE, OPEN], 16, 16, "folder_buttons.zpm", [],
          "Destination buttons: Browse for folder, Open output folder, 16 x 16")
    draw(QUESTION, 16, 16, os.path.join(HERE, "existing_files_16.png"))
    strip([APP], 48, 48, "app_48.zpm", [], "Window icon, 48 x 48 (the About box)")
    strip([APP], 32, 32, "app_32.zpm", [], "Window icon, 32 x 32")
    strip([APP], 16, 16, "app_16.zpm", [], "Window icon, 16 x 16", (32, 32))
    for code, name, glyph in PRODUCTS:
        strip([glyph], 32, 32, f"product_{code}_32.zpm", [], f"Product icon of {name}, 32 x 32")
        strip([glyph], 16, 16, f"product_{code}_16.zpm", [], f"Product icon of {name}, 16 x 16", (32, 32))
    # The desktop entry's icon, installed beside the program's desktop file.
    draw("scale 4,4\n" + APP, 256, 256, os.path.join(HERE, "..", "reelsmith.png"), drawn=(128, 128))


if __name__ == "__main__":
    main()
