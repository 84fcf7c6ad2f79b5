#!/usr/bin/env python3
"""Our command-line programs side by side with others that do the same job, whole processes
timed on the same files in one run (a benchmark script, not a test):

    bench/compare_tools.py BUILD_DIR [--xyz2png PROGRAM] [--png2xyz PROGRAM] [--xyzcrush PROGRAM]

BUILD_DIR is a Release build with benchmarks (it holds tools/vistrel-xyz, the thumbnailer,
bench/floor_xyz2png and bench/floor_png2xyz). The peer tools are optional: xyz2png and png2xyz
are called as 'PROGRAM INPUT OUTPUT' once a file, xyzcrush as 'PROGRAM INPUT OUTPUT'. Where a peer
is not given, ours is set against the floor: floor_xyz2png and floor_png2xyz, bare C programs with
zlib and libpng. Prints for each case the median time of ours, of theirs or the floor, and the
ratio (ours / theirs):
  - one 320 x 240 XYZ file to a new PNG file, a process each (aim: at most 1.3 times the floor),
    and to a PNG file that is there already (ours is flushed to disk before it replaces it);
  - one 320 x 240 palette PNG file to a new XYZ file (aim: at most 1.3 times the floor);
  - a 128-pixel thumbnail of it, a new file (aim: at most 1.5 times the floor's conversion);
  - gdk-pixbuf-thumbnailer -s 128 of the XYZ file through our loader against the same picture as
    PNG through Debian's (where the loader is built and gdk-pixbuf-thumbnailer and /usr/bin/time
    are installed): time and peak memory (aim: at most 1.2 each);
  - 1,000 such files to PNG, our batch on every core against one single-threaded call of the
    floor over all of them (aim: at most 0.5), or against xyz2png called once a file;
  - the same 1,000 PNG files back to XYZ against png2xyz, where given;
  - the smallest XYZ (--level 12) against xyzcrush, where given: time and bytes.
The machine's load is printed first: compare figures of quiet runs only."""
import argparse, glob, os, shutil, statistics, struct, subprocess, sys, tempfile, time, zlib

WIDTH, HEIGHT, FILES, REPEATS = 320, 240, 1000, 21


def picture(n):
    """A sprite-like XYZ file: bands of colour from a 200-entry palette with specks."""
    palette = bytes((i * 37 + n) % 256 for i in range(768))
    state, rows = n * 2654435761 % 2**32 + 1, bytearray()
    for y in range(HEIGHT):
        for x in range(WIDTH):
            state = (state * 1664525 + 1013904223) % 2**32
            rows.append(((x // 20 + y // 16 + n) % 200) if state >> 27 else (state >> 8) % 200)
    return b'XYZ1' + struct.pack('<HH', WIDTH, HEIGHT) + zlib.compress(palette + bytes(rows), 9)


def timed(args, repeats=REPEATS, new=None):
    """The median time of args; with new, that file is removed before each run (not timed)."""
    times = []
    for _ in range(repeats):
        if new and os.path.exists(new):
            os.remove(new)
        start = time.perf_counter()
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def peak_kib(args, repeats=REPEATS, env=None):
    """The median peak resident memory of args, in KiB, as /usr/bin/time measures it (a child of
    this Python would count Python's own pages from before its exec)."""
    peaks = []
    for _ in range(repeats):
        result = subprocess.run(['/usr/bin/time', '-f', '%M', *args], stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True, env=env)
        if result.returncode != 0:
            raise SystemExit(f'{args} failed: {result.returncode}')
        peaks.append(int(result.stderr.split()[-1]))
    return statistics.median(peaks)


def pixbuf_environment(build, scratch):
    """An environment in which GdkPixbuf knows Debian's loaders and ours, and GIO the XYZ type;
    nothing when the loader or the tools are not there."""
    query = subprocess.run(['pkg-config', '--variable=gdk_pixbuf_query_loaders', 'gdk-pixbuf-2.0'],
                           capture_output=True, text=True).stdout.strip()
    system = subprocess.run(['pkg-config', '--variable=gdk_pixbuf_moduledir', 'gdk-pixbuf-2.0'],
                            capture_output=True, text=True).stdout.strip()
    ours = os.path.join(build, 'gdkpixbuf-loaders', 'libpixbufloader-xyz.so')
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if not (query and system and os.path.exists(ours) and shutil.which('gdk-pixbuf-thumbnailer')
            and os.path.exists('/usr/bin/time')):
        return None
    mime = os.path.join(scratch, 'share', 'mime')
    os.makedirs(os.path.join(mime, 'packages'))
    shutil.copy(os.path.join(source, 'resources', 'vistrel2000-mime.xml'), os.path.join(mime, 'packages'))
    subprocess.run(['update-mime-database', mime], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    cache = os.path.join(scratch, 'loaders.cache')
    with open(cache, 'w') as f:
        f.write(subprocess.run([query] + sorted(glob.glob(os.path.join(system, '*.so'))) + [ours],
                               check=True, capture_output=True, text=True).stdout)
    home = os.path.join(scratch, 'home')
    os.makedirs(home)
    return dict(os.environ, GDK_PIXBUF_MODULE_FILE=cache, XDG_DATA_HOME=home,
                XDG_CACHE_HOME=os.path.join(home, 'cache'), GIO_USE_VFS='local',
                XDG_DATA_DIRS=os.path.join(scratch, 'share') + ':/usr/local/share:/usr/share')


def timed_in(args, env, repeats=REPEATS):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def report(case, ours, theirs, name, aim=''):
    print(f'{case:58} ours {ours * 1000:9.1f} ms  {name} {theirs * 1000:9.1f} ms  ratio {ours / theirs:6.3f} {aim}')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('build')
    parser.add_argument('--xyz2png')
    parser.add_argument('--png2xyz')
    parser.add_argument('--xyzcrush')
    options = parser.parse_args()
    converter = os.path.join(options.build, 'tools/vistrel-xyz')
    thumbnailer = os.path.join(options.build, 'thumbnailer/vistrel-xyz-thumbnailer')
    floor = os.path.join(options.build, 'bench/floor_xyz2png')
    floor_back = os.path.join(options.build, 'bench/floor_png2xyz')
    print('load average:', ' '.join(f'{v:.2f}' for v in os.getloadavg()), '| cores:', os.cpu_count())

    with tempfile.TemporaryDirectory() as scratch:
        xyz = os.path.join(scratch, 'xyz')
        os.makedirs(xyz)
        names = [os.path.join(xyz, f'{n:04d}.xyz') for n in range(FILES)]
        for n, name in enumerate(names):
            with open(name, 'wb') as f:
                f.write(picture(n))
        one, out = names[0], os.path.join(scratch, 'one.png')

        peer = options.xyz2png
        name = 'xyz2png' if peer else 'floor'
        theirs = timed([peer, one, out] if peer else [floor, one, out], new=out)
        ours = timed([converter, one, out], new=out)
        report('one 320 x 240 XYZ to PNG, a new file', ours, theirs, name, '(aim <= 1.3)')
        ours = timed([thumbnailer, '128', one, out], new=out)
        report('its 128-pixel thumbnail, a new file', ours, theirs, name, '(aim <= 1.5)')
        palette_png, back = os.path.join(scratch, 'palette.png'), os.path.join(scratch, 'back.xyz')
        subprocess.run([converter, one, palette_png], check=True)
        peer_back = options.png2xyz
        theirs = timed([peer_back, palette_png, back] if peer_back else [floor_back, palette_png, back], new=back)
        ours = timed([converter, palette_png, back], new=back)
        report('one 320 x 240 palette PNG to XYZ, a new file', ours, theirs, 'png2xyz' if peer_back else 'floor',
               '(aim <= 1.3)')
        pixbuf = os.path.join(scratch, 'pixbuf')
        os.makedirs(pixbuf)
        env = pixbuf_environment(options.build, pixbuf)
        if env:
            thumb = os.path.join(scratch, 'thumb.png')
            as_xyz = ['gdk-pixbuf-thumbnailer', '-s', '128', one, thumb]
            as_png = ['gdk-pixbuf-thumbnailer', '-s', '128', palette_png, thumb]
            ours, theirs = timed_in(as_xyz, env), timed_in(as_png, env)
            report('gdk-pixbuf-thumbnailer -s 128: XYZ (ours) against PNG', ours, theirs, 'PNG', '(aim <= 1.2)')
            ours_kib, theirs_kib = peak_kib(as_xyz, env=env), peak_kib(as_png, env=env)
            print(f'{"  peak memory":58} ours {ours_kib:9d} KiB PNG {theirs_kib:9d} KiB ratio '
                  f'{ours_kib / theirs_kib:6.3f} (aim <= 1.2)')
        else:
            print('gdk-pixbuf-thumbnailer: not measured (no loader built, or no gdk-pixbuf-thumbnailer)')
        # An existing output is replaced only by a complete new file, flushed to disk first.
        theirs = timed([peer, one, out] if peer else [floor, one, out])
        ours = timed([converter, one, out])
        report('one 320 x 240 XYZ to PNG, replacing the file', ours, theirs, name)

        png = os.path.join(scratch, 'png')
        ours = timed([converter, *names, '-o', png, '--to', 'png', '--quiet'], 3)
        if peer:
            start = time.perf_counter()
            for name in names:
                subprocess.run([peer, name, os.path.join(scratch, 'peer.png')], check=True)
            theirs = time.perf_counter() - start
        else:
            floor_out = os.path.join(scratch, 'floor')
            os.makedirs(floor_out)
            pairs = [a for name in names for a in (name, os.path.join(floor_out, os.path.basename(name) + '.png'))]
            theirs = timed([floor, *pairs], 3)
        report(f'{FILES} XYZ to PNG, our batch on every core', ours, theirs,
               'xyz2png' if peer else 'floor', '(aim <= 0.5)')

        if options.png2xyz:
            pngs = sorted(os.path.join(png, n) for n in os.listdir(png))
            ours = timed([converter, *pngs, '-o', os.path.join(scratch, 'back'), '--to', 'xyz', '--quiet'], 3)
            start = time.perf_counter()
            for name in pngs:
                subprocess.run([options.png2xyz, name, os.path.join(scratch, 'peer.xyz')], check=True)
            report(f'{FILES} PNG to XYZ, our batch on every core', ours, time.perf_counter() - start, 'png2xyz')

        if options.xyzcrush:
            small, crushed = os.path.join(scratch, 'small.xyz'), os.path.join(scratch, 'crushed.xyz')
            ours = timed([converter, one, small, '--level', '12'], 3)
            theirs = timed([options.xyzcrush, one, crushed], 3)
            report('smallest XYZ: --level 12 against xyzcrush (time)', ours, theirs, 'xyzcrush')
            print(f'{"  bytes":58} ours {os.path.getsize(small):9d}     xyzcrush {os.path.getsize(crushed):9d}     '
                  f'ratio {os.path.getsize(small) / os.path.getsize(crushed):6.3f} (aim <= 1.03)')


main()
