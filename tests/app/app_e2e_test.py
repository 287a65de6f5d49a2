#!/usr/bin/env python3
"""Runs the real program under the X server in DISPLAY with the simulated controller, in a fresh
working directory, and drives it as a person would: mouse clicks and keys through xdotool (XTEST),
the window manager's close request, screenshots read back as pixels.

  app_e2e_test.py --program EXE --sim-dir DIR --beep FILE [--build-dir DIR] [--shots DIR] CASE...

Each CASE is one of the functions named case_*; "all" runs every one. Every case has a folder and
an XDG_RUNTIME_DIR of its own, and every start of the program there its own HOME, so that nothing
of the user's, of another run or of another program reaches it. Screenshots are kept in --shots,
or in ORVO_SCREENSHOT_DIR when that is set. Exit status 0 when all pass, 77 when every case was
skipped.
"""

import argparse
import contextlib
import ctypes
import os
import platform
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# Template geometry in dialog units, turned into pixels as the program does (x * 6 / 4,
# y * 13 / 8), then moved as the start-up layout moves them.
DLU_X = 6 / 4
DLU_Y = 13 / 8
TEMPLATE_WIDTH_PX = 763 * DLU_X
CUT_PX = int(0.25 * TEMPLATE_WIDTH_PX)
SHIFT_PX = int(0.122 * TEMPLATE_WIDTH_PX)


def rect(x, y, w, h, moved=False):
    left = x * DLU_X - (CUT_PX if moved else 0)
    return (int(left), int(y * DLU_Y), int(w * DLU_X), int(h * DLU_Y))


SEND = rect(666, 351, 90, 24, moved=True)
GET = rect(570, 351, 90, 24, moved=True)
LANGUAGE = rect(642, 30, 54, 18, moved=True)
EXIT = rect(699, 30, 54, 18, moved=True)
STATUS_LABEL = rect(594, 10, 138, 18, moved=True)
STATUS_ICON = rect(732, 6, 20, 20, moved=True)
BACKUP = rect(9, 351, 66, 24)
RESTORE = rect(78, 351, 66, 24)
ASSIGN = rect(189, 351, 90, 24)
PAGE = (int(15 * DLU_X) + SHIFT_PX, int(64 * DLU_Y), int(351 * DLU_X), int(276 * DLU_Y))
CAPTIONED = {"send": SEND, "get": GET, "language": LANGUAGE, "exit": EXIT,
             "status label": STATUS_LABEL, "backup": BACKUP, "restore": RESTORE,
             "assign": ASSIGN, "throttle page": PAGE}
# The throttle page's "+" of its upper dead zone, in pixels from the page's corner.
PAGE_UPPER_PLUS = (PAGE[0] + 473, PAGE[1] + 43)
# The throttle page's Preset B button, at the right end of its row.
PAGE_PRESET_B = (PAGE[0] + int(311 * DLU_X), PAGE[1] + int(231 * DLU_Y))

SPANISH_TITLE = "Orvo Zantor Pedals - Utilidad de Calibración Kavo Edition 1.1.10"
ENGLISH_TITLE = "Orvo Zantor Pedals - Calibration Utility Kavo Edition 1.1.10"


class Failure(Exception):
    pass


class Skip(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def wait_for(predicate, timeout, what):
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.05)


def xdotool(*args):
    # A search walks the whole window tree, and a window that another client destroys meanwhile
    # (a GL start-up helper's hidden window, a box going) ends xdotool with BadWindow and an
    # empty answer: such a search is made again, as it answers nothing about the windows sought.
    for _ in range(50):
        try:
            result = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                                    timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure("xdotool %s did not finish" % " ".join(map(str, args)))
        if args[0] != "search" or "BadWindow" not in result.stderr:
            break
    return result.stdout.strip()


def find_windows(pid, name, visible=True):
    args = ["search", "--all"] + (["--onlyvisible"] if visible else []) + ["--pid", pid, "--name", name]
    return [int(w) for w in xdotool(*args).split()]


def geometry(window):
    out = xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=") for line in out.splitlines() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def is_viewable(window):
    out = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True).stdout
    return "IsViewable" in out


def click(window, x, y, button=1):
    # xdotool ends with a round trip to the server: the pointer is there before the click.
    xdotool("mousemove", "--window", window, int(x), int(y))
    xdotool("click", button)


def click_centre(window, r):
    click(window, r[0] + r[2] / 2, r[1] + r[3] / 2)


# The program reads its hot keys from the keyboard's state on a timer of its event loop.
KEYBOARD_POLL_PERIOD = 0.010


def keyboard_polled(window):
    """Returns once the program has read the keyboard since the call: a read falls due within
    the timer's period, and once that has passed, the turn of the program's event loop that
    answers a ping runs it, before the loop waits again."""
    due = time.monotonic() + KEYBOARD_POLL_PERIOD
    wait_for(lambda: time.monotonic() >= due, 1, "a keyboard poll to fall due")
    handled(window, "a keyboard poll")


def key(*names, held_until=None):
    """Presses the keys in turn. With held_until, holds them down until it has returned: the
    program reads its hot keys from the keyboard's state, not from key events."""
    if held_until is None:
        for name in names:
            xdotool("key", name)
        return None
    for name in names:
        xdotool("keydown", name)
    try:
        return held_until()
    finally:
        for name in names:
            xdotool("keyup", name)


def grab(window, path=None):
    """The window's pixels as (width, height, bytes of RGB)."""
    png = subprocess.run(["import", "-window", str(window), "png:-"], capture_output=True,
                         check=True).stdout
    if path:
        with open(path, "wb") as f:
            f.write(png)
    size = subprocess.run(["convert", "png:-", "-format", "%w %h", "info:"], input=png,
                          capture_output=True, check=True).stdout.split()
    rgb = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=png,
                         capture_output=True, check=True).stdout
    return int(size[0]), int(size[1]), rgb


def crop(image, r, margin=2):
    width, _, rgb = image
    x, y, w, h = r[0] + margin, r[1] + margin, r[2] - 2 * margin, r[3] - 2 * margin
    rows = [rgb[((y + j) * width + x) * 3:((y + j) * width + x + w) * 3] for j in range(h)]
    return b"".join(rows)


def mean_rgb(pixels):
    n = len(pixels) // 3
    return tuple(sum(pixels[c::3]) / n for c in range(3))


def icon_state(window):
    r, g, _ = mean_rgb(crop(grab(window), STATUS_ICON, margin=4))
    return "connected" if g > r else "disconnected"


def drawn(window, what, path=None, shows=lambda image: True, timeout=10):
    """The window's pixels once it is drawn: two grabs in a row the same, not of one colour (a
    window is black until its first paint), and showing what shows() looks for."""
    last = [None]

    def settled():
        image = grab(window, path)
        rgb = image[2]
        ready = image == last[0] and rgb != rgb[:3] * (len(rgb) // 3) and shows(image)
        last[0] = image
        return image if ready else None
    return wait_for(settled, timeout, what + " drawn")


# ---- Speaking to the program as a window manager would: the close box's request, a ping ----

class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class XSelectionEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong),
                ("selection", ctypes.c_ulong), ("target", ctypes.c_ulong),
                ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", XClientMessageEvent),
                ("xselection", XSelectionEvent), ("pad", ctypes.c_long * 24)]


def open_display():
    """libX11, typed for the calls made here, and a connection of our own. Closing it waits
    until the server has handled every request sent on it."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XDefaultScreen.argtypes = [ctypes.c_void_p]
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
    x11.XGetSelectionOwner.restype = ctypes.c_ulong
    x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    display = x11.XOpenDisplay(None)
    check(display, "cannot open the display")
    return x11, display


def send_protocol_message(x11, display, window, protocol, *data):
    """Sends window a WM_PROTOCOLS message, as a window manager does."""
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, protocol, 0)
    for i, value in enumerate(data, 1):
        event.xclient.data[i] = value
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    return event.xclient


def send_close_request(window):
    x11, display = open_display()
    send_protocol_message(x11, display, window, b"WM_DELETE_WINDOW", 0)  # CurrentTime
    x11.XCloseDisplay(display)


# ---- Reading the primary selection, as a paste would ----

def primary_selection(timeout=3):
    """The text selected anywhere on the display (UTF-8 bytes), or None when nothing is."""
    x11, display = open_display()
    x11.XCreateSimpleWindow.restype = ctypes.c_ulong
    x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 4 + [
        ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    x11.XConvertSelection.argtypes = [ctypes.c_void_p] + [ctypes.c_ulong] * 5
    x11.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
        ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    try:
        window = x11.XCreateSimpleWindow(display, x11.XDefaultRootWindow(display), 0, 0, 1, 1,
                                         0, 0, 0)
        into = x11.XInternAtom(display, b"ORVO_E2E_SELECTION", 0)
        x11.XConvertSelection(display, x11.XInternAtom(display, b"PRIMARY", 0),
                              x11.XInternAtom(display, b"UTF8_STRING", 0), into, window, 0)
        event = XEvent()
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if not x11.XPending(display):
                time.sleep(0.02)
                continue
            x11.XNextEvent(display, ctypes.byref(event))
            if event.type != 31:  # SelectionNotify
                continue
            if not event.xselection.property:
                return None
            kind, size, count, rest = (ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(),
                                       ctypes.c_ulong())
            data = ctypes.c_void_p()
            x11.XGetWindowProperty(display, window, into, 0, 1 << 20, 1, 0, ctypes.byref(kind),
                                   ctypes.byref(size), ctypes.byref(count), ctypes.byref(rest),
                                   ctypes.byref(data))
            text = ctypes.string_at(data, count.value)
            x11.XFree(data)
            return text
        return None
    finally:
        x11.XCloseDisplay(display)


def answers_ping(window, pid, what):
    """Returns once the program that owns window has answered a window manager's ping: its
    toolkit answers when it reads the ping, in turn with the events before it, and those have
    had their handlers run by then."""
    x11, display = open_display()
    try:
        # The answer goes to the root window, for whoever listens to its children.
        x11.XSelectInput(display, x11.XDefaultRootWindow(display), 1 << 19)  # SubstructureNotify
        stamp = int.from_bytes(os.urandom(4), "big") & 0x7FFFFFFF  # this ping's own
        ping = send_protocol_message(x11, display, window, b"_NET_WM_PING", stamp, window)
        reply = XEvent()

        def answered():
            check(not ended(pid), "the program ended on " + what)
            while x11.XPending(display):
                x11.XNextEvent(display, ctypes.byref(reply))
                answer = reply.xclient
                if (answer.type == 33 and answer.message_type == ping.message_type
                        and answer.data[0] == ping.data[0] and answer.data[1] == stamp):
                    return True
            return False
        wait_for(answered, 5, "the program to handle " + what)
    finally:
        x11.XCloseDisplay(display)


def message_box_text(box, start):
    """What a message box says, as a person would copy it: Tab takes the keyboard to its text,
    which selects all of it. start (bytes) tells the box's text from what was selected before."""
    focus(box)
    key("Tab")

    def selected():
        text = primary_selection()
        return text if text and text.startswith(start) else None
    return wait_for(selected, 3, "the box's text selected")


# The system calls that wait on file descriptors (poll, ppoll) by machine.
POLL_CALLS = {"x86_64": ("7", "271"), "aarch64": ("73",)}.get(platform.machine(), ())


def ended(pid):
    """Whether the process has ended (it stays a zombie until the test waits for it)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


def event_loop_waits(pid, what):
    """Whether the program's main thread waits in its event loop: in poll on more than one
    descriptor (a round trip to the X server waits on one). The loop does not wait while it has
    work left for its idle time."""
    check(POLL_CALLS, "the poll system calls of this machine are not known")
    try:
        with open("/proc/%d/syscall" % pid) as f:
            call = f.read().split()
    except FileNotFoundError:
        call = ["gone"]
    check(not ended(pid), "the program ended on " + what)
    return call[0] in POLL_CALLS and int(call[2], 16) > 1


def handled(window, what):
    """Returns once the program that owns window has handled every event sent to it before, and
    the work that their handlers left for later, and the X server has what it sent meanwhile."""
    pid = xdotool("getwindowpid", window)
    check(pid.isdigit(), "the program's window is gone on " + what)
    pid = int(pid)
    answers_ping(window, pid, what)
    wait_for(lambda: event_loop_waits(pid, what), 5, "the program to finish with " + what)
    answers_ping(window, pid, what)


# ---- The program and the simulation ----

def private_environment(ctx, run_dir, runtime="runtime"):
    """The environment of one start of the program: a HOME of its own, no XDG folders of the
    user's, and an XDG_RUNTIME_DIR in the case's folder (runtime names it)."""
    env = dict(os.environ)
    for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
        env.pop(name, None)
    env["HOME"] = os.path.join(run_dir, "home")
    env["XDG_RUNTIME_DIR"] = os.path.join(ctx.case_folder, runtime)
    os.makedirs(env["HOME"])
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    return env


class Program:
    """One start of the program; through is a command that execs the program given after it,
    runtime the name of its XDG_RUNTIME_DIR in the case's folder."""

    def __init__(self, ctx, workdir, controller="0.3", values="still:32768,16384,0",
                 simulated=True, through=(), runtime="runtime", environment=None):
        self.ctx = ctx
        self.workdir = workdir
        self.runtime = runtime
        run_dir = ctx.run_dir()
        env = private_environment(ctx, run_dir, runtime)
        env.update(environment or {})
        env["ORVO_SIM_CONTROLLER"] = controller
        env["ORVO_SIM_VALUES"] = values
        env["ORVO_SIM_LOG"] = os.path.join(workdir, "sim.log")
        env["ORVO_SIM_STATE"] = ""
        if simulated:
            env["LD_LIBRARY_PATH"] = ctx.sim_dir
        else:
            env.pop("LD_LIBRARY_PATH", None)
        self.stderr_path = os.path.join(run_dir, "stderr")
        with open(self.stderr_path, "wb") as stderr:
            self.process = subprocess.Popen([*through, ctx.program], cwd=workdir, env=env,
                                            stdout=subprocess.DEVNULL, stderr=stderr)
        self.pid = self.process.pid
        self.window = None

    def stderr(self):
        with open(self.stderr_path, errors="replace") as f:
            return f.read()

    def wait_main_window(self, timeout=10):
        found = wait_for(lambda: find_windows(self.pid, "^Orvo Zantor Pedals - "), timeout,
                         "the main window")
        self.window = found[0]
        drawn(self.window, "the main window")
        return self.window

    def alive(self):
        return self.process.poll() is None

    def wait_end(self, timeout=5):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end")

    def log_lines(self):
        try:
            with open(os.path.join(self.workdir, "sim.log")) as f:
                return [line for line in f.read().splitlines() if " controller " in line]
        except FileNotFoundError:
            return []

    def title(self):
        return xdotool("getwindowname", self.window)

    def question_box(self, timeout=3):
        return wait_for(lambda: find_windows(self.pid, "^Orvo Pedals$"), timeout,
                        "the unsaved-changes question")[0]

    def answer(self, choice):
        """Clicks No or Yes in the question box (No on the left, Yes on the right)."""
        box = self.question_box()
        _, _, w, h = geometry(box)
        click(box, w * (0.25 if choice == "No" else 0.75), h - 14)
        wait_for(lambda: not find_windows(self.pid, "^Orvo Pedals$"), 3, "the question to close")

    def make_dirty(self):
        click(self.window, *PAGE_UPPER_PLUS)
        handled(self.window, "the click on the upper dead zone's +")

    def stop(self):
        if self.alive():
            self.process.kill()
            self.process.wait()


def report_bytes(line):
    hexes = line.split(" controller ", 1)[1].split(" -> ")[0].split()
    return [int(h, 16) for h in hexes]


def xor(values):
    result = 0
    for v in values:
        result ^= v
    return result


def check_send_pair(lines, store):
    check(len(lines) == 2, "two output reports, got %d" % len(lines))
    curve, settings = report_bytes(lines[0]), report_bytes(lines[1])
    check(curve[1] == 0x17, "the throttle curve report comes first")
    check(settings[1] == 0x07, "the pedal settings report comes second")
    check(curve[22] == xor(curve[2:22]), "check byte of the 0x17 report")
    check(settings[43] == xor(settings[2:43]), "check byte of the 0x07 report")
    check(settings[42] == (1 if store else 0), "store flag %d" % store)
    check("applied throttle curve" in lines[0], "the controller took the curve")
    want = "applied pedal settings, stored" if store else "applied pedal settings"
    check(lines[1].endswith(want), "the controller took the settings: " + lines[1])


def connect(program):
    program.wait_main_window()
    wait_for(lambda: icon_state(program.window) == "connected", 5, "the connected icon")
    wait_for(lambda: len(program.log_lines()) >= 2, 3, "the live apply after connecting")
    handled(program.window, "the connection")


# ---- Cases ----

def case_send_config(ctx, workdir):
    """The icon turns connected when the controller is plugged; Send Config stores the
    configuration with valid check bytes and writes the preset to presets.ini."""
    p = ctx.start(workdir, controller="1.5")
    p.wait_main_window()
    check(icon_state(p.window) == "disconnected", "disconnected icon before the plug")
    click_centre(p.window, SEND)  # disabled: nothing may go out
    handled(p.window, "the click on the disabled Send Config")
    check(not p.log_lines(), "nothing sent before the controller is plugged")
    connect(p)
    grab(p.window, ctx.shot("main-spanish.png"))
    # The live apply of the connection: the same pair without the store flag.
    check_send_pair(p.log_lines()[:2], store=False)
    before = len(p.log_lines())
    click_centre(p.window, SEND)
    wait_for(lambda: len(p.log_lines()) >= before + 2, 3, "Send Config's reports")
    check_send_pair(p.log_lines()[before:], store=True)
    ini_path = os.path.join(workdir, "presets.ini")

    def preset_keys():
        ini = read_ini(ini_path) if os.path.exists(ini_path) else ""
        return re.findall(r"^(\w+)=", ini.split("[PRESET_0]", 1)[1], re.M) if "[PRESET_0]" in ini else []

    # Written key by key after the reports went out: complete once axis_mode, the last, is there.
    keys = wait_for(lambda: [k for k in [preset_keys()] if "axis_mode" in k], 5,
                    "the preset section")[0]
    check(len(keys) >= 24 and "band_100" in keys, "the preset's 24 keys are written")
    p.stop()


def case_unplug(ctx, workdir):
    """Unplugging turns the icon to disconnected and disables Send Config and Get Config."""
    p = ctx.start(workdir, controller="0.3-3")
    connect(p)
    wait_for(lambda: icon_state(p.window) == "disconnected", 6, "the disconnected icon")
    before = len(p.log_lines())
    click_centre(p.window, SEND)
    click_centre(p.window, GET)
    handled(p.window, "the clicks on the disabled buttons")
    check(len(p.log_lines()) == before, "disabled buttons send nothing")
    check(not find_windows(p.pid, "^Orvo Pedals$"), "no question from a disabled button")
    p.stop()


def case_get_config(ctx, workdir):
    """Get Config loads and applies live at once when clean; with unsent changes it asks, and
    only Yes goes on."""
    p = ctx.start(workdir)
    connect(p)
    before = len(p.log_lines())
    click_centre(p.window, GET)
    wait_for(lambda: len(p.log_lines()) >= before + 2, 3, "Get Config's live apply")
    check_send_pair(p.log_lines()[before:], store=False)
    p.make_dirty()
    before = len(p.log_lines())
    click_centre(p.window, GET)
    p.answer("No")
    handled(p.window, "the answer No")
    check(len(p.log_lines()) == before, "No leaves everything as it is")
    click_centre(p.window, GET)
    p.answer("Yes")
    wait_for(lambda: len(p.log_lines()) >= before + 2, 3, "the live apply after Yes")
    p.stop()


def case_exit_clean(ctx, workdir):
    """Exit without unsent changes ends the program at once."""
    p = ctx.start(workdir)
    connect(p)
    click_centre(p.window, EXIT)
    check(p.wait_end() == 0, "exit status 0")


def case_exit_with_unsent_changes(ctx, workdir):
    """Exit with unsent changes asks; No keeps the program, Escape and the close request leave
    the question asking, Yes ends the program."""
    p = ctx.start(workdir)
    connect(p)
    p.make_dirty()
    click_centre(p.window, EXIT)
    p.answer("No")
    handled(p.window, "the answer No")
    check(p.alive(), "No keeps the program running")
    key("Escape")  # on the main window: the same exit
    box = p.question_box()
    keeps_asking(p, box, [("Escape", lambda: (focus(box), key("Escape"))),
                          ("the close request", lambda: send_close_request(box))])
    check(p.alive(), "the question keeps the program running")
    p.answer("Yes")
    check(p.wait_end() == 0, "Yes ends the program")


def keeps_asking(p, box, attempts):
    """Each (name, attempt) tries to send the question away; once the program has handled it,
    the same box still asks."""
    for name, attempt in attempts:
        attempt()
        handled(box, name + " on the question")
        check(find_windows(p.pid, "^Orvo Pedals$") == [box], name + " leaves the question asking")


def case_language(ctx, workdir):
    """The language button switches every caption to English and back."""
    p = ctx.start(workdir, controller="none")
    p.wait_main_window()
    check(p.title() == SPANISH_TITLE, "Spanish title at start: " + p.title())

    def toggled(title, before, shot=None):
        click_centre(p.window, LANGUAGE)
        wait_for(lambda: p.title() == title, 3, "the title " + title)
        xdotool("mousemove", "--window", p.window, 5, 5)  # no hover highlight in the grab
        handled(p.window, "the pointer leaving the language button")
        # Repainted: a caption besides the language button's own (its focus ring) has changed.
        return drawn(p.window, "the captions of " + title, shot,
                     lambda image: any(crop(image, r) != crop(before, r)
                                       for r in CAPTIONED.values() if r != LANGUAGE))

    xdotool("mousemove", "--window", p.window, 5, 5)
    handled(p.window, "the pointer's move off the buttons")
    spanish = drawn(p.window, "the Spanish captions")
    english = toggled(ENGLISH_TITLE, spanish, ctx.shot("main-english.png"))
    back = toggled(SPANISH_TITLE, english, ctx.shot("main-spanish-again.png"))
    for name, r in CAPTIONED.items():
        check(crop(spanish, r) != crop(english, r), name + " changes its caption")
        check(crop(back, r) != crop(english, r), name + " changes back")
        # The language button now has the keyboard focus, which draws its own ring.
        if r != LANGUAGE:
            check(crop(spanish, r) == crop(back, r), name + " is as it was")
    p.stop()


def case_second_copy(ctx, workdir):
    """A second copy shows the already-running message and ends; the first runs on."""
    first = ctx.start(workdir, controller="none")
    first.wait_main_window()
    second = ctx.start(workdir, controller="none")
    box = wait_for(lambda: find_windows(second.pid, "^Orvo Zantor Pedals$"), 10,
                   "the already-running message")[0]
    drawn(box, "the already-running message", ctx.shot("already-running.png"))
    check(not find_windows(second.pid, "^Orvo Zantor Pedals - "), "no second main window")
    _, _, w, h = geometry(box)
    click(box, w / 2, h - 14)  # OK
    # A refused start ends as the toolkit ends a start refused (status 255), and what the
    # program made before the check is gone before the toolkit's clean-up: no signal, no report.
    check(second.wait_end() == 255, "the second copy ends refused, not by a signal or a report")
    late = [line for line in second.stderr().splitlines()
            if "CRITICAL" in line or "AddressSanitizer" in line]
    check(not late, "the second copy's end complains: " + "; ".join(late[:3]))
    check(first.alive() and is_viewable(first.window), "the first copy runs on")
    first.stop()


REFUSAL_BOX = "^Orvo Zantor Pedals$"
MAIN_WINDOW = "^Orvo Zantor Pedals - "


def verdict(p):
    """The copy's verdict: "refused" once it shows the already-running box, "runs" once it shows
    its main window, else None."""
    if find_windows(p.pid, REFUSAL_BOX):
        return "refused"
    if find_windows(p.pid, MAIN_WINDOW):
        return "runs"
    return None


def make_gate(ctx):
    """A FIFO that a start waits on, behind gated(), until open_gate()."""
    gate = os.path.join(ctx.case_folder, "gate-%d" % ctx.runs)
    os.mkfifo(gate)
    return gate


def gated(gate):
    """A shell that waits on the gate, then execs the command that follows: its process starts
    now, the program only once the gate opens."""
    return ("sh", "-c", 'cat "$0" > /dev/null; exec "$@"', gate)


def open_gate(gate):
    def opened():
        try:
            return (os.open(gate, os.O_WRONLY | os.O_NONBLOCK),)
        except OSError:  # ENXIO: nothing reads it yet
            return None
    os.close(wait_for(opened, 10, "the start waiting on its gate")[0])


def case_second_copy_through_script(ctx, workdir):
    """A copy started through a script that execs the program only after a copy started directly
    has come up refuses, although its process started first and its XDG_RUNTIME_DIR differs."""
    gate = make_gate(ctx)
    scripted = ctx.start(workdir, controller="none", through=gated(gate),
                         runtime="runtime-of-the-script")
    direct = ctx.start(workdir, controller="none")
    direct.wait_main_window()
    check(scripted.alive() and verdict(scripted) is None, "the script waits at its gate")
    open_gate(gate)
    check(wait_for(lambda: verdict(scripted), 10, "the scripted copy's verdict") == "refused",
          "the copy started through the script runs beside the first")
    check(direct.alive() and is_viewable(direct.window), "the first copy runs on")


def net_client_stacking():
    """The managed windows, bottom to top, as the window manager stacks them."""
    out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], capture_output=True,
                         text=True).stdout
    return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", out)]


def stacked_above(upper, lower):
    order = net_client_stacking()
    return upper in order and lower in order and order.index(upper) > order.index(lower)


class WindowManager:
    """openbox on the display while the with-block runs."""

    def __init__(self, workdir):
        state = tempfile.mkdtemp(prefix="openbox-", dir=workdir)
        env = dict(os.environ, XDG_CONFIG_HOME=state, XDG_CACHE_HOME=state, XDG_DATA_HOME=state)
        self.process = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def __enter__(self):
        wait_for(lambda: "window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
            text=True).stdout and self.process.poll() is None, 10, "openbox")
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()
        # openbox leaves its check window's id on the root, which GLFW then takes for a
        # running window manager.
        for name in ("_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED"):
            subprocess.run(["xprop", "-root", "-remove", name], capture_output=True)


def case_copies_started_together(ctx, workdir):
    """Under a window manager, two copies started at the same moment: one runs, and the other's
    already-running box shows above the running copy's window, although it maps first. Once the
    running copy has ended, a new start runs while the box still shows (the refused copy holds
    nothing back, also under its own XDG_RUNTIME_DIR), and the box stays above it too."""
    with WindowManager(workdir):
        copies = [ctx.start(workdir, controller="none", runtime="runtime-%d" % n) for n in (1, 2)]
        def both():
            found = [verdict(p) for p in copies]
            return found if None not in found else None
        verdicts = wait_for(both, 15, "both copies' verdicts")
        check(sorted(verdicts) == ["refused", "runs"], "one copy runs: %s" % verdicts)
        running, refused = copies if verdicts[0] == "runs" else copies[::-1]
        running.wait_main_window()
        box = find_windows(refused.pid, REFUSAL_BOX)[0]
        wait_for(lambda: stacked_above(box, running.window), 5,
                 "the box above the running copy's window, stacked %s" % net_client_stacking())
        drawn("root", "the screen", ctx.shot("refused-above-running.png"))

        running.stop()
        wait_for(lambda: running.window not in net_client_stacking(), 5, "the window to go")
        later = ctx.start(workdir, controller="none", runtime=refused.runtime)
        check(wait_for(lambda: verdict(later), 15, "the later copy's verdict") == "runs",
              "a start after the running copy ended is refused while the refused box shows")
        later.wait_main_window()
        check(refused.alive() and is_viewable(box), "the refused copy's box still shows")
        wait_for(lambda: stacked_above(box, later.window), 5,
                 "the box above the later copy's window, stacked %s" % net_client_stacking())
        drawn("root", "the screen", ctx.shot("refused-above-later.png"))
        _, _, w, h = geometry(box)
        click(box, w / 2, h - 14)  # OK
        check(refused.wait_end() == 255, "the refused copy ends as a refused start does")
        check(later.alive(), "the later copy runs on")


def tray_icon_window(ctx, pid):
    """The program's icon window embedded in the tray host."""
    def find():
        for w in xdotool("search", "--all", "--pid", pid, "--name", "orvo-pedals").split():
            x, y, width, height = geometry(int(w))
            if 16 <= width <= 64 and 16 <= height <= 64 and is_viewable(int(w)):
                return int(w)
        return None
    return wait_for(find, 5, "the tray icon")


def start_tray_host():
    """A notification area at the top right of the screen, for the program's icon."""
    def tray_owner():
        """The window that holds the system tray's selection, as a program looking for one
        sees it; 0 when there is none."""
        x11, display = open_display()
        name = b"_NET_SYSTEM_TRAY_S%d" % x11.XDefaultScreen(display)
        owner = x11.XGetSelectionOwner(display, x11.XInternAtom(display, name, 0))
        x11.XCloseDisplay(display)
        return owner

    # The server lets go of an ended host's selection once it has seen the host's connection
    # close.
    wait_for(lambda: tray_owner() == 0, 5, "the system tray of an earlier host to go")
    tray = subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype",
                             "request", "--height", "32", "--transparent", "false"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def taken():
        check(tray.poll() is None, "trayer ended with status %s" % tray.returncode)
        return tray_owner() != 0

    try:
        wait_for(taken, 10, "trayer to take the system tray")
    except Failure:
        tray.kill()
        tray.wait()
        raise
    return tray


def open_tray_menu(icon):
    """Opens the icon's menu; returns the menu's window."""
    pid = xdotool("getwindowpid", icon)
    shown = set(find_windows(pid, ""))
    _, _, w, h = geometry(icon)
    click(icon, w / 2, h / 2, button=3)

    def menu():
        for window in find_windows(pid, ""):
            _, _, width, height = geometry(window)
            if window not in shown and 50 <= width <= 400 and 30 <= height <= 200:
                return window
        return None
    found = wait_for(menu, 3, "the tray menu")
    drawn(found, "the tray menu")
    return found


def close_tray_menu(menu):
    check(is_viewable(menu), "the tray menu is still open")  # Escape is meant for it
    key("Escape")
    wait_for(lambda: not is_viewable(menu), 3, "the tray menu to close")
    # Off the icon, where no tip comes up to cover the next menu.
    xdotool("mousemove", 5, 1015)


def tray_menu_items_usable(menu):
    """Whether "Abrir" (the upper half) and "Salir" (the lower half) show in usable, dark text;
    disabled items are drawn in grey."""
    width, height, rgb = grab(menu)

    def dark(top, bottom):
        return any(max(rgb[i:i + 3]) < 100
                   for i in range(top * width * 3, bottom * width * 3, 3))
    return dark(0, height // 2), dark(height // 2, height)


def case_tray(ctx, workdir):
    """The close box hides the window into the tray; the tray menu opens it again, follows the
    language, and exits."""
    tray = start_tray_host()
    try:
        p = ctx.start(workdir, controller="none")
        p.wait_main_window()
        icon = tray_icon_window(ctx, p.pid)
        send_close_request(p.window)
        wait_for(lambda: not is_viewable(p.window), 3, "the window to hide")
        check(p.alive(), "the close box does not end the program")
        open_tray_menu(icon)
        menu_spanish = grab_root_near(icon)
        key("Down", "Return")  # Abrir
        wait_for(lambda: is_viewable(p.window), 3, "Abrir to show the window")
        drawn(p.window, "the window shown again")
        click_centre(p.window, LANGUAGE)
        wait_for(lambda: p.title() == ENGLISH_TITLE, 3, "the English title")
        open_tray_menu(icon)
        menu_english = grab_root_near(icon, ctx.shot("tray-menu-english.png"))
        check(menu_spanish != menu_english, "the tray menu speaks English")
        key("Down", "Down", "Return")  # Exit
        check(p.wait_end() == 0, "the tray's exit ends the program")
    finally:
        tray.terminate()
        tray.wait()


def open_get_config_question(p):
    click_centre(p.window, GET)
    return p.question_box()


def open_preset_question(p):
    click(p.window, *PAGE_PRESET_B)
    return p.question_box()


def open_backup_dialog(p):
    click_centre(p.window, BACKUP)
    return file_dialog(p)


def open_assignment_dialog(p):
    click_centre(p.window, ASSIGN)
    return assignment_dialog(p)


def answer_no(p, dialog):
    p.answer("No")


def cancel_file_dialog(p, dialog):
    focus(dialog)
    key("Escape")


def close_assignment_dialog(p, dialog):
    send_close_request(dialog)


# The program's modal windows over unsent changes: how each opens, how it is answered, and
# whether the edit is still unsent afterwards (the preset question loads the other preset).
TRAY_EXIT_DIALOGS = [
    ("get-config-question", open_get_config_question, answer_no, True),
    ("preset-question", open_preset_question, answer_no, False),
    ("backup-file-dialog", open_backup_dialog, cancel_file_dialog, True),
    ("assignment-dialog", open_assignment_dialog, close_assignment_dialog, True),
]


def case_tray_exit_under_dialogs(ctx, workdir):
    """While one of the program's windows is open over unsent changes, the tray menu shows its
    items disabled and choosing Exit neither ends the program nor asks: the window stays and
    can be answered. Once it has ended, Exit asks the unsaved-changes question as always."""
    tray = start_tray_host()
    try:
        p = ctx.start(workdir)
        connect(p)
        icon = tray_icon_window(ctx, p.pid)
        menu = open_tray_menu(icon)
        check(tray_menu_items_usable(menu) == (True, True), "the menu's items are usable")
        close_tray_menu(menu)
        p.make_dirty()
        for name, open_dialog, answer, keeps_edit in TRAY_EXIT_DIALOGS:
            dialog = open_dialog(p)
            questions = find_windows(p.pid, "^Orvo Pedals$")
            menu = open_tray_menu(icon)
            grab("root", ctx.shot("tray-menu-under-%s.png" % name))
            check(tray_menu_items_usable(menu) == (False, False),
                  name + ": the menu's items show disabled")
            key("Down", "Down", "Return")  # Salir, as far as a disabled item can be chosen
            close_tray_menu(menu)
            handled(p.window, name + ": the menu's keys")  # an exit would have begun by now
            check(p.alive(), name + ": the program runs on")
            check(is_viewable(dialog), name + ": the window stays open")
            check(find_windows(p.pid, "^Orvo Pedals$") == questions, name + ": no question")
            answer(p, dialog)
            wait_for(lambda: not is_viewable(dialog), 5, name + ": the window to close")
            if not keeps_edit:
                p.make_dirty()
            menu = open_tray_menu(icon)
            check(tray_menu_items_usable(menu) == (True, True), name + ": usable again")
            key("Down", "Down", "Return")  # Salir
            p.answer("No")
            handled(p.window, name + ": the answer No")
            check(p.alive(), name + ": No keeps the program running")
        open_tray_menu(icon)
        key("Down", "Down", "Return")
        p.answer("Yes")
        check(p.wait_end() == 0, "Yes ends the program")
    finally:
        tray.terminate()
        tray.wait()


def grab_root_near(icon, path=None):
    x, y, _, _ = geometry(icon)
    region = "%dx%d+%d+%d" % (260, 120, max(0, x - 200), max(0, y))
    png = subprocess.run(["import", "-window", "root", "-crop", region, "png:-"],
                         capture_output=True, check=True).stdout
    if path:
        with open(path, "wb") as f:
            f.write(png)
    return png


def case_close_without_tray(ctx, workdir):
    """Without a notification area the close box must not hide the window for good: it asks
    for a minimise, which leaves the window reachable."""
    p = ctx.start(workdir, controller="none")
    p.wait_main_window()
    send_close_request(p.window)
    handled(p.window, "the close request")
    check(p.alive(), "the close box does not end the program")
    check(is_viewable(p.window), "the window is still reachable (minimised, not hidden)")
    p.stop()


def case_library_beside_program(ctx, workdir):
    """Without LD_LIBRARY_PATH the program loads the libmcHID.so that lies beside it."""
    p = ctx.start(workdir, controller="none", simulated=False)
    p.wait_main_window()
    beside = os.path.join(os.path.dirname(os.path.realpath(ctx.program)), "libmcHID.so")
    with open("/proc/%d/maps" % p.pid) as f:
        maps = f.read()
    check(beside in maps, "loaded " + beside)
    p.stop()


FILE_DIALOG_TITLE = "^Select a file$"
# The assignment dialog's capture button of throttle preset B, in its dialog units.
ASSIGN_THROTTLE_B = (int((138 + 48) * DLU_X), int((93 + 9) * DLU_Y))


def focus(window):
    """Without a window manager nothing gives a window the keyboard: the test does."""
    xdotool("windowfocus", "--sync", window)
    handled(window, "the focus")


def type_text(text):
    xdotool("type", "--delay", 15, text)


def file_dialog(p):
    found = wait_for(lambda: find_windows(p.pid, FILE_DIALOG_TITLE), 5, "the file dialog")[0]
    drawn(found, "the file dialog")  # with its lists filled
    return found


def accept_typed_path(dialog):
    """Return in the chooser once it shows the typed path settled: started in a folder, GTK's
    open chooser passes over a Return that comes while it still completes what was typed."""
    drawn(dialog, "the typed path")
    key("Return")


def read_ini(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def ini_value(text, section, name):
    body = re.split(r"^\[" + re.escape(section) + r"\]\s*$", text, maxsplit=1, flags=re.M)
    if len(body) < 2:
        return None
    body = re.split(r"^\[", body[1], maxsplit=1, flags=re.M)[0]
    found = re.search(r"^" + re.escape(name) + r"=(.*?)\s*$", body, re.M)
    return found.group(1) if found else None


def write_settings(workdir, text):
    with open(os.path.join(workdir, "presets.ini"), "w", encoding="utf-8") as f:
        f.write(text)


def describe(path):
    """What stands at path, to tell that nothing changed it."""
    if os.path.islink(path):
        return "link to %s%s" % (os.readlink(path), "" if os.path.exists(path) else " (nothing)")
    if os.path.isdir(path):
        return "folder of %s" % sorted(os.listdir(path))
    if os.path.isfile(path):
        with open(path, "rb") as f:
            return "file %r, mode %o" % (f.read(), os.stat(path).st_mode & 0o7777)
    return "nothing"


def frozen_file(path):
    with open(path, "w") as f:
        f.write("[CNF]\npreset=0\n")
    os.chmod(path, 0o444)


# Refusals a test can make as root, who passes every permission check: (name, how, language).
SETTINGS_REFUSALS = (
    ("read-only", frozen_file, "spanish"),
    ("folder", os.mkdir, "english"),
    ("link to nothing", lambda path: os.symlink("nowhere.ini", path), "spanish"),
)


def case_settings_not_saved(ctx, workdir):
    """With a presets.ini that may not be written (read-only, a folder or a link to nothing in
    its place) the program leaves it as it is, and the first save that fails says so in a box of
    its own, in the language showing; later saves say nothing."""
    for name, make, language in SETTINGS_REFUSALS:
        where = name + ": "
        folder = os.path.join(ctx.case_folder, name.replace(" ", "-"))
        os.makedirs(folder)
        shutil.copy(ctx.beep, os.path.join(folder, "beep.mp3"))
        settings = os.path.join(folder, "presets.ini")
        make(settings)
        before = describe(settings)
        p = ctx.start(folder)
        connect(p)
        check(not find_windows(p.pid, "^Orvo Pedals$"), where + "no box at start")
        if language == "english":
            click_centre(p.window, LANGUAGE)
            wait_for(lambda: p.title() == ENGLISH_TITLE, 3, where + "the English title")

        def send_and_wait():
            count = len(p.log_lines())
            click_centre(p.window, SEND)
            wait_for(lambda: len(p.log_lines()) >= count + 2, 3, where + "Send Config's reports")

        # Send Config stores the preset in presets.ini as well.
        send_and_wait()
        box = wait_for(lambda: find_windows(p.pid, "^Orvo Pedals$"), 5,
                       where + "the settings-not-saved box")[0]
        drawn(box, where + "the settings-not-saved box",
              ctx.shot("settings-not-saved-%s-%s.png" % (language, name.replace(" ", "-"))))
        focus(box)
        key("Return")
        wait_for(lambda: not find_windows(p.pid, "^Orvo Pedals$"), 3, where + "the box to close")

        send_and_wait()
        # A box that was going to come has come by the time a question asked later has been
        # answered: Get Config with unsent changes asks, and only its Yes applies live.
        p.make_dirty()
        count = len(p.log_lines())
        click_centre(p.window, GET)
        p.answer("Yes")
        wait_for(lambda: len(p.log_lines()) >= count + 2, 3, where + "Get Config's live apply")
        check(not find_windows(p.pid, "^Orvo Pedals$"), where + "no second box")
        check(describe(settings) == before, where + "presets.ini as it was: " + describe(settings))
        p.stop()


def settings_box(p, what):
    return wait_for(lambda: find_windows(p.pid, "^Orvo Pedals$"), 5, what)[0]


def close_settings_box(p, box, what):
    focus(box)
    key("Return")
    wait_for(lambda: not find_windows(p.pid, "^Orvo Pedals$"), 3, what)


def case_settings_not_saved_foreign_folder(ctx, workdir):
    """In a working folder whose name is Latin-1 bytes, with the program in the "C" locale and
    in a Latin-1 one, the settings-not-saved box names the file (the byte written out, or read
    as Latin-1) and says why; it is never empty."""
    variants = [("C", {"LANG": "C", "LC_ALL": "C"}, "caf\\xE9")]
    locales = os.path.join(ctx.case_folder, "locales")
    latin1 = os.path.join(locales, "es_ES.ISO-8859-1")
    os.makedirs(locales)
    subprocess.run(["localedef", "-i", "es_ES", "-f", "ISO-8859-1", latin1], capture_output=True)
    if os.path.isdir(latin1):  # localedef may warn and still have built it
        variants.append(("Latin-1", {"LANG": "es_ES.ISO-8859-1", "LC_ALL": "es_ES.ISO-8859-1",
                                     "LOCPATH": locales}, "café"))
    for name, environment, shown in variants:
        where = name + ": "
        parent = os.path.join(ctx.case_folder, name)
        folder = os.path.join(parent, os.fsdecode(b"caf\xe9"))
        os.makedirs(folder)
        shutil.copy(ctx.beep, os.path.join(folder, "beep.mp3"))
        os.mkdir(os.path.join(folder, "presets.ini"))
        p = ctx.start(folder, environment=environment)
        p.wait_main_window()
        click(p.window, *PAGE_PRESET_B)  # selecting a preset saves it
        box = settings_box(p, where + "the settings-not-saved box")
        text = message_box_text(box, b"No se pueden guardar")
        grab(box, ctx.shot("settings-not-saved-folder-%s.png" % name))  # drawn: its text selected
        expected = ("No se pueden guardar los ajustes en el archivo\n%s/%s/presets.ini\nNo es un "
                    "archivo normal.\n\nLos cambios no se conservarán hasta que esto se corrija."
                    % (parent, shown))
        check(text == expected.encode(), where + "the box says %r" % text)
        close_settings_box(p, box, where + "the box to close")
        p.stop()


def case_settings_too_large(ctx, workdir):
    """A presets.ini of gigabytes (sparse: it takes no disk space) is not read: the program
    starts with the defaults, says once why, and leaves the file as it was."""
    settings = os.path.join(workdir, "presets.ini")
    head = b"[CNF]\r\npreset=2\r\n"
    with open(settings, "wb") as f:
        f.write(head)
        f.truncate(3 << 30)
    before = os.stat(settings)
    p = ctx.start(workdir)
    p.wait_main_window()
    box = settings_box(p, "the box that says why")
    text = message_box_text(box, b"No se puede usar")
    grab(box, ctx.shot("settings-too-large.png"))  # drawn: its text selected
    expected = ("No se puede usar el archivo de ajustes\n%s\nOcupa más de 1 MiB, así que no se ha "
                "leído y no se cambiará.\n\nEl programa empieza con los ajustes por defecto y los "
                "cambios no se conservarán hasta que esto se corrija." % settings)
    check(text == expected.encode(), "the box says %r" % text)
    close_settings_box(p, box, "the box to close")
    connect(p)

    # Send Config stores the preset in presets.ini, which is refused without a word.
    count = len(p.log_lines())
    click_centre(p.window, SEND)
    wait_for(lambda: len(p.log_lines()) >= count + 2, 3, "Send Config's reports")
    # A box that was going to come has come by the time a question asked later has been
    # answered: Get Config with unsent changes asks, and only its Yes applies live.
    p.make_dirty()
    count = len(p.log_lines())
    click_centre(p.window, GET)
    p.answer("Yes")
    wait_for(lambda: len(p.log_lines()) >= count + 2, 3, "Get Config's live apply")
    check(not find_windows(p.pid, "^Orvo Pedals$"), "no second box")
    after = os.stat(settings)
    check((after.st_ino, after.st_size, after.st_blocks, after.st_mtime_ns) ==
          (before.st_ino, before.st_size, before.st_blocks, before.st_mtime_ns),
          "presets.ini as it was")
    with open(settings, "rb") as f:
        check(f.read(len(head)) == head, "presets.ini begins as it did")
    check(sorted(os.listdir(workdir)) == ["beep.mp3", "presets.ini", "sim.log"],
          "nothing else in the folder: %s" % os.listdir(workdir))
    p.stop()


def case_backup_restore(ctx, workdir):
    """Save Preset writes the presets as presets.ini holds them into the file typed into the save
    dialog; Load Preset of that file (its preset changed to C) selects C, writes [CNF] preset and
    applies live twice without the store flag."""
    write_settings(workdir, "[CNF]\npreset=0\n[PRESET_2]\ndz_0=17\n")
    p = ctx.start(workdir)
    connect(p)
    backup = os.path.join(workdir, "my backup.txt")
    before = len(p.log_lines())
    click_centre(p.window, BACKUP)
    dialog = file_dialog(p)
    grab(dialog, ctx.shot("backup-save-dialog.png"))
    focus(dialog)
    key("ctrl+a")
    type_text(backup)
    key("Return")
    wait_for(lambda: os.path.exists(backup) and not find_windows(p.pid, FILE_DIALOG_TITLE), 5,
             "the backup file")
    saved = read_ini(backup)
    check(ini_value(saved, "THROTTLE", "actual_preset") == "0", "the selected preset is saved")
    check(ini_value(saved, "THROTTLE_2", "dz_0") == "17", "preset C as presets.ini holds it")
    check(len(re.findall(r"^\w+=", saved, re.M)) == 73, "73 keys: no brake or clutch section")
    check(len(p.log_lines()) == before, "a backup sends nothing")

    # The open dialog starts in the home folder (no documents folder here): the name alone finds
    # a backup kept there.
    home = os.path.join(ctx.case_folder, "run-%d" % ctx.runs, "home")
    with open(os.path.join(home, "my backup.txt"), "w", encoding="utf-8") as f:
        f.write(saved.replace("actual_preset=0", "actual_preset=2").replace("dz_0=17", "dz_0=23"))
    click_centre(p.window, RESTORE)
    dialog = file_dialog(p)
    focus(dialog)
    key("ctrl+l")
    type_text("my backup.txt")
    accept_typed_path(dialog)
    wait_for(lambda: len(p.log_lines()) >= before + 4, 5, "the restore's two live applies")
    handled(p.window, "the restore")
    lines = p.log_lines()[before:]
    check(len(lines) == 4, "two live applies, got %d reports" % len(lines))
    check_send_pair(lines[:2], store=False)
    check_send_pair(lines[2:], store=False)
    settings = read_ini(os.path.join(workdir, "presets.ini"))
    check(ini_value(settings, "CNF", "preset") == "2", "the restored preset is selected")
    check(ini_value(settings, "PRESET_2", "dz_0") == "23", "the presets are restored")
    check(ini_value(settings, "BRAKE", "max_force") is None,
          "a file without a brake section leaves the brake's stored force alone")
    p.stop()


def case_backup_starts_in_documents(ctx, workdir):
    """Save Preset's dialog starts in the documents folder that the user's folders name: Save
    pressed at once writes the proposed name there; with that folder gone, into the home folder;
    never into the hidden working folder."""
    p = ctx.start(workdir)
    home = os.path.join(ctx.case_folder, "run-%d" % ctx.runs, "home")
    os.makedirs(os.path.join(home, ".config"))
    with open(os.path.join(home, ".config", "user-dirs.dirs"), "w") as f:
        f.write('XDG_DOCUMENTS_DIR="$HOME/Documentos"\n')
    documents = os.path.join(home, "Documentos")
    os.makedirs(documents)
    connect(p)
    for folder, shot in ((documents, "backup-save-documents.png"), (home, "backup-save-home.png")):
        click_centre(p.window, BACKUP)
        dialog = file_dialog(p)
        grab(dialog, ctx.shot(shot))
        focus(dialog)
        key("Return")
        saved = os.path.join(folder, "orvo_pedals_backup.txt")
        wait_for(lambda: os.path.exists(saved) and not find_windows(p.pid, FILE_DIALOG_TITLE), 5,
                 "the backup in " + folder)
        check(len(re.findall(r"^\w+=", read_ini(saved), re.M)) == 73, "a whole backup")
        check(not os.path.exists(os.path.join(workdir, "orvo_pedals_backup.txt")),
              "nothing in the working folder")
        shutil.rmtree(documents, ignore_errors=True)
    p.stop()


# The throttle page's "-" of its 50 % point, in pixels from the page's corner.
PAGE_BAND_50_MINUS = (PAGE[0] + int(109 * DLU_X), PAGE[1] + int(168.5 * DLU_Y))


def case_edited_settings_file(ctx, workdir):
    """A hand-edited presets.ini with values that no edit could make (not finite, far out of
    range): the connection's live apply goes out with the values the rows could have made, and
    the controller takes it; nothing is written back until the user changes something."""
    text = ("[CNF]\r\npreset=0\r\n[PRESET_0]\r\nband_20=inf\r\nband_30=nan\r\n"
            "band_10=-1000000000\r\nband_50=1e308\r\ndz_1=-5\r\ndz_0=99999999999\r\n"
            "[BRAKE]\r\nmax_force=1000000000\r\n[BEEP]\r\nvolume=-5\r\n")
    path = os.path.join(workdir, "presets.ini")
    with open(path, "wb") as f:
        f.write(text.encode())
    p = ctx.start(workdir)
    connect(p)
    grab(p.window, ctx.shot("edited-settings-file.png"))
    lines = p.log_lines()[:2]
    check_send_pair(lines, store=False)
    # Half percents: band_10 0, band_20 and band_30 their defaults, band_50 100, the rest identity.
    half = [0, 0, 40, 60, 80, 200, 120, 140, 160, 180] + list(range(182, 201, 2))
    curve, settings = report_bytes(lines[0]), report_bytes(lines[1])
    check(curve[2:22] == half, "the throttle curve in range: %s" % curve[2:22])
    check(settings[2:4] == [100, 0], "dead zones 100 and 0: %s" % settings[2:4])
    check(settings[5] == 100, "the brake force limited to 100: %d" % settings[5])
    with open(path, "rb") as f:
        check(f.read() == text.encode(), "presets.ini is left as it was")

    # The rows move the values again, and Send Config stores them.
    before = len(p.log_lines())
    click(p.window, *PAGE_BAND_50_MINUS)
    click_centre(p.window, SEND)
    wait_for(lambda: len(p.log_lines()) >= before + 2, 5, "Send Config's reports")
    sent = p.log_lines()[before:]
    check_send_pair(sent, store=True)
    check(report_bytes(sent[0])[7] == 198, "the 50 % point stepped down to 99")
    stored = wait_for(lambda: [t for t in [read_ini(path)]
                               if ini_value(t, "PRESET_0", "axis_mode") is not None], 5,
                      "the preset written after the send")[0]
    check(ini_value(stored, "PRESET_0", "band_20") == "20.0", "band_20 written as shown")
    check(ini_value(stored, "PRESET_0", "band_50") == "99.0", "band_50 written as shown")
    p.stop()


# The throttle page's "+" of its 0 % point.
PAGE_BAND_0_PLUS = (PAGE[0] + int(69 * DLU_X), PAGE[1] + int(183.5 * DLU_Y))


def click_close_button(window):
    """Clicks the close button at the right end of openbox's title bar, as a person would."""
    info = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True).stdout
    x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
    y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
    width = int(re.search(r"Width:\s+(\d+)", info).group(1))
    extents = subprocess.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"],
                             capture_output=True, text=True).stdout
    _, right, top, _ = (int(v) for v in re.findall(r"\d+", extents.split("=", 1)[1]))
    # The buttons are square, as tall as the title bar, the close button rightmost.
    xdotool("mousemove", x + width + right - top // 2 - 1, y - top // 2)
    xdotool("click", 1)


def case_preset_question_must_be_answered(ctx, workdir):
    """Under a window manager, preset A edited (its 0 % point to 4 %) and Preset B clicked: the
    question stays through Escape, Alt+F4 and the title bar's close button, with nothing switched,
    sent or written; Yes then saves preset A and loads B."""
    write_settings(workdir, "[CNF]\npreset=0\n[PRESET_1]\ndz_0=7\n")
    ini = os.path.join(workdir, "presets.ini")
    with WindowManager(workdir):
        p = ctx.start(workdir)
        connect(p)
        for _ in range(4):
            click(p.window, *PAGE_BAND_0_PLUS)
        handled(p.window, "the clicks on the 0 % point's +")
        settings = describe(ini)
        sent = len(p.log_lines())
        click(p.window, *PAGE_PRESET_B)
        box = p.question_box()
        drawn(box, "the preset question", ctx.shot("preset-question-spanish.png"))

        def activate():
            xdotool("windowactivate", "--sync", box)
            handled(box, "the question activated")
        keeps_asking(p, box, [("Escape", lambda: (activate(), key("Escape"))),
                              ("Alt+F4", lambda: (activate(), key("alt+F4"))),
                              ("the close button", lambda: click_close_button(box))])
        check(describe(ini) == settings, "presets.ini is unchanged while the question asks")
        check(len(p.log_lines()) == sent, "nothing is sent while the question asks")
        p.answer("Yes")
        saved = wait_for(lambda: [t for t in [read_ini(ini)]
                                  if ini_value(t, "CNF", "preset") == "1"], 5,
                         "preset B selected")[0]
        check(ini_value(saved, "PRESET_0", "band_0") == "4.0", "Yes saves preset A's 0 % point")
        wait_for(lambda: len(p.log_lines()) >= sent + 2, 5, "preset B applied live")
        check_send_pair(p.log_lines()[sent:sent + 2], store=False)
        p.stop()


def case_unsaved_question_must_be_answered(ctx, workdir):
    """Get Config and Load Preset over unsent changes ask; Escape and the close request leave
    the question asking with nothing fetched, sent or opened; No ends each with nothing
    changed."""
    p = ctx.start(workdir)
    connect(p)
    p.make_dirty()
    ini = os.path.join(workdir, "presets.ini")
    for name, button in (("Get Config", GET), ("Load Preset", RESTORE)):
        settings = describe(ini)
        sent = len(p.log_lines())
        click_centre(p.window, button)
        box = p.question_box()
        keeps_asking(p, box, [("Escape", lambda: (focus(box), key("Escape"))),
                              ("the close request", lambda: send_close_request(box))])
        check(not find_windows(p.pid, FILE_DIALOG_TITLE), name + ": no file dialog yet")
        p.answer("No")
        handled(p.window, name + " answered No")
        check(not find_windows(p.pid, FILE_DIALOG_TITLE), name + ": No opens no file dialog")
        check(len(p.log_lines()) == sent, name + ": nothing is sent")
        check(describe(ini) == settings, name + ": presets.ini is unchanged")
    p.stop()


def case_hot_key_preset(ctx, workdir):
    """A keyboard key assigned to throttle preset B acts while the window is hidden: preset B is
    loaded, written as selected and applied live; pressing it again does nothing."""
    write_settings(workdir, "[CNF]\npreset=0\n[JOY]\nthrottle_B_joy=-1\nthrottle_B_but=66\n")
    tray = start_tray_host()
    try:
        p = ctx.start(workdir)
        connect(p)
        tray_icon_window(ctx, p.pid)
        send_close_request(p.window)
        wait_for(lambda: not is_viewable(p.window), 3, "the window to hide")
        before = len(p.log_lines())
        key("b", held_until=lambda: wait_for(lambda: len(p.log_lines()) >= before + 2, 3,
                                             "the hot key's live apply"))
        handled(p.window, "the hot key")
        check_send_pair(p.log_lines()[before:], store=False)
        settings = read_ini(os.path.join(workdir, "presets.ini"))
        check(ini_value(settings, "CNF", "preset") == "1", "preset B written as selected")
        key("b", held_until=lambda: keyboard_polled(p.window))
        handled(p.window, "the hot key pressed again")
        check(len(p.log_lines()) == before + 2, "the current preset's key does nothing")
        p.stop()
    finally:
        tray.terminate()
        tray.wait()


def monitor_window(p):
    """The monitor pop-up: the program's visible 152 x 102 window."""
    def find():
        for w in find_windows(p.pid, "^$"):
            if geometry(w)[2:] == (152, 102):
                return w
        return None
    return find()


def stored_monitor_position(workdir):
    settings = read_ini(os.path.join(workdir, "presets.ini"))
    x, y = ini_value(settings, "MONITOR", "x"), ini_value(settings, "MONITOR", "y")
    return (int(x), int(y)) if x is not None and y is not None else None


def case_monitor_position(ctx, workdir):
    """Under a window manager, start after start: the monitor pop-up comes up where it was
    stored and leaves MONITOR x/y alone, and a drag stores where the window really is.
    ORVO_MONITOR_STARTS sets the number of starts (default 3)."""
    starts = int(os.environ.get("ORVO_MONITOR_STARTS", "3"))
    write_settings(workdir, "[MONITOR]\nenable_window=1\nx=450\ny=300\n"
                            "[CNF]\npreset=0\n[JOY]\nthrottle_B_joy=-1\nthrottle_B_but=66\n"
                            "throttle_A_joy=-1\nthrottle_A_but=65\n")
    state = tempfile.mkdtemp(prefix="openbox-", dir=workdir)
    env = dict(os.environ, XDG_CONFIG_HOME=state, XDG_CACHE_HOME=state, XDG_DATA_HOME=state)
    manager = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    stored = (450, 300)
    try:
        wait_for(lambda: "window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
            text=True).stdout and manager.poll() is None, 10, "openbox")
        for start in range(starts):
            where = "start %d: " % start
            # Plugged from the start: the connection's live apply pops the monitor up while the
            # program is still coming up.
            p = ctx.start(workdir, controller="0")
            connect(p)
            # The hot key for the preset not selected pops the monitor up.
            key_name = "b" if start % 2 == 0 else "a"
            window = key(key_name, held_until=lambda: wait_for(lambda: monitor_window(p), 3,
                                                               where + "the monitor pop-up"))
            wait_for(lambda: geometry(window)[:2] == stored, 2,
                     where + "the pop-up at its stored place %s, not %s"
                     % (stored, geometry(window)[:2]))
            handled(window, where + "the move reports of the first showing")
            check(stored_monitor_position(workdir) == stored,
                  where + "MONITOR x/y kept, not %s" % (stored_monitor_position(workdir),))
            if start % 3 == 1:
                by = (50, 20) if start % 2 == 1 else (-50, -20)
                x, y = stored[0] + 30, stored[1] + 20
                xdotool("mousemove", x, y)
                xdotool("mousedown", 1)
                # The window takes the pointer's place from the server when it sees the press.
                handled(window, where + "the press that starts the drag")
                for step in range(1, 6):
                    xdotool("mousemove", x + by[0] * step // 5, y + by[1] * step // 5)
                xdotool("mouseup", 1)
                moved = (stored[0] + by[0], stored[1] + by[1])
                wait_for(lambda: geometry(window)[:2] == moved, 2,
                         where + "the drag to %s, not %s" % (moved, geometry(window)[:2]))
                wait_for(lambda: stored_monitor_position(workdir) == moved, 2,
                         where + "the dragged place stored, not %s"
                         % (stored_monitor_position(workdir),))
                stored = moved
            p.stop()
            check(stored_monitor_position(workdir) == stored, where + "MONITOR x/y after the end")
    finally:
        manager.terminate()
        manager.wait()
        # openbox leaves its check window's id on the root, which GLFW then takes for a
        # running window manager.
        for name in ("_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED"):
            subprocess.run(["xprop", "-root", "-remove", name], capture_output=True)


def assignment_dialog(p):
    """The assignment dialog: the program's visible window with an empty title."""
    def find():
        for w in find_windows(p.pid, "^$"):
            _, _, width, height = geometry(w)
            if width > 300 and height > 250:
                return w
        return None
    return wait_for(find, 5, "the assignment dialog")


def case_assign_buttons(ctx, workdir):
    """Assign Buttons opens the dialog; a key captured for preset B shows as KEYB and, once the
    dialog is closed, is stored in [JOY] and acts as a hot key."""
    p = ctx.start(workdir)
    connect(p)
    click_centre(p.window, ASSIGN)
    dialog = assignment_dialog(p)
    # No hover highlight in the grabs: the pointer rests on the dialog's corner.
    xdotool("mousemove", "--window", dialog, 5, 5)
    handled(dialog, "the pointer's move onto the dialog")
    before_capture = drawn(dialog, "the assignment dialog", ctx.shot("assign-buttons.png"))
    click(dialog, *ASSIGN_THROTTLE_B)
    wait_for(lambda: [w for w in find_windows(p.pid, "^$") if w != dialog], 3, "the wait box")
    waiting = [w for w in find_windows(p.pid, "^$") if w != dialog][0]
    drawn(waiting, "the wait box", ctx.shot("press-button.png"))
    focus(waiting)
    key("c")
    wait_for(lambda: not is_viewable(waiting), 3, "the wait box to close")
    xdotool("mousemove", "--window", dialog, 5, 5)
    handled(dialog, "the pointer's move off the capture button")
    # Drawn again where the wait box stood: above and below the capture button's row (the box
    # is taller than the row) the dialog is as it was.
    x, y, w, h = rect(138, 93, 96, 18)  # the capture button, around ASSIGN_THROTTLE_B
    width, height, _ = before_capture
    rows = [(0, 0, width, y), (0, y + h, width, height - y - h)]
    after_capture = drawn(dialog, "the dialog again after the wait box",
                          ctx.shot("assign-buttons-captured.png"),
                          lambda image: all(crop(image, r, 0) == crop(before_capture, r, 0)
                                            for r in rows))
    # Inside the focus ring that the button has again after the box.
    check(crop(before_capture, (x, y, w, h), 7) != crop(after_capture, (x, y, w, h), 7),
          "the capture button shows the key")
    before = len(p.log_lines())
    handled(dialog, "the captured key")
    check(len(p.log_lines()) == before, "nothing is sent while the dialog is open")
    send_close_request(dialog)
    wait_for(lambda: not is_viewable(dialog), 3, "the assignment dialog to close")
    ini = os.path.join(workdir, "presets.ini")
    # The assignments are written once the dialog's modal loop has returned.
    settings = wait_for(lambda: os.path.exists(ini) and "throttle_C_but" in read_ini(ini)
                        and read_ini(ini), 3, "the [JOY] keys")
    check(ini_value(settings, "JOY", "throttle_B_joy") == "-1", "the keyboard is stored")
    check(ini_value(settings, "JOY", "throttle_B_but") == "67", "the key's code is stored")
    check(ini_value(settings, "JOY", "throttle_A_joy") == "0", "every slot is stored")
    check(p.alive(), "the program runs on")
    focus(p.window)
    before = len(p.log_lines())
    key("c", held_until=lambda: wait_for(lambda: len(p.log_lines()) >= before + 2, 3,
                                         "the new hot key's live apply"))
    check(ini_value(read_ini(os.path.join(workdir, "presets.ini")), "CNF", "preset") == "1",
          "the new hot key selects preset B")
    p.stop()


STANDARD_NAMES = ("orvo-pedals-calibration", "orvo-pedals-calibrationd")


def processes():
    """(pid, executable) of every process, the executable from its exe link or, where that is
    closed to us, from argv[0], as the program's single-instance check reads them."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            exe = os.readlink("/proc/%s/exe" % entry).removesuffix(" (deleted)")
        except OSError:
            try:
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    exe = f.read().split(b"\0")[0].decode(errors="replace")
            except OSError:
                continue
        yield int(entry), exe


def running_standard_copies():
    """Pids of processes under the program's own names."""
    return [pid for pid, exe in processes() if os.path.basename(exe) in STANDARD_NAMES]


def private_process_list():
    """The command prefix that runs a program with a process list of its own (a new PID
    namespace) and a network namespace of its own, where the single-instance lock lives, or None
    where the system allows neither without privileges."""
    probe = ["unshare", "--user", "--map-root-user", "--pid", "--fork", "--kill-child", "--net",
             "--mount-proc", "true"]
    try:
        ok = subprocess.run(probe, capture_output=True, timeout=10).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        ok = False
    return probe[:-1] if ok else None


def elf_runpaths(path):
    out = subprocess.run(["readelf", "-d", path], capture_output=True, text=True).stdout
    found = re.search(r"\((?:RUNPATH|RPATH)\)\s+Library (?:runpath|rpath): \[(.*)\]", out)
    return found.group(1).split(":") if found else []


def install_program(ctx):
    """cmake --install of the build into a fresh prefix in the case's folder: (prefix, the
    installed program)."""
    check(ctx.build_dir, "--build-dir names the build to install")
    prefix = os.path.join(ctx.case_folder, "installed prefix")
    result = subprocess.run(["cmake", "--install", ctx.build_dir, "--prefix", prefix],
                            capture_output=True, text=True)
    check(result.returncode == 0, "cmake --install: " + result.stdout + result.stderr)
    libdir = os.path.join(prefix, "lib", "orvo-pedals")
    programs = [f for f in os.listdir(libdir) if f in STANDARD_NAMES]
    check(len(programs) == 1, "one program in lib/orvo-pedals: %s" % os.listdir(libdir))
    return prefix, os.path.join(libdir, programs[0])


def isolation_for_installed():
    """The installed program keeps its own name, so its single-instance check counts every other
    copy on the machine: it runs with a process list and a lock of its own, or the case is
    skipped while another copy runs (it would rightly refuse to start)."""
    isolate = private_process_list()
    if isolate is None and running_standard_copies():
        raise Skip("another copy of the program runs on this machine, and no private process "
                   "list is allowed here")
    return isolate or []


class InstalledRun:
    """One start of the installed program by the given command with --simulated, in a HOME of
    its own; variables set to None are taken out of the environment."""

    def __init__(self, ctx, command, isolate, **variables):
        run_dir = ctx.run_dir()
        self.env = private_environment(ctx, run_dir)
        self.env.pop("LD_LIBRARY_PATH", None)
        self.env.pop("ORVO_RUN_DIR", None)
        self.env.update({"ORVO_SIM_CONTROLLER": "0.3", "ORVO_SIM_VALUES": "still:32768,16384,0",
                         "ORVO_SIM_STATE": ""})
        for name, value in variables.items():
            if value is None:
                self.env.pop(name, None)
            else:
                self.env[name] = value
        self.workdir = os.path.join(self.env["HOME"], ".local", "share", "orvo-pedals")
        self.stderr_path = os.path.join(run_dir, "stderr")
        with open(self.stderr_path, "wb") as stderr:
            self.process = subprocess.Popen(isolate + command + ["--simulated"], cwd=run_dir,
                                            env=self.env, stdout=subprocess.DEVNULL,
                                            stderr=stderr)
        ctx.programs.append(self)

    def main_window(self):
        # Inside a private process list the window carries another pid: found by title.
        return int(wait_for(lambda: xdotool("search", "--onlyvisible", "--name",
                                            "^Orvo Zantor Pedals - ").split(), 20,
                            "the installed program's window")[0])

    def log(self):
        try:
            with open(os.path.join(self.workdir, "simulated-devices.log")) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def stderr(self):
        with open(self.stderr_path, errors="replace") as f:
            return f.read()

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def case_installed(ctx, workdir):
    """cmake --install into a fresh prefix lays out the program, its libraries, beep.mp3, the udev
    rule, the icon and the menu entry, none of them pointing into the build tree; the menu entry's
    command starts the installed program with the simulated controller in its working directory
    $HOME/.local/share/orvo-pedals (HOME being the run's own), made with beep.mp3, where it
    connects, shows its window and keeps presets.ini."""
    prefix, program = install_program(ctx)
    libdir = os.path.dirname(program)
    for relative in ("bin/orvo-pedals-calibration", "lib/orvo-pedals/libmcHID.so",
                     "lib/orvo-pedals/" + GL_HELPER,
                     "lib/orvo-pedals/liborvo_platform.so",
                     "lib/orvo-pedals/simulated/libmcHID.so", "share/orvo-pedals/beep.mp3",
                     "share/applications/orvo-pedals-calibration.desktop",
                     "share/icons/hicolor/64x64/apps/orvo-pedals-calibration.png",
                     "lib/udev/rules.d/70-orvo-pedals.rules"):
        check(os.path.isfile(os.path.join(prefix, relative)), relative + " is installed")
    for elf in (program, os.path.join(libdir, "libmcHID.so"),
                os.path.join(libdir, "simulated", "libmcHID.so")):
        runpaths = elf_runpaths(elf)
        check(runpaths and all(r.startswith("$ORIGIN") for r in runpaths),
              "%s finds its libraries relative to itself: %s" % (elf, runpaths))

    with open(os.path.join(prefix, "share/applications/orvo-pedals-calibration.desktop")) as f:
        entry = f.read()
    exec_line = re.search(r"^Exec=(.*)$", entry, re.M)
    check(exec_line, "the menu entry has an Exec line")
    command = shlex.split(exec_line.group(1))
    check(command == [os.path.join(prefix, "bin", "orvo-pedals-calibration")],
          "the menu entry starts the launcher: %s" % command)
    check(re.search(r"^Icon=orvo-pedals-calibration$", entry, re.M), "the menu entry's icon")

    run = InstalledRun(ctx, command, isolation_for_installed())
    window = run.main_window()
    wait_for(lambda: icon_state(window) == "connected", 10, "the connected icon")
    grab(window, ctx.shot("installed.png"))
    check(os.path.isfile(os.path.join(run.workdir, "beep.mp3")),
          "the working directory is made with beep.mp3")
    pids = [pid for pid, exe in processes() if exe == os.path.realpath(program)]
    check(pids, "the installed program runs")
    check(os.path.realpath(os.readlink("/proc/%d/cwd" % pids[0])) ==
          os.path.realpath(run.workdir), "it runs in $HOME/.local/share/orvo-pedals")
    click_centre(window, SEND)
    wait_for(lambda: os.path.exists(os.path.join(run.workdir, "presets.ini")), 5,
             "presets.ini in the working directory")
    check(any(" controller " in line for line in run.log()),
          "the simulated controller took the configuration")
    # The installed program found its GL start-up helper beside itself: it ran and said nothing.
    helper = os.path.realpath(os.path.join(libdir, GL_HELPER))
    wait_for(lambda: not [pid for pid, exe in processes() if exe == helper], 10,
             "the GL start-up to end")
    # Its end is heard with the events that come with it: two pings answered.
    answers_ping(window, pids[0], "the GL start-up's end")
    answers_ping(window, pids[0], "the GL start-up's end")
    check(not gl_boxes(program), "no GL start-up message")
    check(GL_HELPER not in run.stderr(), "the GL start-up helper ran: " + run.stderr())
    run.stop()


# A line of the simulated devices' log: time, device, then the report in hex and what the device
# did with it, or the count of repeats of the device's last report.
LOG_LINE = re.compile(
    r"^\S+ (controller|display) (?:([0-9a-f]{2}(?: [0-9a-f]{2})*) -> .*|again x(\d+))$")


@contextlib.contextmanager
def screen_of_its_own(width, height):
    """A private X server of that size for the block, which this process's X clients use
    meanwhile (xdotool, import, the programs it starts): no TCP, a cookie of its own."""
    folder = tempfile.mkdtemp(prefix="orvo-e2e-screen-")
    auth = os.path.join(folder, "Xauthority")
    cookie = os.urandom(16).hex()
    subprocess.run(["xauth", "-q", "-f", auth, "add", ":0", ".", cookie], check=True,
                   stderr=subprocess.DEVNULL)
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-auth", auth, "-screen", "0",
                               "%dx%dx24" % (width, height), "-nolisten", "tcp", "-noreset"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    saved = {name: os.environ.get(name) for name in ("DISPLAY", "XAUTHORITY")}
    try:
        check(number.isdigit(), "a private X server of %dx%d did not start" % (width, height))
        subprocess.run(["xauth", "-q", "-f", auth, "add", ":" + number, ".", cookie], check=True)
        os.environ["DISPLAY"] = ":" + number
        os.environ["XAUTHORITY"] = auth
        yield
    finally:
        for name, value in saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
        server.terminate()
        server.wait()
        shutil.rmtree(folder, ignore_errors=True)


def windows_at_scale(ctx, workdir, scale, shot, judge):
    """Shows the main window and then the assignment dialog with the desktop drawn at scale,
    and hands each one's place on the screen, in device pixels, to judge as it comes."""
    p = ctx.start(workdir, environment={"GDK_SCALE": str(scale)})
    try:
        main = p.wait_main_window()
        drawn(main, "the main window at scale %d" % scale, ctx.shot(shot + "-main.png"))
        judge("main window", geometry(main))
        click_centre(main, tuple(v * scale for v in ASSIGN))
        dialog = assignment_dialog(p)
        drawn(dialog, "the assignment dialog at scale %d" % scale, ctx.shot(shot + "-assign.png"))
        judge("assignment dialog", geometry(dialog))
    finally:
        p.stop()


def case_doubled_desktop(ctx, workdir):
    """On a 3840x2160 screen drawn at twice the scale (GDK_SCALE=2), the main window and the
    assignment dialog lie on the screen at twice the size they have at scale 1."""
    width, height = 3840, 2160
    normal = {}

    def at_twice(name, place):
        x, y, w, h = place
        one = normal[name]
        check(x >= 0 and y >= 0 and x + w <= width and y + h <= height,
              "the %s lies off the screen at scale 2: %s" % (name, place))
        check(abs(w - 2 * one[2]) <= 2 and abs(h - 2 * one[3]) <= 2,
              "the %s is %dx%d at scale 2, %dx%d at scale 1" % (name, w, h, one[2], one[3]))

    with screen_of_its_own(width, height):
        windows_at_scale(ctx, workdir, 1, "scale1", normal.__setitem__)
        windows_at_scale(ctx, workdir, 2, "scale2", at_twice)


def case_simulated_display(ctx, workdir):
    """The launcher's --simulated plugs the simulated display unit beside the controller, and the
    log of what they receive grows with the reports that differ, not with the display's refresh
    every 10 ms: a repeated display report is only counted. ORVO_SIM_DISPLAY, when set, wins."""
    prefix, _ = install_program(ctx)
    command = [os.path.join(prefix, "bin", "orvo-pedals-calibration")]
    isolate = isolation_for_installed()

    # The controller goes some seconds after it came, which the icon shows: the display has
    # been refreshed every 10 ms all that while.
    run = InstalledRun(ctx, command, isolate, ORVO_SIM_DISPLAY=None, ORVO_SIM_CONTROLLER="0.3-6")
    window = run.main_window()
    wait_for(lambda: any(" display " in line for line in run.log()), 10,
             "a display report in the log: the display unit is plugged")
    wait_for(lambda: icon_state(window) == "connected", 10, "the connected icon")
    wait_for(lambda: icon_state(window) == "disconnected", 10, "the controller's unplug")
    click_centre(window, EXIT)
    wait_for(lambda: run.process.poll() is not None, 10, "the program to end")
    check(run.process.returncode == 0, "Exit ends the program")

    lines = run.log()
    parsed = [LOG_LINE.match(line) for line in lines]
    check(all(parsed), "every line is a report or a count: %s" %
          [line for line, match in zip(lines, parsed) if not match][:3])
    controller = [m for m in parsed if m.group(1) == "controller"]
    shown = [m.group(2) for m in parsed if m.group(1) == "display" and m.group(2)]
    counts = [int(m.group(3)) for m in parsed if m.group(3)]
    check(all(m.group(2) for m in controller), "every controller report is a line of its own")
    check(all(a != b for a, b in zip(shown, shown[1:])),
          "a display report like the one before it is never written again")
    reports = len(shown) + sum(counts)
    # A count line stands before another line or at the end: at most one for each line.
    bound = 2 * (len(shown) + len(controller))
    print("simulated_display: %d display reports (%d different), %d controller reports: "
          "%d lines, %d bytes" % (reports, len(shown), len(controller), len(lines),
                                  sum(len(line) + 1 for line in lines)))
    check(len(lines) <= bound, "%d lines for %d different display and %d controller reports"
          % (len(lines), len(shown), len(controller)))
    check(reports >= max(100, bound), "the display was refreshed every 10 ms for seconds: "
          "only %d reports" % reports)

    run = InstalledRun(ctx, command, isolate, ORVO_SIM_DISPLAY="none")
    window = run.main_window()
    wait_for(lambda: sum(" controller " in line for line in run.log()) >= 2, 10,
             "the live apply after connecting")
    click_centre(window, EXIT)
    wait_for(lambda: run.process.poll() is not None, 10, "the program to end")
    check(run.process.returncode == 0, "Exit ends the program")
    # Had it been plugged, the display's first report and the blank one at the end were logged.
    check(not any(" display " in line for line in run.log()),
          "ORVO_SIM_DISPLAY=none leaves the display unit out")


def case_second_copy_through_launcher(ctx, workdir):
    """The installed launcher, started as the menu entry starts it but held at a gate, execs the
    program only after a copy started through the launcher too has come up, with another
    XDG_RUNTIME_DIR: it refuses, although its process started first."""
    launcher = os.path.join(install_program(ctx)[0], "bin", "orvo-pedals-calibration")
    isolate = isolation_for_installed()
    gate = make_gate(ctx)
    run_dir = ctx.run_dir()
    env = private_environment(ctx, run_dir)
    env.pop("LD_LIBRARY_PATH", None)
    env.pop("ORVO_RUN_DIR", None)
    late_runtime = os.path.join(ctx.case_folder, "runtime-late")
    os.makedirs(late_runtime, mode=0o700)
    env.update(ORVO_SIM_CONTROLLER="none", ORVO_SIM_STATE="", GATE=gate, LAUNCHER=launcher,
               LATE_RUNTIME=late_runtime)
    # Both in one namespace: the gated start's process first, then the direct one.
    script = ('(cat "$GATE" > /dev/null; XDG_RUNTIME_DIR=$LATE_RUNTIME; export XDG_RUNTIME_DIR; '
              'exec "$LAUNCHER" --simulated) &\n'
              '"$LAUNCHER" --simulated &\n'
              'wait\n')
    stderr_path = os.path.join(run_dir, "stderr")
    with open(stderr_path, "wb") as stderr:
        process = subprocess.Popen(isolate + ["sh", "-c", script], cwd=run_dir, env=env,
                                   stdout=subprocess.DEVNULL, stderr=stderr,
                                   start_new_session=True)
    try:
        # Inside a private process list the windows carry other pids: found by title.
        def shown(title):
            return [int(w) for w in xdotool("search", "--all", "--onlyvisible", "--name",
                                            title).split()]
        wait_for(lambda: shown(MAIN_WINDOW), 20, "the first copy's window")
        check(not shown(REFUSAL_BOX), "the first copy runs")
        open_gate(gate)
        wait_for(lambda: shown(REFUSAL_BOX) or len(shown(MAIN_WINDOW)) > 1, 20,
                 "the gated copy's verdict")
        check(len(shown(MAIN_WINDOW)) == 1, "the copy started through the gate runs as well")
        drawn("root", "the screen", ctx.shot("refused-through-launcher.png"))
    finally:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
    with open(stderr_path, errors="replace") as f:
        check_quiet_stderr(f.read())


def check_quiet_stderr(text):
    """No sound card here: the program stays silent about it."""
    noise = [line for line in text.splitlines() if line.startswith("ALSA lib")]
    check(not noise, "ALSA noise on stderr: " + "; ".join(noise[:3]))


# ---- The GL start-up, outside the program ----

GL_HELPER = "orvo-pedals-gl-check"
GL_MESSAGES = ("Failed to initialize GLFW", "Failed to start opengl", "Failed to initialize GLEW")


def gl_boxes(program, pid=None):
    """The program's shown windows other than its main window: a message box without a caption
    of its own has no title, and is told by the program's name as its class."""
    args = ["search", "--all", "--onlyvisible"] + (["--pid", pid] if pid else [])
    # Letters, digits and dashes: the name is a pattern for xdotool as it stands.
    windows = xdotool(*args, "--classname", "^%s$" % os.path.basename(program)).split()
    return [int(w) for w in windows
            if not xdotool("getwindowname", w).startswith("Orvo Zantor Pedals")]


# Mesa's LLVM, the GL drivers, and the GL libraries that would load them.
GL_LIBRARY = re.compile(r"libLLVM|_dri\.so|libgallium|libGLX|libGL\.so|libEGL|libOpenGL|libglapi|"
                        r"libGLdispatch|libglfw|libGLEW")


def gl_helpers_of(pid):
    """Pids of the GL start-up helpers that the process started and that still run."""
    helpers = []
    for child, exe in processes():
        if os.path.basename(exe) != GL_HELPER:
            continue
        try:
            with open("/proc/%d/stat" % child) as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError):
            continue
        if parent == pid and not ended(child):
            helpers.append(child)
    return helpers


def gl_libraries_mapped(pid):
    with open("/proc/%d/maps" % pid) as f:
        return sorted({line.split()[-1] for line in f if GL_LIBRARY.search(line)})


class PrivateServer:
    """An X server of the case's own, with the given extra arguments, reached through an
    authority file of its own; while it is in use, DISPLAY and XAUTHORITY name it."""

    def __init__(self, ctx, *arguments):
        self.auth = os.path.join(ctx.case_folder, "xauthority")
        cookie = os.urandom(16).hex()
        subprocess.run(["xauth", "-f", self.auth, "add", ":0", ".", cookie], check=True,
                       capture_output=True)
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-auth", self.auth, "-screen", "0",
             "1024x768x24", "-nolisten", "tcp", "-noreset", *arguments],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as ready:
            number = ready.readline().strip()
        check(number.isdigit(), "a private X server starts")
        self.display = ":" + number
        # The server took every cookie in the file; clients look theirs up by display.
        subprocess.run(["xauth", "-f", self.auth, "add", self.display, ".", cookie], check=True,
                       capture_output=True)
        self.saved = {name: os.environ.get(name) for name in ("DISPLAY", "XAUTHORITY")}

    def __enter__(self):
        os.environ["DISPLAY"] = self.display
        os.environ["XAUTHORITY"] = self.auth
        return self

    def __exit__(self, *error):
        for name, value in self.saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
        self.process.terminate()
        self.process.wait()


def case_gl_unavailable(ctx, workdir):
    """On a display without GLX the GL start-up fails: its one message shows once, and the
    program goes on (its window, the connection)."""
    with PrivateServer(ctx, "-extension", "GLX"):
        p = ctx.start(workdir)
        p.wait_main_window()
        box = wait_for(lambda: gl_boxes(ctx.program, p.pid), 10, "the GL start-up's message")[0]
        drawn(box, "the GL start-up's message", ctx.shot("gl-unavailable.png"))
        text = message_box_text(box, b"Failed")
        check(text.decode() in GL_MESSAGES, "the message is one of the GL start-up's: %r" % text)
        _, _, w, h = geometry(box)
        click(box, w / 2, h - 14)  # OK
        wait_for(lambda: not gl_boxes(ctx.program, p.pid), 5, "the message to close")
        wait_for(lambda: not gl_helpers_of(p.pid), 10, "the GL start-up to end")
        handled(p.window, "the message closed")
        check(not gl_boxes(ctx.program, p.pid), "the message shows once")
        wait_for(lambda: icon_state(p.window) == "connected", 10, "the connected icon")
        check(p.alive() and is_viewable(p.window), "the program goes on")
        p.stop()


def case_gl_outside_program(ctx, workdir):
    """The GL start-up runs in a helper beside the program: on a display with GL it shows no
    message, and the running program maps no GL driver, no libLLVM, no GL library at all. As on
    a desktop, a toolkit program has run on the display before (GTK then keeps its visuals on
    the root window and probes GL no more)."""
    first = ctx.start(workdir, controller="none")
    first.wait_main_window()
    first.stop()
    root = subprocess.run(["xprop", "-root", "GDK_VISUALS"], capture_output=True, text=True)
    check("=" in root.stdout, "GDK_VISUALS on the root window: " + root.stdout.strip())

    p = ctx.start(workdir)
    p.wait_main_window()
    wait_for(lambda: not gl_helpers_of(p.pid), 10, "the GL start-up to end")
    wait_for(lambda: icon_state(p.window) == "connected", 10, "the connected icon")
    handled(p.window, "the GL start-up's end")
    check(not gl_boxes(ctx.program, p.pid), "no GL start-up message")
    mapped = gl_libraries_mapped(p.pid)
    check(not mapped, "GL libraries mapped in the program: %s" % mapped)
    p.stop()


# ---- Runner ----

class Context:
    def __init__(self, args):
        self.program = os.path.abspath(args.program)
        self.sim_dir = os.path.abspath(args.sim_dir)
        self.beep = os.path.abspath(args.beep)
        self.build_dir = os.path.abspath(args.build_dir) if args.build_dir else None
        self.shots = args.shots or os.environ.get("ORVO_SCREENSHOT_DIR") or None
        self.programs = []
        self.case_folder = None
        self.runs = 0

    def start(self, workdir, **kwargs):
        p = Program(self, workdir, **kwargs)
        self.programs.append(p)
        return p

    def run_dir(self):
        """A fresh folder in the case's own for one start of a program."""
        self.runs += 1
        path = os.path.join(self.case_folder, "run-%d" % self.runs)
        os.makedirs(path)
        return path

    def shot(self, name):
        if not self.shots:
            return None
        os.makedirs(self.shots, exist_ok=True)
        return os.path.join(self.shots, name)

    def stop_all(self):
        for p in self.programs:
            p.stop()
        self.programs = []


def parse_arguments(*extra):
    """The command line of an end-to-end script; `extra` names further required options."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    for option in extra:
        parser.add_argument(option, required=True)
    parser.add_argument("--sim-dir", required=True)
    parser.add_argument("--beep", required=True)
    parser.add_argument("--build-dir")
    parser.add_argument("--shots")
    parser.add_argument("cases", nargs="+")
    return parser.parse_args()


def chosen_cases(args, names):
    """The case_* functions among `names` (a module's globals) by name, and those asked for."""
    cases = {name[5:]: f for name, f in names.items() if name.startswith("case_")}
    return cases, list(cases) if args.cases == ["all"] else args.cases


def hold_display(tool):
    """A connection held for the whole run: the X server resets when its last client leaves,
    and meanwhile refuses new ones, such as a program that a case starts just then.
    @returns None, having said why, where there is no X server to be had."""
    if not os.environ.get("DISPLAY"):
        print("%s: DISPLAY is not set" % tool, file=sys.stderr)
        return None

    def connection():
        try:
            return open_display()
        except Failure:
            return None
    try:
        return wait_for(connection, 10, "the X server to take a connection")
    except Failure as error:
        print("%s: %s" % (tool, error), file=sys.stderr)
        return None


def run_cases(ctx, cases, chosen, prefix, run_case, quiet_stderr=True):
    """Runs each chosen case in a folder of its own made with `prefix`, as run_case(case, workdir)
    with beep.mp3 in the work folder, and says how each went.
    @returns the exit status: 1 if one failed, 77 if all were skipped."""
    failed = []
    skipped = []
    for name in chosen:
        ctx.case_folder = tempfile.mkdtemp(prefix=prefix)
        workdir = os.path.join(ctx.case_folder, "work")
        os.makedirs(workdir)
        shutil.copy(ctx.beep, os.path.join(workdir, "beep.mp3"))
        start = time.monotonic()
        programs = []
        try:
            try:
                run_case(cases[name], workdir)
            finally:
                programs = ctx.programs
                ctx.stop_all()
            for p in programs if quiet_stderr else []:
                check_quiet_stderr(p.stderr())
            print("PASS %s (%.1f s)" % (name, time.monotonic() - start))
        except Skip as reason:
            skipped.append(name)
            print("SKIP %s: %s" % (name, reason))
        except Failure as error:
            failed.append(name)
            print("FAIL %s: %s" % (name, error))
            for p in programs:
                print(p.stderr(), file=sys.stderr)
        finally:
            ctx.programs = []
            shutil.rmtree(ctx.case_folder, ignore_errors=True)
    if failed:
        return 1
    return 77 if skipped and len(skipped) == len(chosen) else 0


def main():
    args = parse_arguments()
    cases, chosen = chosen_cases(args, globals())
    display = hold_display("app_e2e_test")  # open until the end
    if display is None:
        return 2
    ctx = Context(args)
    return run_cases(ctx, cases, chosen, "orvo-e2e-", lambda case, workdir: case(ctx, workdir))


if __name__ == "__main__":
    sys.exit(main())
