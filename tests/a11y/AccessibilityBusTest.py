#!/usr/bin/env python3
"""The screens as a screen reader finds them on the accessibility bus.

Starts the screens demonstration program on an X server, with Qt's bridge to the
bus switched on, walks its accessible tree with pyatspi and checks the roles,
names, texts and events a screen reader needs. Run inside an X server and a
D-Bus session of its own (xvfb-run, dbus-run-session); exits 77 when the bus
cannot be reached, which CTest reports as skipped.
"""

import os
import subprocess
import sys
import tempfile
import time

SKIP = 77
TIMEOUT = 20.0

try:
    import pyatspi
    from gi.repository import GLib
except ImportError as error:  # pragma: no cover - depends on the machine
    print(f"skipped: pyatspi is not installed ({error})")
    sys.exit(SKIP)

PROGRAM_NAME = "KVX Divaderar"


class Failure(Exception):
    pass


def wait_for(what, probe, timeout=TIMEOUT):
    """Polls `probe` until it returns something true; fails naming `what`."""
    deadline = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < deadline:
        try:
            found = probe()
            if found:
                return found
        except Exception as error:  # the tree changes under us while it is built
            last_error = error
        time.sleep(0.2)
    raise Failure(f"timed out after {timeout:.0f} s waiting for {what}"
                  + (f" (last error: {last_error})" if last_error else ""))


def descendants(node, depth=0):
    if node is None or depth > 40:
        return
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is None:
            continue
        yield child
        yield from descendants(child, depth + 1)


def role(node):
    return node.getRoleName()


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def labelled_by(node):
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return " ".join(relation.getTarget(i).name for i in range(relation.getNTargets()))
    return None


def describe(nodes):
    return ", ".join(f"{role(n)} {n.name!r}" for n in nodes) or "nothing"


class Demo:
    """One run of the demonstration program showing one screen."""

    def __init__(self, program, screen):
        environment = dict(os.environ)
        environment.update({
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "QT_QPA_PLATFORM": "xcb",
            "NO_AT_BRIDGE": "0",
        })
        # The demo keeps its settings in a folder of its own; nothing else of the
        # user's may be touched either.
        self.home = tempfile.TemporaryDirectory(prefix="kvx-a11y-")
        environment["HOME"] = self.home.name
        for name, sub in (("XDG_CONFIG_HOME", ".config"), ("XDG_DATA_HOME", ".local/share"),
                          ("XDG_CACHE_HOME", ".cache")):
            environment[name] = os.path.join(self.home.name, sub)
        self.screen = screen
        self.process = subprocess.Popen([program, screen], env=environment)
        self.app = None

    def __enter__(self):
        desktop = pyatspi.Registry.getDesktop(0)

        def find_app():
            if self.process.poll() is not None:
                raise Failure(f"the demo of {self.screen} ended with {self.process.returncode}")
            for app in desktop:
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            return None

        self.app = wait_for(f"the {self.screen} demo on the bus", find_app)
        return self

    def __exit__(self, *exception):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.home.cleanup()

    def frame(self):
        def find():
            frames = [n for n in self.app if n is not None and role(n) == "frame"]
            return frames[0] if frames else None
        return wait_for("a frame among the program's windows", find)

    def find_all(self, wanted_role, only_showing=True):
        return [n for n in descendants(self.frame())
                if role(n) == wanted_role and (not only_showing or showing(n))]


def listen(event_names, act, accept, timeout=10.0):
    """Registers for the events, runs `act`, and waits for one `accept` takes."""
    caught = []

    def on_event(event):
        try:
            if accept(event):
                caught.append(event)
                pyatspi.Registry.stop()
        except Exception:
            pass

    for name in event_names:
        pyatspi.Registry.registerEventListener(on_event, name)
    GLib.timeout_add(int(timeout * 1000), lambda: pyatspi.Registry.stop() or False)
    GLib.idle_add(lambda: act() or False)
    pyatspi.Registry.start()
    for name in event_names:
        pyatspi.Registry.deregisterEventListener(on_event, name)
    return caught


def check_grid(program):
    with Demo(program, "grid") as demo:
        frame = demo.frame()
        if frame.name != PROGRAM_NAME:
            raise Failure(f"the main window is named {frame.name!r}, not {PROGRAM_NAME!r}")
        buttons = wait_for("the grid's push buttons",
                           lambda: demo.find_all("push button") or None)
        nameless = [b for b in buttons if not b.name]
        if len(buttons) < 19 or nameless:
            raise Failure(f"{len(buttons)} push buttons, {len(nameless)} without a name: "
                          + describe(buttons))
        if not any(b.name == "Length" for b in buttons):
            raise Failure("no button named 'Length' among " + describe(buttons))


def check_picker(program):
    with Demo(program, "picker") as demo:
        buttons = wait_for("the picker's banners",
                           lambda: demo.find_all("push button") or None)
        names = [b.name for b in buttons]
        if not names or any(not name for name in names):
            raise Failure("a banner without a name: " + describe(buttons))
        for language in ("English", "Deutsch"):
            if language not in names:
                raise Failure(f"no banner named {language!r}: " + describe(buttons))


def check_convert(program):
    with Demo(program, "convert") as demo:
        def controls():
            entries = [n for n in demo.find_all("text") + demo.find_all("entry")]
            lists = demo.find_all("combo box")
            return (entries, lists) if len(entries) >= 2 and len(lists) >= 2 else None

        entries, lists = wait_for("the entry, the result and two unit lists", controls)
        by_name = {n.name: n for n in entries}
        if "Value" not in by_name or "Result" not in by_name:
            raise Failure("the entry and the result are not named Value and Result: "
                          + describe(entries))
        entry, result = by_name["Value"], by_name["Result"]
        if not result.getState().contains(pyatspi.STATE_FOCUSABLE):
            raise Failure("the result cannot take the focus")
        if result.getState().contains(pyatspi.STATE_EDITABLE):
            raise Failure("the result reads as an editable field")
        # On this desktop a combo box's name is its current entry; a reader says
        # what it is by the label that labels it, as for GTK's.
        labels = sorted(labelled_by(n) for n in lists)
        if labels != ["From:", "To:"]:
            raise Failure("the unit lists are labelled by " + repr(labels))

        def type_value():
            entry.queryEditableText().setTextContents("12")

        def result_speaks(event):
            return event.source is not None and event.source.name == "Result" and \
                "12" in (event.any_data or "")

        caught = listen(["object:text-changed"], type_value, result_speaks)
        if not caught:
            raise Failure("a new result raised no object:text-changed:insert on 'Result'")
        shown = wait_for("the result's text", lambda: text_of(result) or None)
        if "12" not in shown:
            raise Failure(f"the result reads {shown!r} after entering 12 metres")

        # A menu opened from the bar is on the bus as a popup menu with its items.
        bars = wait_for("the menu bar", lambda: demo.find_all("menu bar") or None)
        heads = [n for n in descendants(bars[0]) if role(n) == "menu item" and n.name]
        if not heads:
            raise Failure("the menu bar has no named menu items")
        heads[0].queryAction().doAction(0)

        def open_menu():
            menus = demo.find_all("popup menu")
            if not menus:
                return None
            items = [n for n in descendants(menus[0]) if role(n) == "menu item"]
            return (menus[0], items) if items else None

        menu, items = wait_for(f"the {heads[0].name!r} menu to open", open_menu)
        if any(not item.name for item in items):
            raise Failure("a menu item without a name: " + describe(items))
        if menu.name != heads[0].name:
            raise Failure(f"the open menu is named {menu.name!r}, not {heads[0].name!r}")


def check_result_lines(program):
    with Demo(program, "height") as demo:
        entry = wait_for("the entry", lambda: next(
            (n for n in demo.find_all("entry") + demo.find_all("text") if n.name == "Value"),
            None))
        entry.queryEditableText().setTextContents("170")

        def parts():
            return next((n for n in demo.find_all("text") + demo.find_all("entry")
                         if n.name == "Result in parts" and text_of(n)), None)

        line = wait_for("the result in parts", parts)
        if text_of(line) != "5 ft 6 15/16 in":
            raise Failure(f"the result in parts reads {text_of(line)!r} for 170 cm in feet")

    with Demo(program, "currency-stale") as demo:
        def rates_link():
            return next((n for n in demo.find_all("link") if "days old" in n.name), None)

        link = wait_for("the rates line as a link", rates_link)
        action = link.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "press" not in names and "Press" not in names:
            raise Failure(f"the rates line {link.name!r} cannot be pressed: {names!r}")


def check_favourites(program):
    # A two-state button: Qt 6.4's bridge has no toggle-button role and sends a
    # checkable button out as a check box, which readers say with its state.
    with Demo(program, "favourite") as demo:
        def star():
            return next((n for n in descendants(demo.frame()) if n.name == "Favourite"
                         and role(n) in ("toggle button", "check box") and showing(n)), None)

        try:
            found = wait_for("a two-state button named 'Favourite'", star)
        except Failure:
            named = [n for n in descendants(demo.frame()) if n.name == "Favourite"]
            raise Failure("no two-state button named 'Favourite'; so named: " + describe(named))
        if not found.getState().contains(pyatspi.STATE_CHECKED):
            raise Failure("the star of a favourite pair does not read as marked")
        found.queryAction().doAction(0)
        wait_for("the star to read as not marked once pressed",
                 lambda: not found.getState().contains(pyatspi.STATE_CHECKED))

    with Demo(program, "history") as demo:
        def rows():
            items = [n for n in descendants(demo.frame()) if role(n) == "list item"]
            return items if len(items) >= 5 else None

        names = [row.name for row in wait_for("the rows of the empty find field", rows)]
        wanted = ["Favourite: ft \u2192 m \u2014 Length",
                  "72 \u00b0F \u2192 22.222222 \u00b0C \u2014 Temperature"]
        for name in wanted:
            if name not in names:
                raise Failure(f"no row reads {name!r}: {names!r}")
        if names.index(wanted[0]) > names.index(wanted[1]):
            raise Failure(f"the favourites do not come first: {names!r}")


def bus_is_reachable():
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.childCount
        return True
    except Exception as error:
        print(f"skipped: the accessibility bus cannot be reached ({error})")
        return False


def main():
    if len(sys.argv) != 2:
        print("usage: AccessibilityBusTest.py <kvx_screens_demo>")
        return 2
    if not bus_is_reachable():
        return SKIP
    program = sys.argv[1]
    failures = 0
    for check in (check_grid, check_picker, check_convert, check_result_lines,
                  check_favourites):
        try:
            check(program)
            print(f"[  OK  ] {check.__name__}")
        except Failure as failure:
            failures += 1
            print(f"[FAILED] {check.__name__}: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
