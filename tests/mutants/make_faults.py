#!/usr/bin/env python3
"""Writes a fault list for run.py: realistic one-line faults drawn at random from the sources.

    tests/mutants/make_faults.py [--seed N] FILE=COUNT... [--skip LIST...] > faults.txt

FILE may end in ":posix" or ":windows": only the lines of that system's part of a file that
holds both, between its "#ifdef _WIN32", "#else" and "#endif" lines.

Each fault changes one line of code in one way: a comparison turned (< and <=, > and >=, == and
!=), && and || swapped, a negation dropped, + and - swapped, a whole-number constant moved by
one, a check dropped (the condition of a one-line if made false), an accumulated result ignored
(a |= b becomes b). Each file gets its COUNT of faults, so that the newest code can get the most;
within a file, lines and kinds at random, one fault a line. Lines of a list given with --skip (faults
already written against) are left out, and so are comments and preprocessor lines.
"""
import argparse
import os
import random
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def matching_paren(text, open_at):
    """Returns the place of the parenthesis that closes the one at open_at, or -1."""
    depth = 0
    for i in range(open_at, len(text)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                return i
    return -1


def variants(line):
    """Returns every faulty version of line that the kinds give."""
    code = line.split("//")[0]
    out = []
    swaps = [(" <= ", " < "), (" < ", " <= "), (" >= ", " > "), (" > ", " >= "),
             (" == ", " != "), (" != ", " == "), (" && ", " || "), (" || ", " && "),
             (" + ", " - "), (" - ", " + ")]
    for old, new in swaps:
        for m in re.finditer(re.escape(old), code):
            out.append(line[:m.start()] + new + line[m.end():])
    for m in re.finditer(r"!(?=[A-Za-z_(])", code):
        out.append(line[:m.start()] + line[m.end():])
    for m in re.finditer(r"(?<![\w.])(\d+)(?![\w.])", code):
        value = int(m.group(1))
        out.append(line[:m.start()] + str(value + 1 if value != 1 else 0) + line[m.end():])
    m = re.match(r"(\s*(?:\} else )?if \()", line)
    if m and line.rstrip().endswith(";"):
        close = matching_paren(line, m.end() - 1)
        if close > 0:
            out.append(line[:m.end()] + "false && (" + line[m.end():close] + ")" + line[close:])
    m = re.match(r"(\s*)(\w+) \|= (.*;)\s*$", line)
    if m:
        out.append(m.group(1) + m.group(3))
    return [v for v in out if v != line]


def skipped_lines(paths):
    """Returns the lines the lists given name as their faults' originals."""
    lines = set()
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.startswith("- "):
                    lines.add(line[2:].rstrip("\n"))
    return lines


def system_part(lines, part):
    """Returns the lines of one system's part ("posix" or "windows") of a file, or all."""
    if part is None:
        return lines
    start = lines.index("#ifdef _WIN32", lines.index("#ifdef _WIN32") + 1)
    middle = lines.index("#else", start)
    end = lines.index("#endif", middle)
    return lines[start + 1:middle] if part == "windows" else lines[middle + 1:end]


def candidates(path, skip):
    """Returns (line, variants) for each line of the file that a fault may go into."""
    path, _, part = path.partition(":")
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        all_lines = f.read().split("\n")
    lines = system_part(all_lines, part or None)
    seen = {}
    for line in all_lines:
        seen[line] = seen.get(line, 0) + 1
    found = []
    for line in lines:
        stripped = line.strip()
        if (not stripped or stripped.startswith(("//", "#", "static_assert", "*")) or
                seen[line] != 1 or line in skip):
            continue
        v = variants(line)
        if v:
            found.append((line, v))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("weights", nargs="+", help="FILE=WEIGHT: faults to draw from the file")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--skip", nargs="*", default=[])
    args = parser.parse_args()
    rng = random.Random(args.seed)
    skip = skipped_lines(args.skip)
    print("# Drawn by make_faults.py --seed %d %s" % (args.seed, " ".join(args.weights)))
    for weight in args.weights:
        path, count = weight.split("=")
        pool = candidates(path, skip)
        rng.shuffle(pool)
        for line, v in pool[:int(count)]:
            print("\n%s\n- %s\n+ %s" % (path.partition(":")[0], line, rng.choice(v)))


if __name__ == "__main__":
    main()
