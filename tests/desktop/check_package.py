#!/usr/bin/env python3
"""Builds the Debian packages with cpack and checks them without installing them:

    check_package.py BUILD_DIR SCRATCH_DIR READXYZ XYZ_FILE

Each package's files (dpkg-deb -c, exactly), fields and declared dependencies, its copyright file
(machine-readable, GPL-3.0-or-later) and changelog (gzip -9n), stripped binaries without the
sections Debian's strip removes, and lintian --pedantic: any error (E:) or warning (W:) fails,
information (I:), pedantic (P:) and overridden (O:) tags are listed. Then the desktop entry
(desktop-file-validate, one main category, files passed, no MIME types claimed), square icons and
the AppStream metainfo (appstreamcli validate --no-net); and, all packages extracted into
SCRATCH_DIR (dpkg-deb -x), the window and the converter answer --version from there, the
converter converts (a metafile through the packed player), the thumbnailer writes a PNG, a plain
Qt program (READXYZ) reads XYZ_FILE through the plugin found there and gdk-pixbuf's query tool
lists the packed loader. The converter's package and the adapters' depend on no Qt library. The
gdk-pixbuf loader's and the GIMP plug-in's packages are checked where the build packs them."""
import glob, gzip, os, shutil, struct, subprocess, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from metafiles import placeable_wmf, png_size  # noqa: E402

VERSION = '1.0.0-1'
PLUGIN = 'usr/lib/x86_64-linux-gnu/qt6/plugins/imageformats/libvistrel2000-xyz.so'
PIXBUF_LOADER = 'usr/lib/x86_64-linux-gnu/gdk-pixbuf-2.0/2.10.0/loaders/libpixbufloader-xyz.so'
GIMP_PLUG_IN = 'usr/lib/gimp/2.0/plug-ins/file-xyz/file-xyz'
METAFILE_PLAYER = 'usr/lib/x86_64-linux-gnu/vistrel2000/metafileplayer.so'


def papers(package):
    return [f'usr/share/doc/{package}/copyright', f'usr/share/doc/{package}/changelog.Debian.gz',
            f'usr/share/lintian/overrides/{package}']


# Each package: its architecture, its files, what its Depends must name, its binaries.
PACKAGES = {
    'vistrel2000': {
        'architecture': 'amd64',
        'files': ['usr/bin/vistrel2000',
                  'usr/share/applications/vistrel2000.desktop',
                  'usr/share/icons/hicolor/36x36/apps/vistrel2000.png',
                  'usr/share/icons/hicolor/72x72/apps/vistrel2000.png',
                  'usr/share/metainfo/org.vistrel.Vistrel2000.metainfo.xml',
                  'usr/share/man/man1/vistrel2000.1.gz'],
        'depends': ['libqt6gui6', 'libqt6widgets6', 'libjpeg62-turbo', 'libpng16-16', 'zlib1g', 'libc6'],
        'binaries': ['usr/bin/vistrel2000'],
    },
    'vistrel-xyz': {
        'architecture': 'amd64',
        'files': ['usr/bin/vistrel-xyz',
                  'usr/bin/vistrel-xyz-thumbnailer',
                  'usr/share/thumbnailers/vistrel-xyz.thumbnailer',
                  'usr/share/man/man1/vistrel-xyz.1.gz',
                  'usr/share/man/man1/vistrel-xyz-thumbnailer.1.gz'],
        'depends': [f'vistrel2000-mime (= {VERSION})', 'libimagequant0', 'libpng16-16', 'libjpeg62-turbo', 'zlib1g',
                    'libc6'],
        'recommends': [f'vistrel2000-metafile-player (= {VERSION})'],
        'binaries': ['usr/bin/vistrel-xyz', 'usr/bin/vistrel-xyz-thumbnailer'],
        'without_qt': True,
    },
    'vistrel2000-metafile-player': {
        'architecture': 'amd64',
        'files': [METAFILE_PLAYER],
        'depends': ['libqt6gui6', 'libqt6core6', 'libc6'],
        'binaries': [METAFILE_PLAYER],
    },
    'qt6-image-formats-plugin-xyz': {
        'architecture': 'amd64',
        'files': [PLUGIN],
        'depends': [f'vistrel2000-mime (= {VERSION})', 'libqt6gui6', 'zlib1g', 'libc6'],
        'binaries': [PLUGIN],
    },
    'vistrel2000-mime': {
        'architecture': 'all',
        'files': ['usr/share/mime/packages/vistrel2000.xml'],
        'depends': ['shared-mime-info'],
        'binaries': [],
    },
    # Built where gdk-pixbuf's and GIMP's development files are: checked when CPack packs them.
    'vistrel2000-pixbuf-loader': {
        'architecture': 'amd64',
        'files': [PIXBUF_LOADER],
        'depends': [f'vistrel2000-mime (= {VERSION})', 'libgdk-pixbuf-2.0-0', 'zlib1g', 'libc6'],
        'binaries': [PIXBUF_LOADER],
        'without_qt': True,
        'optional': 'gdkpixbuf',
    },
    'vistrel2000-gimp-plugin': {
        'architecture': 'amd64',
        'files': [GIMP_PLUG_IN],
        'depends': ['libgimp2.0', 'zlib1g', 'libc6'],
        'binaries': [GIMP_PLUG_IN],
        'without_qt': True,
        'optional': 'gimp',
    },
}
MAIN_CATEGORIES = {'AudioVideo', 'Audio', 'Video', 'Development', 'Education', 'Game', 'Graphics',
                   'Network', 'Office', 'Science', 'Settings', 'System', 'Utility'}
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def relations(fields, name):
    """The packages a relation field (Depends, Recommends) of dpkg-deb -f names."""
    for line in fields.splitlines():
        if line.startswith(name + ':'):
            return [d.strip() for d in line.split(':', 1)[1].split(',')]
    return []


def check_lintian(deb, package):
    found = shutil.which('lintian')
    if not found:
        check(False, 'lintian is not installed (scripts/setup installs it)')
        return
    # Overridden tags are shown too, so that every override is seen in the output.
    result = run([found, '--pedantic', '--display-info', '--show-overrides', deb])
    tags = [line for line in result.stdout.splitlines() if line[:2] in ('E:', 'W:', 'I:', 'P:', 'O:')]
    for line in tags:
        print('  lintian', line)
    bad = [line for line in tags if line[:2] in ('E:', 'W:')]
    check(not bad, f'lintian on {package}:\n  ' + '\n  '.join(bad))
    # lintian ends with a failing status for the errors it lists, and without tags when it cannot run.
    check(result.returncode == 0 or bad, f'lintian on {package} failed: {result.returncode}\n{result.stderr}')


def check_extracted(root, package):
    doc = os.path.join(root, 'usr/share/doc', package)
    with open(os.path.join(doc, 'copyright')) as f:
        copyright_text = f.read()
    check(copyright_text.startswith('Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n'),
          f'{package}: copyright file not machine-readable')
    check('License: GPL-3+\n' in copyright_text and '/usr/share/common-licenses/GPL-3' in copyright_text,
          f'{package}: copyright file names no GPL-3+ and /usr/share/common-licenses/GPL-3')
    with open(os.path.join(doc, 'changelog.Debian.gz'), 'rb') as f:
        compressed = f.read()
    # gzip -9n: no file name (flag 0x08), no time stamp, the maximum compression's flag.
    flags, mtime, extra = compressed[3], struct.unpack('<I', compressed[4:8])[0], compressed[8]
    check(flags & 0x08 == 0 and mtime == 0 and extra == 2,
          f'{package}: changelog.Debian.gz not made with gzip -9n (flags {flags}, time {mtime}, extra {extra})')
    first = gzip.decompress(compressed).decode().splitlines()[0]
    check(first.startswith(f'vistrel2000 ({VERSION}) '), f'{package}: changelog begins {first!r}')
    for binary in PACKAGES[package]['binaries']:
        path = os.path.join(root, binary)
        described = run(['file', '-b', path], check=True).stdout
        check(', stripped' in described, f'{binary} not stripped: {described.strip()}')
        sections = run(['readelf', '-S', '-W', path], check=True).stdout
        for section in ('.comment', '.note '):
            check(f' {section}' not in sections, f'{binary} keeps its section {section.strip()}')


def check_desktop(root):
    entry = os.path.join(root, 'usr/share/applications/vistrel2000.desktop')
    valid = run(['desktop-file-validate', entry])
    check(valid.returncode == 0 and not valid.stdout.strip(), f'desktop-file-validate: {valid.stdout}{valid.stderr}')
    with open(entry) as f:
        keys = dict(line.rstrip('\n').split('=', 1) for line in f if '=' in line)
    categories = keys.get('Categories', '').strip(';').split(';')
    main_ones = [c for c in categories if c in MAIN_CATEGORIES]
    check(len(main_ones) == 1, f'desktop entry main categories: {main_ones}')
    check(keys.get('Exec') == 'vistrel2000 %F', f'desktop entry Exec: {keys.get("Exec")}')
    check('MimeType' not in keys, f'desktop entry claims MIME types: {keys.get("MimeType")}')

    for size in (36, 72):
        with open(os.path.join(root, f'usr/share/icons/hicolor/{size}x{size}/apps/vistrel2000.png'), 'rb') as f:
            width, height = struct.unpack('>II', f.read(24)[16:24])
        check((width, height) == (size, size), f'icon in {size}x{size} is {width} x {height}')

    metainfo = os.path.join(root, 'usr/share/metainfo/org.vistrel.Vistrel2000.metainfo.xml')
    valid = run(['appstreamcli', 'validate', '--no-net', metainfo])
    check(valid.returncode == 0, f'appstreamcli validate: {valid.stdout}{valid.stderr}')
    with open(metainfo) as f:
        check('<project_license>GPL-3.0-or-later</project_license>' in f.read(), 'metainfo: project_license')


def check_programs(root, scratch, readxyz, xyz_file):
    env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
    for program in ('vistrel2000', 'vistrel-xyz'):
        version = run([os.path.join(root, 'usr/bin', program), '--version'], env=env)
        check(version.returncode == 0 and version.stdout == f'{program} 1.0.0\n',
              f'{program} --version: {version.returncode} {version.stdout}{version.stderr}')
    png = os.path.join(scratch, 'converted.png')
    converted = run([os.path.join(root, 'usr/bin/vistrel-xyz'), xyz_file, png], env=env)
    check(converted.returncode == 0 and os.path.isfile(png), f'converter: {converted.stderr}')

    thumbnail = os.path.join(scratch, 'thumbnail.png')
    made = run([os.path.join(root, 'usr/bin/vistrel-xyz-thumbnailer'), '128', xyz_file, thumbnail], env=env)
    check(made.returncode == 0 and os.path.isfile(thumbnail), f'thumbnailer: {made.stderr}')
    # A metafile goes through the player of its own package, found beside the converter.
    wmf = os.path.join(scratch, 'frame.wmf')
    with open(wmf, 'wb') as f:
        f.write(placeable_wmf())
    played = os.path.join(scratch, 'frame.png')
    converted = run([os.path.join(root, 'usr/bin/vistrel-xyz'), wmf, played], env=env)
    check(converted.returncode == 0 and png_size(played) == (96, 48),
          f'converter on a metafile through the packed player: {converted.stderr}')

    plugins = os.path.join(root, 'usr/lib/x86_64-linux-gnu/qt6/plugins')
    without = run([readxyz, xyz_file], env=env)
    check(without.returncode != 0, 'the XYZ file reads without the package\'s plugin: an installed copy?')
    read = run([readxyz, xyz_file], env=dict(env, QT_PLUGIN_PATH=plugins))
    print('through the package\'s plugin:', read.stdout.strip())
    check(read.returncode == 0 and read.stdout.startswith('5 x 3, format 3, 256 colours'),
          f'plain Qt program with the package\'s plugin: {read.stdout}{read.stderr}')


def check_pixbuf_loader(root):
    """gdk-pixbuf's own query tool, which writes loaders.cache on install, accepts the packed loader."""
    query = shutil.which('gdk-pixbuf-query-loaders') or \
        '/usr/lib/x86_64-linux-gnu/gdk-pixbuf-2.0/gdk-pixbuf-query-loaders'
    listed = run([query, os.path.join(root, PIXBUF_LOADER)])
    check(listed.returncode == 0 and '"xyz"' in listed.stdout and '"image/x-xyz"' in listed.stdout,
          f'gdk-pixbuf-query-loaders on the packed loader: {listed.stdout}{listed.stderr}')


def packed_components(build):
    """The install components CPack packs, as the build's CPackConfig.cmake names them."""
    with open(os.path.join(build, 'CPackConfig.cmake')) as f:
        for line in f:
            if line.startswith('set(CPACK_COMPONENTS_ALL '):
                return set(line.split('"')[1].split(';'))
    raise SystemExit('CPackConfig.cmake names no CPACK_COMPONENTS_ALL')


def main():
    build, scratch, readxyz, xyz_file = sys.argv[1:5]
    components = packed_components(build)
    for name in [name for name, p in PACKAGES.items() if p.get('optional', '') not in components | {''}]:
        print(f'{name}: not built here (no development files for it), not checked')
        del PACKAGES[name]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    made = run(['cpack', '-G', 'DEB', '--config', os.path.join(build, 'CPackConfig.cmake'),
                '-B', os.path.join(scratch, 'out')])
    if made.returncode != 0:
        raise SystemExit(f'cpack failed ({made.returncode}):\n{made.stdout}\n{made.stderr}')
    debs = {os.path.basename(deb): deb for deb in glob.glob(os.path.join(scratch, 'out', '*.deb'))}
    expected = {f'{name}_{VERSION}_{p["architecture"]}.deb': name for name, p in PACKAGES.items()}
    if set(debs) != set(expected):
        raise SystemExit(f'cpack made {sorted(debs)}, expected {sorted(expected)}')

    root = os.path.join(scratch, 'root')
    for file_name, package in sorted(expected.items(), key=lambda item: item[1]):
        deb = debs[file_name]
        wanted = PACKAGES[package]
        print('package', file_name)
        listing = run(['dpkg-deb', '-c', deb], check=True).stdout
        files = {line.split()[-1].removeprefix('./') for line in listing.splitlines()
                 if line.strip() and not line.split()[-1].endswith('/')}
        want = set(wanted['files'] + papers(package))
        check(files == want, f'{package} holds {sorted(files - want)} too, lacks {sorted(want - files)}')

        fields = run(['dpkg-deb', '-f', deb, 'Package', 'Version', 'Architecture', 'Depends', 'Recommends'],
                     check=True).stdout
        print('  ' + fields.strip().replace('\n', '\n  '))
        check(f'Package: {package}\n' in fields and f'Version: {VERSION}\n' in fields
              and f'Architecture: {wanted["architecture"]}\n' in fields, f'{package} fields:\n{fields}')
        depends = relations(fields, 'Depends')
        for needed in wanted['depends']:
            check(any(d == needed or d.split(' ')[0] == needed for d in depends),
                  f'{package}: Depends names no {needed}: {depends}')
        if wanted.get('without_qt'):
            check(not any(d.startswith('libqt') for d in depends), f'{package} depends on Qt: {depends}')
        recommends = relations(fields, 'Recommends')
        for wished in wanted.get('recommends', []):
            check(wished in recommends, f'{package}: Recommends names no {wished}: {recommends}')
        synopsis = run(['dpkg-deb', '-f', deb, 'Description'], check=True).stdout.splitlines()
        check(all(len(line) <= 80 for line in synopsis), f'{package}: description lines over 80 columns')
        check(not synopsis[0].lower().startswith(('a ', 'an ', 'the ')), f'{package}: synopsis {synopsis[0]!r}')

        check_lintian(deb, package)
        run(['dpkg-deb', '-x', deb, root], check=True)
        check_extracted(root, package)

    check_desktop(root)
    check_programs(root, scratch, readxyz, xyz_file)

    if 'vistrel2000-pixbuf-loader' in PACKAGES:
        check_pixbuf_loader(root)

    if failures:
        raise SystemExit('\n'.join(failures))


main()
