#!/usr/bin/env python3
"""The XYZ plug-in run by GIMP itself, without a display, in one Script-Fu batch:

    check_plugin.py BUILD_DIR SCRATCH_DIR FIXTURE [SANITIZER_LOG_DIR]

Installs the plug-in into a scratch prefix and gives GIMP a private profile (GIMP2_DIRECTORY)
whose gimprc puts that prefix's plug-in folder on the plug-in path, beside Script-Fu alone (the
other system plug-ins would only slow the start); the plug-in, started by GIMP for each call,
must link no Qt library. Then, in one run of gimp-console:
 - each good file (built here, and FIXTURE) opened with file-xyz-load and exported with
   file-xyz-save at the level it was made with is the same file, byte for byte; one opened with
   gimp-file-load by its extension and by its magic, and exported with gimp-file-save, keeps its
   palette and indices;
 - damaged files fail to open with the codec's message, and the plug-in does not crash;
 - an RGB image of 2 colours exports with them as its palette; one of 400 colours is refused
   with the advice to convert it to indexed;
 - an RGBA image with a cleared rectangle exports with the cleared pixels at index 0, or is
   refused when asked; an opened indexed file given an alpha channel and a cleared rectangle
   keeps its colour map, the cleared pixels at index 0.
Exits 77 (a skip) when GIMP is not installed. With SANITIZER_LOG_DIR (the sanitizer build, whose
plug-in is sanitized itself), a report written there fails the test."""
import glob
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import xyzfiles  # noqa: E402

SCRIPT_FU = '/usr/lib/gimp/2.0/plug-ins/script-fu/script-fu'
TOO_MANY = ('The image has more than 256 colours, and an XYZ file holds 256: convert it to indexed first '
            '(Image > Mode > Indexed)')
TRANSPARENT = ('The image has transparent pixels, and XYZ keeps no alpha: export with transparent pixels at '
               'index 0, or remove the alpha channel (Layer > Transparency > Remove Alpha Channel)')


def scheme_string(path):
    return '"' + path.replace('\\', '\\\\').replace('"', '\\"') + '"'


def round_trip(source, target, level):
    return (f'(let* ((image (car (file-xyz-load RUN-NONINTERACTIVE {scheme_string(source)} "x")))'
            f' (drawable (car (gimp-image-get-active-drawable image))))'
            f' (file-xyz-save RUN-NONINTERACTIVE image drawable {scheme_string(target)} "x" {level} 0)'
            f' (gimp-image-delete image))')


def generic_round_trip(source, target):
    return (f'(let* ((image (car (gimp-file-load RUN-NONINTERACTIVE {scheme_string(source)} "x")))'
            f' (drawable (car (gimp-image-get-active-drawable image))))'
            f' (gimp-file-save RUN-NONINTERACTIVE image drawable {scheme_string(target)} "x")'
            f' (gimp-image-delete image))')


def rgb_image(width, height, kind, body, exports):
    saves = ' '.join(f'(file-xyz-save RUN-NONINTERACTIVE image layer {scheme_string(t)} "x" 9 {refuse})'
                     for t, refuse in exports)
    return (f'(let* ((image (car (gimp-image-new {width} {height} RGB)))'
            f' (layer (car (gimp-layer-new image {width} {height} {kind} "pixels" 100 LAYER-MODE-NORMAL))))'
            f' (gimp-image-insert-layer image layer 0 0) {body} {saves} (gimp-image-delete image))')


def main():
    build, scratch, fixture = sys.argv[1:4]
    logs = sys.argv[4] if len(sys.argv) > 4 else None
    gimp = shutil.which('gimp-console') or shutil.which('gimp')
    if not gimp or not os.path.exists(SCRIPT_FU):
        print('GIMP (gimp-console and its Script-Fu) is not installed: skipped')
        return 77
    shutil.rmtree(scratch, ignore_errors=True)
    prefix = os.path.join(scratch, 'prefix')
    subprocess.run(['cmake', '--install', build, '--prefix', prefix, '--component', 'gimp'], check=True,
                   stdout=subprocess.DEVNULL)
    installed = glob.glob(os.path.join(prefix, 'lib', '**', 'plug-ins', 'file-xyz', 'file-xyz'), recursive=True)
    if len(installed) != 1:
        raise SystemExit(f'plug-ins/file-xyz/file-xyz not installed once under {prefix}: {installed}')
    libraries = subprocess.run(['ldd', installed[0]], check=True, capture_output=True, text=True).stdout
    if 'libQt' in libraries:
        raise SystemExit(f'{installed[0]} links Qt:\n{libraries}')
    plug_ins = os.path.dirname(os.path.dirname(installed[0]))
    system = os.path.join(scratch, 'system-plug-ins', 'script-fu')
    os.makedirs(system)
    os.symlink(SCRIPT_FU, os.path.join(system, 'script-fu'))
    profile = os.path.join(scratch, 'profile')
    for folder in ('gradients', 'brushes', 'patterns', 'palettes'):
        os.makedirs(os.path.join(profile, folder))
    with open(os.path.join(profile, 'gimprc'), 'w') as f:
        f.write(f'(plug-in-path {scheme_string(plug_ins + ":" + os.path.dirname(system))})\n')
    home = os.path.join(scratch, 'home')
    files = os.path.join(scratch, 'files')
    os.makedirs(home)
    os.makedirs(files)
    if logs:
        shutil.rmtree(logs, ignore_errors=True)
        os.makedirs(logs)

    def path(name, data=None):
        p = os.path.join(files, name)
        if data is not None:
            with open(p, 'wb') as f:
                f.write(data)
        return p

    commands, same_bytes = [], []
    with open(fixture, 'rb') as f:
        goods = [('fixture-level9', f.read(), 9)] + [g for g in xyzfiles.good_files() if g[2] is not None]
    for name, data, level in goods:
        commands.append(round_trip(path(name + '.xyz', data), path(name + '-out.xyz'), level))
        same_bytes.append((name, data, path(name + '-out.xyz')))
    generic = goods[3][1]
    commands.append(generic_round_trip(path('generic.xyz', generic), path('generic-out.xyz')))
    commands.append(generic_round_trip(path('generic-by-magic.bin', generic), path('generic-magic-out.xyz')))

    b = xyzfiles.body(4, 4)
    stored = xyzfiles.xyz(4, 4, xyzfiles.stored(b))
    expected_errors = [('file-xyz-load', 'Invalid XYZ file: defective file length'),
                       ('file-xyz-load', 'Systemressourcen erschöpft.'),
                       ('file-xyz-load', 'Invalid XYZ file: defective file header')]
    commands.append(f'(file-xyz-load RUN-NONINTERACTIVE {scheme_string(path("cut.xyz", stored[:-7]))} "x")')
    commands.append(f'(file-xyz-load RUN-NONINTERACTIVE '
                    f'{scheme_string(path("huge.xyz", xyzfiles.header(65535, 65535) + stored[8:]))} "x")')
    commands.append(f'(file-xyz-load RUN-NONINTERACTIVE {scheme_string(path("short.xyz", stored[:6]))} "x")')

    # 40 x 30 of (200, 10, 10) with a rectangle of (10, 200, 10) at 10, 5, 20 x 10.
    rectangle = ("(gimp-context-set-foreground (list 200 10 10)) (gimp-drawable-edit-fill layer FILL-FOREGROUND)"
                 " (gimp-image-select-rectangle image CHANNEL-OP-REPLACE 10 5 20 10)")
    commands.append(rgb_image(40, 30, 'RGB-IMAGE',
                              rectangle + " (gimp-context-set-foreground (list 10 200 10))"
                                          " (gimp-drawable-edit-fill layer FILL-FOREGROUND) (gimp-selection-none image)",
                              [(path('rgb-two.xyz'), 0)]))
    commands.append(rgb_image(20, 20, 'RGB-IMAGE',
                              "(let loop ((i 0)) (if (< i 400) (begin (gimp-drawable-set-pixel layer (modulo i 20)"
                              " (quotient i 20) 3 (vector (modulo i 256) (quotient i 256) 7)) (loop (+ i 1)))))",
                              [(path('rgb-many.xyz'), 0)]))
    expected_errors.append(('file-xyz-save', TOO_MANY))
    commands.append(rgb_image(40, 30, 'RGBA-IMAGE',
                              rectangle + " (gimp-drawable-edit-clear layer) (gimp-selection-none image)",
                              [(path('rgba-zero.xyz'), 0), (path('rgba-refused.xyz'), 1)]))
    expected_errors.append(('file-xyz-save', TRANSPARENT))
    fixture_copy = path('indexed-alpha.xyz', goods[0][1])
    commands.append(f'(let* ((image (car (file-xyz-load RUN-NONINTERACTIVE {scheme_string(fixture_copy)} "x")))'
                    f' (layer (car (gimp-image-get-active-drawable image))))'
                    f' (gimp-layer-add-alpha layer) (gimp-image-select-rectangle image CHANNEL-OP-REPLACE 1 1 2 1)'
                    f' (gimp-drawable-edit-clear layer) (gimp-selection-none image)'
                    f' (file-xyz-save RUN-NONINTERACTIVE image layer {scheme_string(path("indexed-alpha-out.xyz"))}'
                    f' "x" 9 0) (gimp-image-delete image))')

    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, 'config'),
               XDG_CACHE_HOME=os.path.join(home, 'cache'), XDG_DATA_HOME=os.path.join(home, 'data'),
               GIMP2_DIRECTORY=profile)
    env.pop('DISPLAY', None)
    args = [gimp, '-i', '-d', '-f', '--no-splash']
    for c in commands:
        args += ['-b', c]
    args += ['-b', '(gimp-quit 0)']
    run = subprocess.run(args, env=env, capture_output=True, text=True, timeout=500)
    output = run.stdout + run.stderr
    print(output)

    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)

    check(run.returncode == 0, f'gimp-console ended with status {run.returncode}')
    check(not re.search(r'crash|terminated|segmentation', output, re.I), 'a plug-in crashed')
    for name, data, out in same_bytes:
        got = open(out, 'rb').read() if os.path.exists(out) else None
        check(got == data, f'{name}: exported {len(got) if got else "no"} bytes, not the {len(data)} opened')
    for out in ('generic-out.xyz', 'generic-magic-out.xyz'):
        got = open(path(out), 'rb').read() if os.path.exists(path(out)) else None
        check(got is not None and xyzfiles.decode(got)[1:] == xyzfiles.decode(generic)[1:],
              f'{out}: palette and indices differ from the file opened with gimp-file-load')
    errors = re.findall(r'Procedure execution of (\S+) failed: (.*?)\s*$', output, re.M)
    check(errors == expected_errors, f'failures {errors}, expected {expected_errors}')

    def decoded(name):
        return xyzfiles.decode(open(path(name), 'rb').read()) if os.path.exists(path(name)) else None

    two = decoded('rgb-two.xyz')
    inside = [x + 40 * y for y in range(5, 15) for x in range(10, 30)]
    check(two is not None and two[2][:2] == [(200, 10, 10), (10, 200, 10)]
          and all(two[3][i] == (1 if i in inside else 0) for i in range(40 * 30)),
          'rgb-two.xyz: not the two colours in first-seen order, the rectangle at index 1')
    zero = decoded('rgba-zero.xyz')
    check(zero is not None and zero[2][:2] == [(255, 0, 255), (200, 10, 10)]
          and all(zero[3][i] == (0 if i in inside else 1) for i in range(40 * 30)),
          'rgba-zero.xyz: the cleared rectangle not at index 0 (magenta), the rest not at index 1')
    check(not os.path.exists(path('rgb-many.xyz')) and not os.path.exists(path('rgba-refused.xyz')),
          'a refused export left a file')
    original, alpha = xyzfiles.decode(goods[0][1]), decoded('indexed-alpha-out.xyz')
    width = original[0]
    cleared = {1 + width, 2 + width}
    check(alpha is not None and alpha[2] == original[2]
          and all(alpha[3][i] == (0 if i in cleared else original[3][i]) for i in range(len(original[3]))),
          'indexed-alpha-out.xyz: colour map changed, or the cleared pixels not at index 0')

    for report in sorted(glob.glob(os.path.join(logs, '*'))) if logs else []:
        with open(report, errors='replace') as f:
            failures.append(f'sanitizer report {report}:\n{f.read()}')
    for f in failures:
        print('FAIL:', f)
    print(f'{len(failures)} failed')
    return 1 if failures else 0


sys.exit(main())
