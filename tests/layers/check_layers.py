#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the source tree against the map of layers in README.md.

The map is the table under the README's heading "Architecture": one row per folder of src/, from the top layer
down, naming the folder's library. This check holds the tree to it:
- every folder of src/ that holds sources is on the map, and every folder on the map exists;
- a folder's CMakeLists.txt puts its sources into the library the map names for it, and into no other;
- a file includes only from its own folder and from folders below its own on the map; the window folders
  (src/windows/...) stand side by side and never include one another.
Run: check_layers.py <project root>. Prints every breach and exits 1 when there is one.
"""
import pathlib
import re
import sys

SOURCE_SUFFIXES = {".h", ".cpp"}
# Folders that hold no layer of their own.
NOT_LAYERS = {"src/no-widgets", "src/no-widgets/QtWidgets"}


def read_map(readme):
    """The map's rows as (folder, libraries), top layer first."""
    lines = readme.read_text(encoding="utf-8").splitlines()
    try:
        start = next(i for i, line in enumerate(lines) if re.match(r"^#+\s+Architecture\s*$", line))
    except StopIteration:
        sys.exit("README.md has no heading 'Architecture'")
    rows = []
    for line in lines[start + 1:]:
        if line.startswith("#"):
            break
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")] if line.startswith("|") else []
        if len(cells) < 3 or not cells[0].startswith("`src/"):
            continue
        folder = cells[0].strip("`").rstrip("/")
        libraries = re.findall(r"`([A-Za-z0-9_-]+)`", cells[2])
        rows.append((folder, libraries))
    if not rows:
        sys.exit("README.md's Architecture section has no table of src/ folders")
    return rows


def source_folders(root):
    folders = set()
    for path in (root / "src").rglob("*"):
        if path.suffix in SOURCE_SUFFIXES:
            folder = path.parent.relative_to(root).as_posix()
            if folder not in NOT_LAYERS:
                folders.add(folder)
    return folders


def includes(path):
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        match = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
        if match:
            yield number, match.group(1)


def libraries_in_cmake(cmake):
    """The libraries a CMakeLists.txt puts sources into."""
    text = cmake.read_text(encoding="utf-8")
    return set(re.findall(r"\b(?:add_library|target_sources)\s*\(\s*([A-Za-z0-9_-]+)", text)) - {"PRIVATE", "PUBLIC"}


def is_window(folder):
    return folder.startswith("src/windows/")


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    rows = read_map(root / "README.md")
    order = [folder for folder, _ in rows]
    rank = {folder: index for index, folder in enumerate(order)}  # 0 is the top
    breaches = []

    on_disk = source_folders(root)
    for folder in sorted(on_disk - set(order)):
        breaches.append(f"{folder}: holds sources but is not on the README's map")
    for folder in order:
        if not (root / folder).is_dir():
            breaches.append(f"{folder}: on the README's map but not in the tree")

    for folder, libraries in rows:
        cmake = root / folder / "CMakeLists.txt"
        if not cmake.is_file():
            breaches.append(f"{folder}: no CMakeLists.txt")
            continue
        found = libraries_in_cmake(cmake)
        if not found:
            breaches.append(f"{folder}/CMakeLists.txt: puts its sources into no library")
        for library in sorted(found - set(libraries)):
            breaches.append(f"{folder}/CMakeLists.txt: puts sources into {library}, the map says {', '.join(libraries)}")
        listed = set(re.findall(r"[A-Za-z0-9_]+\.(?:h|cpp)\b", cmake.read_text(encoding="utf-8")))
        for path in sorted((root / folder).iterdir()):
            if path.suffix in SOURCE_SUFFIXES and path.name not in listed:
                breaches.append(f"{folder}/{path.name}: not built by {folder}/CMakeLists.txt")

    for path in sorted((root / "src").rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES:
            continue
        folder = path.parent.relative_to(root).as_posix()
        if folder not in rank:
            continue
        for number, included in includes(path):
            target = "src/" + included.rsplit("/", 1)[0] if "/" in included else folder
            where = f"{path.relative_to(root).as_posix()}:{number}"
            if target == folder:
                continue
            if target not in rank:
                breaches.append(f"{where}: includes \"{included}\" from a folder not on the map")
            elif is_window(folder) and is_window(target):
                breaches.append(f"{where}: a window includes another window's \"{included}\"")
            elif rank[target] <= rank[folder]:
                breaches.append(f"{where}: includes \"{included}\" from {target}, a layer above {folder}")

    for breach in breaches:
        print(breach)
    if breaches:
        return 1
    print(f"layers: {len(order)} folders, every include goes down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
