#!/usr/bin/env python3
"""The XYZ gdk-pixbuf loader as GTK programs use it, through GdkPixbuf itself:

    check_loader.py BUILD_DIR SCRATCH_DIR QUERY_LOADERS SYSTEM_LOADER_DIR [SANITIZER_LOG_DIR]

Installs the loader and the MIME type into a scratch prefix, writes a loaders.cache there with
gdk-pixbuf-query-loaders (the system's loaders and ours) and runs itself again with
GDK_PIXBUF_MODULE_FILE and XDG_DATA_DIRS naming them: Debian's gdk-pixbuf picks a loader by the
MIME type GIO sees in the file, so the type must be known. The loader, which runs inside every
GTK program that opens a picture, must link no Qt library. Then:
 - every good file loads from its name, and through a GdkPixbufLoader fed in pieces of 1 and of
   4096 bytes, with the pixels that Python's zlib decodes from it (RGB, no alpha); size-prepared
   comes once with the header's size, as soon as 8 bytes reach the loader (a GdkPixbufLoader not
   told the type holds back the first 4096); gdk_pixbuf_loader_set_size() gets that size;
   gdk_pixbuf_get_file_info() tells the size;
 - every damaged file (built here) ends in a GError of gdk-pixbuf's domain with its code and the
   codec's message, fed whole and in pieces, without a crash; data past what its header allows
   is refused while it is still being fed;
 - a picture of at most 256 colours saves as XYZ (with the level asked for), one of more does not;
 - gdk-pixbuf-thumbnailer makes a PNG thumbnail of an XYZ file, and fails cleanly on a damaged one.
With SANITIZER_LOG_DIR (the sanitizer build, the loader preloaded with its runtime), a report
written there fails the test."""
import glob
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import xyzfiles  # noqa: E402

CORRUPT, MEMORY, FAILED = 'CORRUPT_IMAGE', 'INSUFFICIENT_MEMORY', 'FAILED'
HEADER = 'Invalid XYZ file: defective file header'
PALETTE = 'Invalid XYZ file: defective color palette'
LENGTH = 'Invalid XYZ file: defective file length'


def prepare(build, scratch, query_loaders, system_dir):
    shutil.rmtree(scratch, ignore_errors=True)
    prefix = os.path.join(scratch, 'prefix')
    for component in ('mime', 'gdkpixbuf'):
        subprocess.run(['cmake', '--install', build, '--prefix', prefix, '--component', component],
                       check=True, stdout=subprocess.DEVNULL)
    ours = glob.glob(os.path.join(prefix, 'lib', '**', 'libpixbufloader-xyz.so'), recursive=True)
    if len(ours) != 1:
        raise SystemExit(f'libpixbufloader-xyz.so not installed once under {prefix}: {ours}')
    subprocess.run(['update-mime-database', os.path.join(prefix, 'share', 'mime')], check=True,
                   stdout=subprocess.DEVNULL)
    cache = subprocess.run([query_loaders] + sorted(glob.glob(os.path.join(system_dir, '*.so'))) + ours,
                           check=True, capture_output=True, text=True).stdout
    if '"image/x-xyz"' not in cache:
        raise SystemExit('gdk-pixbuf-query-loaders does not list image/x-xyz:\n' + cache)
    module_file = os.path.join(scratch, 'loaders.cache')
    with open(module_file, 'w') as f:
        f.write(cache)
    libraries = subprocess.run(['ldd', ours[0]], check=True, capture_output=True, text=True).stdout
    if 'libQt' in libraries:
        raise SystemExit(f'{ours[0]} links Qt:\n{libraries}')
    files = os.path.join(scratch, 'files')
    os.makedirs(files)
    home = os.path.join(scratch, 'home')
    os.makedirs(home)
    return dict(os.environ, GDK_PIXBUF_MODULE_FILE=module_file, XDG_DATA_HOME=home,
                XDG_CACHE_HOME=os.path.join(home, 'cache'), GIO_USE_VFS='local',
                XDG_DATA_DIRS=os.path.join(prefix, 'share') + ':/usr/local/share:/usr/share')


class Checks:
    def __init__(self, files):
        import gi
        gi.require_version('GdkPixbuf', '2.0')
        from gi.repository import GdkPixbuf, GLib
        self.GdkPixbuf, self.GLib = GdkPixbuf, GLib
        self.files = files
        self.failures = []
        self.count = 0

    def check(self, condition, what):
        self.count += 1
        if not condition:
            self.failures.append(what)
            print('FAIL:', what)

    def write(self, name, data):
        path = os.path.join(self.files, name)
        with open(path, 'wb') as f:
            f.write(data)
        return path

    def rows(self, pixbuf):
        data = pixbuf.get_pixels()
        stride, width = pixbuf.get_rowstride(), pixbuf.get_width()
        return [bytes(data[y * stride:y * stride + 3 * width]) for y in range(pixbuf.get_height())]

    def same_picture(self, pixbuf, data, what):
        width, height, _, _ = xyzfiles.decode(data)
        self.check((pixbuf.get_width(), pixbuf.get_height(), pixbuf.get_n_channels(), pixbuf.get_has_alpha(),
                    pixbuf.get_bits_per_sample()) == (width, height, 3, False, 8),
                   f'{what}: {pixbuf.get_width()} x {pixbuf.get_height()}, {pixbuf.get_n_channels()} channels, '
                   f'alpha {pixbuf.get_has_alpha()}; expected {width} x {height} RGB')
        self.check(self.rows(pixbuf) == xyzfiles.rgb_rows(data), f'{what}: pixels differ from zlib\'s decoding')

    def feed(self, data, piece, loader=None, on_size=None):
        """Feeds data in pieces; answers (pixbuf or None, error or None, bytes offered at the error,
        sizes told with the bytes offered then)."""
        loader = loader or self.GdkPixbuf.PixbufLoader()
        told, offered = [], [0]

        def size_prepared(_loader, width, height):
            told.append((width, height, offered[0]))
            if on_size:
                on_size(_loader, width, height)
        loader.connect('size-prepared', size_prepared)
        try:
            for at in range(0, len(data), piece):
                offered[0] += len(data[at:at + piece])
                loader.write(data[at:at + piece])
        except self.GLib.Error as error:
            try:
                loader.close()
            except self.GLib.Error:
                pass
            return None, error, offered[0], told
        try:
            loader.close()
        except self.GLib.Error as error:
            return None, error, None, told
        return loader.get_pixbuf(), None, None, told

    def expect_error(self, error, code, message, what):
        if error is None:
            self.check(False, f'{what}: loaded, expected {code} "{message}"')
            return
        want = getattr(self.GdkPixbuf.PixbufError, code)
        self.check(error.matches(self.GdkPixbuf.pixbuf_error_quark(), want) and error.message.endswith(message),
                   f'{what}: {error.domain} {error.code} "{error.message}", expected {code} "{message}"')

    def good_files(self):
        for name, data, _ in xyzfiles.good_files():
            width, height, _, _ = xyzfiles.decode(data)
            path = self.write(name + '.xyz', data)
            self.same_picture(self.GdkPixbuf.Pixbuf.new_from_file(path), data, f'{name} from its file')
            info = self.GdkPixbuf.Pixbuf.get_file_info(path)
            self.check(info[0] is not None and info[0].get_name() == 'xyz' and info[1:] == (width, height),
                       f'{name}: file info {info}')
            # A loader that is told the type hands each piece on at once; one that is not gathers
            # the first 4096 bytes to tell the type by.
            for piece, typed in ((1, True), (4096, True), (1, False), (4096, False)):
                if piece == 1 and len(data) > 200000:
                    continue
                loader = self.GdkPixbuf.PixbufLoader.new_with_type('xyz') if typed else None
                pixbuf, error, _, told = self.feed(data, piece, loader)
                what = f'{name} in pieces of {piece}' + (', type told' if typed else '')
                if error:
                    self.check(False, f'{what}: {error.message}')
                    continue
                self.same_picture(pixbuf, data, what)
                first = 8 if typed else min(4096, len(data))
                self.check(len(told) == 1 and told[0][:2] == (width, height) and first <= told[0][2] < first + piece,
                           f'{what}: size-prepared {told}, expected once with {width} x {height} at byte {first}')
            # A size asked for in size-prepared, as viewers ask for a thumbnail.
            pixbuf, error, _, _ = self.feed(data, 4096,
                                            on_size=lambda loader, w, h: loader.set_size(2 * w, 2 * h))
            self.check(error is None and (pixbuf.get_width(), pixbuf.get_height()) == (2 * width, 2 * height),
                       f'{name} at twice its size: {error or (pixbuf.get_width(), pixbuf.get_height())}')

    def damaged_files(self):
        b = xyzfiles.body(4, 4)
        good = xyzfiles.xyz(4, 4, __import__('zlib').compress(b, 9))
        stored = xyzfiles.xyz(4, 4, xyzfiles.stored(b))
        endless = xyzfiles.header(16, 16) + b'\x78\x01' + b'\x00\x00\x00\xff\xff' * 80000
        bound = 8 + 6 + 2 * (768 + 256) + 65536
        cases = [
            ('header cut at 5 bytes', good[:5], CORRUPT, HEADER),
            ('magic XYZ2', xyzfiles.header(4, 4, b'XYZ2') + good[8:], CORRUPT, HEADER),
            ('width 0', xyzfiles.header(0, 4) + good[8:], CORRUPT, 'XYZ file without pixels: width or height is 0'),
            ('65535 x 65535', xyzfiles.header(65535, 65535) + good[8:], MEMORY, 'Systemressourcen erschöpft.'),
            ('cut in the palette', stored[:8 + 7 + 500], CORRUPT, PALETTE),
            ('cut in the pixels', stored[:-7], CORRUPT, LENGTH),
            ('wrong Adler-32', good[:-1] + bytes([good[-1] ^ 0x55]), CORRUPT, 'Fehler'),
            ('zlib header damaged', good[:8] + b'\x78\x00' + good[10:], CORRUPT, 'Fehler'),
            ('empty stored blocks without end', endless, CORRUPT, PALETTE),
        ]
        for name, data, code, message in cases:
            for piece in (1, 4096, len(data)):
                if piece == 1 and len(data) > 100000:
                    continue
                _, error, offered, _ = self.feed(data, piece, self.GdkPixbuf.PixbufLoader.new_with_type('xyz'))
                self.expect_error(error, code, message, f'{name}, pieces of {piece}')
                if name == 'empty stored blocks without end' and piece == 4096:
                    self.check(offered is not None and bound < offered <= bound + 4096,
                               f'{name}: refused after {offered} bytes, expected just past {bound}')
            # From a file, where the MIME type names the loader (not for a magic that is not ours).
            if data[:4] == b'XYZ1' and len(data) >= 8:
                path = self.write('damaged.xyz', data)
                try:
                    self.GdkPixbuf.Pixbuf.new_from_file(path)
                    self.check(False, f'{name} from its file: loaded')
                except self.GLib.Error as error:
                    self.expect_error(error, code, message, f'{name} from its file')

    def saving(self):
        width, height = 20, 10
        few = bytes(c for i in range(width * height) for c in ((i % 7) * 30, 9, 200, 255))
        pixbuf = self.GdkPixbuf.Pixbuf.new_from_bytes(self.GLib.Bytes.new(few), self.GdkPixbuf.Colorspace.RGB,
                                                      True, 8, width, height, width * 4)
        ok, data = pixbuf.save_to_bufferv('xyz', ['compression'], ['1'])
        self.check(ok and data[:8] == xyzfiles.header(width, height) and data[9] >> 6 == 0,
                   'saved at level 1: header and FLG level')
        if ok:
            w, h, palette, indices = xyzfiles.decode(data)
            self.check(all(palette[indices[i]] == ((i % 7) * 30, 9, 200) for i in range(w * h))
                       and list(indices[:7]) == list(range(7)), 'saved: each pixel its colour, in first-seen order')
            reread = self.GdkPixbuf.PixbufLoader.new_with_type('xyz')
            reread.write(data)
            reread.close()
            self.check(self.rows(reread.get_pixbuf()) == xyzfiles.rgb_rows(data), 'saved file reads back')
        many = bytes(c for i in range(300) for c in (i & 255, i >> 8, 0))
        pixbuf = self.GdkPixbuf.Pixbuf.new_from_bytes(self.GLib.Bytes.new(many), self.GdkPixbuf.Colorspace.RGB,
                                                      False, 8, 300, 1, 900)
        for keys, values, code, message in (
                ([], [], FAILED, 'XYZ holds at most 256 colours: the image has more; reduce its colours first'),
                (['compression'], ['12'], 'BAD_OPTION',
                 'XYZ compression must be a whole number from 0 to 9, not "12"')):
            try:
                pixbuf.save_to_bufferv('xyz', keys, values)
                self.check(False, f'saving {message}: saved')
            except self.GLib.Error as error:
                self.expect_error(error, code, message, 'saving')

    def thumbnailer(self):
        name, data, _ = xyzfiles.good_files()[-1]  # 40 x 30
        out = os.path.join(self.files, 'thumbnail.png')
        run = subprocess.run(['gdk-pixbuf-thumbnailer', '-s', '16', self.write('thumb.xyz', data), out],
                             capture_output=True, text=True)
        self.check(run.returncode == 0, f'thumbnailer: status {run.returncode} {run.stderr}')
        if run.returncode == 0:
            with open(out, 'rb') as f:
                self.check(f.read(8) == b'\x89PNG\r\n\x1a\n', 'thumbnail is a PNG')
            thumbnail = self.GdkPixbuf.Pixbuf.new_from_file(out)
            self.check((thumbnail.get_width(), thumbnail.get_height()) == (16, 12),
                       f'thumbnail {thumbnail.get_width()} x {thumbnail.get_height()}, expected 16 x 12')
        bad = self.write('thumb-bad.xyz', data[:len(data) // 2])
        run = subprocess.run(['gdk-pixbuf-thumbnailer', '-s', '16', bad, out + '2'], capture_output=True, text=True)
        self.check(run.returncode > 0 and not os.path.exists(out + '2'),
                   f'thumbnailer on a damaged file: status {run.returncode}, expected a failure, not a signal')


def main():
    if len(sys.argv) == 3 and sys.argv[1] == '--checks':
        checks = Checks(sys.argv[2])
        for part in (checks.good_files, checks.damaged_files, checks.saving, checks.thumbnailer):
            part()
        print(f'{checks.count - len(checks.failures)} passed, {len(checks.failures)} failed')
        return 1 if checks.failures else 0
    build, scratch, query_loaders, system_dir = sys.argv[1:5]
    logs = sys.argv[5] if len(sys.argv) > 5 else None
    if logs:
        shutil.rmtree(logs, ignore_errors=True)
        os.makedirs(logs)
    env = prepare(build, scratch, query_loaders, system_dir)
    status = subprocess.run([sys.executable, __file__, '--checks', os.path.join(scratch, 'files')], env=env).returncode
    reports = sorted(glob.glob(os.path.join(logs, '*'))) if logs else []
    for report in reports:
        with open(report, errors='replace') as f:
            print(f'sanitizer report {report}:\n{f.read()}')
    return 1 if status or reports else 0


sys.exit(main())
