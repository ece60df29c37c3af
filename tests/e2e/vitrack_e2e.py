#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end tests of the built vitrack program: each case lays out a fresh program folder, starts the program in
its own X server without a window manager, drives it with real keys, clicks and wheel notches, and checks the
files on disk, the windows, the pixels, the field texts (read through AT-SPI) and the exit code.

Usage: vitrack_e2e.py --program <vitrack> --languages <folder of .po files> [--artifacts <folder>] [case...]
Without case names every case runs. Prints one line per case and "N passed, N failed" at the end.
"""

import argparse
import http.server
import os
import subprocess
import sys
import threading
import time
import traceback

sys.dont_write_bytecode = True  # keeps the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop import Desktop, Failure, expect, wait_for  # noqa: E402

# -- the window layout, as the board window and the start window are designed ------------------------------------

BOARD_CLIENT = (878, 687)
PANEL_PITCH = 146
PANEL_TOPS = (1, 173, 344, 515)
NAME_FIELD = (7, 4, 133, 22)
CREATURE_BOX = (7, 5, 133, 23)
DOWN_ARROW = (26, 32, 28, 24)
HP_FIELD = (57, 32, 32, 23)
UP_ARROW = (90, 32, 28, 24)
VALUE_FIELDS = {"PA": (9, 82, 31, 18), "S1": (58, 82, 30, 18), "S2": (105, 82, 31, 18),
                "INI": (10, 132, 30, 18), "Zauber": (57, 132, 30, 18), "ZielZauber": (103, 132, 33, 18)}
# A spot of bare panel background: right of the up arrow, below the name field or creature box.
PANEL_BACKGROUND_SPOT = (131, 44)

START_SIZE = (579, 326)
START_LIST = (8, 48, 191, 246)
START_LIST_ENTRY_HEIGHT = 22
START_ADD = (8, 28, 16, 16)
START_DELETE = (36, 28, 16, 16)
START_LANGUAGE = (480, 7, 52, 21)

SETUP_BUTTON1 = (80, 42, 78, 17)
SETUP_CHECKBOX1 = (336, 41, 44, 19)
SETUP_OK = (332, 3, 56, 22)
SETUP_DOWNLOAD = (9, 168, 372, 25)


def center(rect, origin=(0, 0)):
    x, y, width, height = rect
    return origin[0] + x + width // 2, origin[1] + y + height // 2


def panel_origin(window, row, column):
    return window[2] + 1 + PANEL_PITCH * (column - 1), window[3] + PANEL_TOPS[row - 1]


# -- fixtures -----------------------------------------------------------------------------------------------------

BESTIARY = ("# Typ;Name;Lebenskraft;Abwehr;Schlagen;Schiessen;Initiative;Zauber;Zielzauber\n"
            "NSC;Bauer;18;8;9;;8;;\n"
            "Monster;Goblin;12;7;9;8;11;;\n"
            "Monster;Oger;45;9;14;;8;;\n"
            "Monster;Ork;25;10;12;9;10;;\n"
            "Monster;Troll;60;11;16;;7;3;2\n")
CREATURES = {"Oger": {"HP": "45", "PA": "9", "S1": "14", "S2": "", "INI": "8", "Zauber": "", "ZielZauber": ""},
             "Troll": {"HP": "60", "PA": "11", "S1": "16", "S2": "", "INI": "7", "Zauber": "3", "ZielZauber": "2"}}


def board_file(url=""):
    return ("[CSV Reading Defaults]\n"
            f"HTTP URL NEW CSV LIST={url}\n"
            "Use https=0\nCSV Filename=Test.csv\nCheck Monster=Monster\nCheck Monster COL=0\nTrenner=;\n"
            "Name=1\nLebenskraft=2\nAbwehr=3\nSchlagen=4\nSchiessen=5\nInitiative=6\nZauber=7\nZielzauber=8\n\n"
            "[Panel 1]\nName=Alrik\nHP=30\nPA=14\nS1=13\nS2=11\nINI=12\nZauber=0\nZielZauber=0\n\n"
            "[Panel 2]\nName=Thorgrim\nHP=20\nPA=16\nS1=15\nS2=7\nINI=9\nZauber=0\nZielZauber=0\n")


def settings_file(x, y, language=0):
    return f"[Settings]\nlanguage={language}\n\n[Screen]\nX-POS={x}\nY-POS={y}\n"


# -- steps shared by the cases ------------------------------------------------------------------------------------

class Board:
    """The shown board window, its fields found once by their place on the screen."""

    def __init__(self, desktop, name):
        self.desktop = desktop
        self.window = desktop.window("Vitrack", exact=False)
        wait_for(f'the board window of "{name}"',
                 lambda: self._shown(name))
        a11y = desktop.a11y
        self.root = wait_for("the board window on the accessibility bus",
                             lambda: next((n for n in a11y.top_levels() if name in n.name), None))
        self.nodes = wait_for("the board's fields", lambda: self._fields())

    def _shown(self, name):
        for entry in self.desktop.windows():
            if entry[1].startswith("Vitrack") and name in entry[1]:
                self.window = entry
                return True
        return False

    def _fields(self):
        nodes = self.desktop.a11y.walk(self.root, {"text", "combo box"})
        return nodes if len(nodes) >= 24 * 7 else None

    def node_at(self, point, role):
        candidates = [n for n in self.nodes if n.role == role and n.contains(*point)]
        if not candidates:
            raise Failure(f"no {role} at {point} in the board window")
        return min(candidates, key=lambda n: n.width * n.height)

    def origin(self, row, column):
        return panel_origin(self.window, row, column)

    def point(self, row, column, rect):
        return center(rect, self.origin(row, column))

    def field(self, row, column, value):
        rect = HP_FIELD if value == "HP" else VALUE_FIELDS[value]
        return self.node_at(self.point(row, column, rect), "text")

    def name_field(self, column):
        return self.node_at(self.point(1, column, NAME_FIELD), "text")

    def box(self, row, column):
        return self.node_at(self.point(row, column, CREATURE_BOX), "combo box")

    def box_text(self, row, column):
        box = self.box(row, column)
        edits = [n for n in box.children() if n.role == "text"]
        return edits[0].text() if edits else box.accessible.get_name()

    def expect_text(self, what, read, expected):
        try:
            wait_for(f'{what} to read "{expected}"', lambda: read() == expected, timeout=10)
        except Failure:
            raise Failure(f'{what} reads "{read()}", expected "{expected}"')

    def expect_values(self, row, column, values):
        for value, expected in values.items():
            self.expect_text(f"{value} of panel {row},{column}", lambda v=value: self.field(row, column, v).text(),
                             expected)


def start_window(desktop):
    entry = wait_for("the start window", lambda: next(
        (e for e in desktop.windows() if e[1] == "Vitrack" and (e[4], e[5]) == START_SIZE), None))
    return entry


def list_entry(start, index):
    """The middle of the start list's entry of this index, as long as the list is not scrolled."""
    x, y, width, _ = START_LIST
    return start[2] + x + width // 2, start[3] + y + START_LIST_ENTRY_HEIGHT * index + START_LIST_ENTRY_HEIGHT // 2


def open_board_with_enter(desktop, name):
    start = start_window(desktop)
    desktop.click(*list_entry(start, 0))
    desktop.key("Return")
    return Board(desktop, name)


def dialog(desktop, title, buttons):
    """Waits for a dialog of this title that offers these buttons, and returns the dialog and its buttons."""
    a11y = desktop.a11y

    def probe():
        for node in a11y.top_levels():
            if node.name != title:
                continue
            found = {n.name.replace("&", ""): n for n in a11y.walk(node, {"push button"})}
            if all(b in found for b in buttons):
                return node, found
        return None
    try:
        return wait_for(f'a dialog "{title}" with the buttons {buttons}', probe)
    except Failure:
        shown = [(n.name, sorted(b.name for b in a11y.walk(n, {"push button"}))) for n in a11y.top_levels()]
        raise Failure(f'no dialog "{title}" with the buttons {buttons}; shown: {shown}')


# -- the cases ----------------------------------------------------------------------------------------------------

def case_empty_folder(desktop):
    """An empty program folder: the four folders appear, the message shows, Enter ends the program with exit 0."""
    desktop.lay_out(translations=False)
    desktop.start_program()
    message, _ = dialog(desktop, "Vitrack", ["OK"])
    labels = [n.name for n in desktop.a11y.walk(message, {"label"})]
    expect(any("No INI File availible!" in text and "Application will be closed!" in text for text in labels),
           f"the message reads {labels}")
    for folder in ("languages", "ini", "csv", "setup"):
        expect(os.path.isdir(desktop.path(folder)), f"the folder {folder} was not created")
    desktop.key("Return")
    code = desktop.wait_exit()
    expect(code == 0, f"the program ended with exit code {code}")


def case_board_round_trip(desktop):
    """Hit points stepped with both mouse buttons, a player name typed, Ctrl+I, reopen, close button."""
    desktop.lay_out(files={"ini/Gruppe.ini": board_file(), "csv/Test.csv": BESTIARY,
                           "setup/Vitrack Settings.set": settings_file(40, 30)})
    desktop.start_program()
    board = open_board_with_enter(desktop, "Gruppe")
    expect(board.window[2:6] == (40, 30) + BOARD_CLIENT,
           f"the board window lies at {board.window[2:6]}, expected 40, 30, {BOARD_CLIENT}")
    board.expect_values(1, 1, {"HP": "30"})
    board.expect_values(1, 2, {"HP": "20"})

    up_1_1 = board.point(1, 1, UP_ARROW)
    desktop.click(*up_1_1, button=1)
    desktop.click(*up_1_1, button=3)
    board.expect_values(1, 1, {"HP": "32"})
    down_1_2 = board.point(1, 2, DOWN_ARROW)
    desktop.click(*down_1_2, button=3)
    desktop.click(*down_1_2, button=1)
    desktop.click(*down_1_2, button=1)
    board.expect_values(1, 2, {"HP": "17"})

    desktop.click(*board.point(1, 3, NAME_FIELD))
    desktop.type("Mira")
    board.expect_text("the name of panel 1,3", lambda: board.name_field(3).text(), "Mira")

    desktop.key("ctrl+i")
    start_window(desktop)
    desktop.window_gone(board.window[1])
    saved = desktop.ini("ini/Gruppe.ini")
    expect(saved.get("Panel 1", {}).get("HP") == "32", f"Panel 1 holds {saved.get('Panel 1')}")
    expect(saved.get("Panel 2", {}).get("HP") == "17", f"Panel 2 holds {saved.get('Panel 2')}")
    expect(saved.get("Panel 3", {}).get("Name") == "Mira", f"Panel 3 holds {saved.get('Panel 3')}")

    board = open_board_with_enter(desktop, "Gruppe")
    board.expect_values(1, 1, {"HP": "32", "PA": "14"})
    board.expect_values(1, 2, {"HP": "17"})
    board.expect_text("the name of panel 1,3", lambda: board.name_field(3).text(), "Mira")

    # Moved as a window manager would move it, then closed with the close button's message.
    window = board.window[0]
    desktop.xdotool("windowmove", "--sync", window.id, 100, 60)
    wait_for("the board window to move", lambda: window.get_geometry().x == 100)
    desktop.send_close(window)
    code = desktop.wait_exit()
    expect(code == 0, f"the program ended with exit code {code}")
    screen = desktop.ini("setup/Vitrack Settings.set").get("Screen", {})
    expect((screen.get("X-POS"), screen.get("Y-POS")) == ("100", "60"), f"the settings file holds {screen}")


def case_start_list_keeps_selection(desktop):
    """A click in the empty part of the start list keeps the selected board, so Enter still opens it."""
    desktop.lay_out(files={"ini/Gruppe.ini": board_file(), "csv/Test.csv": BESTIARY})
    desktop.start_program()
    start = start_window(desktop)
    desktop.click(*list_entry(start, 0))
    desktop.click(*list_entry(start, 5))
    desktop.key("Return")
    Board(desktop, "Gruppe")


def _open_creature_board(desktop):
    desktop.lay_out(files={"ini/Gruppe.ini": board_file(), "csv/Test.csv": BESTIARY})
    desktop.start_program()
    return open_board_with_enter(desktop, "Gruppe")


def _pick_from_list(desktop, board, row, column, name):
    x, y, width, height = CREATURE_BOX
    origin = board.origin(row, column)
    # The arrow at the right end of the box opens its list.
    desktop.click(origin[0] + x + width - 8, origin[1] + y + height // 2)
    desktop.click(*desktop.a11y.opened_list_item(board.box(row, column), name))
    board.expect_text(f"the box of panel {row},{column}", lambda: board.box_text(row, column), name)


def case_creature_from_list(desktop):
    """A creature picked from the opened list of a box in row 3 fills its panel."""
    board = _open_creature_board(desktop)
    _pick_from_list(desktop, board, 3, 1, "Oger")
    board.expect_values(3, 1, CREATURES["Oger"])
    board.expect_values(3, 2, {"HP": "", "PA": ""})


def case_creature_typed(desktop):
    """A click into a blank box while another field has the focus, a typed prefix and Enter pick the creature that
    the prefix completes to."""
    board = _open_creature_board(desktop)
    _pick_from_list(desktop, board, 3, 1, "Oger")
    desktop.click(*board.point(1, 1, HP_FIELD))
    x, y, width, height = CREATURE_BOX
    # Into the box's text, well left of its arrow.
    desktop.click(*board.point(4, 2, (x, y, width - 30, height)))
    desktop.type("Tr")
    desktop.key("Return")
    board.expect_text("the box of panel 4,2", lambda: board.box_text(4, 2), "Troll")
    board.expect_values(4, 2, CREATURES["Troll"])
    board.expect_values(3, 1, CREATURES["Oger"])


def case_wheel_over_box(desktop):
    """A wheel notch over a creature box that the user has not clicked changes neither the box nor the panel."""
    board = _open_creature_board(desktop)
    _pick_from_list(desktop, board, 3, 1, "Oger")
    for row, column in ((3, 4), (3, 1)):
        before = board.box_text(row, column)
        desktop.move(*board.point(row, column, CREATURE_BOX))
        desktop.xdotool("click", 5)
        time.sleep(0.5)  # nothing is expected to happen: give a wrong reaction the time to show
        after = board.box_text(row, column)
        expect(after == before, f'a wheel notch changed the box of panel {row},{column} from "{before}" to "{after}"')
    board.expect_values(3, 4, {"HP": "", "PA": ""})
    board.expect_values(3, 1, CREATURES["Oger"])


def case_colours(desktop):
    """Ctrl+S, a colour typed into the colour chooser's HTML field, a bold box, OK: stored and shown."""
    desktop.lay_out(files={"ini/Gruppe.ini": board_file(), "csv/Test.csv": BESTIARY})
    desktop.start_program()
    board = open_board_with_enter(desktop, "Gruppe")
    desktop.click(*board.point(1, 1, NAME_FIELD))
    desktop.key("ctrl+s")
    setup = desktop.window("Einstellungen")
    desktop.click(*center(SETUP_BUTTON1, setup[2:4]))
    a11y = desktop.a11y
    # The chooser is the one window with text fields that is neither the setup window nor one of the program's.
    chooser = wait_for("the colour chooser", lambda: next(
        (n for n in a11y.top_levels() if n.name != "Einstellungen" and not n.name.startswith("Vitrack")
         and a11y.walk(n, {"text"})), None))
    html = a11y.find(chooser, "the HTML field of the colour chooser", lambda n: n.text().startswith("#"), {"text"})
    desktop.click(*html.center)
    desktop.key("ctrl+a")
    desktop.type("#123456")
    wait_for("the HTML field to take the colour", lambda: html.text() == "#123456", timeout=10)
    desktop.key("Return")
    desktop.window_gone(chooser.name)
    wait_for("the colour in the board file", lambda: desktop.ini("ini/Gruppe.ini").get("Colors", {})
             .get("Background Player") == str(0x12 + 256 * 0x34 + 65536 * 0x56))
    desktop.click(*center(SETUP_CHECKBOX1, setup[2:4]))
    wait_for("the bold flag in the board file",
             lambda: desktop.ini("ini/Gruppe.ini").get("Colors", {}).get("Font Player Bold") == "1")
    desktop.click(*center(SETUP_OK, setup[2:4]))
    desktop.window_gone("Einstellungen")
    for column in (1, 6):
        spot = board.origin(1, column)
        spot = (spot[0] + PANEL_BACKGROUND_SPOT[0], spot[1] + PANEL_BACKGROUND_SPOT[1])
        try:
            wait_for(f"panel 1,{column} in the chosen colour", lambda: desktop.pixel(*spot) == (0x12, 0x34, 0x56),
                     timeout=10)
        except Failure:
            raise Failure(f"panel 1,{column} shows {desktop.pixel(*spot)} at {spot}, expected (18, 52, 86)")
    colors = desktop.ini("ini/Gruppe.ini")["Colors"]
    expect(colors.get("Font Player Bold") == "1", f"the board file holds {colors}")


def _add_then_delete(desktop, name, title, yes, no):
    start = start_window(desktop)
    add_title = {"Abfrage": "Neuer Eintrag"}.get(title, "New entry")
    desktop.click(*center(START_ADD, start[2:4]))
    dialog(desktop, add_title, ["OK"])
    desktop.type(name)
    desktop.key("Return")
    wait_for(f"ini/{name}.ini to appear", lambda: os.path.isfile(desktop.path("ini", name + ".ini")))
    desktop.window_gone(add_title)
    # The new board takes its sorted place after "Gruppe", the second entry.
    desktop.click(*list_entry(start, 1))
    desktop.click(*center(START_DELETE, start[2:4]))
    question, buttons = dialog(desktop, title, [yes, no])
    texts = " ".join(n.name for n in desktop.a11y.walk(question, {"label"}))
    expect(f'"{name}"' in texts, f"the question reads {texts!r}")
    desktop.click(*buttons[yes].center)
    wait_for(f"ini/{name}.ini to go", lambda: not os.path.exists(desktop.path("ini", name + ".ini")))


def case_boards_and_language(desktop):
    """A board added with "+" and deleted with "-" answered Yes, in German and then in English."""
    desktop.lay_out(files={"ini/Gruppe.ini": board_file(), "csv/Test.csv": BESTIARY})
    desktop.start_program()
    _add_then_delete(desktop, "Orks", "Abfrage", "Ja", "Nein")

    start = start_window(desktop)
    desktop.click(*center(START_LANGUAGE, start[2:4]))
    desktop.click(*desktop.a11y.opened_list_item(desktop.a11y.app, "en"))
    wait_for("the language in the settings file", lambda: os.path.isfile(desktop.path(
        "setup", "Vitrack Settings.set")) and desktop.ini("setup/Vitrack Settings.set").get("Settings", {})
        .get("language") == "1")
    _add_then_delete(desktop, "Zwerge", "Confirm", "Yes", "No")
    expect(os.path.isfile(desktop.path("ini", "Gruppe.ini")), "the board Gruppe is gone")


class _Bestiary(http.server.BaseHTTPRequestHandler):
    body = b""

    def do_GET(self):
        if self.path != "/neu.csv":
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "text/csv")
        self.send_header("Content-Length", str(len(self.body)))
        self.end_headers()
        self.wfile.write(self.body)

    def log_message(self, *args):
        pass


def case_download(desktop):
    """A new bestiary fetched from a local web server, activated with Yes, stored with CR LF line ends."""
    new_bestiary = BESTIARY.replace("Monster;Goblin;", "Monster;Basilisk;50;12;15;;9;;\nMonster;Goblin;")
    _Bestiary.body = new_bestiary.encode("utf-8")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), _Bestiary)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        url = f"http://127.0.0.1:{server.server_address[1]}/neu.csv"
        desktop.lay_out(files={"ini/Gruppe.ini": board_file(url), "csv/Test.csv": BESTIARY})
        desktop.start_program()
        board = open_board_with_enter(desktop, "Gruppe")
        desktop.click(*board.point(1, 1, NAME_FIELD))
        desktop.key("ctrl+s")
        setup = desktop.window("Einstellungen")
        expect(setup[5] == 202, f"the setup window is {setup[5]} pixels high, expected 202 with an address")
        desktop.click(*center(SETUP_DOWNLOAD, setup[2:4]))
        question, buttons = dialog(desktop, "Vitrack", ["Ja", "Nein"])
        expected = new_bestiary.replace("\n", "\r\n").encode("utf-8")
        wait_for("the bestiary to be replaced", lambda: desktop.read("csv/Test.csv") == expected)
        desktop.click(*buttons["Ja"].center)
        wait_for("the question to close", lambda: not any(
            "Ja" in [b.name.replace("&", "") for b in desktop.a11y.walk(n, {"push button"})]
            for n in desktop.a11y.top_levels()))
        desktop.click(*center(SETUP_OK, setup[2:4]))
        desktop.window_gone("Einstellungen")
        board.nodes = board._fields()
        wait_for("Basilisk in the monster boxes", lambda: any(
            n.name == "Basilisk" for n in desktop.a11y.walk(board.box(3, 1), {"list item"})))
        expect(desktop.read("csv/Test.csv") == expected, "the bestiary changed after the download")
    finally:
        server.shutdown()
        server.server_close()


def _sample(*parts):
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", *parts), "rb") as file:
        return file.read()


def case_turn_order(desktop):
    """Ctrl+N three times on the sample board with two monsters picked: the bold frame lies round the panel whose turn
    the initiative order gives, the dashed one round the next, and a screen reader hears whose turn it is."""
    desktop.lay_out(files={"ini/Abenteuer.ini": _sample("ini", "Abenteuer.ini"),
                           "csv/Vitrack.csv": _sample("csv", "Vitrack.csv")})
    desktop.start_program()
    board = open_board_with_enter(desktop, "Abenteuer")
    _pick_from_list(desktop, board, 3, 1, "Kobold")
    _pick_from_list(desktop, board, 3, 2, "Ork")
    # Kobold 17, Mira 14, Liandra 13, Alrik 12, Ork 10, Thorgrim 9: the third step gives Liandra the turn.
    desktop.click(*board.point(1, 6, HP_FIELD))
    desktop.key("ctrl+n", "ctrl+n", "ctrl+n")

    def left_edge(row, column):
        origin = board.origin(row, column)
        return [desktop.pixel(origin[0] + 1, origin[1] + y) for y in range(90, 110)]

    background = desktop.pixel(*board.point(1, 4, (0, 0) + PANEL_BACKGROUND_SPOT))
    wait_for("the frame round Liandra's panel", lambda: all(p == (0, 0, 0) for p in left_edge(1, 4)))
    dashed = left_edge(1, 1)
    expect(any(p == (0, 0, 0) for p in dashed) and any(p != (0, 0, 0) for p in dashed),
           f"the next panel's edge shows {dashed}")
    for row, column in ((3, 1), (1, 2), (3, 2), (1, 3)):
        expect(all(p != (0, 0, 0) for p in left_edge(row, column)), f"panel {row},{column} is marked")
    expect(background != (0, 0, 0), "the panel's own colour is black")
    board.expect_text("what a screen reader hears of Liandra's name field",
                      lambda: board.name_field(4).accessible.get_description(), "Am Zug, Runde 1")
    board.expect_text("what a screen reader hears of Alrik's name field",
                      lambda: board.name_field(1).accessible.get_description(), "")


CASES = {name[len("case_"):]: function for name, function in sorted(globals().items())
         if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--languages", required=True)
    parser.add_argument("--artifacts", default=os.path.join(os.getcwd(), "e2e-artifacts"))
    parser.add_argument("cases", nargs="*")
    args = parser.parse_args()
    names = args.cases or list(CASES)
    unknown = [n for n in names if n not in CASES]
    if unknown:
        parser.error(f"unknown cases {unknown}; known: {list(CASES)}")

    if len(names) > 1:
        # The accessibility library binds a process to one session bus for good: one process per case.
        passed = failed = 0
        for name in names:
            child = subprocess.run([sys.executable, os.path.abspath(__file__), "--program", args.program,
                                    "--languages", args.languages, "--artifacts", args.artifacts, name],
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            print("\n".join(line for line in child.stdout.splitlines() if not line.endswith(" failed")), flush=True)
            if child.returncode == 0:
                passed += 1
            else:
                failed += 1
        print(f"{passed} passed, {failed} failed")
        return 0 if failed == 0 else 1

    name = names[0]
    began = time.monotonic()
    desktop = Desktop(args.program, args.languages, os.path.join(args.artifacts, name))
    try:
        with desktop:
            CASES[name](desktop)
        passed, failed = 1, 0
        print(f"PASS {name} ({time.monotonic() - began:.1f} s)", flush=True)
    except Exception as error:
        passed, failed = 0, 1
        detail = str(error) if isinstance(error, Failure) else traceback.format_exc()
        print(f"FAIL {name} ({time.monotonic() - began:.1f} s): {detail}", flush=True)
        log = desktop.program_log().strip()
        if log:
            print(f"  program output:\n{log}", flush=True)
        print(f"  screen at the failure: {os.path.join(args.artifacts, name, 'failure.png')}", flush=True)
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
