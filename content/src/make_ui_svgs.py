# Writes the UI kit SVGs under content/art/gfx/ui (run: python3 make_ui_svgs.py ../art).
# The SVGs are committed; this script only keeps their shared proportions in one place.
import math, os, sys
OUT = sys.argv[1]
def w(path, s):
    p = os.path.join(OUT, path); os.makedirs(os.path.dirname(p), exist_ok=True)
    open(p, 'w').write(s.strip() + '\n')

HDR = '<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'

# ---- pill buttons: 240x60 art (button face 232x50 + shadow room)
def pill(name, top, bot, rim, shine=0.55, dy=0, shadow=0.28, glow=False, bw=232, rim_ends=('#F6DB8E', '#9C6E22'),
         bh=50):
    W, H = bw + 8, bh + 14
    x, y = 4, 4 + dy
    r = bh / 2
    glowf = ''
    if glow:
        glowf = f'<rect x="{x-2}" y="{y-2}" width="{bw+4}" height="{bh+4}" rx="{r+2}" fill="none" stroke="#FFF3C4" stroke-width="3" opacity="0.9"/>'
    s = HDR.format(w=W, h=H) + f'''
<defs>
 <linearGradient id="face" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bot}"/></linearGradient>
 <linearGradient id="gloss" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#fff" stop-opacity="{shine}"/><stop offset="1" stop-color="#fff" stop-opacity="0"/></linearGradient>
 <linearGradient id="rim" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{rim_ends[0]}"/><stop offset="0.5" stop-color="{rim}"/><stop offset="1" stop-color="{rim_ends[1]}"/></linearGradient>
 <filter id="sh" x="-10%" y="-20%" width="120%" height="160%"><feGaussianBlur stdDeviation="2.2"/></filter>
</defs>
<rect x="{x+1}" y="{y+4-dy}" width="{bw-2}" height="{bh}" rx="{r}" fill="#5B2A3A" opacity="{shadow}" filter="url(#sh)"/>
<rect x="{x}" y="{y}" width="{bw}" height="{bh}" rx="{r}" fill="url(#rim)"/>
<rect x="{x+2.5}" y="{y+2.5}" width="{bw-5}" height="{bh-5}" rx="{r-2.5}" fill="url(#face)"/>
<rect x="{x+12}" y="{y+5}" width="{bw-24}" height="{bh*0.42:.1f}" rx="{bh*0.21:.1f}" fill="url(#gloss)"/>
{glowf}
</svg>'''
    w(f'gfx/ui/{name}.svg', s)

for pre, bw in (('button', 232), ('button_small', 180)):
    pill(pre + '_normal', '#F7B6C8', '#E07B9A', '#D9AE52', bw=bw)
    pill(pre + '_hover',  '#FBCBD8', '#EA8FAB', '#E8C46A', shine=0.7, glow=True, bw=bw)
    pill(pre + '_disabled','#E9DCDD', '#CFC0C2', '#C9BBA0', shine=0.35, shadow=0.12, bw=bw)

# ---- small round buttons 48x48 with - and +
def roundbtn(name, top, bot, glyph, gcol, dy=0, glow=False, shadow=0.28):
    W = H = 52
    cx, cy, r = 26, 24 + dy, 21
    g = ''
    if glyph == 'minus':
        g = f'<rect x="{cx-9}" y="{cy-2.5}" width="18" height="5" rx="2.5" fill="{gcol}"/>'
    elif glyph == 'plus':
        g = f'<rect x="{cx-9}" y="{cy-2.5}" width="18" height="5" rx="2.5" fill="{gcol}"/><rect x="{cx-2.5}" y="{cy-9}" width="5" height="18" rx="2.5" fill="{gcol}"/>'
    elif glyph == 'up':
        g = f'<path d="M{cx-8},{cy+4} L{cx},{cy-5} L{cx+8},{cy+4}" fill="none" stroke="{gcol}" stroke-width="4" stroke-linecap="round" stroke-linejoin="round"/>'
    elif glyph == 'down':
        g = f'<path d="M{cx-8},{cy-4} L{cx},{cy+5} L{cx+8},{cy-4}" fill="none" stroke="{gcol}" stroke-width="4" stroke-linecap="round" stroke-linejoin="round"/>'
    gl = f'<circle cx="{cx}" cy="{cy}" r="{r+1.5}" fill="none" stroke="#FFF3C4" stroke-width="2.5"/>' if glow else ''
    s = HDR.format(w=W, h=H) + f'''
<defs>
 <linearGradient id="face" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bot}"/></linearGradient>
 <linearGradient id="rim" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#F6DB8E"/><stop offset="1" stop-color="#A8782A"/></linearGradient>
 <filter id="sh"><feGaussianBlur stdDeviation="1.8"/></filter>
</defs>
<circle cx="{cx}" cy="{28}" r="{r}" fill="#5B2A3A" opacity="{shadow}" filter="url(#sh)"/>
<circle cx="{cx}" cy="{cy}" r="{r}" fill="url(#rim)"/>
<circle cx="{cx}" cy="{cy}" r="{r-2.5}" fill="url(#face)"/>
<ellipse cx="{cx}" cy="{cy-8}" rx="{r-8}" ry="6" fill="#fff" opacity="0.45"/>
{g}{gl}
</svg>'''
    w(f'gfx/ui/{name}.svg', s)

for gl in ('minus', 'plus', 'up', 'down'):
    roundbtn(f'round_{gl}_normal', '#F7B6C8', '#E07B9A', gl, '#FFFFFF')
    roundbtn(f'round_{gl}_hover', '#FBCBD8', '#EA8FAB', gl, '#FFFFFF', glow=True)
    roundbtn(f'round_{gl}_disabled', '#EEE4E4', '#D6CACB', gl, '#F7F1F1', shadow=0.1)

# ---- check boxes 40x40
def check(name, checked, hover=False, disabled=False):
    W = H = 44
    box_top, box_bot = ('#FFFDF8', '#F6E6DA') if not disabled else ('#F1ECEA', '#E2DAD8')
    border = '#D4A64A' if not disabled else '#C9BFB2'
    if hover: border = '#E07B9A'
    tick = ''
    if checked:
        col = '#D0587A' if not disabled else '#BFAEB2'
        tick = f'<path d="M11,22 L19,30 L34,11" fill="none" stroke="#7A2E46" stroke-opacity="0.25" stroke-width="6" stroke-linecap="round" stroke-linejoin="round" transform="translate(1,2)"/><path d="M11,22 L19,30 L34,11" fill="none" stroke="{col}" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>'
    glow = '<rect x="3" y="3" width="36" height="36" rx="10" fill="none" stroke="#FBD3DF" stroke-width="4"/>' if hover else ''
    s = HDR.format(w=W, h=H) + f'''
<defs>
 <linearGradient id="face" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{box_top}"/><stop offset="1" stop-color="{box_bot}"/></linearGradient>
 <filter id="sh"><feGaussianBlur stdDeviation="1.5"/></filter>
</defs>
<rect x="5" y="7" width="32" height="32" rx="9" fill="#5B2A3A" opacity="0.22" filter="url(#sh)"/>
{glow}
<rect x="5" y="5" width="32" height="32" rx="9" fill="url(#face)" stroke="{border}" stroke-width="2.5"/>
<rect x="9" y="8" width="24" height="8" rx="4" fill="#fff" opacity="0.6"/>
{tick}
</svg>'''
    w(f'gfx/ui/{name}.svg', s)

check('check_off_normal', False)
check('check_off_hover', False, hover=True)
check('check_off_disabled', False, disabled=True)
check('check_on_normal', True)
check('check_on_hover', True, hover=True)
check('check_on_disabled', True, disabled=True)

# ---- progress bar groove and fill; the fill sits 4 px inside the groove
def progress(name, gw):
    w(f'gfx/ui/{name}_groove.svg', HDR.format(w=gw + 4, h=32) + f'''
<defs>
 <linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#E9D6CF"/><stop offset="1" stop-color="#FFF8F2"/></linearGradient>
 <linearGradient id="rim" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#B8862F"/><stop offset="1" stop-color="#F3D58A"/></linearGradient>
</defs>
<rect x="2" y="2" width="{gw}" height="28" rx="14" fill="url(#rim)"/>
<rect x="4.5" y="4.5" width="{gw-5}" height="23" rx="11.5" fill="url(#g)"/>
<rect x="8" y="6" width="{gw-12}" height="5" rx="2.5" fill="#8C5A4A" opacity="0.12"/>
</svg>''')
    fw = gw - 8
    w(f'gfx/ui/{name}_fill.svg', HDR.format(w=fw, h=20) + f'''
<defs>
 <linearGradient id="f" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#FFB7CB"/><stop offset="0.55" stop-color="#EC86A5"/><stop offset="1" stop-color="#D8668A"/></linearGradient>
 <pattern id="st" width="18" height="20" patternUnits="userSpaceOnUse" patternTransform="skewX(-30)"><rect width="9" height="20" fill="#fff" opacity="0.16"/></pattern>
</defs>
<rect x="0" y="0" width="{fw}" height="20" rx="10" fill="url(#f)"/>
<rect x="0" y="0" width="{fw}" height="20" rx="10" fill="url(#st)"/>
<rect x="6" y="2.5" width="{fw-12}" height="6" rx="3" fill="#fff" opacity="0.5"/>
</svg>''')

progress('progress', 300)
progress('volume', 200)

# ---- high-score table: ten rows of 36 px, every other one tinted
rows = ''.join(f'<rect x="0" y="{i*36}" width="560" height="36" rx="10" fill="#F7D9DF" opacity="0.55"/>' for i in range(0, 10, 2))
w('gfx/ui/table_rows.svg', HDR.format(w=560, h=360) + rows + '</svg>')

# ---- edit box 360x52 and caret
w('gfx/ui/edit_box.svg', HDR.format(w=364, h=58) + '''
<defs>
 <linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#F3E6DE"/><stop offset="0.25" stop-color="#FFFCF8"/><stop offset="1" stop-color="#FFFFFF"/></linearGradient>
 <filter id="sh"><feGaussianBlur stdDeviation="1.6"/></filter>
</defs>
<rect x="3" y="6" width="358" height="48" rx="14" fill="#5B2A3A" opacity="0.15" filter="url(#sh)"/>
<rect x="2" y="2" width="360" height="50" rx="14" fill="url(#g)" stroke="#D4A64A" stroke-width="2.5"/>
<rect x="8" y="6" width="348" height="4" rx="2" fill="#A07060" opacity="0.12"/>
</svg>''')
w('gfx/ui/edit_caret.svg', HDR.format(w=4, h=30) + '<rect x="0" y="0" width="3" height="30" rx="1.5" fill="#C9507A"/></svg>')

# ---- list box frame 400x260, selection 380x36
w('gfx/ui/listbox_frame.svg', HDR.format(w=404, h=264) + '''
<defs>
 <linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#FFFBF6"/><stop offset="1" stop-color="#FCEFE6"/></linearGradient>
 <pattern id="stripe" width="404" height="40" patternUnits="userSpaceOnUse"><rect y="20" width="404" height="20" fill="#F7E2DA" opacity="0"/></pattern>
</defs>
<rect x="2" y="2" width="400" height="260" rx="18" fill="url(#g)" stroke="#D4A64A" stroke-width="2.5"/>
<rect x="7" y="7" width="390" height="250" rx="14" fill="none" stroke="#F2D9CF" stroke-width="1.5"/>
</svg>''')
w('gfx/ui/listbox_selection.svg', HDR.format(w=330, h=36) + '''
<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#FAD0DC"/><stop offset="1" stop-color="#F2AFC3"/></linearGradient></defs>
<rect x="1" y="1" width="328" height="34" rx="12" fill="url(#g)" stroke="#E8C46A" stroke-width="1.5"/>
<rect x="8" y="4" width="314" height="9" rx="4.5" fill="#fff" opacity="0.45"/>
</svg>''')

# ---- dialog panels: cream card, gold trim, ribbon header, soft shadow
def panel(name, W, H, ribbon_w=None, ribbon=True):
    PW, PH = W + 40, H + 60  # room for shadow and ribbon tails
    ox, oy = 20, 30          # card origin inside the picture
    rw = ribbon_w or min(W - 60, 360)
    rx = ox + (W - rw) / 2
    s = HDR.format(w=PW, h=PH) + f'''
<defs>
 <linearGradient id="card" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#FFFBF4"/><stop offset="1" stop-color="#FCEDE2"/></linearGradient>
 <linearGradient id="gold" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#F6DB8E"/><stop offset="0.45" stop-color="#D4A64A"/><stop offset="0.7" stop-color="#F1D283"/><stop offset="1" stop-color="#B8862F"/></linearGradient>
 <linearGradient id="rib" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#F2A7BD"/><stop offset="1" stop-color="#D9708F"/></linearGradient>
 <linearGradient id="ribdark" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#C9607F"/><stop offset="1" stop-color="#A94A68"/></linearGradient>
 <pattern id="damask" width="36" height="36" patternUnits="userSpaceOnUse">
  <path d="M18,6 C22,12 22,16 18,20 C14,16 14,12 18,6 Z M18,20 C20,24 24,26 28,26 M18,20 C16,24 12,26 8,26" fill="none" stroke="#E9CDBF" stroke-width="1.1" opacity="0.55"/>
  <circle cx="0" cy="0" r="1.5" fill="#EBD3C6" opacity="0.6"/><circle cx="36" cy="0" r="1.5" fill="#EBD3C6" opacity="0.6"/><circle cx="0" cy="36" r="1.5" fill="#EBD3C6" opacity="0.6"/><circle cx="36" cy="36" r="1.5" fill="#EBD3C6" opacity="0.6"/>
 </pattern>
 <filter id="sh" x="-10%" y="-10%" width="120%" height="130%"><feGaussianBlur stdDeviation="7"/></filter>
 <filter id="rs"><feGaussianBlur stdDeviation="2"/></filter>
</defs>
<rect x="{ox+4}" y="{oy+12}" width="{W-8}" height="{H-6}" rx="26" fill="#4A1F30" opacity="0.35" filter="url(#sh)"/>
<rect x="{ox}" y="{oy}" width="{W}" height="{H}" rx="26" fill="url(#gold)"/>
<rect x="{ox+4}" y="{oy+4}" width="{W-8}" height="{H-8}" rx="22" fill="url(#card)"/>
<rect x="{ox+4}" y="{oy+4}" width="{W-8}" height="{H-8}" rx="22" fill="url(#damask)"/>
<rect x="{ox+14}" y="{oy+14}" width="{W-28}" height="{H-28}" rx="16" fill="none" stroke="#E2BE74" stroke-width="1.2" stroke-dasharray="2 5" stroke-linecap="round" opacity="0.9"/>
''' + (f'''<!-- ribbon tails -->
<path d="M{rx-26},{oy+4} L{rx+14},{oy+4} L{rx+14},{oy+46} L{rx-26},{oy+46} L{rx-12},{oy+25} Z" fill="url(#ribdark)"/>
<path d="M{rx+rw+26},{oy+4} L{rx+rw-14},{oy+4} L{rx+rw-14},{oy+46} L{rx+rw+26},{oy+46} L{rx+rw+12},{oy+25} Z" fill="url(#ribdark)"/>
<!-- ribbon band -->
<rect x="{rx}" y="{oy-14}" width="{rw}" height="54" rx="8" fill="#4A1F30" opacity="0.3" filter="url(#rs)" transform="translate(0,4)"/>
<rect x="{rx}" y="{oy-14}" width="{rw}" height="54" rx="8" fill="url(#rib)"/>
<rect x="{rx}" y="{oy-14}" width="{rw}" height="54" rx="8" fill="none" stroke="url(#gold)" stroke-width="3"/>
<rect x="{rx+8}" y="{oy-8}" width="{rw-16}" height="42" rx="5" fill="none" stroke="#FFE9B8" stroke-width="1" stroke-dasharray="3 3" opacity="0.8"/>
<rect x="{rx+10}" y="{oy-11}" width="{rw-20}" height="14" rx="6" fill="#fff" opacity="0.25"/>
''' if ribbon else '') + '''</svg>'''
    w(f'gfx/ui/{name}.svg', s)

panel('panel_small', 480, 260)
panel('panel_medium', 540, 420)
panel('panel_large', 620, 560)
# the day's card beside the board (money on the ribbon, the marks below)
panel('panel_info', 270, 140, ribbon_w=170)
# plain cards for the level screen: a hint beside a client, a tutorial step
panel('panel_hint', 340, 170, ribbon=False)
panel('panel_tutorial', 400, 130, ribbon=False)

# ---- a title ribbon on its own (the ribbon of the cards, with its tails),
# for a screen whose title stands over the scene instead of on a card:
# band rw x 54 at (30, 8), tails 26 px out each side, room for the shadow
def ribbon(name, rw):
    PW, PH = rw + 60, 76
    rx, ry = 30, 8
    s = HDR.format(w=PW, h=PH) + f'''
<defs>
 <linearGradient id="gold" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#F6DB8E"/><stop offset="0.45" stop-color="#D4A64A"/><stop offset="0.7" stop-color="#F1D283"/><stop offset="1" stop-color="#B8862F"/></linearGradient>
 <linearGradient id="rib" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#F2A7BD"/><stop offset="1" stop-color="#D9708F"/></linearGradient>
 <linearGradient id="ribdark" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#C9607F"/><stop offset="1" stop-color="#A94A68"/></linearGradient>
 <filter id="rs" x="-5%" y="-20%" width="110%" height="150%"><feGaussianBlur stdDeviation="2.5"/></filter>
</defs>
<!-- tails, folded behind the band -->
<path d="M{rx-26},{ry+18} L{rx+14},{ry+18} L{rx+14},{ry+60} L{rx-26},{ry+60} L{rx-12},{ry+39} Z" fill="#4A1F30" opacity="0.25" filter="url(#rs)" transform="translate(0,3)"/>
<path d="M{rx+rw+26},{ry+18} L{rx+rw-14},{ry+18} L{rx+rw-14},{ry+60} L{rx+rw+26},{ry+60} L{rx+rw+12},{ry+39} Z" fill="#4A1F30" opacity="0.25" filter="url(#rs)" transform="translate(0,3)"/>
<path d="M{rx-26},{ry+18} L{rx+14},{ry+18} L{rx+14},{ry+60} L{rx-26},{ry+60} L{rx-12},{ry+39} Z" fill="url(#ribdark)"/>
<path d="M{rx+rw+26},{ry+18} L{rx+rw-14},{ry+18} L{rx+rw-14},{ry+60} L{rx+rw+26},{ry+60} L{rx+rw+12},{ry+39} Z" fill="url(#ribdark)"/>
<path d="M{rx+14},{ry+54} L{rx+14},{ry+60} L{rx+4},{ry+54} Z M{rx+rw-14},{ry+54} L{rx+rw-14},{ry+60} L{rx+rw-4},{ry+54} Z" fill="#8E3A58"/>
<!-- band -->
<rect x="{rx}" y="{ry}" width="{rw}" height="54" rx="8" fill="#4A1F30" opacity="0.3" filter="url(#rs)" transform="translate(0,4)"/>
<rect x="{rx}" y="{ry}" width="{rw}" height="54" rx="8" fill="url(#rib)"/>
<rect x="{rx}" y="{ry}" width="{rw}" height="54" rx="8" fill="none" stroke="url(#gold)" stroke-width="3"/>
<rect x="{rx+8}" y="{ry+6}" width="{rw-16}" height="42" rx="5" fill="none" stroke="#FFE9B8" stroke-width="1" stroke-dasharray="3 3" opacity="0.8"/>
<rect x="{rx+10}" y="{ry+3}" width="{rw-20}" height="14" rx="6" fill="#fff" opacity="0.25"/>
</svg>'''
    w(f'gfx/ui/{name}.svg', s)

ribbon('ribbon_title', 380)

# ---- the map's days: a pill per day whose look tells the day's state.
# The day to play keeps the pink pill of the buttons; a day played is a
# cream pill with a gold rim; a locked day a pale, flat lilac one.
pill('day_played_normal', '#FFFDF8', '#F3E2D4', '#D9AE52', shine=0.8, bw=180)
pill('day_played_hover', '#FFFFFF', '#F8EADF', '#E8C46A', shine=0.9, glow=True, bw=180)
pill('day_locked', '#EEE8F2', '#DCD3E3', '#C9BDCF', shine=0.3, shadow=0.1, bw=180, rim_ends=('#E4DCE8', '#A99BB0'))
# A price tag on a shop item: a small pill, 104 x 34 (the art 112 x 48).
pill('price_tag', '#F7B6C8', '#E07B9A', '#D9AE52', bw=104, bh=34)


# The day to play stands in a soft gold glow with a few sparkles (the
# button's art, 188 x 64, sits at (16, 13) inside it).
def sparkle(cx, cy, r, col):
    k = r * 0.28
    return (f'<path d="M{cx},{cy-r} L{cx+k},{cy-k} L{cx+r},{cy} L{cx+k},{cy+k} L{cx},{cy+r} L{cx-k},{cy+k} '
            f'L{cx-r},{cy} L{cx-k},{cy-k} Z" fill="{col}"/>')


w('gfx/ui/day_glow.svg', HDR.format(w=220, h=90) + '''
<defs>
 <radialGradient id="g" cx="0.5" cy="0.5" r="0.5"><stop offset="0.55" stop-color="#FFE7A6" stop-opacity="0.95"/><stop offset="1" stop-color="#FFE3A0" stop-opacity="0"/></radialGradient>
 <filter id="b"><feGaussianBlur stdDeviation="3"/></filter>
</defs>
<rect x="8" y="7" width="204" height="70" rx="35" fill="url(#g)" filter="url(#b)"/>
<rect x="14" y="11" width="192" height="62" rx="31" fill="none" stroke="#F1D283" stroke-width="3" opacity="0.9"/>
''' + sparkle(14, 16, 9, '#F6DB8E') + sparkle(206, 70, 8, '#F6DB8E') + sparkle(200, 14, 5, '#FFF3C4')
  + sparkle(22, 74, 4, '#FFF3C4') + '\n</svg>')

# The player's pin over the day to play: a rose drop with a gold rim and a
# white heart, its point on the pill's top edge (tip at (22, 56)).
w('gfx/ui/map_pin.svg', HDR.format(w=44, h=60) + '''
<defs>
 <linearGradient id="face" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#F7B6C8"/><stop offset="1" stop-color="#D9708F"/></linearGradient>
 <linearGradient id="rim" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#F6DB8E"/><stop offset="0.5" stop-color="#D4A64A"/><stop offset="1" stop-color="#A8782A"/></linearGradient>
 <filter id="sh"><feGaussianBlur stdDeviation="1.6"/></filter>
</defs>
<path d="M22,57 C16,46 5,37 5,22 A17,17 0 0 1 39,22 C39,37 28,46 22,57 Z" fill="#5B2A3A" opacity="0.3" filter="url(#sh)" transform="translate(1,2)"/>
<path d="M22,56 C16,45 4,36 4,21 A18,18 0 0 1 40,21 C40,36 28,45 22,56 Z" fill="url(#rim)"/>
<path d="M22,51 C17,42 7.5,34 7.5,21 A14.5,14.5 0 0 1 36.5,21 C36.5,34 27,42 22,51 Z" fill="url(#face)"/>
<ellipse cx="18" cy="13" rx="8" ry="4.5" fill="#fff" opacity="0.45"/>
<path d="M22,30 C14,24 13,16.5 17.5,15 C20,14.2 21.5,16 22,17.5 C22.5,16 24,14.2 26.5,15 C31,16.5 30,24 22,30 Z" fill="#FFFFFF" stroke="#C9607F" stroke-width="1"/>
</svg>''')

# Badges at a day pill's right end: a gold check for a day played, a gold
# star for a day played to its expert money, a lock for a day still closed.
BADGE_DEFS = '''
<defs>
 <linearGradient id="gold" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#F6DB8E"/><stop offset="0.55" stop-color="#D4A64A"/><stop offset="1" stop-color="#A8782A"/></linearGradient>
 <linearGradient id="coin" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#FFF6D8"/><stop offset="1" stop-color="#F4DDA0"/></linearGradient>
 <filter id="sh"><feGaussianBlur stdDeviation="1.2"/></filter>
</defs>'''
w('gfx/ui/badge_check.svg', HDR.format(w=32, h=32) + BADGE_DEFS + '''
<circle cx="16.5" cy="17.5" r="13" fill="#5B2A3A" opacity="0.25" filter="url(#sh)"/>
<circle cx="16" cy="16" r="13" fill="url(#gold)"/>
<circle cx="16" cy="16" r="10.5" fill="url(#coin)"/>
<path d="M10.5,16.5 L14.5,20.5 L21.5,11.5" fill="none" stroke="#B8862F" stroke-width="3.4" stroke-linecap="round" stroke-linejoin="round"/>
</svg>''')
star = " ".join(f"{16 + (13 if i % 2 == 0 else 5.6) * math.sin(i * math.pi / 5):.2f},"
                f"{17 - (13 if i % 2 == 0 else 5.6) * math.cos(i * math.pi / 5):.2f}" for i in range(10))
w('gfx/ui/badge_star.svg', HDR.format(w=32, h=32) + BADGE_DEFS + f'''
<polygon points="{star}" fill="#5B2A3A" opacity="0.25" filter="url(#sh)" transform="translate(0.5,1.5)"/>
<polygon points="{star}" fill="url(#gold)" stroke="#A8782A" stroke-width="1.2" stroke-linejoin="round"/>
<ellipse cx="14" cy="12" rx="4" ry="2.5" fill="#fff" opacity="0.5"/>
</svg>''')
w('gfx/ui/badge_lock.svg', HDR.format(w=32, h=32) + '''
<path d="M10.5,14 L10.5,10.5 A5.5,5.5 0 0 1 21.5,10.5 L21.5,14" fill="none" stroke="#A99BB0" stroke-width="3"/>
<rect x="7" y="13.5" width="18" height="14" rx="3.5" fill="#C6B9CE" stroke="#A99BB0" stroke-width="1.5"/>
<circle cx="16" cy="19.5" r="2" fill="#8E7F96"/><rect x="15.2" y="20" width="1.6" height="4" rx="0.8" fill="#8E7F96"/>
</svg>''')

# ---- cursor 40x40: hot spot at (3,3)
w('gfx/ui/cursor.svg', HDR.format(w=40, h=44) + '''
<defs>
 <linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#FFFFFF"/><stop offset="1" stop-color="#FAD3DF"/></linearGradient>
 <filter id="s"><feGaussianBlur stdDeviation="1.4"/></filter>
</defs>
<path d="M4,4 L4,31 L11,25 L16,36 L21,34 L16,23 L25,23 Z" fill="#3A1424" opacity="0.35" transform="translate(2,2)" filter="url(#s)"/>
<path d="M3,3 L3,30 L10,24 L15,35 L20,33 L15,22 L24,22 Z" fill="url(#g)" stroke="#8E3A58" stroke-width="1.8" stroke-linejoin="round"/>
<path d="M31,6 L32.3,10 L36,11 L32.3,12.3 L31,16 L29.7,12.3 L26,11 L29.7,10 Z" fill="#E8C46A" stroke="#B8862F" stroke-width="0.6"/>
<circle cx="35" cy="18" r="1.3" fill="#E8C46A"/>
</svg>''')
w('gfx/ui/cursor_pressed.svg', HDR.format(w=40, h=44) + '''
<defs>
 <linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#FBD3DF"/><stop offset="1" stop-color="#EE9AB4"/></linearGradient>
</defs>
<path d="M4,4 L4,29 L10.5,23.5 L15,33.5 L19.5,31.5 L15,21.5 L23,21.5 Z" fill="url(#g)" stroke="#8E3A58" stroke-width="1.8" stroke-linejoin="round"/>
<path d="M31,5 L32.6,10 L37,11 L32.6,12.6 L31,17 L29.4,12.6 L25,11 L29.4,10 Z" fill="#FFE08A" stroke="#B8862F" stroke-width="0.6"/>
<path d="M36,18 L36.6,19.6 L38.4,20 L36.6,20.6 L36,22 L35.4,20.6 L33.6,20 L35.4,19.6 Z" fill="#FFE08A"/>
</svg>''')

# ---- hand cursors 40x44 for the boards: open (something to take), closed
# (carrying it); hot spot at the fingertips' middle (18,8)
HAND_DEFS = '''
<defs>
 <linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#FFFFFF"/><stop offset="1" stop-color="#FAD3DF"/></linearGradient>
 <filter id="s"><feGaussianBlur stdDeviation="1.4"/></filter>
</defs>'''
OPEN_HAND = ('M10,22 L10,9 Q10,6 12.5,6 Q15,6 15,9 L15,19 L15,5 Q15,2 17.5,2 Q20,2 20,5 L20,19 L20,6 '
             'Q20,3 22.5,3 Q25,3 25,6 L25,20 L25,10 Q25,7 27.5,7 Q30,7 30,10 L30,27 Q30,38 20,38 '
             'Q13,38 10,33 L4,24 Q3,21 5.5,20 Q8,19.5 10,22 Z')
CLOSED_HAND = ('M10,20 Q10,15 13,15 Q15,15 15.5,17 Q16,13 18.5,13 Q21,13 21,16 Q21.5,13.5 24,13.5 '
               'Q26.5,13.5 26.5,17 Q27,15 28.5,15 Q31,15 31,19 L31,28 Q31,38 21,38 Q13,38 10,32 Z')
for name, shape, accent in (("cursor_hand", OPEN_HAND, "#E8C46A"), ("cursor_grab", CLOSED_HAND, "#FFE08A")):
    w(f'gfx/ui/{name}.svg', HDR.format(w=40, h=44) + HAND_DEFS + f'''
<path d="{shape}" fill="#3A1424" opacity="0.35" transform="translate(2,2)" filter="url(#s)"/>
<path d="{shape}" fill="url(#g)" stroke="#8E3A58" stroke-width="1.8" stroke-linejoin="round"/>
<path d="M34,4 L35.2,7.6 L38.6,8.6 L35.2,9.8 L34,13.4 L32.8,9.8 L29.4,8.6 L32.8,7.6 Z" fill="{accent}" stroke="#B8862F" stroke-width="0.6"/>
</svg>''')

# ---- skill medals 88x96, drawn per skill, tier (1-3 stars) and state; the
# medal's disc is centred at (44, 42), the ribbon tails of an owned medal
# hang below it. States: locked (grey, a padlock), available (the skill's
# pastel), selected (the pastel with a golden halo), owned (solid gold with
# the skill's ribbons).
MEDAL_SKILLS = {  # skill: face top, face bottom, ribbon, emblem outline
    'charity': ('#FBD0DC', '#E889A6', '#D9708F', '#9E2F5A'),
    'speed': ('#CDEFE0', '#86CBAF', '#6FB89A', '#2F7A5E'),
}


def medal_emblem(skill, cx, cy, fill, line, op=1.0):
    if skill == 'charity':
        # a heart held in a little hand-drawn bow
        s = 13
        heart = (f'M{cx},{cy + s * 0.9} C{cx - s * 1.4},{cy - s * 0.1} {cx - s * 0.7},{cy - s * 1.1} {cx},{cy - s * 0.35} '
                 f'C{cx + s * 0.7},{cy - s * 1.1} {cx + s * 1.4},{cy - s * 0.1} {cx},{cy + s * 0.9} Z')
        return (f'<g opacity="{op}"><path d="{heart}" fill="{fill}" stroke="{line}" stroke-width="2.2" stroke-linejoin="round"/>'
                f'<path d="M{cx - 8},{cy - 6} Q{cx - 6},{cy - 10} {cx - 2},{cy - 8}" fill="none" stroke="#fff" '
                f'stroke-width="2" stroke-linecap="round" opacity="0.8"/></g>')
    # speed: a heeled shoe with motion streaks
    shoe = (f'M{cx - 15},{cy + 7} Q{cx - 15},{cy - 1} {cx - 5},{cy} Q{cx + 3},{cy + 1} {cx + 7},{cy - 9} '
            f'L{cx + 14},{cy - 9} Q{cx + 16},{cy - 2} {cx + 14},{cy + 4} L{cx + 13},{cy + 14} L{cx + 10},{cy + 14} '
            f'L{cx + 9},{cy + 7} Z')
    streaks = ''.join(f'<path d="M{cx - 22 + d},{cy - 8 + 6 * i} L{cx - 12 + d},{cy - 8 + 6 * i}" stroke="{line}" '
                      f'stroke-width="2.2" stroke-linecap="round"/>' for i, d in enumerate((4, 0, 4)))
    return (f'<g opacity="{op}">{streaks}<path d="{shoe}" fill="{fill}" stroke="{line}" stroke-width="2.2" '
            f'stroke-linejoin="round"/><path d="M{cx - 11},{cy + 2} Q{cx - 6},{cy - 1} {cx - 1},{cy + 1}" fill="none" '
            f'stroke="#fff" stroke-width="1.8" stroke-linecap="round" opacity="0.8"/></g>')


def star(cx, cy, r, fill, line):
    pts = ' '.join(f'{cx + (r if k % 2 == 0 else r * 0.45) * math.sin(k * 0.6283185):.1f},'
                   f'{cy - (r if k % 2 == 0 else r * 0.45) * math.cos(k * 0.6283185):.1f}'
                   for k in range(10))
    return f'<polygon points="{pts}" fill="{fill}" stroke="{line}" stroke-width="0.9" stroke-linejoin="round"/>'


def medal(skill, tier, state):
    top, bot, ribbon, ink = MEDAL_SKILLS[skill]
    cx, cy, r = 44, 42, 34
    rim = ('#F6DB8E', '#D4A64A', '#A8782A')
    face = (top, bot)
    emblem_fill, emblem_line, emblem_op = '#FFFDF8', ink, 1.0
    star_fill, star_line = '#F6DB8E', '#A8782A'
    extra_back = extra_front = ''
    if state == 'locked':
        rim = ('#E4DACB', '#C9BBA0', '#A89A80')
        face = ('#F1ECEA', '#D8CDCD')
        emblem_fill, emblem_line, emblem_op = '#F7F2F1', '#A8989C', 0.7
        star_fill, star_line = '#E4DACB', '#B3A58C'
        # a little padlock at the lower right
        extra_front = ('<g transform="translate(62,60)">'
                       '<path d="M-6,-2 L-6,-7 Q-6,-13 0,-13 Q6,-13 6,-7 L6,-2" fill="none" stroke="#8F7F84" stroke-width="3"/>'
                       '<rect x="-9" y="-3" width="18" height="15" rx="4" fill="#B8A9AC" stroke="#7E6E73" stroke-width="1.5"/>'
                       '<circle cx="0" cy="3.5" r="2.2" fill="#6E5F64"/></g>')
    elif state == 'owned':
        face = ('#FBE6A6', '#D9AE52')
        emblem_fill = top
        star_fill, star_line = '#FFFDF8', '#A8782A'
        # the skill's ribbon tails behind the disc
        extra_back = (f'<path d="M30,62 L22,94 L31,88 L38,95 L42,66 Z" fill="{ribbon}" stroke="#7A2E46" stroke-opacity="0.35" stroke-width="1.2"/>'
                      f'<path d="M58,62 L66,94 L57,88 L50,95 L46,66 Z" fill="{ribbon}" stroke="#7A2E46" stroke-opacity="0.35" stroke-width="1.2"/>')
    elif state == 'selected':
        extra_back = (f'<circle cx="{cx}" cy="{cy}" r="{r + 7}" fill="url(#halo)"/>'
                      f'<circle cx="{cx}" cy="{cy}" r="{r + 4}" fill="none" stroke="#FFF3C4" stroke-width="3"/>')
        extra_front = (star(12, 14, 6, '#FFF3C4', '#D4A64A') + star(78, 20, 5, '#FFF3C4', '#D4A64A')
                       + star(74, 74, 4, '#FFF3C4', '#D4A64A'))
    stars = ''.join(star(cx + (i - (tier - 1) / 2) * 12, cy + 22, 5, star_fill, star_line) for i in range(tier))
    shade = 0.12 if state == 'locked' else 0.28
    s = HDR.format(w=88, h=96) + f'''
<defs>
 <linearGradient id="face" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{face[0]}"/><stop offset="1" stop-color="{face[1]}"/></linearGradient>
 <linearGradient id="rim" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="{rim[0]}"/><stop offset="0.55" stop-color="{rim[1]}"/><stop offset="1" stop-color="{rim[2]}"/></linearGradient>
 <radialGradient id="halo" cx="0.5" cy="0.5" r="0.5"><stop offset="0.75" stop-color="#FFF3C4" stop-opacity="0.9"/><stop offset="1" stop-color="#FFE3A0" stop-opacity="0"/></radialGradient>
 <filter id="sh"><feGaussianBlur stdDeviation="1.8"/></filter>
</defs>
{extra_back}
<circle cx="{cx}" cy="{cy + 3}" r="{r}" fill="#5B2A3A" opacity="{shade}" filter="url(#sh)"/>
<circle cx="{cx}" cy="{cy}" r="{r}" fill="url(#rim)"/>
<circle cx="{cx}" cy="{cy}" r="{r - 4}" fill="url(#face)"/>
<circle cx="{cx}" cy="{cy}" r="{r - 8}" fill="none" stroke="{rim[0]}" stroke-width="1.2" stroke-dasharray="2 4" stroke-linecap="round" opacity="0.9"/>
<ellipse cx="{cx}" cy="{cy - 18}" rx="{r - 14}" ry="7" fill="#fff" opacity="0.4"/>
{medal_emblem(skill, cx, cy - 3, emblem_fill, emblem_line, emblem_op)}
{stars}
{extra_front}
</svg>'''
    w(f'gfx/ui/medal_{skill}{tier}_{state}.svg', s)


MEDAL_STATES = ('locked', 'selected', 'owned', 'available')  # in the order of the medal's "state" 0..3
for skill in MEDAL_SKILLS:
    for tier in (1, 2, 3):
        for state in MEDAL_STATES:
            medal(skill, tier, state)

# the card a hovered medal's title and description appear on, 260x120
w('gfx/ui/medal_hint.svg', HDR.format(w=268, h=128) + '''
<defs>
 <linearGradient id="card" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#FFFBF4"/><stop offset="1" stop-color="#FCEDE2"/></linearGradient>
 <linearGradient id="gold" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#F6DB8E"/><stop offset="0.45" stop-color="#D4A64A"/><stop offset="1" stop-color="#B8862F"/></linearGradient>
 <filter id="sh"><feGaussianBlur stdDeviation="3"/></filter>
</defs>
<rect x="5" y="8" width="258" height="116" rx="16" fill="#4A1F30" opacity="0.3" filter="url(#sh)"/>
<rect x="4" y="4" width="260" height="116" rx="16" fill="url(#gold)"/>
<rect x="7" y="7" width="254" height="110" rx="13" fill="url(#card)"/>
<rect x="14" y="14" width="240" height="96" rx="9" fill="none" stroke="#E2BE74" stroke-width="1.2" stroke-dasharray="2 5" stroke-linecap="round"/>
</svg>''')

# ---- the day's clock beside the day's card, 100x100, centre (50, 50):
# the day opens like a fan from the bottom (six o'clock) and is spent when
# the fan is fully open at the top bow. The gold hand is the fan's left
# rib and carries the fan's left half; the right half is the day's passed
# part cut out of a half disc. The pieces lie on one another in this order:
# face, hand, right half of the face, passed part, cap.
CLOCK_FILL = '<path d="M50,50 L{x1},{y1} A38,38 0 0 {sweep} {x2},{y2} Z" fill="#F2A7BD" opacity="0.85"/>'


def clock_ticks(side):
    out = ''
    for k in range(12):
        a = k * math.pi / 6
        x, y = math.sin(a), -math.cos(a)
        if (side == 'right' and x < 0.01) or (side == 'left' and x > -0.01 and k not in (0, 6)):
            continue
        big = k % 3 == 0
        r1, r2 = (29, 36) if big else (32, 36)
        out += (f'<line x1="{50 + r1 * x:.1f}" y1="{50 + r1 * y:.1f}" x2="{50 + r2 * x:.1f}" y2="{50 + r2 * y:.1f}" '
                f'stroke="#C9A25A" stroke-width="{2.4 if big else 1.4}" stroke-linecap="round"/>')
    return out


CLOCK_DEFS = '''<defs>
 <linearGradient id="rim" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#F6DB8E"/><stop offset="0.5" stop-color="#D4A64A"/><stop offset="0.7" stop-color="#F1D283"/><stop offset="1" stop-color="#A8782A"/></linearGradient>
 <linearGradient id="face" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#FFFDF8"/><stop offset="1" stop-color="#FCEDE2"/></linearGradient>
 <filter id="sh"><feGaussianBlur stdDeviation="2.4"/></filter>
</defs>'''
w('gfx/ui/clock_face.svg', HDR.format(w=100, h=100) + CLOCK_DEFS + f'''
<circle cx="51" cy="54" r="45" fill="#4A1F30" opacity="0.3" filter="url(#sh)"/>
<circle cx="50" cy="50" r="46" fill="url(#rim)"/>
<circle cx="50" cy="50" r="42" fill="#FFF6EC" stroke="#A8782A" stroke-opacity="0.5" stroke-width="1"/>
<circle cx="50" cy="50" r="38" fill="url(#face)"/>
{clock_ticks('left')}
</svg>''')
w('gfx/ui/clock_face_right.svg', HDR.format(w=100, h=100) + CLOCK_DEFS + f'''
<path d="M49,12 L50,12 A38,38 0 0 1 50,88 L49,88 Z" fill="url(#face)"/>
{clock_ticks('right')}
</svg>''')
# the hand points left at angle 0 and carries the lower half disc (the part
# of the day it has passed, once turned)
w('gfx/ui/clock_hand.svg', HDR.format(w=100, h=100) + '''
<defs><linearGradient id="gold" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#F6DB8E"/><stop offset="1" stop-color="#A8782A"/></linearGradient></defs>
''' + CLOCK_FILL.format(x1=12, y1=50, sweep=0, x2=88, y2=50) + '''
<path d="M50,46.5 L16,49 Q12,50 16,51 L50,53.5 Z" fill="url(#gold)" stroke="#8A5E1E" stroke-width="1"/>
<circle cx="20" cy="50" r="3.2" fill="#FFF3C4" stroke="#A8782A" stroke-width="1"/>
</svg>''')
# the passed part: the right half disc; the clock cuts away what is still to come
w('gfx/ui/clock_passed.svg', HDR.format(w=100, h=100) + CLOCK_FILL.format(x1=50, y1=12, sweep=1, x2=50, y2=88)
  + '</svg>')
# the cap: the centre button, the bow at the top (closing time) and a soft gloss
w('gfx/ui/clock_cap.svg', HDR.format(w=100, h=100) + CLOCK_DEFS + '''
<ellipse cx="50" cy="30" rx="26" ry="11" fill="#fff" opacity="0.28"/>
<circle cx="50" cy="50" r="6" fill="url(#rim)" stroke="#8A5E1E" stroke-width="1"/>
<circle cx="48.5" cy="48.5" r="2" fill="#fff" opacity="0.7"/>
<path d="M50,6 C44,0 36,2 38,8 C39,12 45,11 50,8 Z M50,6 C56,0 64,2 62,8 C61,12 55,11 50,8 Z" fill="#E07B9A" stroke="#9E2F5A" stroke-width="1.2" stroke-linejoin="round"/>
<path d="M48,8 L44,16 L48,14 Z M52,8 L56,16 L52,14 Z" fill="#D9708F" stroke="#9E2F5A" stroke-width="1"/>
<circle cx="50" cy="7" r="3" fill="#F7B6C8" stroke="#9E2F5A" stroke-width="1.2"/>
</svg>''')
# the sign the clock shows when the shop closes, 112x44
w('gfx/ui/clock_closed.svg', HDR.format(w=112, h=44) + '''
<defs>
 <linearGradient id="face" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#F7B6C8"/><stop offset="1" stop-color="#D9708F"/></linearGradient>
 <linearGradient id="rim" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#F6DB8E"/><stop offset="0.5" stop-color="#D4A64A"/><stop offset="1" stop-color="#9C6E22"/></linearGradient>
 <filter id="sh"><feGaussianBlur stdDeviation="1.8"/></filter>
</defs>
<rect x="5" y="9" width="102" height="32" rx="10" fill="#4A1F30" opacity="0.3" filter="url(#sh)"/>
<rect x="4" y="6" width="104" height="32" rx="10" fill="url(#rim)"/>
<rect x="6.5" y="8.5" width="99" height="27" rx="8" fill="url(#face)"/>
<rect x="12" y="10" width="88" height="8" rx="4" fill="#fff" opacity="0.3"/>
<circle cx="14" cy="22" r="2" fill="#FFF3C4"/><circle cx="98" cy="22" r="2" fill="#FFF3C4"/>
</svg>''')
