#!/usr/bin/env python3
"""Draws the editor's pictures as SVG files into this folder: the action images of the event list
(a normal and a selected one per action and state), the three state marks, the picture of the
about box and the application icon. One palette, one tile shape and one stroke width make them a
set; run it again after changing a glyph and check the files in with it."""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
WHITE = "#ffffff"
GREY = "#8a94a6"
STROKE = 2.5

# Glyphs in a 32 x 32 box, drawn with the colour `c`.
def handset(c):
    return (f'<path fill="{c}" d="M9.6 8.3c.9-.9 2.3-.8 3 .2l1.7 2.5c.6.9.4 2-.3 2.7l-1 1c1 2 2.6 '
            f'3.6 4.6 4.6l1-1c.7-.7 1.8-.9 2.7-.3l2.5 1.7c1 .7 1.1 2.1.2 3l-1.2 1.2c-1.1 1.1-2.8 '
            f'1.4-4.2.8-4.2-1.9-7.5-5.2-9.4-9.4-.6-1.4-.3-3.1.8-4.2z"/>')

def forward_arrow(c):
    return (f'<path fill="none" stroke="{c}" stroke-width="{STROKE}" stroke-linecap="round" '
            f'stroke-linejoin="round" d="M19.5 7.5h5v5M24.5 7.5l-6 6"/>')

def bubble(c, hole):
    return (f'<path fill="{c}" d="M9 8h14a3 3 0 0 1 3 3v8a3 3 0 0 1-3 3h-8l-5 4v-4H9a3 3 0 0 '
            f'1-3-3v-8a3 3 0 0 1 3-3z"/>'
            f'<circle cx="11.5" cy="15" r="1.6" fill="{hole}"/><circle cx="16" cy="15" r="1.6" '
            f'fill="{hole}"/><circle cx="20.5" cy="15" r="1.6" fill="{hole}"/>')

def plane(c):
    return (f'<path fill="{c}" d="M16 5.5c1 0 1.7 1 1.7 2.2v5.4l7.3 4.4v2.3l-7.3-2.2v4.6l2.3 '
            f'1.7v1.8l-4-1.1-4 1.1v-1.8l2.3-1.7v-4.6L7 19.8v-2.3l7.3-4.4V7.7c0-1.2.7-2.2 '
            f'1.7-2.2z"/>')

def bluetooth(c):
    return (f'<path fill="none" stroke="{c}" stroke-width="{STROKE}" stroke-linecap="round" '
            f'stroke-linejoin="round" d="M10.5 11.5l11 9.5-5.5 4.5V6.5l5.5 4.5-11 9.5"/>')

def wifi(c):
    parts = []
    for r in (4.5, 9, 13.5):
        d = r * math.cos(math.radians(45))
        parts.append(f'M{16 - d:.2f} {24 - d:.2f}A{r} {r} 0 0 1 {16 + d:.2f} {24 - d:.2f}')
    return (f'<path fill="none" stroke="{c}" stroke-width="{STROKE}" stroke-linecap="round" '
            f'd="{"".join(parts)}"/><circle cx="16" cy="24" r="2" fill="{c}"/>')

def speaker(c):
    return f'<path fill="{c}" d="M6.5 12.5h4l5.5-4.5v16l-5.5-4.5h-4a1 1 0 0 1-1-1v-5a1 1 0 0 1 1-1z"/>'

def waves(c):
    return (f'<path fill="none" stroke="{c}" stroke-width="{STROKE}" stroke-linecap="round" '
            f'd="M19.5 12.5a5 5 0 0 1 0 7M22.5 9.5a9.2 9.2 0 0 1 0 13"/>')

def mute_cross(c):
    return (f'<path fill="none" stroke="{c}" stroke-width="{STROKE}" stroke-linecap="round" '
            f'd="M19.5 13l6 6M25.5 13l-6 6"/>')

def vibrate(c):
    return (f'<rect x="11.5" y="7" width="9" height="18" rx="2" fill="none" stroke="{c}" '
            f'stroke-width="{STROKE}"/>'
            f'<path fill="none" stroke="{c}" stroke-width="{STROKE}" stroke-linecap="round" '
            f'd="M7.5 12.5v7M24.5 12.5v7M4 14.5v3M28 14.5v3"/>')

def program(c, hole):
    return (f'<rect x="6" y="7.5" width="20" height="17" rx="2.5" fill="{c}"/>'
            f'<rect x="8" y="11.5" width="16" height="11" rx="1" fill="{hole}"/>'
            f'<path fill="{c}" d="M14 13.5l5.5 3.5-5.5 3.5z"/>')

def restart(c):
    r = 7.5
    cx, cy = 16, 17
    sx, sy = cx + r * math.cos(math.radians(-50)), cy + r * math.sin(math.radians(-50))
    return (f'<path fill="none" stroke="{c}" stroke-width="{STROKE}" stroke-linecap="round" '
            f'stroke-linejoin="round" d="M{sx:.2f} {sy:.2f}A{r} {r} 0 1 0 {cx + r:.2f} {cy:.2f}'
            f'M{sx + 0.4:.2f} {sy - 4.6:.2f}v4.8h-4.8"/>')

def data_arrows(c):
    return (f'<path fill="none" stroke="{c}" stroke-width="{STROKE}" stroke-linecap="round" '
            f'stroke-linejoin="round" d="M12 24V8.5M8 12.5l4-4 4 4M20 8v15.5M16 19.5l4 4 4-4"/>')

def slash(c, under):
    return (f'<path stroke="{under}" stroke-width="{STROKE + 3}" stroke-linecap="round" '
            f'd="M7.5 7.5l17 17"/><path stroke="{c}" stroke-width="{STROKE}" '
            f'stroke-linecap="round" d="M7.5 7.5l17 17"/>')

# Actions: file stem, tile colour, drawing (colour, hole colour) -> SVG, and whether it is an
# "off" state (grey tile, struck through).
ACTIONS = [
    ("call_forward_on", "#17a08c", lambda c, h: handset(c) + forward_arrow(c), False),
    ("call_forward_off", "#17a08c", lambda c, h: handset(c) + forward_arrow(c), True),
    ("sms", "#3aa655", lambda c, h: bubble(c, h), False),
    ("flight_mode_on", "#2d8cf0", lambda c, h: plane(c), False),
    ("flight_mode_off", "#2d8cf0", lambda c, h: plane(c), True),
    ("bluetooth_on", "#2f5fd0", lambda c, h: bluetooth(c), False),
    ("bluetooth_off", "#2f5fd0", lambda c, h: bluetooth(c), True),
    ("wifi_on", "#5b5bd6", lambda c, h: wifi(c), False),
    ("wifi_off", "#5b5bd6", lambda c, h: wifi(c), True),
    ("volume_normal", "#8e4ec6", lambda c, h: speaker(c) + waves(c), False),
    ("volume_vibrate", "#8e4ec6", lambda c, h: vibrate(c), False),
    ("volume_silent", "#8e4ec6", lambda c, h: speaker(c) + mute_cross(c), False),
    ("run_program", "#4a5568", lambda c, h: program(c, h), False),
    ("restart", "#e67e22", lambda c, h: restart(c), False),
    # Closing the data connection is an action of its own: its colour, struck through.
    ("gprs_off", "#d9534f", lambda c, h: data_arrows(c) + slash(c, h), False),
]

def svg(size, body, view=None):
    view = view or f"0 0 {size} {size}"
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
            f'viewBox="{view}">{body}</svg>\n')

def gradient(name, top, bottom):
    return (f'<defs><linearGradient id="{name}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/>'
            f'</linearGradient></defs>')

def lighter(colour, amount):
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    mix = lambda v: round(v + (255 - v) * amount)
    return f"#{mix(r):02x}{mix(g):02x}{mix(b):02x}"

def action(colour, draw, off, selected):
    tile_colour = GREY if off else colour
    if selected:
        # On the list's highlight: a white tile with the glyph in the action's colour.
        body = '<rect x="1" y="1" width="30" height="30" rx="7" fill="#ffffff"/>'
        body += draw(tile_colour, WHITE)
        if off:
            body += slash(tile_colour, WHITE)
    else:
        body = gradient("t", lighter(tile_colour, 0.18), tile_colour)
        body += '<rect x="1" y="1" width="30" height="30" rx="7" fill="url(#t)"/>'
        body += draw(WHITE, tile_colour)
        if off:
            body += slash(WHITE, tile_colour)
    return svg(32, body)

# State marks in a 16 x 16 box (drawn in a square; a wider place centres them).
MARKS = {
    "mark_disabled": (GREY, f'<path stroke="{WHITE}" stroke-width="2.2" stroke-linecap="round" '
                            f'd="M4.8 8h6.4"/>'),
    "mark_outdated": ("#e0a100", f'<path fill="none" stroke="{WHITE}" stroke-width="1.8" '
                                 f'stroke-linecap="round" stroke-linejoin="round" '
                                 f'd="M8 4.2V8l2.6 1.9"/>'),
    "mark_skip": ("#2d8cf0", f'<path fill="none" stroke="{WHITE}" stroke-width="1.8" '
                             f'stroke-linecap="round" stroke-linejoin="round" '
                             f'd="M4.6 5l3 3-3 3M8.6 5l3 3-3 3"/>'),
}

def mark(colour, glyph):
    return svg(16, f'<circle cx="8" cy="8" r="7.5" fill="{colour}"/>' + glyph)

def logo(stroke, hands, badge):
    """The product's picture: a clock on a deep blue tile, with an orange badge for the action."""
    body = gradient("l", "#4f6cf7", "#283593")
    body += '<rect x="2" y="2" width="44" height="44" rx="11" fill="url(#l)"/>'
    body += (f'<circle cx="22.5" cy="26" r="13" fill="none" stroke="{WHITE}" '
             f'stroke-width="{stroke}"/>')
    body += (f'<path fill="none" stroke="{WHITE}" stroke-width="{hands}" stroke-linecap="round" '
             f'stroke-linejoin="round" d="M22.5 18v8l5.5 3.5"/>')
    body += (f'<circle cx="36.5" cy="11.5" r="{badge}" fill="#ff9800" stroke="#283593" '
             f'stroke-width="2"/>')
    return svg(48, body)

# Pictures of the editor's buttons in a 16 x 16 box, in the list's ink: a person for the contact
# chooser, an open folder for the file selection.
INK = "#4a5568"
BUTTONS = {
    "button_contact": (f'<circle cx="8" cy="5.2" r="3" fill="{INK}"/>'
                       f'<path fill="{INK}" d="M2.5 14.5c0-3.3 2.5-5.5 5.5-5.5s5.5 2.2 5.5 5.5z"/>'),
    "button_browse": (f'<path fill="{INK}" d="M1.5 4a1 1 0 0 1 1-1h3.6l1.4 1.6h6a1 1 0 0 1 1 1V7H4.2'
                      f'a1 1 0 0 0-.95.7L1.5 13z"/>'
                      f'<path fill="{INK}" d="M4.6 8h10.6l-2.2 5.5H2.4z"/>'),
}

# Pictures of the file selection dialog in a 16 x 16 box: the kinds of entries (a folder, a
# program, a shortcut, any other file) and the path button's drop-down arrow, normal and pressed.
FOLDER = "#e0a100"
PAGE = ('<path fill="#ffffff" stroke="{c}" stroke-width="1.2" stroke-linejoin="round" '
        'd="M3.5 1.5h6l3.5 3.5v9.5h-9.5z"/><path fill="none" stroke="{c}" stroke-width="1.2" '
        'stroke-linejoin="round" d="M9.5 1.5V5H13"/>')
FILES = {
    "file_folder": (f'<path fill="{lighter(FOLDER, 0.35)}" d="M1.5 3.5a1 1 0 0 1 1-1h3.8l1.5 1.6h5.7'
                    f'a1 1 0 0 1 1 1V6H1.5z"/>'
                    f'<rect x="1.5" y="5.2" width="13" height="8.8" rx="1" fill="{FOLDER}"/>'),
    "file_program": (f'<rect x="1.5" y="2.5" width="13" height="11" rx="1.6" fill="{INK}"/>'
                     f'<rect x="2.8" y="5" width="10.4" height="7.3" rx=".6" fill="#ffffff"/>'
                     f'<path fill="{INK}" d="M6.6 6.3l3.6 2.4-3.6 2.4z"/>'),
    "file_shortcut": PAGE.format(c=INK) +
                     (f'<rect x="1" y="8.5" width="7" height="7" rx="1.2" fill="#2d8cf0"/>'
                      f'<path fill="none" stroke="#ffffff" stroke-width="1.3" stroke-linecap="round" '
                      f'stroke-linejoin="round" d="M3 13.5c0-2 1-3 3-3M4.6 9.2L6 10.5 4.6 11.8"/>'),
    "file_other": PAGE.format(c=INK) +
                  (f'<path stroke="{GREY}" stroke-width="1" stroke-linecap="round" '
                   f'd="M5.5 8h5M5.5 10h5M5.5 12h3.5"/>'),
    "dropdown_arrow": f'<path fill="{INK}" d="M3.5 6h9L8 11z"/>',
    "dropdown_arrow_pressed": (f'<rect x=".5" y=".5" width="15" height="15" rx="3" fill="{INK}"/>'
                               f'<path fill="#ffffff" d="M3.5 6.5h9L8 11.5z"/>'),
}

# The action page's volume pictures beside their sliders, in a 16 x 16 box: a speaker for the
# device's volume and a bell for the ringer.
VOLUMES = {
    "volume_device": (f'<path fill="{INK}" d="M1.8 5.8h2.6l3.6-3v10.4l-3.6-3H1.8a.6.6 0 0 1-.6-.6'
                      f'V6.4a.6.6 0 0 1 .6-.6z"/>'
                      f'<path fill="none" stroke="{INK}" stroke-width="1.4" stroke-linecap="round" '
                      f'd="M10.2 5.6a3.4 3.4 0 0 1 0 4.8M12.3 3.6a6.2 6.2 0 0 1 0 8.8"/>'),
    "volume_ringer": (f'<path fill="{INK}" d="M8 1.6c.6 0 1 .4 1 1v.5c2.1.5 3.4 2.3 3.4 4.5v2.6'
                      f'l1.4 1.8v.8H2.2v-.8l1.4-1.8V7.6c0-2.2 1.3-4 3.4-4.5v-.5c0-.6.4-1 1-1z"/>'
                      f'<path fill="{INK}" d="M6.3 13.6h3.4a1.7 1.7 0 0 1-3.4 0z"/>'),
}

def main():
    for stem, body in VOLUMES.items():
        with open(os.path.join(HERE, stem + ".svg"), "w") as out:
            out.write(svg(16, body))
    for stem, body in FILES.items():
        with open(os.path.join(HERE, stem + ".svg"), "w") as out:
            out.write(svg(16, body))
    for stem, body in BUTTONS.items():
        with open(os.path.join(HERE, stem + ".svg"), "w") as out:
            out.write(svg(16, body))
    for stem, colour, draw, off in ACTIONS:
        for selected in (False, True):
            name = f"action_{stem}{'_selected' if selected else ''}.svg"
            with open(os.path.join(HERE, name), "w") as out:
                out.write(action(colour, draw, off, selected))
    for stem, (colour, glyph) in MARKS.items():
        with open(os.path.join(HERE, stem + ".svg"), "w") as out:
            out.write(mark(colour, glyph))
    with open(os.path.join(HERE, "about.svg"), "w") as out:
        out.write(logo(3.2, 3.2, 6))
    # The icon is also drawn at 16 pixels: heavier strokes keep the clock legible there.
    with open(os.path.join(HERE, "app_icon.svg"), "w") as out:
        out.write(logo(5, 4.5, 7))

if __name__ == "__main__":
    main()
