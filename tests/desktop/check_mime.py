#!/usr/bin/env python3
"""Installs the MIME type into a scratch prefix and asks GIO, as a file manager does, which type
files have:

    check_mime.py BUILD_DIR SCRATCH_DIR

An XYZ image (magic "XYZ1") named .xyz, and one named .bin, are image/x-xyz; a chemistry
XYZ text file stays chemical/x-xyz (Debian's chemical-mime-data, which claims the same glob).
Without our prefix the XYZ image is not image/x-xyz, so the answers come from our file."""
import os, shutil, subprocess, sys, zlib

def content_type(path, env):
    out = subprocess.run(['gio', 'info', '-a', 'standard::content-type', path], env=env,
                         capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        if 'standard::content-type:' in line:
            return line.split(':', 3)[-1].strip()
    raise SystemExit(f'no content type for {path}:\n{out}')

def main():
    build, scratch = sys.argv[1], sys.argv[2]
    shutil.rmtree(scratch, ignore_errors=True)
    prefix = os.path.join(scratch, 'prefix')
    subprocess.run(['cmake', '--install', build, '--prefix', prefix, '--component', 'mime'],
                   check=True, stdout=subprocess.DEVNULL)
    mime = os.path.join(prefix, 'share', 'mime')
    if not os.path.isfile(os.path.join(mime, 'packages', 'vistrel2000.xml')):
        raise SystemExit('share/mime/packages/vistrel2000.xml not installed')
    subprocess.run(['update-mime-database', mime], check=True)

    files = os.path.join(scratch, 'files')
    os.makedirs(files)
    body = bytes(768) + bytes([1, 2, 3, 4])
    image = b'XYZ1' + (2).to_bytes(2, 'little') + (2).to_bytes(2, 'little') + zlib.compress(body)
    for name in ('picture.xyz', 'picture.bin'):
        with open(os.path.join(files, name), 'wb') as f:
            f.write(image)
    with open(os.path.join(files, 'water.xyz'), 'w') as f:
        f.write('3\nwater\nO 0.000 0.000 0.117\nH 0.000 0.757 -0.467\nH 0.000 -0.757 -0.467\n')

    home = os.path.join(scratch, 'home')
    os.makedirs(home)
    base = dict(os.environ, XDG_DATA_HOME=home, GIO_USE_VFS='local')
    ours = dict(base, XDG_DATA_DIRS=os.path.join(prefix, 'share') + ':/usr/local/share:/usr/share')
    system = dict(base, XDG_DATA_DIRS='/usr/local/share:/usr/share')

    expected = [('picture.xyz', ours, 'image/x-xyz'),
                ('picture.bin', ours, 'image/x-xyz'),
                ('water.xyz', ours, 'chemical/x-xyz'),
                ('water.xyz', system, 'chemical/x-xyz')]
    failures = []
    for name, env, want in expected:
        got = content_type(os.path.join(files, name), env)
        where = 'with our prefix' if env is ours else 'system only'
        print(f'{name} ({where}): {got}')
        if got != want:
            failures.append(f'{name} ({where}): {got}, expected {want}')
    if content_type(os.path.join(files, 'picture.xyz'), system) == 'image/x-xyz':
        failures.append('picture.xyz is image/x-xyz without our prefix: the test sees an installed copy')
    if failures:
        raise SystemExit('\n'.join(failures))

main()
