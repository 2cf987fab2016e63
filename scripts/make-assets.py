#!/usr/bin/env python3
"""Draws the desktop's bitmaps into assets/.

    /usr/bin/python3 scripts/make-assets.py

Writes:
  wallpaper.jpg        1280x1024 baseline JPEG, night sky with moon and hills
  title-strip.bmp      1000x28 24-bit BMP, blue-grey-yellow bar on white
  icon-menu-N.png      NxN RGBA, triangle pointing down
  icon-all-N.png       NxN RGBA, triangle pointing right
  icon-console-N.png   NxN RGBA, small console window
  icon-power-N.png     NxN RGBA, power symbol
  glyph-file-N.png     NxN RGBA, a file in the explorer's list
  glyph-program-N.png  NxN RGBA, a program file in the explorer's list
for N = 16, 24 and 32 (display scales 100 %, 150 % and 200 %), and
  tarvello.ico         the program's icon, the wallpaper's moon over its hills,
                       at 16, 24, 32 and 48 px (32-bit bitmaps) and 256 px (PNG)

Needs only Pillow and the standard library (Debian: apt-get install
python3-pil; the build does not run this script, the results are committed). Every random choice comes from a
fixed seed and no encoder writes timestamps, so re-running gives identical
bytes and the committed files only change when this script does.
"""

import io
import math
import os
import random
import struct
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets")


def lerp(a, b, t):
    return a + (b - a) * t


def lerp_rgb(c0, c1, t):
    return tuple(int(round(lerp(x, y, t))) for x, y in zip(c0, c1))


def smoothstep(t):
    t = min(1.0, max(0.0, t))
    return t * t * (3.0 - 2.0 * t)


# ---------------------------------------------------------------------------
# Wallpaper
# ---------------------------------------------------------------------------

WALL_W, WALL_H = 1280, 1024
# The desktop stretches the wallpaper to fill the screen, which on today's
# wide monitors widens it by 1.3-1.5x. The scene is therefore composed on a
# wider canvas and squeezed to 1280 wide at the end, so the moon and the
# star glows come out round once stretched on a 16:10..16:9 screen.
DESIGN_W = 1728
SS = 2  # supersampling factor; the final resize anti-aliases every edge


def sky_gradient(w, h):
    # Colour stops top to bottom: near-black navy, deep blue, a lighter blue
    # haze where the sky meets the hills.
    stops = [
        (0.00, (2, 4, 14)),
        (0.40, (7, 15, 42)),
        (0.72, (18, 38, 86)),
        (0.90, (38, 68, 128)),
        (1.00, (48, 80, 140)),
    ]
    column = Image.new("RGB", (1, h))
    px = column.load()
    for y in range(h):
        t = y / (h - 1)
        for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
            if t <= t1:
                px[0, y] = lerp_rgb(c0, c1, smoothstep((t - t0) / (t1 - t0)))
                break
    return column.resize((w, h), Image.NEAREST)


def milky_way_y(t):
    # Height (fraction of the sky) of the milky way's centre line at x = t.
    return 0.62 - 0.55 * t + 0.06 * math.sin(t * 5.0)


def milky_way(w, h, rng):
    # A faint hazy band running diagonally across the sky: many soft blobs
    # scattered along a gentle curve and blurred into one glow.
    small_w, small_h = w // 8, h // 8
    haze = Image.new("L", (small_w, small_h), 0)
    d = ImageDraw.Draw(haze)
    for _ in range(700):
        t = rng.random()
        x = lerp(-0.05, 1.05, t) * small_w
        y = milky_way_y(t) * small_h
        spread = rng.gauss(0.0, 1.0) * small_h * 0.06
        x += spread * 0.45
        y += spread
        r = rng.uniform(2.0, 7.0)
        d.ellipse((x - r, y - r, x + r, y + r), fill=rng.randint(12, 30))
    haze = haze.filter(ImageFilter.GaussianBlur(small_h * 0.035))
    haze = haze.resize((w, h), Image.BICUBIC)
    return Image.merge("RGB", (
        haze.point(lambda v: v * 55 // 100),
        haze.point(lambda v: v * 70 // 100),
        haze,
    ))


def star_field(w, h, rng, avoid):
    # Stars are scattered uniformly plus a denser sprinkle along the milky
    # way. Brightness follows a steep power law so most stars are faint
    # pinpricks and only a handful stand out; those few get a soft glow.
    stars = Image.new("RGB", (w, h), (0, 0, 0))
    glows = Image.new("RGB", (w, h), (0, 0, 0))
    ds = ImageDraw.Draw(stars)
    dg = ImageDraw.Draw(glows)
    tints = [(255, 255, 255), (200, 215, 255), (255, 240, 215), (220, 230, 255)]
    ax, ay, ar = avoid
    placed = 0
    while placed < 420:
        x = rng.uniform(0, w)
        if placed < 300:
            y = rng.uniform(0, h * 0.86)
        else:
            y = milky_way_y(x / w) * h + rng.gauss(0.0, 1.0) * h * 0.05
        # Fewer stars low in the sky, where the haze washes them out.
        if rng.random() < smoothstep((y / h - 0.55) / 0.3):
            continue
        if math.hypot(x - ax, y - ay) < ar:
            continue
        placed += 1
        level = rng.random() ** 3.0
        bright = int(110 + 145 * level)
        tint = rng.choice(tints)
        colour = tuple(c * bright // 255 for c in tint)
        r = SS * (0.6 + 0.7 * level)
        ds.ellipse((x - r, y - r, x + r, y + r), fill=colour)
        if level > 0.8:
            g = SS * (1.5 + 2.0 * level)
            dim = tuple(c // 2 for c in tint)
            dg.ellipse((x - g, y - g, x + g, y + g), fill=dim)
    glows = glows.filter(ImageFilter.GaussianBlur(SS * 2.5))
    return ImageChops.add(stars, glows)


def moon(w, h, cx, cy, r, rng):
    # Returns (glow layer to add onto the sky, RGBA disk to paste on top).
    glow = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(glow)
    d.ellipse((cx - r * 1.6, cy - r * 1.6, cx + r * 1.6, cy + r * 1.6), fill=70)
    wide = glow.filter(ImageFilter.GaussianBlur(r * 1.6))
    d.ellipse((cx - r * 1.1, cy - r * 1.1, cx + r * 1.1, cy + r * 1.1), fill=150)
    near = glow.filter(ImageFilter.GaussianBlur(r * 0.35))
    glow = ImageChops.add(wide, near.point(lambda v: v // 2))
    glow_rgb = Image.merge("RGB", (
        glow.point(lambda v: v * 70 // 100),
        glow.point(lambda v: v * 80 // 100),
        glow,
    ))

    # The disk: pale cream, a few greyer "seas" blurred in, and a little
    # darkening towards the rim so it reads as a sphere rather than a coin.
    size = int(r * 2) + 4
    face = Image.new("RGB", (size, size), (236, 234, 218))
    fd = ImageDraw.Draw(face)
    c = size / 2
    for _ in range(9):
        a = rng.uniform(0, 2 * math.pi)
        dist = rng.uniform(0.0, 0.6) * r
        mr = rng.uniform(0.12, 0.3) * r
        mx, my = c + math.cos(a) * dist, c + math.sin(a) * dist
        fd.ellipse((mx - mr, my - mr, mx + mr, my + mr), fill=(206, 207, 200))
    face = face.filter(ImageFilter.GaussianBlur(r * 0.12))
    shade = Image.new("L", (size, size), 0)
    sd = ImageDraw.Draw(shade)
    steps = 24
    for i in range(steps):
        rr = r * (1.0 - i / steps)
        sd.ellipse((c - rr, c - rr, c + rr, c + rr), fill=int(55 * (1 - i / steps) ** 3))
    face = ImageChops.subtract(face, Image.merge("RGB", (shade, shade, shade)))
    mask = Image.new("L", (size, size), 0)
    ImageDraw.Draw(mask).ellipse((c - r, c - r, c + r, c + r), fill=255)
    disk = face.convert("RGBA")
    disk.putalpha(mask)
    return glow_rgb, disk, (int(cx - c), int(cy - c))


def ridge(w, h, rng, base, shape, fill, img):
    # A hill line from a few summed (amplitude, frequency) sine waves with
    # random phases, filled down to the bottom edge.
    waves = [(amp, rng.uniform(0, 2 * math.pi), freq) for amp, freq in shape]
    pts = [(0, h)]
    for x in range(0, w + 8, 8):
        t = x / w
        y = base
        for amp, phase, freq in waves:
            y -= amp * math.sin(t * freq * 2 * math.pi + phase)
        pts.append((x, y * h))
    pts.append((w, h))
    ImageDraw.Draw(img).polygon(pts, fill=fill)


def make_wallpaper(path):
    rng = random.Random(20240611)
    w, h = DESIGN_W * SS, WALL_H * SS

    sky = sky_gradient(w, h)

    sky = ImageChops.add(sky, milky_way(w, h, rng))

    mx, my, mr = w * 0.78, h * 0.17, 46 * SS
    glow, disk, disk_pos = moon(w, h, mx, my, mr, rng)
    sky = ImageChops.add(sky, glow)
    sky = ImageChops.add(sky, star_field(w, h, rng, (mx, my, mr * 2.4)))
    sky.paste(disk, disk_pos, disk)

    # Two ridges: a far one faintly lit by the sky, a near one almost black.
    ridge(w, h, rng, 0.86, [(0.035, 1.3), (0.018, 3.1), (0.007, 7.7)], (14, 24, 52), sky)
    ridge(w, h, rng, 0.93, [(0.028, 0.9), (0.012, 2.3), (0.005, 6.1)], (4, 7, 16), sky)

    out = sky.resize((WALL_W, WALL_H), Image.LANCZOS)
    out.save(path, "JPEG", quality=88, optimize=True, progressive=False)


# ---------------------------------------------------------------------------
# Title strip
# ---------------------------------------------------------------------------

STRIP_W, STRIP_H = 1000, 28
STRIP_BLUE = (0, 64, 200)
STRIP_GREY = (160, 160, 160)
STRIP_YELLOW = (240, 210, 40)


def make_title_strip(path):
    s = 4
    w, h = STRIP_W * s, STRIP_H * s
    row = Image.new("RGB", (w, 1))
    px = row.load()
    for x in range(w):
        t = x / (w - 1)
        if t < 0.5:
            px[x, 0] = lerp_rgb(STRIP_BLUE, STRIP_GREY, t * 2)
        else:
            px[x, 0] = lerp_rgb(STRIP_GREY, STRIP_YELLOW, t * 2 - 1)
    bar = row.resize((w, h), Image.NEAREST)

    # Glossy highlight: white blended in over the top third, strongest at
    # the top edge and fading smoothly to nothing, so the bar looks rounded.
    gloss = Image.new("L", (w, h), 0)
    gd = ImageDraw.Draw(gloss)
    span = h * 0.42
    for y in range(int(span) + 1):
        gd.line((0, y, w, y), fill=int(255 * 0.45 * (1 - smoothstep(y / span))))
    bar = Image.composite(Image.new("RGB", (w, h), (255, 255, 255)), bar, gloss)

    # Semicircular ends; outside them the strip is the white of the panel it
    # sits on, since a 24-bit BMP carries no transparency.
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, w - 1, h - 1), radius=h // 2, fill=255)
    out = Image.composite(bar, Image.new("RGB", (w, h), (255, 255, 255)), mask)
    # A box filter averages each 4x4 block exactly, so the edge pixels get
    # their true coverage and every pixel wholly outside stays pure white.
    out = out.resize((STRIP_W, STRIP_H), Image.BOX)
    out.save(path, "BMP")


# ---------------------------------------------------------------------------
# Menu icons and file-list glyphs
# ---------------------------------------------------------------------------

# Each one is drawn at three sizes for display scales from 100 % to 200 %.
# Designs are given on a 16 px grid; every size is drawn on its own 8x canvas
# with its edges and stroke widths snapped to that size's whole pixels, then
# reduced, so straight edges stay sharp at every size, not only at 16.
ICON_SIZES = (16, 24, 32)
K = 8
INK = (16, 24, 52, 255)  # dark navy outline, reads well on a light grey menu
PAPER = (250, 251, 255, 255)
TITLE_BLUE = (40, 100, 220, 255)


def half_up(v):
    # Python's round() sends halves to even, which would snap 1.5 and 2.5 alike.
    return int(math.floor(v + 0.5))


class Grid:
    """One target size: 16-grid units to pixels, and pixels to the canvas."""

    def __init__(self, size):
        self.size = size
        self.f = size / 16
        self.img = Image.new("RGBA", (size * K, size * K), (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.img)
        # The thinnest line: one pixel up to 24 px, two at 32.
        self.thin = max(1, int(self.f + 0.25))

    def px(self, v):
        # A 16-grid edge, snapped to this size's nearest whole pixel.
        return half_up(v * self.f)

    def box(self, x, y, w, h, fill):
        # A rectangle of whole pixels, from its top-left pixel and its size.
        self.draw.rectangle((x * K, y * K, (x + w) * K - 1, (y + h) * K - 1), fill=fill)

    def reduce(self, smooth=False):
        # A box filter averages each KxK block exactly, so whole-pixel edges
        # stay pure; Lanczos is kept for the shapes that are all diagonals.
        return self.img.resize((self.size, self.size), Image.LANCZOS if smooth else Image.BOX)


def stroke_polygon(g, pts, width, ink, fill):
    # Points and width in pixels of the target size. Fill, then trace the
    # outline with round joins so the corners are neither mitred spikes nor
    # notched. PIL widens a wide line by one canvas pixel to one side unless
    # it runs towards smaller coordinates, and an ellipse by one pixel past
    # its box; both are undone here so that an outline on whole pixels
    # leaves no faint fringe outside them.
    scaled = [(x * K, y * K) for x, y in pts]
    if fill:
        g.draw.polygon(scaled, fill=fill)
    wpx = width * K
    for a, b in zip(scaled, scaled[1:] + scaled[:1]):
        g.draw.line(sorted((a, b), reverse=True), fill=ink, width=int(wpx))
    rr = wpx / 2
    for x, y in scaled:
        g.draw.ellipse((x - rr, y - rr, x + rr - 1, y + rr - 1), fill=ink)


def triangle_stroke(g):
    # 1.5 px at 16, floored to a half pixel above it (2 at 24, 3 at 32).
    return 1.5 if g.size == 16 else math.floor(1.5 * g.f * 2) / 2


def icon_menu(size):
    # Triangle pointing down; its flat top's outer edge lies on a pixel edge.
    g = Grid(size)
    w = triangle_stroke(g)
    top = g.px(4) + w / 2
    c, half = size / 2, 5.5 * g.f
    stroke_polygon(g, [(c - half, top), (c + half, top), (c, 12.5 * g.f)], w, INK, PAPER)
    return g.reduce(smooth=True)


def icon_all(size):
    # Triangle pointing right; its flat left side's outer edge lies on a pixel edge.
    g = Grid(size)
    w = triangle_stroke(g)
    left = g.px(4) + w / 2
    c, half = size / 2, 5.5 * g.f
    stroke_polygon(g, [(left, c - half), (12.5 * g.f, c), (left, c + half)], w, INK, PAPER)
    return g.reduce(smooth=True)


def window_frame(g, body):
    # A small window over columns 1-14 and rows 2-13 of the 16 grid: a thin
    # border, a blue title bar two grid units high, and a body. Returns the
    # body's inner rectangle (x0, y0, x1, y1) in pixels, ends exclusive.
    x0, y0, x1, y1 = g.px(1), g.px(2), g.px(15), g.px(14)
    b, title = g.thin, g.px(2)
    g.box(x0, y0, x1 - x0, y1 - y0, INK)
    g.box(x0 + b, y0 + b, x1 - x0 - 2 * b, title, TITLE_BLUE)
    top = y0 + b + title
    g.box(x0 + b, top, x1 - x0 - 2 * b, y1 - b - top, body)
    return x0 + b, y0 + b, x1 - b, y1 - b


def icon_console(size):
    g = Grid(size)
    _, _, _, bottom = window_frame(g, PAPER)
    # Prompt ">_" in the body: a staircase chevron on whole pixels reads
    # better at these sizes than a smoothed line. One row a step, each row
    # one stroke wide: two steps a side at 16, three at 24, four at 32.
    block = g.thin
    arm = half_up(2 * g.f)
    x, y = g.px(4), g.px(7)
    for i in range(2 * arm + 1):
        g.box(x + arm - abs(arm - i), y + i, block, 1, INK)
    under_y = y + 2 * arm + 1 - block
    g.box(g.px(8), under_y, g.px(12) - g.px(8), block, INK)
    assert under_y + block <= bottom
    return g.reduce()


def icon_power(size):
    g = Grid(size)
    red = (165, 22, 22, 255)
    w = half_up(2 * g.f)
    # The bar is w pixels wide on whole pixels; the ring is centred on it.
    bar_x = half_up(8 * g.f - w / 2)
    cx = bar_x + w / 2
    r = 5 * g.f
    outer = r + w / 2
    # The ring's bottom edge on a pixel edge, so it stays as sharp as the bar.
    cy = half_up(9 * g.f + outer) - outer
    s, ww = K, w * K
    # Ring open at the top: PIL angles run clockwise from 3 o'clock, so the
    # gap is centred on 270 degrees. The ring ends get round caps.
    gap = 48
    g.draw.arc(((cx - outer) * s, (cy - outer) * s, (cx + outer) * s, (cy + outer) * s),
               start=270 + gap, end=270 - gap + 360, fill=red, width=int(ww))
    for a in (270 + gap, 270 - gap):
        ex = (cx + r * math.cos(math.radians(a))) * s
        ey = (cy + r * math.sin(math.radians(a))) * s
        g.draw.ellipse((ex - ww / 2, ey - ww / 2, ex + ww / 2, ey + ww / 2), fill=red)
    # Vertical bar through the gap down to the ring's centre, flat-ended.
    top = g.px(1)
    g.box(bar_x, top, w, int(math.floor(cy)) - top, red)
    return g.reduce(smooth=True)


def glyph_file(size):
    # A sheet of paper with a folded corner and three lines of text.
    g = Grid(size)
    t = g.thin
    # Outline centred on the pixels just inside the snapped outer edges.
    left, right = g.px(3) + t / 2, g.px(13) - t / 2
    top, bottom = g.px(1) + t / 2, g.px(15) - t / 2
    fold = half_up(3 * g.f)
    stroke_polygon(g, [(left, top), (right - fold, top), (right, top + fold), (right, bottom), (left, bottom)],
                   t, INK, PAPER)
    stroke_polygon(g, [(right - fold, top), (right - fold, top + fold), (right, top + fold)],
                   t, INK, (200, 208, 225, 255))
    for y in (7, 9, 11):
        g.box(g.px(5), g.px(y), g.px(11) - g.px(5), t, (120, 130, 160, 255))
    return g.reduce()


def glyph_program(size):
    # A program's window: frame, blue title bar with a close box, and a body
    # with a small picture and two lines.
    g = Grid(size)
    x0, y0, x1, _ = window_frame(g, (236, 238, 244, 255))
    t = g.thin
    close = half_up(g.f)
    g.box(x1 - t - close, y0, close, close, PAPER)
    px4, px7 = g.px(4), g.px(7)
    g.box(px4, px7, g.px(9) - px4, g.px(11) - px7, (90, 160, 90, 255))
    bar_x = g.px(10)
    bar_w = g.px(12) - bar_x
    g.box(bar_x, px7, bar_w, t, INK)
    g.box(bar_x, g.px(11) - t, bar_w, t, INK)
    return g.reduce()


# ---------------------------------------------------------------------------
# The program's icon
# ---------------------------------------------------------------------------

PROGRAM_ICON_SIZES = (16, 24, 32, 48, 256)


def program_icon(size):
    # The wallpaper's scene in a rounded square: its night-sky gradient, its
    # moon high on the right, stars, and the two ridges. Each size is drawn
    # on its own canvas; the small ones get a few stars on whole pixels.
    k = 8 if size < 256 else 2
    n = size * k
    rng = random.Random(20240611 + size)
    column = Image.new("RGB", (1, n))
    top, horizon = (4, 8, 28), (52, 88, 156)
    for y in range(n):
        column.putpixel((0, y), lerp_rgb(top, horizon, smoothstep(y / (n - 1)) ** 1.4))
    sky = column.resize((n, n), Image.NEAREST)

    mx, my, mr = 0.64 * n, 0.36 * n, 0.21 * n
    glow, disk, disk_pos = moon(n, n, mx, my, mr, rng)
    sky = ImageChops.add(sky, glow.point(lambda v: v * 3 // 4))
    d = ImageDraw.Draw(sky)
    if size < 256:
        # Whole pixels left of the moon, in 16-grid units: fewer at the smaller sizes.
        spots = [(3, 3), (6, 2), (2, 7), (5, 5), (8, 1), (3, 10)]
        count = {16: 2, 24: 3, 32: 4}.get(size, 6)
        for gx, gy in spots[:count]:
            x, y = half_up(gx * size / 16) * k, half_up(gy * size / 16) * k
            d.rectangle((x, y, x + k - 1, y + k - 1), fill=(230, 236, 255))
    else:
        placed = 0
        while placed < 60:
            x, y = rng.uniform(0.06, 0.94) * n, rng.uniform(0.05, 0.6) * n
            if math.hypot(x - mx, y - my) < mr * 1.35:
                continue
            placed += 1
            level = rng.random() ** 2.5
            r = k * (0.6 + 1.4 * level)
            d.ellipse((x - r, y - r, x + r, y + r), fill=lerp_rgb((120, 130, 170), (240, 244, 255), level))
    sky.paste(disk, disk_pos, disk)

    def hill(base, waves, fill):
        pts = [(0, n)]
        for i in range(65):
            t = i / 64
            y = base - sum(amp * math.sin(t * freq * 2 * math.pi + phase) for amp, freq, phase in waves)
            pts.append((t * n, y * n))
        pts.append((n, n))
        d.polygon(pts, fill=fill)

    hill(0.70, [(0.08, 0.8, 0.5), (0.025, 2.1, 1.9)], (20, 36, 78))
    hill(0.82, [(0.07, 0.7, 3.6), (0.02, 1.9, 0.4)], (4, 7, 18))

    # Rounded corners, with a thin light rim so the square holds on a dark taskbar too.
    radius = 0.2 * n
    mask = Image.new("L", (n, n), 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, n - 1, n - 1), radius=radius, fill=255)
    rim = k if size < 256 else 3 * k
    d.rounded_rectangle((0, 0, n - 1, n - 1), radius=radius, outline=(84, 112, 168), width=rim)
    icon = sky.convert("RGBA")
    icon.putalpha(mask)
    return icon.resize((size, size), Image.BOX)


def ico_bitmap(image):
    # A 32-bit bitmap entry: the header with twice the height (colour and
    # mask), the pixels bottom-up in BGRA, then a 1-bit mask set where the
    # picture is wholly transparent, for renderers that ignore alpha.
    w, h = image.size
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 32, 0, 0, 0, 0, 0, 0)
    px = image.load()
    colour = bytearray()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            r, g, b, a = px[x, y]
            colour += bytes((b, g, r, a))
    stride = (w + 31) // 32 * 4
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(stride)
        for x in range(w):
            if px[x, y][3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return header + bytes(colour) + bytes(mask)


def make_program_icon(path, sizes=PROGRAM_ICON_SIZES):
    # The icon file is written here rather than by Pillow, so that every size
    # is this size's own drawing and the small ones are bitmaps every
    # version of the system reads; the 256 px one is PNG, as is usual.
    entries = []
    for size in sizes:
        image = program_icon(size)
        if size >= 256:
            png = io.BytesIO()
            image.save(png, "PNG", optimize=True)
            entries.append((size, png.getvalue()))
        else:
            entries.append((size, ico_bitmap(image)))
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for size, data in entries:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in entries:
        out += data
    with open(path, "wb") as f:
        f.write(out)


ICONS = (("icon-menu", icon_menu), ("icon-all", icon_all), ("icon-console", icon_console),
         ("icon-power", icon_power), ("glyph-file", glyph_file), ("glyph-program", glyph_program))


def main():
    os.makedirs(OUT, exist_ok=True)
    make_wallpaper(os.path.join(OUT, "wallpaper.jpg"))
    make_title_strip(os.path.join(OUT, "title-strip.bmp"))
    for name, draw in ICONS:
        for size in ICON_SIZES:
            draw(size).save(os.path.join(OUT, "%s-%d.png" % (name, size)), "PNG", optimize=True)
    make_program_icon(os.path.join(OUT, "tarvello.ico"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
