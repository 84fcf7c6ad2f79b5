#!/usr/bin/env python3
"""Asks GIO (gio info, as a file manager does) and Qt (QMimeDatabase) which type files have, in a
scratch MIME database laid out as on a system where the package is installed:

    check_mime.py BUILD_DIR SCRATCH_DIR QT_MIME_TOOL

The database holds the system's own definitions (freedesktop.org.xml, and Debian's
chemical-mime-data, which claims *.xyz for molecule files as chemical/x-xyz) beside ours, the
install component mime, in one folder of packages. An XYZ image named .xyz, and one named .bin,
are image/x-xyz; a PNG named .xyz is image/png; a chemistry XYZ text file stays chemical/x-xyz. A
second database of the system's definitions alone shows that without ours the two .xyz images
are chemical/x-xyz, so the answers come from our file. QT_MIME_TOOL prints Qt's type for each
file named on its command line."""
import os, shutil, struct, subprocess, sys, zlib

SYSTEM_PACKAGES = ['/usr/share/mime/packages/freedesktop.org.xml',
                   '/usr/share/mime/packages/chemical-mime-data.xml']


def png_bytes():
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 1, 1, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(b'\x00\xff\x00\x00')) + chunk(b'IEND', b''))


def xyz_bytes():
    body = bytes(768) + bytes([1, 2, 3, 4])
    return b'XYZ1' + (2).to_bytes(2, 'little') + (2).to_bytes(2, 'little') + zlib.compress(body)


def database(share, packages):
    """A MIME database in share/mime made from the given package files."""
    folder = os.path.join(share, 'mime', 'packages')
    os.makedirs(folder, exist_ok=True)
    for package in packages:
        shutil.copy(package, folder)
    subprocess.run(['update-mime-database', os.path.join(share, 'mime')], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def gio_type(path, env):
    out = subprocess.run(['gio', 'info', '-a', 'standard::content-type', path], env=env,
                         capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        if 'standard::content-type:' in line:
            return line.split(':', 3)[-1].strip()
    raise SystemExit(f'no content type for {path}:\n{out}')


def qt_type(tool, path, env):
    out = subprocess.run([tool, path], env=env, capture_output=True, text=True, check=True).stdout
    return out.strip().rsplit(' ', 1)[-1]


def main():
    build, scratch, tool = sys.argv[1:4]
    shutil.rmtree(scratch, ignore_errors=True)
    for package in SYSTEM_PACKAGES:
        if not os.path.isfile(package):
            raise SystemExit(f'{package} missing (scripts/setup installs shared-mime-info and chemical-mime-data)')

    prefix = os.path.join(scratch, 'prefix')
    subprocess.run(['cmake', '--install', build, '--prefix', prefix, '--component', 'mime'],
                   check=True, stdout=subprocess.DEVNULL)
    ours = os.path.join(prefix, 'share', 'mime', 'packages', 'vistrel2000.xml')
    if not os.path.isfile(ours):
        raise SystemExit('share/mime/packages/vistrel2000.xml not installed')
    installed = os.path.join(scratch, 'installed', 'share')
    database(installed, SYSTEM_PACKAGES + [ours])
    without = os.path.join(scratch, 'without', 'share')
    database(without, SYSTEM_PACKAGES)

    files = os.path.join(scratch, 'files')
    os.makedirs(files)
    contents = {'picture.xyz': xyz_bytes(), 'picture.bin': xyz_bytes(), 'png-named.xyz': png_bytes(),
                'water.xyz': b'3\nwater\nO 0.000 0.000 0.117\nH 0.000 0.757 -0.467\nH 0.000 -0.757 -0.467\n'}
    for name, data in contents.items():
        with open(os.path.join(files, name), 'wb') as f:
            f.write(data)

    home = os.path.join(scratch, 'home')
    os.makedirs(home)
    base = dict(os.environ, XDG_DATA_HOME=home, GIO_USE_VFS='local')
    environments = {'with ours': dict(base, XDG_DATA_DIRS=installed),
                    'system only': dict(base, XDG_DATA_DIRS=without)}

    expected = [('picture.xyz', 'with ours', 'image/x-xyz'),
                ('png-named.xyz', 'with ours', 'image/png'),
                ('picture.bin', 'with ours', 'image/x-xyz'),
                ('water.xyz', 'with ours', 'chemical/x-xyz'),
                ('picture.xyz', 'system only', 'chemical/x-xyz'),
                ('png-named.xyz', 'system only', 'chemical/x-xyz'),
                ('water.xyz', 'system only', 'chemical/x-xyz')]
    failures = []
    for name, where, want in expected:
        path = os.path.join(files, name)
        env = environments[where]
        for asked, got in (('GIO', gio_type(path, env)), ('Qt', qt_type(tool, path, env))):
            print(f'{name} ({where}, {asked}): {got}')
            if got != want:
                failures.append(f'{name} ({where}, {asked}): {got}, expected {want}')
    if failures:
        raise SystemExit('\n'.join(failures))


main()
