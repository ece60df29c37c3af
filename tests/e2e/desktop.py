# SPDX-License-Identifier: GPL-3.0-or-later
"""A private desktop for one end-to-end case: an X server, a session bus, the program under test, real input.

Everything a case learns about the program it learns from outside: window titles and geometry from the X server,
pixels from the screen, field texts through the program's accessibility interface (AT-SPI), files from the disk,
and the exit code of the process.
"""

import os
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import zlib

from Xlib import X, Xatom, display as xdisplay
from Xlib.protocol import event as xevent

SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 1024
STEP_TIMEOUT = 20.0  # seconds; generous, since a loaded two-core machine can be slow, but we poll


class Failure(Exception):
    """A case found the program behaving other than expected."""


def wait_for(what, probe, timeout=STEP_TIMEOUT, interval=0.05):
    """Polls probe() until it returns something true and returns that; fails naming what was awaited."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except Failure:
            raise
        except Exception as error:  # a window or accessible object may vanish while we look
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(interval)


def expect(condition, message):
    if not condition:
        raise Failure(message)


def _start_group(args, **kwargs):
    # Each helper process leads its own process group, so cleaning up also ends whatever it started.
    return subprocess.Popen(args, start_new_session=True, **kwargs)


def _end_group(process, grace=3.0):
    if process is None or process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(grace)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()


class Desktop:
    """Xvfb without a window manager plus a private session bus; used as a context manager."""

    def __init__(self, program, languages, artifacts):
        self.program = program
        self.languages = languages
        self.artifacts = artifacts
        self.folder = None
        self.xvfb = self.bus = self.app = None
        self.display_name = None
        self.x = None
        self.a11y = None
        self.env = None
        self.app_output = None
        self.log = None

    # -- life cycle -------------------------------------------------------------------------------------------

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, kind, value, traceback):
        if kind is not None and self.x is not None:
            self.save_screenshot("failure")
        self.close()
        return False

    def _start(self):
        self.folder = tempfile.mkdtemp(prefix="vitrack-e2e-")
        self.root = os.path.join(self.folder, "program")
        os.mkdir(self.root)

        # Xvfb picks a free display number itself and tells us which.
        read_end, write_end = os.pipe()
        self.xvfb = _start_group(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                  f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24", "-nolisten", "tcp", "-noreset"],
                                 pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + STEP_TIMEOUT
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                raise Failure("Xvfb did not report a display number")
            number += chunk
        os.close(read_end)
        self.display_name = ":" + number.decode().strip()

        self.env = dict(os.environ)
        for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_ACCESSIBILITY",
                     "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"):
            self.env.pop(name, None)
        runtime = os.path.join(self.folder, "runtime")
        os.mkdir(runtime, 0o700)
        self.env.update({
            "DISPLAY": self.display_name,
            # The accessibility bus keeps its socket here: a folder of this case alone, so parallel cases never
            # meet on one bus.
            "XDG_RUNTIME_DIR": runtime,
            # The fights the program keeps go to a folder of this case too, never to the home of whoever runs it.
            "XDG_STATE_HOME": os.path.join(self.folder, "state"),
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "NO_AT_BRIDGE": "0",
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
        })
        # Services that the bus starts (the accessibility bus and its registry) inherit this environment.
        self.bus = _start_group(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                                env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        address = self.bus.stdout.readline().strip()
        if not address:
            raise Failure("the session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        # The accessibility library connects once per process, to the bus named in our own environment.
        for name in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[name] = self.env[name]
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        self.x = xdisplay.Display(self.display_name)

    def close(self):
        _end_group(self.app)
        if self.app_output:
            self.app_output.close()
            self.app_output = None
            self.log = self.program_log()
        if self.x is not None:
            try:
                self.x.close()
            except Exception:
                pass
            self.x = None
        _end_group(self.bus)
        _end_group(self.xvfb)
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)

    # -- the program folder -----------------------------------------------------------------------------------

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def lay_out(self, translations=True, files=None):
        """Copies the program, its download module and the translations into the program folder, and writes the
        given files."""
        shutil.copy2(self.program, self.path("vitrack"))
        shutil.copy2(os.path.join(os.path.dirname(self.program), "vitrack-download.so"),
                     self.path("vitrack-download.so"))
        if translations:
            os.makedirs(self.path("languages"), exist_ok=True)
            for name in os.listdir(self.languages):
                if name.endswith(".po"):
                    shutil.copy2(os.path.join(self.languages, name), self.path("languages", name))
        for name, content in (files or {}).items():
            os.makedirs(os.path.dirname(self.path(name)), exist_ok=True)
            with open(self.path(name), "wb") as file:
                file.write(content.encode("utf-8") if isinstance(content, str) else content)

    def read(self, name):
        with open(self.path(name), "rb") as file:
            return file.read()

    def ini(self, name):
        """The sections of an INI file of the program folder, as dictionaries with keys as written."""
        sections, current = {}, None
        for line in self.read(name).decode("utf-8", "replace").splitlines():
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                current = sections.setdefault(line[1:-1], {})
            elif "=" in line and current is not None and not line.startswith(";"):
                key, value = line.split("=", 1)
                current[key.strip()] = value.strip()
        return sections

    # -- the program ------------------------------------------------------------------------------------------

    def start_program(self):
        from accessibility import Accessibility
        # The registry of the accessibility bus runs before the program, so the program registers at once.
        self.a11y = Accessibility()
        self.app_output = open(os.path.join(self.folder, "program.log"), "wb")
        self.app = _start_group([self.path("vitrack")], cwd=self.folder, env=self.env,
                                stdout=self.app_output, stderr=subprocess.STDOUT)
        self.a11y.attach(self.app.pid, lambda: self.app.poll() is None)

    def wait_exit(self, timeout=STEP_TIMEOUT):
        wait_for("the program to end", lambda: self.app.poll() is not None, timeout)
        return self.app.returncode

    def program_log(self):
        if self.log is not None:
            return self.log
        try:
            with open(os.path.join(self.folder, "program.log"), "rb") as file:
                return file.read().decode("utf-8", "replace")
        except OSError:
            return ""

    # -- windows ----------------------------------------------------------------------------------------------

    def _title(self, window):
        for atom in (self.x.intern_atom("_NET_WM_NAME"), Xatom.WM_NAME):
            prop = window.get_full_property(atom, X.AnyPropertyType)
            if prop and prop.value:
                value = prop.value
                return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)
        return ""

    def windows(self):
        """The mapped top-level windows: (window, title, x, y, width, height)."""
        result = []
        for window in self.x.screen().root.query_tree().children:
            try:
                if window.get_attributes().map_state != X.IsViewable:
                    continue
                geometry = window.get_geometry()
                if geometry.width < 20 or geometry.height < 20:
                    continue
                result.append((window, self._title(window), geometry.x, geometry.y, geometry.width,
                               geometry.height))
            except Exception:
                continue
        return result

    def window(self, title, exact=True, timeout=STEP_TIMEOUT):
        """Waits until a window with this title (or one starting with it) is shown and returns its entry."""
        def probe():
            for entry in self.windows():
                if entry[1] == title or (not exact and entry[1].startswith(title)):
                    return entry
            return None
        return wait_for(f'a window titled "{title}"', probe, timeout)

    def window_gone(self, title, exact=True, timeout=STEP_TIMEOUT):
        wait_for(f'the window "{title}" to close', lambda: not any(
            entry[1] == title or (not exact and entry[1].startswith(title)) for entry in self.windows()), timeout)

    def send_close(self, window):
        """Asks the window to close as a window manager's close button does: WM_DELETE_WINDOW."""
        protocols = self.x.intern_atom("WM_PROTOCOLS")
        delete = self.x.intern_atom("WM_DELETE_WINDOW")
        message = xevent.ClientMessage(window=window, client_type=protocols,
                                       data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        self.x.flush()

    def pixel(self, x, y):
        image = self.x.screen().root.get_image(x, y, 1, 1, X.ZPixmap, 0xFFFFFFFF)
        blue, green, red = image.data[0], image.data[1], image.data[2]
        return red, green, blue

    def save_screenshot(self, name):
        """Writes the whole screen as a PNG into the artifacts folder, for a person looking into a failure."""
        try:
            os.makedirs(self.artifacts, exist_ok=True)
            image = self.x.screen().root.get_image(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, X.ZPixmap, 0xFFFFFFFF)
            data = image.data if isinstance(image.data, bytes) else bytes(image.data)
            rows = bytearray()
            for y in range(SCREEN_HEIGHT):
                rows.append(0)
                line = data[y * SCREEN_WIDTH * 4:(y + 1) * SCREEN_WIDTH * 4]
                pixels = bytearray(SCREEN_WIDTH * 3)
                pixels[0::3], pixels[1::3], pixels[2::3] = line[2::4], line[1::4], line[0::4]
                rows += pixels

            def chunk(kind, body):
                return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
            png = (b"\x89PNG\r\n\x1a\n"
                   + chunk(b"IHDR", struct.pack(">IIBBBBB", SCREEN_WIDTH, SCREEN_HEIGHT, 8, 2, 0, 0, 0))
                   + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))
            path = os.path.join(self.artifacts, name + ".png")
            with open(path, "wb") as file:
                file.write(png)
            return path
        except Exception:
            return None

    # -- input ------------------------------------------------------------------------------------------------

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True, timeout=STEP_TIMEOUT)

    def click(self, x, y, button=1):
        self.xdotool("mousemove", x, y, "click", button)

    def double_click(self, x, y):
        self.xdotool("mousemove", x, y, "click", "--repeat", 2, "--delay", 80, 1)

    def move(self, x, y):
        self.xdotool("mousemove", x, y)

    def key(self, *keys):
        self.xdotool("key", "--delay", 30, *keys)

    def type(self, text):
        self.xdotool("type", "--delay", 40, text)
