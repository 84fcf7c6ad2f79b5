#!/usr/bin/env python3
"""Builds the Debian package with cpack and checks it without installing it:

    check_package.py BUILD_DIR SCRATCH_DIR READXYZ XYZ_FILE

Its contents (dpkg-deb -c), its declared dependencies, stripped binaries, square icons, one main
category in the desktop entry, valid AppStream metainfo; then, extracted into SCRATCH_DIR
(dpkg-deb -x), the converter runs from there, the thumbnailer writes a PNG and a plain Qt
program (READXYZ) reads XYZ_FILE through the plugin found there."""
import glob, os, shutil, struct, subprocess, sys

EXPECTED = [
    'usr/bin/vistrel2000',
    'usr/bin/vistrel-xyz',
    'usr/bin/vistrel-xyz-thumbnailer',
    'usr/lib/x86_64-linux-gnu/qt6/plugins/imageformats/libvistrel2000-xyz.so',
    'usr/share/applications/vistrel2000.desktop',
    'usr/share/icons/hicolor/36x36/apps/vistrel2000.png',
    'usr/share/icons/hicolor/72x72/apps/vistrel2000.png',
    'usr/share/metainfo/org.vistrel.Vistrel2000.metainfo.xml',
    'usr/share/mime/packages/vistrel2000.xml',
    'usr/share/thumbnailers/vistrel-xyz.thumbnailer',
    'usr/share/man/man1/vistrel2000.1.gz',
    'usr/share/man/man1/vistrel-xyz.1.gz',
    'usr/share/man/man1/vistrel-xyz-thumbnailer.1.gz',
]
MAIN_CATEGORIES = {'AudioVideo', 'Audio', 'Video', 'Development', 'Education', 'Game', 'Graphics',
                   'Network', 'Office', 'Science', 'Settings', 'System', 'Utility'}
failures = []

def check(condition, message):
    if not condition:
        failures.append(message)

def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)

def main():
    build, scratch, readxyz, xyz_file = sys.argv[1:5]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    made = run(['cpack', '-G', 'DEB', '--config', os.path.join(build, 'CPackConfig.cmake'),
                '-B', os.path.join(scratch, 'out')])
    debs = glob.glob(os.path.join(scratch, 'out', '*.deb'))
    if made.returncode != 0 or len(debs) != 1:
        raise SystemExit(f'cpack failed ({made.returncode}):\n{made.stdout}\n{made.stderr}')
    deb = debs[0]
    print('package', os.path.basename(deb))

    listing = run(['dpkg-deb', '-c', deb], check=True).stdout
    paths = {line.split()[-1].lstrip('./') for line in listing.splitlines() if line.strip()}
    for path in EXPECTED:
        check(path in paths, f'{path} missing from the package')
    check(not any('64x64' in p for p in paths), 'an icon in hicolor/64x64')

    depends = run(['dpkg-deb', '-f', deb, 'Depends'], check=True).stdout.strip()
    print('Depends:', depends)
    for library in ('libqt6gui6', 'libqt6widgets6', 'libimagequant0', 'zlib1g', 'libc6'):
        check(library in depends, f'Depends names no {library}: {depends}')

    root = os.path.join(scratch, 'root')
    run(['dpkg-deb', '-x', deb, root], check=True)
    for binary in ('usr/bin/vistrel2000', 'usr/bin/vistrel-xyz', 'usr/bin/vistrel-xyz-thumbnailer',
                   EXPECTED[3]):
        described = run(['file', '-b', os.path.join(root, binary)], check=True).stdout
        check(', stripped' in described, f'{binary} not stripped: {described.strip()}')

    for size in (36, 72):
        with open(os.path.join(root, f'usr/share/icons/hicolor/{size}x{size}/apps/vistrel2000.png'), 'rb') as f:
            width, height = struct.unpack('>II', f.read(24)[16:24])
        check((width, height) == (size, size), f'icon in {size}x{size} is {width} x {height}')

    with open(os.path.join(root, 'usr/share/applications/vistrel2000.desktop')) as f:
        categories = [line.split('=', 1)[1].strip().strip(';').split(';')
                      for line in f if line.startswith('Categories=')][0]
    main_ones = [c for c in categories if c in MAIN_CATEGORIES]
    check(len(main_ones) == 1, f'desktop entry main categories: {main_ones}')

    valid = run(['appstreamcli', 'validate', '--no-net',
                 os.path.join(root, 'usr/share/metainfo/org.vistrel.Vistrel2000.metainfo.xml')])
    check(valid.returncode == 0, f'appstreamcli validate: {valid.stdout}{valid.stderr}')

    env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
    converter = os.path.join(root, 'usr/bin/vistrel-xyz')
    version = run([converter, '--version'], env=env)
    check(version.returncode == 0 and 'vistrel-xyz' in version.stdout, f'converter --version: {version.stdout}{version.stderr}')
    png = os.path.join(scratch, 'converted.png')
    converted = run([converter, xyz_file, png], env=env)
    check(converted.returncode == 0 and os.path.isfile(png), f'converter: {converted.stderr}')

    thumbnail = os.path.join(scratch, 'thumbnail.png')
    made = run([os.path.join(root, 'usr/bin/vistrel-xyz-thumbnailer'), '128', xyz_file, thumbnail], env=env)
    check(made.returncode == 0 and os.path.isfile(thumbnail), f'thumbnailer: {made.stderr}')

    plugins = os.path.join(root, 'usr/lib/x86_64-linux-gnu/qt6/plugins')
    without = run([readxyz, xyz_file], env=env)
    check(without.returncode != 0, 'the XYZ file reads without the package\'s plugin: an installed copy?')
    read = run([readxyz, xyz_file], env=dict(env, QT_PLUGIN_PATH=plugins))
    print('through the package\'s plugin:', read.stdout.strip())
    check(read.returncode == 0 and read.stdout.startswith('5 x 3, format 3, 256 colours'),
          f'plain Qt program with the package\'s plugin: {read.stdout}{read.stderr}')

    if failures:
        raise SystemExit('\n'.join(failures))

main()
