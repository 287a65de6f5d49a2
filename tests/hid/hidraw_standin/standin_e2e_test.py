#!/usr/bin/env python3
"""The whole program with the real-device libmcHID.so, over the hidraw stand-in preloaded into it
(libhidraw_standin_preload.so), under the X server in DISPLAY. The cases plug and unplug devices
through the stand-in's command file and look at the window, as app_e2e_test.py does with the
simulated devices, whose helpers they use.

  standin_e2e_test.py --program EXE --preload SO --sim-dir DIR --beep FILE CASE...
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app"))
import app_e2e_test as e2e  # noqa: E402


class Standin:
    """The preloaded stand-in's command file and its answers."""

    def __init__(self, folder):
        self.folder = folder
        self.commands = os.path.join(folder, "commands")
        self.answers = os.path.join(folder, "answers")
        os.mkfifo(self.commands)
        # Held open for reading too, so that writing never waits for the program to open it.
        self.fifo = os.open(self.commands, os.O_RDWR)
        self.sent = 0

    def run(self, command):
        os.write(self.fifo, (command + "\n").encode())
        self.sent += 1
        answer = e2e.wait_for(lambda: self.answer(self.sent), 10, "the stand-in to answer " + command)
        e2e.check(not answer.startswith("error"), "the stand-in took " + command)
        return answer

    def answer(self, number):
        try:
            with open(self.answers) as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return None
        return lines[number - 1] if len(lines) >= number else None

    def plug(self, kind):
        return self.run("plug " + kind).split()[1]

    def at_once(self, *commands):
        """Runs commands with no look at the device list in between. @returns the nodes plugged."""
        answers = self.run("atonce " + "; ".join(commands)).split(" | ")
        return [a.split()[1] for a, c in zip(answers, commands) if c.startswith("plug")]

    def files(self, node):
        return int(self.run("files " + node).split()[1])

    def written(self, node):
        return int(self.run("written " + node).split()[1])

    def close(self):
        os.close(self.fifo)


def start(ctx, workdir, standin):
    return ctx.start(workdir, simulated=False, environment={
        "LD_PRELOAD": ctx.preload, "ORVO_HIDRAW_STANDIN": standin.folder})


def wait_icon(p, state, what):
    e2e.wait_for(lambda: e2e.icon_state(p.window) == state, 10, what)


# ---- Cases ----

def plug_all(ctx, workdir, standin):
    """Starts the program (the stand-in starts with it) and plugs a keyboard, the controller and
    the display unit. @returns the program and the three nodes."""
    p = start(ctx, workdir, standin)
    p.wait_main_window()
    e2e.check(e2e.icon_state(p.window) == "disconnected", "disconnected icon before the plug")
    nodes = [standin.plug(kind) for kind in ("keyboard", "controller", "display")]
    wait_icon(p, "connected", "the connected icon")
    return p, nodes


def case_plugged(ctx, workdir, standin):
    """The controller and the display unit plugged: the window shows the pedals connected, the
    controller gets the live apply and the display unit its report."""
    p, (_, controller, display) = plug_all(ctx, workdir, standin)
    e2e.wait_for(lambda: standin.written(display) > 0, 10, "a report to the display unit")
    e2e.wait_for(lambda: standin.written(controller) >= 2, 10, "the live apply to the controller")
    e2e.grab(p.window, ctx.shot("standin-connected.png"))
    p.stop()


def case_replug_into_a_freed_number(ctx, workdir, standin):
    """Within one look at the device list the keyboard and the controller go and the controller
    comes back at the keyboard's number; then everything goes and the display unit comes back
    first, at the number the controller left. Both are opened again each time: the window shows
    the pedals connected and the display unit is sent its report."""
    p, (keyboard, controller, display) = plug_all(ctx, workdir, standin)

    controller, = standin.at_once("unplug " + keyboard, "unplug " + controller, "plug controller")
    e2e.check(controller == keyboard, "the controller took the keyboard's number")
    e2e.wait_for(lambda: standin.files(controller) == 2, 10, "the controller opened again")
    wait_icon(p, "connected", "the connected icon after the plug")
    e2e.grab(p.window, ctx.shot("standin-replugged.png"))

    display, controller = standin.at_once("unplug " + controller, "unplug " + display,
                                          "plug display", "plug controller")
    e2e.wait_for(lambda: standin.written(display) > 0, 10, "a report to the display unit")
    e2e.wait_for(lambda: standin.files(controller) == 2, 10, "the controller opened again")
    wait_icon(p, "connected", "the connected icon after the resume")
    p.stop()


def case_no_access(ctx, workdir, standin):
    """A controller plugged in that this user may not open: the window says so, with the udev
    rule's commands, in the language showing, until the device opens; no box pops up."""
    p = start(ctx, workdir, standin)
    p.wait_main_window()
    _, _, width, height = e2e.geometry(p.window)
    node = standin.plug("controller denied")
    e2e.wait_for(lambda: e2e.geometry(p.window)[3] > height, 10, "the access band")
    grown = e2e.geometry(p.window)[3]
    band = (0, height, width, grown - height)
    e2e.xdotool("mousemove", "--window", p.window, 5, 5)
    e2e.handled(p.window, "the pointer's move off the buttons")

    def written_on(image):
        pixels = e2e.crop(image, band)
        return len(set(pixels[i:i + 3] for i in range(0, len(pixels), 3))) > 8
    spanish = e2e.drawn(p.window, "the Spanish access band", ctx.shot("no-access-spanish.png"),
                        written_on)
    e2e.check(p.title() == e2e.SPANISH_TITLE, "Spanish showing")
    e2e.click_centre(p.window, e2e.LANGUAGE)
    e2e.wait_for(lambda: p.title() == e2e.ENGLISH_TITLE, 3, "English")
    e2e.xdotool("mousemove", "--window", p.window, 5, 5)
    e2e.handled(p.window, "the pointer leaving the language button")
    english = e2e.drawn(p.window, "the English access band", ctx.shot("no-access-english.png"),
                        lambda image: e2e.crop(image, band) != e2e.crop(spanish, band))
    e2e.check(e2e.geometry(p.window)[3] == grown, "the band keeps its size in English")
    e2e.check(e2e.find_windows(p.pid, "") == [p.window], "no other window of the program shows")

    # The rule installed: the node opens on the next look, and the band goes.
    standin.run("allow " + node)
    e2e.wait_for(lambda: e2e.geometry(p.window)[3] == height, 10, "the access band to go")
    e2e.check(e2e.geometry(p.window)[2] == width, "the window keeps its width")
    e2e.drawn(p.window, "the window without the band", ctx.shot("no-access-granted.png"))
    # Unplugged and plugged again without permission, in English: the band comes back.
    standin.run("unplug " + node)
    standin.plug("controller denied")
    e2e.wait_for(lambda: e2e.geometry(p.window)[3] == grown, 10, "the access band again")
    again = e2e.drawn(p.window, "the English access band again")
    e2e.check(e2e.crop(again, band) == e2e.crop(english, band), "the same English band")
    e2e.check(p.alive(), "the program runs on")
    p.stop()


def case_stalled_display_exit(ctx, workdir, standin):
    """The display unit's endpoint stalls, so that the kernel fails each write after 5 s, while
    the program writes to it every 10 ms: Exit still ends the program within about one write."""
    p = start(ctx, workdir, standin)
    p.wait_main_window()
    display = standin.plug("display")
    e2e.wait_for(lambda: standin.written(display) > 0, 10, "a report to the display unit")
    stall = 5.0
    standin.run("stall %s %d" % (display, stall * 1000))
    # The queue is full behind the stalled write long before the kernel gives up on it.
    e2e.wait_for(lambda: int(standin.run("failed " + display).split()[1]) > 0, 3 * stall,
                 "the first write to time out")
    e2e.click_centre(p.window, e2e.EXIT)
    begin = time.monotonic()
    p.wait_end(timeout=4 * stall)
    took = time.monotonic() - begin
    print("the program ended %.1f s after Exit with a stalled display unit" % took)
    e2e.check(took < 2 * stall, "ended within about one write: %.1f s" % took)


def main():
    args = e2e.parse_arguments("--preload")
    cases, chosen = e2e.chosen_cases(args, globals())
    display = e2e.hold_display("standin_e2e_test")  # open until the end
    if display is None:
        return 2
    ctx = e2e.Context(args)
    ctx.preload = os.path.abspath(args.preload)

    def run_case(case, workdir):
        standin_folder = os.path.join(ctx.case_folder, "standin")
        os.makedirs(standin_folder)
        standin = Standin(standin_folder)
        try:
            case(ctx, workdir, standin)
        finally:
            ctx.stop_all()  # before the command file goes
            standin.close()
    return e2e.run_cases(ctx, cases, chosen, "orvo-standin-e2e-", run_case, quiet_stderr=False)


if __name__ == "__main__":
    sys.exit(main())
