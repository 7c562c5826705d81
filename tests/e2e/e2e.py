"""End-to-end checks of the real emulator window under Xvfb, driven with xdotool as a user would.

Every wait is for a condition with a generous time-out, never a fixed sleep: CI may be a loaded two-core machine.
"""
import ctypes
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

EMU, RUN, SRC = sys.argv[1], sys.argv[2], sys.argv[3]
TIMEOUT = 60.0
SCREEN_GREY = 170       # the screen's light shade (its dark one is black)
failures = []
passed = 0


def check(name, ok, detail=""):
    global passed
    if ok:
        passed += 1
        print(f"[ OK ] {name}")
    else:
        failures.append(name)
        print(f"[FAIL] {name} {detail}")


def wait_for(cond, timeout=TIMEOUT, step=0.05):
    end = time.time() + timeout
    while time.time() < end:
        r = cond()
        if r:
            return r
        time.sleep(step)
    return None


def xdotool(*args):
    r = subprocess.run(["xdotool", *args], capture_output=True, text=True)
    return r.stdout.strip()


def read_png(path):
    """Decodes an 8-bit RGB, non-interlaced PNG (as kestrelix-run writes them) into (w, h, rows of bytes)."""
    data = open(path, "rb").read()
    pos, idat, w, h = 8, b"", 0, 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and ctype == 2, "expected 8-bit RGB"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride, rows, prev = w * 3, [], bytearray(w * 3)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = prev[i]
            c = prev[i - 3] if i >= 3 else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, rows


def grab(win):
    """Screenshot of a window through xwd, as (w, h, rows of RGB bytes)."""
    r = subprocess.run(["xwd", "-silent", "-id", str(win)], capture_output=True)
    if r.returncode != 0:
        return None
    d = r.stdout
    f = struct.unpack(">25I", d[:100])
    header_size, w, h, byte_order, bpp, bpl, ncolors = f[0], f[4], f[5], f[7], f[11], f[12], f[19]
    rmask, gmask, bmask = f[14], f[15], f[16]
    off = header_size + ncolors * 12
    rows = []
    endian = "<" if byte_order == 0 else ">"
    shift = lambda m: (m & -m).bit_length() - 1
    rs, gs, bs = shift(rmask), shift(gmask), shift(bmask)
    assert bpp == 32, "expected a 24-bit visual"
    for y in range(h):
        line = d[off + y * bpl: off + y * bpl + w * 4]
        px = struct.unpack(endian + "%dI" % w, line)
        rows.append(bytes(b for p in px for b in (((p & rmask) >> rs), ((p & gmask) >> gs), ((p & bmask) >> bs))))
    return w, h, rows


def region(img, x, y, w, h):
    return [row[x * 3:(x + w) * 3] for row in img[2][y:y + h]]


def send_delete_window(win):
    """Asks the window to close exactly as a window manager does: a WM_DELETE_WINDOW client message."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_char * 128)]

    dpy = x11.XOpenDisplay(None)
    ev = ClientMessage()
    ev.type = 33  # ClientMessage
    ev.window = win
    ev.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    ev.format = 32
    ev.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    ev.data[1] = 0  # CurrentTime
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XSendEvent(dpy, win, 0, 0, ctypes.byref(ev))
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XFlush(dpy)
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay(dpy)


def snapshot(root):
    out = {}
    for d, _, files in os.walk(root):
        for f in files:
            p = os.path.join(d, f)
            st = os.stat(p)
            out[p] = (st.st_size, st.st_mtime_ns)
    return out


class Emu:
    def __init__(self, top, args=(), size="576x240", screen_at=(0, 56, 256, 128)):
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
        self.size, self.screen_at = size, screen_at
        self.p = subprocess.Popen([EMU, *args], cwd=top, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.win = wait_for(self.find_window)
        # The window shows before the firmware has loaded anything; a user acts once it has drawn its
        # first screen, and so does every check here. A drawn screen holds both of the screen's two
        # shades; the cleared screen only the light one, and a window not painted yet neither.
        if self.win is not None:
            wait_for(lambda: (lambda s: s and set(b"".join(s)) == {0, SCREEN_GREY})(self.screen()))

    def find_window(self):
        out = xdotool("search", "--onlyvisible", "--pid", str(self.p.pid))
        wins = [int(w) for w in out.split()]
        for w in wins:
            geo = xdotool("getwindowgeometry", str(w))
            if self.size in geo:
                return w
        return None

    def key(self, *names):
        xdotool("windowfocus", "--sync", str(self.win))
        xdotool("key", *names)

    def press(self, name):
        """Taps a button's key: down and up in the same instant. The window holds the button until a
        pass of the main loop has seen it, however late the emulator gets to run; a hold timed here
        instead would stretch into a long press whenever this script is the one kept waiting."""
        xdotool("windowfocus", "--sync", str(self.win))
        xdotool("key", name)

    def press_with(self, modifier, name):
        """Taps a key with a modifier held around it."""
        xdotool("windowfocus", "--sync", str(self.win))
        xdotool("key", modifier + "+" + name)

    def dialog(self, timeout=TIMEOUT):
        """The prompt: any other visible window of the process."""
        return wait_for(lambda: next((int(w) for w in xdotool("search", "--onlyvisible", "--pid",
                                                                str(self.p.pid)).split() if int(w) != self.win),
                                     None), timeout=timeout)

    def screen(self):
        g = grab(self.win)
        return region(g, *self.screen_at) if g else None

    def wait_screen(self, rows, timeout=TIMEOUT):
        return wait_for(lambda: self.screen() == rows, timeout=timeout) is not None

    def wait_exit(self, timeout=TIMEOUT):
        try:
            return self.p.wait(timeout)
        except subprocess.TimeoutExpired:
            self.p.kill()
            return None

    def kill(self):
        if self.p.poll() is None:
            self.p.kill()
            self.p.wait()

    def why(self):
        """Ends the process and returns its status and the end of what it wrote to stderr, for a
        check that found no window."""
        self.kill()
        # Without blocking: a child the emulator left behind may still hold the pipe open.
        fd, data = self.p.stderr.fileno(), b""
        os.set_blocking(fd, False)
        try:
            while chunk := os.read(fd, 65536):
                data += chunk
        except BlockingIOError:
            pass
        return f"(status {self.p.returncode}: {data[-400:].decode(errors='replace').strip()})"


def expected_screen(top, script):
    """The screen kestrelix-run renders for the same start, enlarged twice as in the window."""
    shot = os.path.join(top, "expected.png")
    subprocess.run([RUN, "--root", top, "-"], input=script.replace("SHOT", shot), text=True, check=True,
                   env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
    return read_png(shot)


def run_options(top):
    """Bad command lines end with status 2 and say what is wrong, before any window opens."""
    cases = [(["--zoom"], "--zoom needs a value"), (["--record"], "--record needs a value"),
             (["--zoom", "7"], "--zoom takes a number from 1 to 6"), (["--zoom", "2x"], "not '2x'"),
             (["--frobnicate"], "unknown option '--frobnicate'")]
    for args, says in cases:
        r = subprocess.run([EMU] + args, cwd=top, capture_output=True, text=True, timeout=TIMEOUT,
                           env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
        check(f"{' '.join(args)}: status 2, says \"{says}\"", r.returncode == 2 and says in r.stderr,
              f"(status {r.returncode}: {r.stderr.strip()})")


def run_focus(top):
    """A button held while another window takes the keyboard is let go (its key's release goes to the
    other window), as the recording shows."""
    other = os.path.join(top, "other")
    shutil.copytree(os.path.join(top, "filesystem"), os.path.join(other, "filesystem"))
    emu = Emu(top, ["--record", "session.kxr"])
    second = Emu(other)
    if emu.win is None or second.win is None:
        check("two windows appear", False, emu.why() if emu.win is None else second.why())
        emu.kill()
        second.kill()
        return
    script = os.path.join(top, "session.kxr")
    recorded = lambda text: (lambda f: text in f.read())(open(script))
    xdotool("windowfocus", "--sync", str(emu.win))
    xdotool("keydown", "shift+e")
    held = wait_for(lambda: recorded("down TRIMRV+"), timeout=20) is not None
    xdotool("windowfocus", "--sync", str(second.win))
    let_go = held and wait_for(lambda: recorded("up TRIMRV+"), timeout=20) is not None
    xdotool("keyup", "shift+e")
    check("a trim key held while another window takes the keyboard lets its button go", let_go,
          open(script).read())
    emu.key("apostrophe")
    check("and the emulator ends with status 0", emu.wait_exit() == 0)
    emu.kill()
    second.kill()


def main():
    for suite in (run_options, run_suite, run_zoom_shot_record, run_focus):
        top = tempfile.mkdtemp(prefix="kxe2e.")
        shutil.copytree(os.path.join(SRC, "filesystem"), os.path.join(top, "filesystem"))
        try:
            suite(top)
        finally:
            shutil.rmtree(top, ignore_errors=True)
    print(f"{passed} passed, {len(failures)} failed")
    sys.exit(1 if failures else 0)


def golden_n(name, n):
    """A 1:1 golden screen of tests/scripts/golden, enlarged n times as the window shows it."""
    w, h, rows = read_png(os.path.join(SRC, "tests", "scripts", "golden", name))
    out = []
    for row in rows:
        wide = b"".join(row[x * 3:x * 3 + 3] * n for x in range(w))
        out += [wide] * n
    return out


def golden_2x(name):
    return golden_n(name, 2)


def menu_walk(emu):
    """Into the main menu, the model menu, a page and back, checking each screen against the goldens
    the headless runs are held to."""
    steps = [(None, "main_page.png"), ("Return", "main_menu_row1.png"), ("Return", "model_menu_top.png")]
    steps += [("Down", None)] * 5 + [("Down", "model_menu_row7.png"), ("Return", "maincfg_page.png"),
                                     ("Escape", "model_menu_row7.png"), ("Escape", "main_menu_row1.png"),
                                     ("Escape", "main_page.png")]
    for key, shot in steps:
        if key:
            before = emu.screen()
            emu.press(key)
            if not shot:
                wait_for(lambda: emu.screen() != before, timeout=20)
        if shot and not emu.wait_screen(golden_2x(shot), timeout=30):
            return f"after {key}: screen is not {shot}"
    return None


def run_suite(top):
    # The screen after start-up has settled (welcome page over, main page drawn).
    exp = expected_screen(top, "wait 8000\nshot SHOT 2\n")
    before = snapshot(os.path.join(top, "filesystem"))

    emu = Emu(top)
    check("window appears", emu.win is not None, "" if emu.win else emu.why())
    if emu.win is None:
        emu.kill()
        return
    geo = xdotool("getwindowgeometry", str(emu.win))
    check("window is 576 x 240", "576x240" in geo, geo)

    exp_rows = exp[2]
    screen = wait_for(lambda: (lambda g: g and region(g, 0, 56, 256, 128) == exp_rows)(grab(emu.win)), timeout=30)
    if not screen:
        g = grab(emu.win)
        diff = sum(1 for a, b in zip(region(g, 0, 56, 256, 128), exp_rows) for i in range(0, len(a), 3)
                   if a[i:i + 3] != b[i:i + 3]) if g else -1
        check("screen area equals the headless rendering", False, f"({diff} pixels differ)")
    else:
        check("screen area equals the headless rendering", True)

    problem = menu_walk(emu)
    check("menu walk through the window matches the headless screens", problem is None, problem or "")

    # The RIGHT_V read-out (input 3, x 346, y 45) changes when the right stick moves up.
    readout = lambda: (lambda g: g and region(g, 346, 45, 60, 15))(grab(emu.win))
    start = readout()
    emu.key("e")
    check("stick key changes its read-out", wait_for(lambda: readout() != start, timeout=20) is not None)

    # Keys as the window reports them: Shift with a navigation key is that key, and with Caps Lock on a
    # plain letter still moves its stick instead of trimming.
    emu.press("Return")
    if emu.wait_screen(golden_2x("main_menu_row1.png"), timeout=30):
        shown = emu.screen()
        emu.press_with("shift", "Down")
        check("Shift+Down moves the menu cursor", wait_for(lambda: emu.screen() != shown, timeout=20) is not None)
        emu.press("Up")
        check("Up after Shift+Down comes back", emu.wait_screen(shown, timeout=20))
        emu.press("Escape")
        check("Shift+Down released: Escape leaves the menu", emu.wait_screen(golden_2x("main_page.png"), timeout=30))
    else:
        check("Return opens the main menu", False)

    # A key tapped while the emulator cannot run (stopped here, as a loaded host may hold it up) comes in
    # with its release: the button is pressed all the same.
    xdotool("windowfocus", "--sync", str(emu.win))
    os.kill(emu.p.pid, signal.SIGSTOP)
    xdotool("key", "Return")        # returns once the server has sent the press and the release
    os.kill(emu.p.pid, signal.SIGCONT)
    check("Return tapped while the emulator was stopped opens the menu",
          emu.wait_screen(golden_2x("main_menu_row1.png"), timeout=30))
    emu.press("Escape")
    emu.wait_screen(golden_2x("main_page.png"), timeout=30)
    start = readout()
    xdotool("key", "Caps_Lock")
    emu.key("e")
    xdotool("key", "Caps_Lock")
    check("with Caps Lock a stick key still moves its stick", wait_for(lambda: readout() != start, timeout=20)
          is not None)

    emu.key("apostrophe")
    rc = emu.wait_exit()
    check("apostrophe ends the process with status 0", rc == 0, f"(status {rc})")
    emu.kill()

    # Closing through the window manager: the three-button prompt. Escape is Cancel and goes back to the
    # emulator; "Exit" ends without writing files; Return (the default) saves and ends.
    emu = Emu(top)
    if emu.win is None:
        check("window appears again", False, emu.why())
        emu.kill()
        return
    emu.key("e", "x")            # moves nothing that is saved
    emu.press_with("shift", "q")  # a trim step: the model changes
    mark = snapshot(os.path.join(top, "filesystem"))
    send_delete_window(emu.win)
    dialog = emu.dialog()
    check("closing shows the prompt", dialog is not None)
    if dialog:
        # Mapped is not yet drawn: wait for the buttons to show.
        img = wait_for(lambda: (lambda g: g and len(find_buttons(g)) == 3 and g)(grab(dialog)))
        check("prompt has three buttons", img is not None)
        xdotool("windowfocus", "--sync", str(dialog))
        xdotool("key", "Escape")
        gone = wait_for(lambda: emu.dialog(timeout=0.1) is None, timeout=20)
        check("Cancel closes the prompt and the emulator runs on", gone is not None and emu.p.poll() is None)
        start = readout()
        emu.key("e")
        check("keys work again after Cancel", wait_for(lambda: readout() != start, timeout=20) is not None)
        check("Cancel writes no files", snapshot(os.path.join(top, "filesystem")) == mark)

        # A second close, "Exit" clicked: nothing is written.
        send_delete_window(emu.win)
        dialog = emu.dialog()
        img = wait_for(lambda: (lambda g: g and len(find_buttons(g)) == 3 and g)(grab(dialog))) if dialog else None
        buttons = find_buttons(img) if img else []
        if len(buttons) == 3:
            x0, x1, y = buttons[0]          # left to right: Exit, Save & Exit, Cancel
            xdotool("mousemove", "--window", str(dialog), str(x0 + 4), str(button_middle(img, x0 + 4, y)))
            xdotool("click", "1")
        rc = emu.wait_exit()
        check("Exit ends with status 0", rc == 0, f"(status {rc})")
        after = snapshot(os.path.join(top, "filesystem"))
        check("Exit writes no files", after == mark and after == before, str(set(after.items()) ^ set(mark.items())))
    emu.kill()

    # Return picks the default: the changed model is saved by the main loop, then the process ends.
    emu = Emu(top)
    if emu.win is None:
        check("window appears again", False, emu.why())
        emu.kill()
        return
    emu.press_with("shift", "q")
    mark = snapshot(os.path.join(top, "filesystem"))
    send_delete_window(emu.win)
    dialog = emu.dialog()
    if dialog:
        xdotool("windowfocus", "--sync", str(dialog))
        xdotool("key", "Return")
    rc = emu.wait_exit()
    check("Return (Save & Exit) ends with status 0", rc == 0, f"(status {rc})")
    after = snapshot(os.path.join(top, "filesystem"))
    changed = [p for p in after if after[p] != mark.get(p)]
    check("Return (Save & Exit) writes the changed model", any(p.endswith("model1.ini") for p in changed),
          str(changed))
    emu.kill()

    # Closing at the USB screen (no file-system root here) and choosing "Save & Exit": nothing was
    # loaded, so nothing may be written into the start directory.
    empty = os.path.join(top, "empty")
    os.mkdir(empty)
    emu = Emu(empty)
    if emu.win is None:
        check("window appears without a root", False, emu.why())
        emu.kill()
        return
    send_delete_window(emu.win)
    dialog = emu.dialog()
    check("closing at the USB screen shows the prompt", dialog is not None)
    if dialog:
        xdotool("windowfocus", "--sync", str(dialog))
        xdotool("key", "Return")
    rc = emu.wait_exit()
    check("Save & Exit at the USB screen ends with status 0", rc == 0, f"(status {rc})")
    check("Save & Exit at the USB screen writes no files", os.listdir(empty) == [], str(os.listdir(empty)))
    emu.kill()


def run_zoom_shot_record(top):
    """--zoom 3 and --record together: the larger window shows the same screen; F12 writes the screen as
    PNGs; the recorded session, replayed by kestrelix-run, comes to the screen F12 wrote."""
    start = os.path.join(top, "start")          # the file system as the session found it, for the replay
    shutil.copytree(os.path.join(top, "filesystem"), os.path.join(start, "filesystem"))
    exp = expected_screen(top, "wait 8000\nshot SHOT 3\n")
    emu = Emu(top, ["--zoom", "3", "--record", "session.kxr"], size="704x240", screen_at=(0, 24, 384, 192))
    check("--zoom 3 gives a 704 x 240 window", emu.win is not None, "" if emu.win else emu.why())
    if emu.win is None:
        emu.kill()
        return
    check("--zoom 3 shows the headless screen enlarged three times", emu.wait_screen(exp[2], timeout=30))

    # A session: stick steps, a switch, into the main menu, a row down and back up.
    for key in ("e", "e", "x"):
        emu.key(key)
    emu.press("Return")
    menu = golden_n("main_menu_row1.png", 3)
    check("the main menu opens in the zoomed window", emu.wait_screen(menu, timeout=30))
    emu.press("Down")
    wait_for(lambda: emu.screen() != menu, timeout=20)
    emu.press("Up")
    check("and comes back to its first row", emu.wait_screen(menu, timeout=30))
    shot1, shotz = os.path.join(top, "kestrelix-001.png"), os.path.join(top, "kestrelix-001-x3.png")
    emu.key("F12")
    wrote = wait_for(lambda: os.path.exists(shot1) and os.path.exists(shotz), timeout=30)
    check("F12 writes kestrelix-001.png and kestrelix-001-x3.png", wrote is not None, str(os.listdir(top)))
    title = wait_for(lambda: "kestrelix-001.png" in xdotool("getwindowname", str(emu.win)), timeout=20)
    check("the title names the screenshot", title is not None, xdotool("getwindowname", str(emu.win)))
    if wrote:
        # Written whole before the title changes: read once the title shows it.
        golden = read_png(os.path.join(SRC, "tests", "scripts", "golden", "main_menu_row1.png"))
        check("F12's 1:1 PNG equals the headless shot", read_png(shot1) == golden)
        check("F12's zoomed PNG is the window's screen", read_png(shotz) == (384, 192, menu))
    emu.key("apostrophe")
    rc = emu.wait_exit()
    check("the recorded session ends with status 0", rc == 0, f"(status {rc})")
    emu.kill()

    script = open(os.path.join(top, "session.kxr")).read()
    check("the recording holds the keys and buttons", all(w in script for w in
          ("key e\n", "key x\n", "down Enter\n", "up Enter\n", "down Down\n", "key apostrophe\n")), script)
    replay = os.path.join(top, "replay.png")
    lines = script.split("\n")
    at = next((i for i, l in enumerate(lines) if l.startswith("# F12")), None)
    check("the recording notes the screenshot", at is not None, script)
    if at is None or not wrote:
        return
    lines.insert(at + 1, "shot " + replay)
    r = subprocess.run([RUN, "--root", start, "-"], input="\n".join(lines), text=True, capture_output=True,
                       env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
    check("kestrelix-run replays the recording", r.returncode == 0, r.stderr)
    if r.returncode == 0:
        check("the replay comes to the screen F12 wrote (byte for byte)", read_png(replay) == read_png(shot1))


def button_middle(img, x, y):
    """The middle row of the button whose top or bottom edge crosses column x at row y: halfway between
    the dark edge rows found within 40 pixels of it."""
    w, h, rows = img
    dark = [r for r in range(max(0, y - 40), min(h, y + 41)) if max(rows[r][x * 3:x * 3 + 3]) < 110]
    return (min(dark) + max(dark)) // 2


def find_buttons(img):
    """The dialog's buttons, left to right, as (x0, x1, y) of their top edges: the dark border segments of
    30 pixels or more on the row that has the most of them (buttons stand side by side)."""
    w, h, rows = img
    best = []
    for y in range(h // 3, h):
        row, found, start = rows[y], [], None
        for x in range(w + 1):
            dark = x < w and max(row[x * 3:x * 3 + 3]) < 110
            if dark and start is None:
                start = x
            elif not dark and start is not None:
                if x - start >= 30:
                    found.append((start, x - 1, y))
                start = None
        if len(found) > len(best):
            best = found
    return best


main()
