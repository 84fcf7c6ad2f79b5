#!/usr/bin/python3
"""Drives the real program as a person would, in a private X server with a window manager.

    window_e2e.py --app build/app/vistrel2000 --out build/tests/e2e [--picture xyz|bmp]

Loads a background and a picture through the open dialog by typing their paths, drags the
picture against the left edge, steps y with the spin button, chooses a damaged file, and closes
the window with Alt+F4; then starts it a few more times. At every start the window must stand
centred on the screen, frame included; its hints must ask for a fixed size and a caption bar
without minimise and maximise buttons. Positions are checked on screenshots; the edits' texts and the failure
box are read through the accessibility bus (AT-SPI), as a screen reader reads them.
Exits 0 on success, 1 on a failed check, 77 when no X server (or a needed tool) is available.
Screenshots and the program's output are left in the --out folder. The picture is an XYZ file;
--picture bmp (or VISTREL_E2E_PICTURE=bmp) takes the same picture as a bitmap instead.
"""

import argparse
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import fixtures

SKIP = 77
SCREEN = (1024, 768)
WINDOW_TITLE = "Vistrel 2000"
CLIENT_SIZE = (336, 321)

# Layout of the window, client coordinates; children of the group box relative to it.
PANEL = (8, 8)
PANEL_SIZE = (320, 240)
CHANGE_BG_BTN = (207, 256, 121, 25)
CHANGE_PIC_BTN = (207, 288, 121, 25)
COORD_GROUP = (8, 254)
Y_UPDOWN = (168, 15, 17, 24)

COLOUR_TOLERANCE = 8
WAIT_S = 20
RESTARTS = 5

TRUNCATED_PNG_MESSAGE = ('This "Portable Network Graphics" image is invalid because the decoder '
                         'found an unexpected end of the file.')

TOOLS = ["Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "import", "convert", "dbus-run-session", "dbus-send"]
BUS_LAUNCHERS = ["/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"]


class CheckFailed(Exception):
    pass


class UnexpectedBox(Exception):
    """A failure box where none belongs: no point in waiting on."""


STARTED = time.monotonic()


def step(text):
    print(f"{time.monotonic() - STARTED:6.1f} s  {text}", flush=True)


def skip(reason):
    print(f"SKIP: {reason}")
    sys.exit(SKIP)


def poll(what, probe, timeout=WAIT_S):
    """Calls probe until it returns something true; fails naming what and the last answer."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            last = probe()
            if last:
                return last
        except (CheckFailed, RuntimeError) as e:  # RuntimeError: GLib.Error of an accessibility call
            last = e
        if time.monotonic() > deadline:
            raise CheckFailed(f"timed out after {timeout} s waiting for {what}; last: {last}")
        time.sleep(0.1)


class Shot:
    """One screenshot of the whole screen, as 8-bit RGB."""

    def __init__(self, rgb):
        self.rgb = rgb

    def pixel(self, x, y):
        i = (y * SCREEN[0] + x) * 3
        return tuple(self.rgb[i:i + 3])

    def save(self, path):
        subprocess.run(["convert", "-size", f"{SCREEN[0]}x{SCREEN[1]}", "-depth", "8", "rgb:-", path],
                       input=self.rgb, check=True, timeout=30)


def close_enough(a, b):
    return all(abs(p - q) <= COLOUR_TOLERANCE for p, q in zip(a, b))


class Session:
    def __init__(self, app, out, picture_kind):
        self.app_path = app
        self.out = out
        self.picture_kind = picture_kind
        self.processes = []
        self.home = tempfile.mkdtemp(prefix="vistrel-e2e-")
        self.env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "XDG_", "DISPLAY"))}
        runtime = os.path.join(self.home, "runtime")
        os.mkdir(runtime, 0o700)
        self.env.update(HOME=self.home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(self.home, "config"))
        self.app = None
        self.atspi = None
        self.origin = None

    # --- processes ---------------------------------------------------------------------------
    def start(self, args, **kw):
        with open(os.path.join(self.out, os.path.basename(args[0]) + ".log"), "wb") as log:
            proc = subprocess.Popen(args, env=kw.pop("env", self.env), stdout=log, stderr=subprocess.STDOUT,
                                    start_new_session=True, **kw)
        self.processes.append(proc)
        return proc

    def stop_all(self):
        for proc in reversed(self.processes):
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGTERM)
                    proc.wait(timeout=5)
                except (ProcessLookupError, subprocess.TimeoutExpired):
                    try:
                        os.killpg(proc.pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
        shutil.rmtree(self.home, ignore_errors=True)

    def run(self, *args, check=True):
        done = subprocess.run(list(args), env=self.env, capture_output=True, timeout=30)
        if check and done.returncode != 0:
            raise CheckFailed(f"{' '.join(args)}: {done.stderr.decode(errors='replace').strip()}")
        return done.stdout.decode(errors="replace")

    def start_x(self):
        read_end, write_end = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
                    "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read_end], [], [], 0.5)
            if ready:
                chunk = os.read(read_end, 16)
                if not chunk:
                    break
                number += chunk
        os.close(read_end)
        if not number.strip().isdigit():
            skip("no X server could be started (Xvfb gave no display number)")
        self.env["DISPLAY"] = ":" + number.strip().decode()
        os.environ["DISPLAY"] = self.env["DISPLAY"]

        self.start(["openbox"])
        poll("the window manager", lambda: "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                                                     check=False))

    def start_accessibility_bus(self):
        # Asking for its address starts the accessibility bus through D-Bus activation, as a
        # desktop session does; it ends with the private session bus.
        poll("the accessibility bus", lambda: "unix:" in self.run(
            "dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
            "org.a11y.Bus.GetAddress", check=False))
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        Atspi.init()
        self.atspi = Atspi

    def start_app(self):
        env = dict(self.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.app = self.start([self.app_path], env=env)

    # --- screen ------------------------------------------------------------------------------
    def screenshot(self):
        rgb = subprocess.run(["import", "-silent", "-window", "root", "-depth", "8", "rgb:-"], env=self.env,
                             capture_output=True, check=True, timeout=30).stdout
        if len(rgb) != SCREEN[0] * SCREEN[1] * 3:
            raise CheckFailed(f"screenshot has {len(rgb)} bytes")
        return Shot(rgb)

    def screen_point(self, client_x, client_y):
        return self.origin[0] + client_x, self.origin[1] + client_y

    def panel_point(self, panel_x, panel_y):
        return self.screen_point(PANEL[0] + panel_x, PANEL[1] + panel_y)

    def windows_named(self, name):
        found = self.run("xdotool", "search", "--onlyvisible", "--name", f"^{name}$", check=False)
        return [w for w in found.split()]

    def geometry(self, window):
        """Screen position and size of a window's client area. xwininfo, since xdotool's
        getwindowgeometry counts the frame of a reparenting window manager in twice."""
        info = {}
        for line in self.run("xwininfo", "-id", window).splitlines():
            key, _, value = line.strip().partition(":")
            info[key] = value.strip()
        return (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]),
                int(info["Width"]), int(info["Height"]))

    def frame_extents(self, window):
        """(left, right, top, bottom) of the frame the window manager reports, or None."""
        out = self.run("xprop", "-id", window, "-notype", "_NET_FRAME_EXTENTS", check=False)
        _, _, values = out.partition("=")
        parts = [int(v) for v in values.replace(",", " ").split() if v.isdigit()]
        return tuple(parts) if len(parts) == 4 else None

    def centred_client_origin(self, window):
        """Where the client area stands when the window, frame included, is centred on the screen."""
        extents = self.frame_extents(window)
        if extents is None:
            return None
        left, right, top, bottom = extents
        outer = (CLIENT_SIZE[0] + left + right, CLIENT_SIZE[1] + top + bottom)
        return (max(0, (SCREEN[0] - outer[0]) // 2) + left, max(0, (SCREEN[1] - outer[1]) // 2) + top)

    def expect_caption_hints(self, window):
        """The hints that ask for a caption bar with the close button only and a fixed size."""
        hints = self.run("xprop", "-id", window, "WM_NORMAL_HINTS", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS")
        size = f"{CLIENT_SIZE[0]} by {CLIENT_SIZE[1]}"
        for want in (f"minimum size: {size}", f"maximum size: {size}"):
            if want not in hints:
                raise CheckFailed(f"WM_NORMAL_HINTS lack {want!r}: {hints}")
        motif = [int(v, 16) for v in hints.split("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = ")[1].split("\n")[0].split(", ")]
        minimise, maximise = 0x8, 0x10
        if not motif[0] & 1 or motif[1] & (minimise | maximise):
            raise CheckFailed(f"_MOTIF_WM_HINTS allow minimising or maximising: {motif}")
        for action in ("_NET_WM_ACTION_MAXIMIZE", "_NET_WM_ACTION_RESIZE"):
            if action in hints:
                raise CheckFailed(f"the window manager allows {action}: {hints}")

    def start_centred(self):
        """Starts the program once more and waits until its window stands centred, then ends it."""
        self.start_app()
        try:
            def centred():
                windows = [w for w in self.windows_named(WINDOW_TITLE) if self.geometry(w)[2:] == CLIENT_SIZE]
                if len(windows) != 1:
                    return None
                want = self.centred_client_origin(windows[0])
                got = self.geometry(windows[0])[:2]
                if got != want:
                    raise CheckFailed(f"client area at {got}, centred it stands at {want}")
                return got
            return poll("the window centred on the screen", centred)
        finally:
            self.app.terminate()
            self.app.wait(timeout=WAIT_S)

    def click(self, screen_x, screen_y):
        self.run("xdotool", "mousemove", "--sync", str(screen_x), str(screen_y), "click", "1")

    def click_client_rect(self, rect):
        left, top, width, height = rect
        self.click(*self.screen_point(left + width // 2, top + height // 2))

    def active_window(self):
        return self.run("xdotool", "getactivewindow", check=False).strip()

    # --- accessibility -----------------------------------------------------------------------
    def app_accessible(self):
        desktop = self.atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == self.app.pid:
                app.set_cache_mask(self.atspi.Cache.NONE)
                app.clear_cache()
                return app
        raise CheckFailed("the program is not on the accessibility bus")

    def descendants(self, node, depth=0):
        yield node, depth
        if depth > 12:
            return
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                yield from self.descendants(child, depth + 1)

    def top_level(self, roles):
        app = self.app_accessible()
        return [app.get_child_at_index(i) for i in range(app.get_child_count())
                if app.get_child_at_index(i).get_role() in roles]

    def main_frame(self):
        # Qt presents a plain top-level widget as a filler.
        frames = [f for f in self.top_level({self.atspi.Role.FRAME, self.atspi.Role.WINDOW, self.atspi.Role.FILLER})
                  if f.get_name() == WINDOW_TITLE]
        if len(frames) != 1:
            raise CheckFailed(f"{len(frames)} main windows on the accessibility bus")
        return frames[0]

    def edit_texts(self):
        """The texts of the edits named "X =" and "Y =" (their labels), as a screen reader reads them."""
        texts = {}
        for node, _ in self.descendants(self.main_frame()):
            if node.get_role() in (self.atspi.Role.TEXT, self.atspi.Role.ENTRY) and node.get_name() in ("X =", "Y ="):
                texts[node.get_name()[0]] = self.atspi.Text.get_text(node, 0, -1)
        return texts.get("X"), texts.get("Y")

    def failure_box(self):
        """(caption, texts of its labels) of the open failure box, or None."""
        boxes = [b for b in self.top_level({self.atspi.Role.ALERT, self.atspi.Role.DIALOG})
                 if b.get_name() == WINDOW_TITLE]
        if not boxes:
            return None
        labels = [n.get_name() for n, _ in self.descendants(boxes[0])
                  if n.get_role() == self.atspi.Role.LABEL and n.get_name()]
        return boxes[0].get_name(), labels

    def dump_tree(self, path):
        with open(path, "w") as f:
            for node, depth in self.descendants(self.app_accessible()):
                f.write(f"{'  ' * depth}{node.get_role_name()} {node.get_name()!r}\n")

    # --- checks ------------------------------------------------------------------------------
    def expect_edits(self, x, y, what):
        def probe():
            texts = self.edit_texts()
            if texts != (x, y):
                raise CheckFailed(f"edits read X {texts[0]!r}, Y {texts[1]!r}")
            return True
        poll(f"the edits to read X {x}, Y {y} {what}", probe)

    def picture_mismatches(self, shot, left, top):
        """Checks the picture drawn with its top-left corner at panel (left, top) over the
        background; returns the list of probes that disagree."""
        width, height = fixtures.PICTURE_SIZE
        probes = [(1, 0), (width - 1, 0), (24, 1), (0, 32), (width - 1, 32), (24, height - 1),
                  (width - 1, height - 1), (1, height - 1),
                  (7, 7), (0, height - 1),  # key colour: the background shows through
                  (-1, 20), (width, 20), (10, -1), (10, height)]  # just outside
        bad = []
        for px, py in probes:
            panel_x, panel_y = left + px, top + py
            if not (0 <= panel_x < PANEL_SIZE[0] and 0 <= panel_y < PANEL_SIZE[1]):
                continue
            inside = 0 <= px < width and 0 <= py < height
            want = fixtures.picture_colour(px, py) if inside else None
            if want is None:
                want = fixtures.background_colour(panel_x, panel_y, *PANEL_SIZE)
            got = shot.pixel(*self.panel_point(panel_x, panel_y))
            if not close_enough(got, want):
                bad.append(f"picture ({px},{py}) at panel ({panel_x},{panel_y}): {got}, want {want}")
        return bad

    def expect_picture(self, left, top, what, save_as):
        def probe():
            box = self.failure_box()
            if box:
                raise UnexpectedBox(f"a failure box instead of the picture at panel ({left},{top}) {what}: {box}")
            shot = self.screenshot()
            bad = self.picture_mismatches(shot, left, top)
            if bad:
                raise CheckFailed("; ".join(bad))
            return shot
        shot = poll(f"the picture at panel ({left},{top}) {what}", probe)
        shot.save(os.path.join(self.out, save_as))

    def choose_file(self, button, title, path):
        """Clicks the button, types the full path into the open dialog's file-name box, confirms."""
        self.click_client_rect(button)
        dialog = poll(f'the open dialog "{title}"', lambda: self.windows_named(title))[0]
        poll(f'the open dialog "{title}" to be active', lambda: self.active_window() == dialog)
        self.run("xdotool", "key", "--clearmodifiers", "ctrl+a")
        self.run("xdotool", "type", "--delay", "8", path)
        self.run("xdotool", "key", "Return")
        poll(f'the open dialog "{title}" to close', lambda: not self.windows_named(title))

    # --- the road ----------------------------------------------------------------------------
    def write_fixtures(self):
        paths = {}
        for name, data in (("background.png", fixtures.png_bytes()),
                           ("picture.xyz", fixtures.xyz_bytes()),
                           ("picture.bmp", fixtures.bmp_bytes()),
                           ("damaged.png", fixtures.truncated_png_bytes())):
            paths[name] = os.path.join(self.out, name)
            with open(paths[name], "wb") as f:
                f.write(data)
        return paths

    def road(self):
        files = self.write_fixtures()
        step(f"starting {self.app_path} with a {self.picture_kind.upper()} picture")
        self.start_app()
        # The program may still move its window once the window manager has framed it: wait
        # until two looks in a row find it at the same place, showing the black screen area.
        last = [None]

        def window_settled():
            windows = [w for w in self.windows_named(WINDOW_TITLE) if self.geometry(w)[2:] == CLIENT_SIZE]
            if len(windows) != 1:
                return None
            geometry = self.geometry(windows[0])
            settled, last[0] = geometry == last[0], geometry
            if not settled:
                return None
            self.origin = geometry[:2]
            shot = self.screenshot()
            black = all(shot.pixel(*self.panel_point(x, y)) == (0, 0, 0) for x, y in ((1, 1), (160, 120), (318, 238)))
            return windows[0] if black and self.geometry(windows[0]) == geometry else None
        window = poll("the main window, settled, with its black screen area", window_settled)
        step(f"window shown, its client area at {self.origin[0]},{self.origin[1]}")
        want = self.centred_client_origin(window)
        if self.origin != want:
            raise CheckFailed(f"window not centred: client area at {self.origin}, centred at {want}")
        self.expect_caption_hints(window)
        self.expect_edits("160", "120", "at start")
        self.dump_tree(os.path.join(self.out, "accessible-tree.txt"))

        step("1. the background, 640 x 480, is drawn scaled down to the whole 320 x 240 area")
        self.choose_file(CHANGE_BG_BTN, "Choose a background Image", files["background.png"])

        def background_drawn():
            shot = self.screenshot()
            bad = [f"panel ({x},{y}): {shot.pixel(*self.panel_point(x, y))}"
                   for x, y in ((10, 10), (309, 229), (80, 60), (240, 60), (80, 180), (240, 180))
                   if not close_enough(shot.pixel(*self.panel_point(x, y)),
                                       fixtures.background_colour(x, y, *PANEL_SIZE))]
            if bad:
                raise CheckFailed("; ".join(bad))
            return shot
        poll("the background scaled to 320 x 240", background_drawn).save(os.path.join(self.out, "1-background.png"))

        step("2. the picture, 48 x 64, stands centred: left 160 - 24 = 136, top 120 - 32 = 88")
        self.choose_file(CHANGE_PIC_BTN, "Choose Picture to show", files["picture." + self.picture_kind])
        self.expect_picture(136, 88, "after loading", "2-picture-centred.png")
        self.expect_edits("160", "120", "after loading the picture")

        step("3. dragged to 5 px from the left edge, it snaps flush (left 0); X shows 0 + 24")
        # Left button pressed at 14,12 inside the picture.
        anchor = (14, 12)
        press = self.panel_point(136 + anchor[0], 88 + anchor[1])
        self.run("xdotool", "mousemove", "--sync", *map(str, press), "mousedown", "1")
        for panel_x in (130, 100, 60, 30, anchor[0] + 5):
            self.run("xdotool", "mousemove", "--sync", *map(str, self.panel_point(panel_x, 88 + anchor[1])))
        self.run("xdotool", "mouseup", "1")
        self.expect_edits("24", "120", "after the drag")
        self.expect_picture(0, 88, "snapped to the left edge", "3-dragged-snapped.png")

        step("4. the upper arrow of the y spin button: Y 121, the picture one pixel lower")
        spin_left, spin_top, spin_width, spin_height = Y_UPDOWN
        self.click(*self.screen_point(COORD_GROUP[0] + spin_left + spin_width // 2,
                                      COORD_GROUP[1] + spin_top + spin_height // 4))
        self.expect_edits("24", "121", "after the upper arrow")
        self.expect_picture(0, 89, "one pixel lower", "4-spin-up.png")

        step("5. a damaged file as the picture: the failure box, then everything as it was")
        self.choose_file(CHANGE_PIC_BTN, "Choose Picture to show", files["damaged.png"])
        box = poll("the failure box", self.failure_box)
        self.screenshot().save(os.path.join(self.out, "5-failure-box.png"))
        if box != (WINDOW_TITLE, [TRUNCATED_PNG_MESSAGE]):
            raise CheckFailed(f"failure box reads {box}, want caption {WINDOW_TITLE!r} and text "
                              f"{TRUNCATED_PNG_MESSAGE!r}")
        box_window = poll("the failure box's window", lambda: [w for w in self.windows_named(WINDOW_TITLE)
                                                               if self.geometry(w)[2:] != CLIENT_SIZE])[0]
        poll("the failure box to be active", lambda: self.active_window() == box_window)
        self.run("xdotool", "key", "Return")
        poll("the failure box to close", lambda: self.failure_box() is None)
        self.expect_picture(0, 89, "after the failed load", "6-after-failure.png")
        self.expect_edits("24", "121", "after the failed load")

        step("6. Alt+F4 closes the window; the program ends with exit code 0")
        self.run("xdotool", "windowactivate", "--sync", window)
        self.run("xdotool", "key", "--clearmodifiers", "alt+F4")
        try:
            code = self.app.wait(timeout=WAIT_S)
        except subprocess.TimeoutExpired:
            raise CheckFailed("the program did not end after Alt+F4")
        if code != 0:
            raise CheckFailed(f"exit code {code}, want 0")

        # Whether the window manager's frame is known when the window is first activated varies
        # from start to start; the window must stand centred either way.
        step(f"7. {RESTARTS} more starts: each time the window stands centred, frame included")
        for _ in range(RESTARTS):
            self.start_centred()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--picture", choices=("xyz", "bmp"), default=os.environ.get("VISTREL_E2E_PICTURE", "xyz"))
    parser.add_argument("--inside-bus", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()

    missing = [t for t in TOOLS if shutil.which(t) is None]
    if not any(os.access(p, os.X_OK) for p in BUS_LAUNCHERS):
        missing.append("at-spi-bus-launcher")
    try:
        import gi
        gi.require_version("Atspi", "2.0")
    except (ImportError, ValueError):
        missing.append("python3-gi with gir1.2-atspi-2.0")
    if missing:
        skip("missing " + ", ".join(missing) + " (scripts/setup installs them)")

    if not args.inside_bus:
        # A private session bus that ends with this run.
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__),
                                       "--inside-bus", "--app", os.path.abspath(args.app),
                                       "--out", os.path.abspath(args.out), "--picture", args.picture])

    os.makedirs(args.out, exist_ok=True)
    for old in os.listdir(args.out):
        if old.endswith((".png", ".log", ".txt")):
            os.remove(os.path.join(args.out, old))
    session = Session(args.app, args.out, args.picture)
    try:
        session.start_x()
        session.start_accessibility_bus()
        session.road()
    except (CheckFailed, UnexpectedBox) as e:
        print(f"FAIL: {e}")
        try:
            session.screenshot().save(os.path.join(args.out, "failure.png"))
            print(f"screen at the failure: {os.path.join(args.out, 'failure.png')}")
        except Exception:
            pass
        return 1
    finally:
        session.stop_all()
    print(f"passed; screenshots in {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
