#!/usr/bin/env python3
"""Reads the project's libraries from the build files and checks two things:

- no project libraries depend on each other, directly or round a loop (each loop is named);
- the library table in docs/ARCHITECTURE.md, between the lines
  "<!-- library-table:begin -->" and "<!-- library-table:end -->", is the one the build files give:
  one row per library of src/CMakeLists.txt with its folders, the project libraries it links, the
  outside ones, and its purpose (the first sentence of the comment above its definition, which
  every library there must have).

Usage: check-libraries.py [--root DIR]            checks both (what CI runs)
       check-libraries.py [--root DIR] --write    writes the table into docs/ARCHITECTURE.md, then checks
--root: the tree to read (this checkout by default).
"""
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent  # --root replaces it
SRC_BUILD = "src/CMakeLists.txt"
DOC = "docs/ARCHITECTURE.md"
BEGIN = "<!-- library-table:begin -->"
END = "<!-- library-table:end -->"


def build_files():
    """The build files of the tree: those git does not ignore in a checkout, else all of them."""
    git = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard",
                          "CMakeLists.txt", "*/CMakeLists.txt", "*.cmake"],
                         cwd=ROOT, capture_output=True, text=True)
    if git.returncode == 0:
        paths = git.stdout.split()
    else:
        paths = [str(p.relative_to(ROOT)) for p in ROOT.rglob("*")
                 if p.name == "CMakeLists.txt" or p.name.endswith(".cmake")]
    return sorted(p for p in paths if (ROOT / p).is_file())


def strip_comment(line):
    """The line without its # comment (a # inside a quoted text is kept)."""
    quoted = False
    i = 0
    while i < len(line):
        c = line[i]
        if c == "\\" and quoted:
            i += 2
            continue
        if c == '"':
            quoted = not quoted
        elif c == "#" and not quoted:
            return line[:i]
        i += 1
    return line


def commands(path):
    """(name, arguments, first line number, the file's lines) of every command call of a CMake
    file, read in order so that nothing inside a call's arguments is taken for a call."""
    lines = (ROOT / path).read_text().splitlines()
    code = "\n".join(strip_comment(l) for l in lines)
    result = []
    call = re.compile(r"\s*([A-Za-z_][A-Za-z0-9_]*)\s*\(")
    i = 0
    while True:
        m = call.match(code, i)
        if m is None:
            break
        depth, i, quoted = 1, m.end(), False
        while i < len(code) and depth:
            c = code[i]
            if c == "\\" and quoted:
                i += 1
            elif c == '"':
                quoted = not quoted
            elif not quoted and c == "(":
                depth += 1
            elif not quoted and c == ")":
                depth -= 1
            i += 1
        args = re.findall(r'"(?:[^"\\]|\\.)*"|[^\s()]+', code[m.end():i - 1])
        start = m.start(1)
        result.append((m.group(1).lower(), args, code.count("\n", 0, start) + 1, lines))
    if code[i:].strip():
        sys.exit(f"check-libraries: {path}:{code.count(chr(10), 0, i) + 1}: cannot read this call")
    return result


KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE", "LINK_INTERFACE_LIBRARIES"}


class Library:
    def __init__(self, name, path, line):
        self.name, self.path, self.line = name, path, line
        self.dirs, self.libs, self.purpose = [], [], ""


def purpose_above(lines, line):
    """The first sentence of the comment right above line (1-based), or "": the nearest block of
    comment lines, over the calls that may stand between it and the line, up to a blank line."""
    block = []
    i = line - 2
    while i >= 0 and lines[i].strip() and not lines[i].lstrip().startswith("#"):
        i -= 1
    while i >= 0 and lines[i].lstrip().startswith("#"):
        block.insert(0, lines[i].lstrip()[1:].strip())
        i -= 1
    text = " ".join(b for b in block if b)
    m = re.match(r"(.+?[.!?])(\s|$)", text)
    return (m.group(1) if m else text).strip()


def read_libraries():
    libraries = {}
    calls = {path: commands(path) for path in build_files()}
    for path, path_calls in calls.items():
        globbed = {}  # file(GLOB var ...) variables: the folders of their patterns
        for name, args, line, lines in path_calls:
            if name == "file" and len(args) > 2 and args[0] in ("GLOB", "GLOB_RECURSE"):
                globbed["${" + args[1] + "}"] = sorted({
                    str(pathlib.PurePosixPath(a.replace("${CMAKE_CURRENT_SOURCE_DIR}/", "")).parent)
                    for a in args[2:] if a.endswith(".cpp")})
            if name == "dnmr_library" and args and "$" not in args[0]:
                lib = libraries.setdefault(args[0], Library(args[0], path, line))
                key = None
                for a in args[1:]:
                    if a in ("DIR", "MORE_DIRS", "LIBS", "PCH"):
                        key = a
                    elif key in ("DIR", "MORE_DIRS"):
                        lib.dirs.append(a)
                    elif key == "LIBS":
                        lib.libs.append(a)
                lib.purpose = purpose_above(lines, line)
            elif name == "add_library" and args and "$" not in args[0]:
                if len(args) > 1 and args[1] in ("IMPORTED", "ALIAS"):
                    continue
                lib = libraries.setdefault(args[0], Library(args[0], path, line))
                lib.purpose = purpose_above(lines, line)
                dirs = {str(pathlib.PurePosixPath(a).parent) for a in args[1:]
                        if a.endswith(".cpp") and "$" not in a}
                lib.dirs = sorted(dirs.union(*[globbed.get(a, []) for a in args[1:]]))
    # Links only once every file's libraries are known: a file read early may link a library
    # defined in one read later (the top-level file links libraries of src/).
    for path_calls in calls.values():
        for name, args, line, lines in path_calls:
            if name == "target_link_libraries" and args and args[0] in libraries:
                lib = libraries[args[0]]
                lib.libs += [a for a in args[1:] if a not in KEYWORDS and a not in lib.libs]
    return libraries


def loops(libraries):
    """The groups of project libraries that depend on each other (Tarjan's strong components)."""
    edges = {n: [d for d in l.libs if d in libraries] for n, l in libraries.items()}
    index, low, stack, on, groups = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in edges[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1 or v in edges[v]:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in libraries:
        if v not in index:
            visit(v)
    return groups, edges


def one_loop(group, edges):
    """A shortest path from the group's first library back to itself, inside the group."""
    start, members = group[0], set(group)
    paths = {start: [start]}
    queue = [start]
    while queue:
        v = queue.pop(0)
        for w in edges[v]:
            if w == start:
                return paths[v] + [start]
            if w in members and w not in paths:
                paths[w] = paths[v] + [w]
                queue.append(w)
    return [start, start]


def short(name):
    return name[len("dnmr_"):] if name.startswith("dnmr_") else name


def table(libraries):
    """The markdown table of the libraries of src/CMakeLists.txt, each below all it links."""
    own = [l for l in libraries.values() if l.path == SRC_BUILD]
    own.sort(key=lambda l: l.line)
    order, done = [], set()
    pending = list(own)
    while pending:  # the file's order, a library moved down only below what it links
        for l in pending:
            if all(d in done or d not in libraries or libraries[d].path != SRC_BUILD or d == l.name
                   for d in l.libs):
                break
        else:
            l = pending[0]  # a loop, reported on its own
        pending.remove(l)
        order.append(l)
        done.add(l.name)
    rows = [BEGIN,
            "<!-- Written by scripts/check-libraries.py --write from the build files; CI fails when it differs. -->",
            "",
            "Each library of `src/CMakeLists.txt` below every project library it links (names without",
            "`dnmr_`); its purpose is the comment above it there.",
            "",
            "| library | folder(s) | project libraries | outside libraries | purpose |",
            "|---|---|---|---|---|"]
    for l in order:
        project = [short(d) for d in l.libs if d in libraries]
        outside = [d for d in l.libs if d not in libraries]
        cells = [f"`{l.name}`", ", ".join(f"`{d}`" for d in l.dirs), ", ".join(project),
                 ", ".join(outside), l.purpose]
        rows.append("| " + " | ".join(c.replace("|", "\\|") for c in cells) + " |")
    rows.append(END)
    return "\n".join(rows) + "\n"


def main():
    global ROOT
    args = sys.argv[1:]
    if len(args) >= 2 and args[0] == "--root":
        ROOT = pathlib.Path(args[1]).resolve()
        args = args[2:]
    write = args == ["--write"]
    if args and not write:
        print(__doc__, file=sys.stderr)
        return 2
    status = 0
    libraries = read_libraries()

    groups, edges = loops(libraries)
    for group in groups:
        print("check-libraries: these libraries depend on each other: " + ", ".join(group) +
              " (" + " -> ".join(one_loop(group, edges)) + ")", file=sys.stderr)
        status = 1

    for l in sorted(libraries.values(), key=lambda l: l.line):
        if l.path == SRC_BUILD and not l.purpose:
            print(f"check-libraries: {SRC_BUILD}:{l.line}: {l.name} has no comment above it saying "
                  "what it is for", file=sys.stderr)
            status = 1

    doc = (ROOT / DOC).read_text()
    m = re.search(re.escape(BEGIN) + r".*?" + re.escape(END) + r"\n?", doc, re.S)
    wanted = table(libraries)
    if m is None:
        print(f"check-libraries: {DOC} has no '{BEGIN}' ... '{END}' block", file=sys.stderr)
        return 1
    if write and m.group(0) != wanted:
        doc = doc[:m.start()] + wanted + doc[m.end():]
        (ROOT / DOC).write_text(doc)
    elif m.group(0) != wanted:
        print(f"check-libraries: the library table in {DOC} differs from the build files; "
              "run scripts/check-libraries.py --write", file=sys.stderr)
        status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
