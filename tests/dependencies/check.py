#!/usr/bin/env python3
"""Checks which folders a source file may include from, over a source tree:

    check.py ROOT

Dependencies point one way: platform/ includes only platform/; pixels/ (helpers for pixels and
bytes) only pixels/; imaging/ (the picture model) platform/ and imaging/; view/ those and view/;
a format (formats/NAME/) platform/, imaging/, pixels/, its own folder and only the formats it
builds on; the codec table (formats/codectable.*, formats/standardformats.*,
formats/readingapplication.*, formats/plaincodecs.*) every format. The programs (app/, tools/,
qtplugin/, thumbnailer/, gdkpixbuf/, gimp/) reach the formats only through the table: they
include those four headers, never a format's own files.
Prints one line per include that breaks the rule and exits 1 when there is any."""
import os, re, sys

# The formats each format builds on.
BUILDS_ON = {
    'dib': set(),
    'bmp': {'dib'},
    'ico': {'dib', 'png'},
    'png': set(),
    'jpeg': set(),
    'metafile': {'dib'},
    'xyz': {'bmp'},
}

PROGRAMS = ('app', 'tools', 'qtplugin', 'thumbnailer', 'gdkpixbuf', 'gimp')
TABLE = ('formats/codectable.h', 'formats/readingapplication.h', 'formats/standardformats.h',
         'formats/plaincodecs.h')

def allowed(source, include):
    """Whether the file at path source (relative to the root) may include include."""
    top, inc = source.split('/')[0], include.split('/')
    if '/' not in include:
        return True  # a system or generated header, or one beside the file
    if top == 'platform':
        return inc[0] == 'platform'
    if top == 'pixels':
        return inc[0] == 'pixels'
    if top == 'imaging':
        return inc[0] in ('platform', 'imaging')
    if top == 'view':
        return inc[0] in ('platform', 'imaging', 'view')
    if top == 'formats':
        parts = source.split('/')
        if inc[0] in ('platform', 'imaging', 'pixels'):
            return True
        if len(parts) == 2:  # the table
            return inc[0] == 'formats'
        if inc[0] != 'formats' or len(inc) < 3:
            return False
        return inc[1] == parts[1] or inc[1] in BUILDS_ON.get(parts[1], set())
    if top in PROGRAMS:
        return inc[0] != 'formats' or include in TABLE
    return True

def main():
    root = sys.argv[1]
    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
    broken = 0
    for folder in ('platform', 'pixels', 'imaging', 'view', 'formats') + PROGRAMS:
        for dirpath, dirs, names in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for name in sorted(names):
                if not name.endswith(('.h', '.cpp')):
                    continue
                path = os.path.join(dirpath, name)
                source = os.path.relpath(path, root).replace(os.sep, '/')
                with open(path, encoding='utf-8') as f:
                    for target in include.findall(f.read()):
                        if not allowed(source, target):
                            print(f'{source} includes {target}')
                            broken += 1
    if broken:
        print(f'{broken} include(s) against the dependency rule')
    return 1 if broken else 0

sys.exit(main())
