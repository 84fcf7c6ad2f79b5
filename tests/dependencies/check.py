#!/usr/bin/env python3
"""Checks which folders a source file may include from, over a source tree:

    check.py ROOT

The core knows no Qt: base/ (failures, streams, files), raster/ (pictures as plain data, the
codec description), formats/ (every format but formats/metafile/, and the codec table), and the
programs over it, tools/ (the converter), thumbnailer/, gdkpixbuf/ and gimp/. No file there
includes a Qt header. Qt is at the edges: platform/ (the window's controls), imaging/ (the
window's picture model and Qt's images of the core's pictures), view/, kinds/ (the window's image
kinds over the codecs), formats/metafile/ (the metafile player, which draws), app/ and qtplugin/.

Dependencies point one way: base/ includes only base/; raster/ base/ and raster/; a format
(formats/NAME/) those, its own folder and only the formats it builds on; the codec table
(formats/*.h, *.cpp) every format; platform/ base/ and platform/; imaging/ base/, raster/,
platform/ and imaging/; view/ those and view/; kinds/ those and every format. The programs reach
the formats only through the table (formats/codectable.h), the window through kinds/; the XYZ
adapters (qtplugin/, gdkpixbuf/, gimp/) through the XYZ format's public headers alone.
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
    'xyz': set(),
}

CORE = ('base', 'raster', 'formats', 'tools', 'thumbnailer', 'gdkpixbuf', 'gimp')
QT_FORMATS = ('metafile',)
TABLE = ('formats/codectable.h',)
XYZ_HEADERS = ('formats/xyz/xyzcodec.h', 'formats/xyz/xyzformat.h', 'formats/xyz/xyzreader.h',
               'formats/xyz/xyzwriter.h')
FOLDERS = ('base', 'raster', 'formats', 'platform', 'imaging', 'view', 'kinds', 'app', 'tools', 'qtplugin',
           'thumbnailer', 'gdkpixbuf', 'gimp')

QT_HEADER = re.compile(r'^Q[A-Za-z]*$|^Qt[A-Za-z]*/|^q[a-z]+\.h$')


def in_core(source):
    parts = source.split('/')
    if parts[0] != 'formats':
        return parts[0] in CORE
    return not (len(parts) > 2 and parts[1] in QT_FORMATS)


def allowed(source, include):
    """Whether the file at path source (relative to the root) may include include."""
    parts, inc = source.split('/'), include.split('/')
    top = parts[0]
    if '/' not in include:
        return True  # a generated header, or one beside the file
    if top == 'base':
        return inc[0] == 'base'
    if top == 'raster':
        return inc[0] in ('base', 'raster')
    if top == 'formats':
        if inc[0] in ('base', 'raster'):
            return True
        if len(parts) == 2:  # the table
            return inc[0] == 'formats' and (len(inc) == 2 or inc[1] not in QT_FORMATS)
        if parts[1] in QT_FORMATS and inc[0] in ('platform', 'imaging'):
            return True
        if inc[0] != 'formats':
            return False
        if len(inc) == 2:  # the table's own files: only the Qt formats use them, for their boundary
            return parts[1] in QT_FORMATS and include != 'formats/codectable.h'
        return inc[1] == parts[1] or inc[1] in BUILDS_ON.get(parts[1], set())
    if top == 'platform':
        return inc[0] in ('base', 'platform')
    if top == 'imaging':
        return inc[0] in ('base', 'raster', 'platform', 'imaging')
    if top == 'view':
        return inc[0] in ('base', 'raster', 'platform', 'imaging', 'view')
    if top == 'kinds':
        return inc[0] in ('base', 'raster', 'platform', 'imaging', 'formats', 'kinds')
    if top == 'app':
        return inc[0] in ('base', 'raster', 'platform', 'imaging', 'view', 'app', 'resources') or \
            include == 'kinds/standardformats.h'
    if top in ('tools', 'thumbnailer'):
        return inc[0] in ('base', 'raster', top) or include in TABLE
    if top in ('qtplugin', 'gdkpixbuf', 'gimp'):
        allowed_tops = ('base', 'raster', top) + (('platform', 'imaging') if top == 'qtplugin' else ())
        return inc[0] in allowed_tops or include in XYZ_HEADERS
    return True


def main():
    root = sys.argv[1]
    quoted = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
    angled = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.M)
    broken = 0
    for folder in FOLDERS:
        for dirpath, dirs, names in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for name in sorted(names):
                if not name.endswith(('.h', '.cpp', '.c')):
                    continue
                path = os.path.join(dirpath, name)
                source = os.path.relpath(path, root).replace(os.sep, '/')
                with open(path, encoding='utf-8') as f:
                    text = f.read()
                for target in quoted.findall(text):
                    if not allowed(source, target):
                        print(f'{source} includes {target}')
                        broken += 1
                if in_core(source):
                    for target in angled.findall(text):
                        if QT_HEADER.search(target):
                            print(f'{source} includes {target}, a Qt header in the core')
                            broken += 1
    if broken:
        print(f'{broken} include(s) against the dependency rule')
    return 1 if broken else 0


sys.exit(main())
