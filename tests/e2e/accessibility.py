# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads what the program shows through its accessibility interface (AT-SPI), as a screen reader would."""

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from desktop import Failure, wait_for  # noqa: E402


class Node:
    """One accessible object with its role, name and place on the screen."""

    def __init__(self, accessible):
        self.accessible = accessible
        self.role = accessible.get_role_name()
        self.name = accessible.get_name() or ""
        extents = accessible.get_extents(Atspi.CoordType.SCREEN)
        self.x, self.y, self.width, self.height = extents.x, extents.y, extents.width, extents.height

    @property
    def center(self):
        return self.x + self.width // 2, self.y + self.height // 2

    def center_within(self, other):
        """The middle of the part of this node that lies inside other (list items may report more width than the
        opened list shows)."""
        left, top = max(self.x, other.x), max(self.y, other.y)
        right = min(self.x + self.width, other.x + other.width)
        bottom = min(self.y + self.height, other.y + other.height)
        if right <= left or bottom <= top:
            raise Failure(f"{self} lies outside {other}")
        return (left + right) // 2, (top + bottom) // 2

    def contains(self, x, y):
        return self.x <= x < self.x + self.width and self.y <= y < self.y + self.height

    def text(self):
        """The current text of a field, asked anew each time."""
        text = self.accessible.get_text_iface()
        if text is None:
            raise Failure(f"the {self.role} '{self.name}' has no text")
        return Atspi.Text.get_text(text, 0, -1)

    def children(self):
        return [Node(self.accessible.get_child_at_index(i)) for i in range(self.accessible.get_child_count())]

    def __repr__(self):
        return f"<{self.role} '{self.name}' at {self.x},{self.y} {self.width}x{self.height}>"


class Accessibility:
    def __init__(self):
        self.desktop = Atspi.get_desktop(0)
        self.desktop.get_child_count()  # starts the registry before the program looks for it
        self.app = None

    def attach(self, pid, running):
        def probe():
            if not running():
                raise Failure("the program ended before it showed a window")
            for i in range(self.desktop.get_child_count()):
                child = self.desktop.get_child_at_index(i)
                if child is not None and child.get_process_id() == pid:
                    return child
            return None
        self.app = wait_for("the program to appear on the accessibility bus", probe)

    def top_levels(self):
        """The program's shown windows and dialogs, as nodes."""
        Atspi.Accessible.clear_cache(self.app)
        result = []
        for i in range(self.app.get_child_count()):
            child = self.app.get_child_at_index(i)
            if child is None:
                continue
            node = Node(child)
            if child.get_state_set().contains(Atspi.StateType.SHOWING) or node.width > 0:
                result.append(node)
        return result

    def walk(self, node, roles=None, limit=5000, skip=("list",)):
        """Every node below node (depth first), optionally only those of the given roles. The items of lists
        (every creature of every choice box) are left out unless lists are asked for."""
        if roles is not None and any(role in roles for role in ("list", "list item")):
            skip = ()
        root = node.accessible if isinstance(node, Node) else node
        found, stack = [], [root]
        while stack and limit > 0:
            current = stack.pop()
            limit -= 1
            try:
                role = current.get_role_name()
                if roles is None or role in roles:
                    found.append(Node(current))
                if role in skip and current is not root:
                    continue
                count = current.get_child_count()
                stack.extend(current.get_child_at_index(i) for i in reversed(range(count)))
            except Exception:
                continue
        return found

    def opened_list_item(self, root, name):
        """Waits for the entry of this name in an opened list below root and returns where to click it."""
        def probe():
            for view in self.walk(root, {"list"}):
                showing = view.accessible.get_state_set().contains(Atspi.StateType.SHOWING)
                if not showing or view.width <= 0 or view.height <= 0:
                    continue
                for item in view.children():
                    if item.role == "list item" and item.name == name and item.width > 0:
                        return item.center_within(view)
            return None
        return wait_for(f'the entry "{name}" in an opened list', probe)

    def find(self, root, what, predicate, roles=None):
        def probe():
            for node in self.walk(root, roles):
                if predicate(node):
                    return node
            return None
        return wait_for(what, probe)

    def at(self, root, x, y, roles):
        """The smallest node of the given roles that covers the screen point."""
        candidates = [node for node in self.walk(root, roles) if node.contains(x, y)]
        if not candidates:
            raise Failure(f"nothing of role {sorted(roles)} at {x},{y}")
        return min(candidates, key=lambda node: node.width * node.height)
