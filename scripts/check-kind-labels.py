#!/usr/bin/env python3
"""Message kinds written as numbers where the code reads a kind: a numbered case label of a switch
over a kind (msgType, messageType, kind, or a local copy of one), and a local copy of a kind
compared with a number. Reads the files named on the command line; prints path:line:text."""
import re
import sys

KIND = r"\b(?:msgType|messageType|kind)\b"
COPY = re.compile(r"\b(?:const\s+)?(?:int|qint64|qint32|int64_t|std::int64_t|int32_t|auto|long long)\s+"
                  r"(\w+)\s*=\s*([^;]*" + KIND + r"[^;]*);")
SWITCH = re.compile(r"\bswitch\s*\(")
CASE = re.compile(r"\bcase\s+(-?\s*\d+)\s*:")


def clean(text):
    """The text with comments and quoted texts blanked (same length, lines kept)."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i)); i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j])); i = j
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * max(0, min(j, n) - i - 1) + (c if j < n else "")); i = j + 1
        else:
            out.append(c); i += 1
    return "".join(out)[:n]


def matching(code, start, open_ch, close_ch):
    """The index just past the bracket that closes the one at start."""
    depth = 0
    for i in range(start, len(code)):
        if code[i] == open_ch:
            depth += 1
        elif code[i] == close_ch:
            depth -= 1
            if depth == 0:
                return i + 1
    return len(code)


def check(path):
    raw = open(path, encoding="utf-8", errors="replace").read()
    code = clean(raw)
    lines = raw.splitlines()
    hits = set()
    line_of = lambda pos: code.count("\n", 0, pos) + 1
    copies = {m.group(1) for m in COPY.finditer(code)}
    subject = re.compile(KIND + ("|\\b(?:" + "|".join(map(re.escape, copies)) + ")\\b" if copies else ""))
    for m in SWITCH.finditer(code):
        close = matching(code, m.end() - 1, "(", ")")
        if not subject.search(code[m.end():close - 1]):
            continue
        body = code.find("{", close)
        if body < 0:
            continue
        end = matching(code, body, "{", "}")
        # Only this switch's own labels: a nested switch is judged on its own.
        i, depth = body + 1, 0
        while i < end - 1:
            if code.startswith("switch", i) and re.match(r"switch\s*\(", code[i:]) and depth == 0:
                inner = code.find("{", matching(code, code.index("(", i), "(", ")"))
                i = matching(code, inner, "{", "}") if inner >= 0 else i + 6
                continue
            c = CASE.match(code, i)
            if c and (i == 0 or not (code[i - 1].isalnum() or code[i - 1] == "_")):
                hits.add(line_of(i))
            i += 1
    for name in copies:
        for m in re.finditer(r"\b" + re.escape(name) + r"\b\s*(==|!=|<=|>=|<|>)\s*-?\d+\b|\b\d+\s*(==|!=|<=|>=|<|>)\s*"
                             + re.escape(name) + r"\b", code):
            hits.add(line_of(m.start()))
    for n in sorted(hits):
        print(f"{path}:{n}:{lines[n - 1]}")


for p in sys.argv[1:]:
    check(p)
