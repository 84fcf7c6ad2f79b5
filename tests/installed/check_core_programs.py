#!/usr/bin/env python3
"""The programs of the core as installed: no Qt in them, no metafile code in the adapters, and
metafiles read all the same through the player module installed beside them.

    check_core_programs.py BUILD PREFIX

Installs the components tools, metafileplayer, gdkpixbuf and gimp (the last two where they are
built) into the scratch folder PREFIX, then checks:
  - ldd of the converter, the thumbnailer, the gdk-pixbuf loader and the GIMP plug-in names no
    libQt6 library;
  - nm of the loader and the plug-in shows no symbol of the metafile player;
  - the installed converter turns a placeable WMF into a PNG of its frame's size, and the
    installed thumbnailer makes its thumbnail, both through the installed player.
Prints what it found and exits 1 on any failure."""
import os, re, shutil, subprocess, sys, tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from metafiles import placeable_wmf, png_size  # noqa: E402

build, prefix = sys.argv[1], sys.argv[2]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def install(component):
    result = run(['cmake', '--install', build, '--prefix', prefix, '--component', component])
    if result.returncode != 0:
        sys.exit(f'installing {component} failed: {result.stderr}')


def installed(pattern):
    """The installed files whose path below PREFIX matches pattern."""
    found = []
    for folder, _, names in os.walk(prefix):
        for name in names:
            path = os.path.join(folder, name)
            if re.search(pattern, os.path.relpath(path, prefix)):
                found.append(path)
    return found


shutil.rmtree(prefix, ignore_errors=True)
for component in ('tools', 'metafileplayer', 'gdkpixbuf', 'gimp'):
    install(component)

converter = installed(r'^bin/vistrel-xyz$')
thumbnailer = installed(r'^bin/vistrel-xyz-thumbnailer$')
loader = installed(r'libpixbufloader-xyz\.so$')
plug_in = installed(r'plug-ins/file-xyz/file-xyz$')
check(converter and thumbnailer, 'the converter and the thumbnailer are not installed')

for program in converter + thumbnailer + loader + plug_in:
    libraries = run(['ldd', program]).stdout
    qt = sorted(set(re.findall(r'libQt6\w*', libraries)))
    check(not qt, f'{os.path.relpath(program, prefix)} links {", ".join(qt)}')
    print(f'{os.path.relpath(program, prefix)}: {"no Qt" if not qt else ", ".join(qt)}')

player_symbols = re.compile(r'Meta(Canvas|Clip|DC|Mapping|Objects|ObjectReader|Bitmap|Text)|WmfPlayer|EmfPlayer|'
                            r'WmfReader|EmfReader|MetafileFormat|CharsetDecoder|vistrel_metafile_player')
for adapter in loader + plug_in:
    symbols = run(['nm', '-C', adapter]).stdout + run(['nm', '-C', '-D', adapter]).stdout
    found = sorted({line.split(' ', 2)[-1] for line in symbols.splitlines() if player_symbols.search(line)})
    check(not found, f'{os.path.relpath(adapter, prefix)} carries metafile code: {found[:5]}')

with tempfile.TemporaryDirectory() as scratch:
    wmf = os.path.join(scratch, 'frame.wmf')
    with open(wmf, 'wb') as f:
        f.write(placeable_wmf())
    if converter:
        png = os.path.join(scratch, 'frame.png')
        result = run([converter[0], wmf, png])
        check(result.returncode == 0 and png_size(png) == (96, 48),
              f'the installed converter did not turn a WMF into a 96 x 48 PNG: {result.returncode} {result.stderr}')
    if thumbnailer:
        thumbnail = os.path.join(scratch, 'thumbnail.png')
        result = run([thumbnailer[0], '64', wmf, thumbnail])
        check(result.returncode == 0 and png_size(thumbnail) == (64, 32),
              f'the installed thumbnailer made no 64 x 32 thumbnail of a WMF: {result.returncode} {result.stderr}')

for failure in failures:
    print(f'FAIL: {failure}')
sys.exit(1 if failures else 0)
