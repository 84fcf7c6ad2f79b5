#!/usr/bin/env python3
"""Our command-line programs side by side with others that do the same job, whole processes
timed on the same files in one run (a benchmark script, not a test):

    bench/compare_tools.py BUILD_DIR [--xyz2png PROGRAM] [--png2xyz PROGRAM] [--xyzcrush PROGRAM]

BUILD_DIR is a Release build with benchmarks (it holds tools/vistrel-xyz, the thumbnailer and
bench/floor_xyz2png). The peer tools are optional: xyz2png and png2xyz are called as
'PROGRAM INPUT OUTPUT' once a file, xyzcrush as 'PROGRAM INPUT OUTPUT'. Where a peer is not
given, ours is set against the floor: floor_xyz2png, a bare C program with zlib and libpng. Prints
for each case the median time of ours, of theirs or the floor, and the ratio (ours / theirs):
  - one 320 x 240 XYZ file to a new PNG file, a process each (aim: at most 1.5 times the floor),
    and to a PNG file that is there already (ours is flushed to disk before it replaces it);
  - a 128-pixel thumbnail of it, a new file (aim: at most 1.5 times the floor's conversion);
  - 1,000 such files to PNG, our batch on every core against one single-threaded call of the
    floor over all of them (aim: at most 0.5), or against xyz2png called once a file;
  - the same 1,000 PNG files back to XYZ against png2xyz, where given;
  - the smallest XYZ (--level 12) against xyzcrush, where given: time and bytes.
The machine's load is printed first: compare figures of quiet runs only."""
import argparse, os, shutil, statistics, struct, subprocess, sys, tempfile, time, zlib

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
        report('one 320 x 240 XYZ to PNG, a new file', ours, theirs, name, '(aim <= 1.5)')
        ours = timed([thumbnailer, '128', one, out], new=out)
        report('its 128-pixel thumbnail, a new file', ours, theirs, name, '(aim <= 1.5)')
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
