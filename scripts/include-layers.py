#!/usr/bin/env python3
"""Checks how the plug-in's folders include each other.

Every folder below Sources/Libraries/EboConfigLib holds one subsystem. The
folders form layers; a file may include headers of its own folder and of the
folders its folder is allowed to use (ALLOWED below), never upward. The check
also reports any include cycle between folders, so a new folder that is
missing from ALLOWED still cannot close a loop unnoticed.

  include-layers.py [--root DIR]          check; exit 1 on a fault
  include-layers.py --edges [--root DIR]  print the folder-to-folder edges
"""

import argparse
import os
import re
import sys

# Which folders each folder may include, besides itself. Lifecycle holds the
# configuration object and sits on top; Core and EboDesc hold what every
# subsystem shares and include nothing of the plug-in.
BOTTOM = {"Core", "EboDesc"}
ALLOWED = {
    "Lifecycle": {"Transfer", "Loader", "FunctionChannels", "Save",
                  "DataPoints", "ChannelDefinitions"} | BOTTOM,
    "Loader": {"DataPoints", "ChannelDefinitions"} | BOTTOM,
    "Transfer": BOTTOM,
    "FunctionChannels": BOTTOM,
    "Save": BOTTOM,
    "DataPoints": BOTTOM,
    "ChannelDefinitions": BOTTOM,
    "Core": set(),
    "EboDesc": set(),
}

# Files of lower folders that still define members of the configuration
# object, and so include its header. The list only shrinks: a member that
# moves into its subsystem takes its file off the list. These includes stay
# out of the cycle search as well, since the object calls down into the
# headers of the same subsystems.
OBJECT_HEADER = "Lifecycle/EboConfigLib.h"
OBJECT_PARTS = {
    "FunctionChannels/FunctionChannelSupport.h",
    "Loader/EboConfigLibChannelConnectors.cpp",
    "Loader/EboConfigLibChannelMappings.cpp",
    "Loader/EboConfigLibChannelViews.cpp",
    "Loader/EboConfigLibDataPointViews.cpp",
    "Loader/EboConfigLibDefaultProfileViews.cpp",
    "Loader/EboConfigLibDeviceDataPoints.cpp",
    "Loader/EboConfigLibRights.cpp",
    "Loader/EboConfigLibTypedElements.cpp",
    "Loader/EboConfigLibUserReconciliation.cpp",
    "Loader/EboConfigLibUsers.cpp",
    "Loader/EboConfigLibViewOrdering.cpp",
    "Loader/WalkSupport.h",
}

# The rest of Sources/ reaches none of the plug-in's headers.
OUTSIDE = ("Host", "Platform", "Common", "Include")

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".def", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def plugin_root(argument):
    if argument:
        return os.path.abspath(argument)
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.normpath(
        os.path.join(here, os.pardir, "Sources", "Libraries", "EboConfigLib"))


def includes_below(top):
    """Yields (path, line number, line, header, folder of the file) for every
    quoted include in the sources below top."""
    for base, _, names in os.walk(top):
        for name in sorted(names):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(base, name)
            with open(path, encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if match:
                        yield path, number, line.strip(), match.group(1), base


def folder_includes(root, folders):
    """Yields (folder, target folder, file, line number, line, header) per
    include that reaches another plug-in folder."""
    for folder in sorted(folders):
        for path, number, line, header, base in includes_below(os.path.join(root, folder)):
            # A quoted include resolves next to the file first.
            local = os.path.normpath(os.path.join(base, header))
            if os.path.exists(local):
                target = os.path.relpath(local, root).split(os.sep)[0]
                header = os.path.relpath(local, root).replace(os.sep, "/")
            else:
                target = header.split("/")[0]
            if target in folders and target != folder:
                yield (folder, target, os.path.relpath(path, root).replace(os.sep, "/"),
                       number, line, header)


def find_cycles(edges):
    """Returns the strongly connected groups of more than one folder."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for succ in sorted(edges.get(node, ())):
            if succ not in index:
                visit(succ)
                low[node] = min(low[node], low[succ])
            elif succ in on_stack:
                low[node] = min(low[node], index[succ])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return groups


def cycle_in(group, edges):
    """One cycle through the first folder of a strongly connected group, by
    a breadth-first search back to it: the shortest such cycle."""
    members = set(group)
    start = group[0]
    previous = {}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for succ in sorted(edges.get(node, ())):
            if succ not in members:
                continue
            if succ == start:
                path = [node]
                while path[-1] != start:
                    path.append(previous[path[-1]])
                return path[::-1]
            if succ not in previous:
                previous[succ] = node
                queue.append(succ)
    return group


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", help="the plug-in's source folder")
    parser.add_argument("--edges", action="store_true",
                        help="print folder-to-folder edges with counts")
    args = parser.parse_args()
    root = plugin_root(args.root)
    folders = {name for name in os.listdir(root)
               if os.path.isdir(os.path.join(root, name))}

    # The object's header in a listed file is a known edge: it is neither
    # a fault nor part of the graph whose cycles are sought.
    def known(path, header):
        return header == OBJECT_HEADER and path in OBJECT_PARTS

    found = [row for row in folder_includes(root, folders) if not known(row[2], row[5])]
    edges, known_edges = {}, {}
    for folder, target, path, number, line, header in folder_includes(root, folders):
        into = known_edges if known(path, header) else edges
        into.setdefault(folder, {}).setdefault(target, 0)
        into[folder][target] += 1

    if args.edges:
        for folder in sorted(edges):
            for target, count in sorted(edges[folder].items()):
                print(f"{folder} -> {target} ({count})")
        for folder in sorted(known_edges):
            for target, count in sorted(known_edges[folder].items()):
                print(f"{folder} -> {target} ({count}, listed members of the configuration object)")

    faults = []
    for folder, target, path, number, line, header in found:
        allowed = ALLOWED.get(folder)
        if allowed is None:
            faults.append(f"{path}:{number}: folder '{folder}' has no place in the "
                          f"layers; add it to ALLOWED in {os.path.basename(__file__)}")
        elif target in allowed:
            continue
        elif header == OBJECT_HEADER:
            faults.append(f"{path}:{number}: '{line}' includes upward: {folder} may not "
                          f"include {target}; pass what the code needs instead of the "
                          f"configuration object")
        else:
            faults.append(f"{path}:{number}: '{line}' includes upward: {folder} may not "
                          f"include {target}")

    for group in find_cycles(edges):
        cycle = cycle_in(group, edges)
        faults.append("include cycle between folders: " + " -> ".join(cycle + cycle[:1]))
        for folder, target in zip(cycle, cycle[1:] + cycle[:1]):
            path, number, line = next((p, n, l) for f, t, p, n, l, _ in found if (f, t) == (folder, target))
            faults.append(f"  {path}:{number}: {line}")

    sources = os.path.dirname(os.path.dirname(root))
    for outside in OUTSIDE:
        for path, number, line, header, _ in includes_below(os.path.join(sources, outside)):
            if header.split("/")[0] in folders:
                faults.append(f"{os.path.relpath(path, sources)}:{number}: '{line}' reaches "
                              f"into the plug-in's headers, which are its own")

    for fault in faults:
        print(fault)
    if faults and not args.edges:
        print(f"include layers: {len(faults)} fault(s) below {root}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
