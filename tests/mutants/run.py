#!/usr/bin/env python3
"""Plants one one-line fault at a time in a copy of the tree and runs the suite on it.

A fault list holds one fault a paragraph (blank lines between; lines from "#" on are notes):

    src/stations.cpp
    -   if (divides && r < 0) r = 0;
    +   if (divides && r < 0) r = r;

the file; after "- " the line as it is (the whole line, found exactly once); after "+ " the line
the fault puts in its place. A paragraph may end with "= REASON" to mark a fault that no input
can tell from the code: it is not run, and the report lists it with its reason.

Each worker copies the tree into its own folder (over the copy of an earlier run), builds it
there with the chosen preset, checks that the suite passes there, then for each fault writes the
faulty file, builds incrementally, runs ctest (without the browser, benchmark and fuzzing tests,
slow and blind to one-line faults) and puts the file back. A fault is killed when a test fails
(the run stops at the first), survived when every test passes; one that does not build is
reported apart. One line a fault goes to the report: the outcome, the file, the faulty line, the
failing test.

    tests/mutants/run.py FAULTS... [--workers 3] [--jobs 1] [--preset default|windows]
                         [--tests REGEX] [--out report.txt] [--check]
"""
import argparse
import os
import queue
import shutil
import subprocess
import sys
import threading

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Copied into each worker's folder: everything a build needs, no build folder.
SKIP = {".git"}


def read_faults(paths):
    """Returns the faults of the lists: dicts of file, old, new, reason, where."""
    faults = []
    for path in paths:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for number, para in enumerate(text.split("\n\n")):
            lines = [l for l in para.split("\n") if l.strip() and not l.startswith("#")]
            if not lines:
                continue
            fault = {"file": lines[0].strip(), "old": None, "new": None, "reason": None,
                     "where": "%s #%d" % (os.path.basename(path), number + 1)}
            for line in lines[1:]:
                if line.startswith("- "):
                    fault["old"] = line[2:]
                elif line.startswith("+ "):
                    fault["new"] = line[2:]
                elif line.startswith("= "):
                    fault["reason"] = line[2:]
                else:
                    sys.exit("%s: a line of a fault begins with \"- \", \"+ \" or \"= \": %r"
                             % (fault["where"], line))
            if fault["old"] is None or fault["new"] is None:
                sys.exit("%s: a fault needs its \"- \" and \"+ \" lines" % fault["where"])
            faults.append(fault)
    return faults


def check_faults(faults):
    """Exits naming every fault whose line is not in its file exactly once."""
    bad = []
    for fault in faults:
        with open(os.path.join(ROOT, fault["file"]), encoding="utf-8", errors="surrogateescape") as f:
            count = f.read().split("\n").count(fault["old"])
        if count != 1:
            bad.append("%s: %s holds the line %d times: %r"
                       % (fault["where"], fault["file"], count, fault["old"]))
    if bad:
        sys.exit("\n".join(bad))


def run(cmd, cwd, env=None, timeout=None):
    """Returns the exit status and the output of cmd; a run that overstays counts as failed."""
    try:
        p = subprocess.run(cmd, cwd=cwd, env=env, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=timeout, text=True, errors="replace")
        return p.returncode, p.stdout
    except subprocess.TimeoutExpired as e:
        return -1, (e.stdout or "") if isinstance(e.stdout, str) else "timed out"


def failed_tests(output):
    """Returns the names ctest lists as failed."""
    names = []
    for line in output.split("\n"):
        line = line.strip()
        if ("- " in line and line[:1].isdigit() and "(" in line and
                not line.endswith(("(Skipped)", "(Disabled)", "(Not Run)"))):
            names.append(line.split(" - ", 1)[1].split(" (")[0])
    return names


def sync_tree(home):
    """Makes home's copy of the tree hold the tree's files as they are now, without its build
    folders. A file that differs is written anew, so that the next build sees it changed even
    where a stopped run left a fault in it."""
    for folder, dirs, files in os.walk(ROOT):
        dirs[:] = [d for d in dirs if d not in SKIP and not (folder == ROOT and d.startswith("build"))]
        there = os.path.join(home, os.path.relpath(folder, ROOT))
        os.makedirs(there, exist_ok=True)
        # What the tree no longer holds goes from the copy too: a case renamed away would fail.
        for name in os.listdir(there):
            gone = os.path.join(there, name)
            if name in dirs or name in files or (folder == ROOT and name.startswith("build")):
                continue
            if os.path.isdir(gone) and not os.path.islink(gone):
                shutil.rmtree(gone)
            else:
                os.remove(gone)
        for name in [f for f in files if f not in SKIP]:
            source, copy = os.path.join(folder, name), os.path.join(there, name)
            if os.path.islink(source):
                continue  # the tree keeps no links the build needs
            with open(source, "rb") as f:
                data = f.read()
            if os.path.isfile(copy):
                with open(copy, "rb") as f:
                    if f.read() == data:
                        continue
            with open(copy, "wb") as f:
                f.write(data)
            shutil.copymode(source, copy)


def worker(number, args, todo, results):
    """Builds a copy of the tree, then takes faults off todo until it is empty."""
    home = os.path.join(args.work, "w%d" % number)
    sync_tree(home)
    # One job a worker: the presets' own counts are for a machine of one's own.
    env = dict(os.environ, CMAKE_BUILD_PARALLEL_LEVEL="1", CTEST_PARALLEL_LEVEL="1")
    build = ["cmake", "--build", "--preset", args.preset, "-j", "1"]
    status, out = run(["cmake", "--preset", args.preset], home, env)
    if status == 0:
        status, out = run(build, home, env)
    if status != 0:
        sys.exit("worker %d cannot build the tree as it is:\n%s" % (number, out[-3000:]))
    test = ["ctest", "--preset", args.preset, "-E", "Browser|peak_memory|fuzz_",
            "--timeout", "120", "-j", str(args.jobs), "--stop-on-failure"]
    if args.tests:
        test += ["-R", args.tests]
    # The suite must pass on the tree as it is, or no fault's outcome says anything.
    status, out = run(test, home, env, timeout=3600)
    if status != 0:
        print("worker %d: the suite fails on the tree as it is; no fault is run:\n%s"
              % (number, "\n".join(failed_tests(out)) or out[-3000:]), flush=True)
        return
    while True:
        try:
            index, fault = todo.get_nowait()
        except queue.Empty:
            return
        path = os.path.join(home, fault["file"])
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            original = f.read()
        lines = original.split("\n")
        lines[lines.index(fault["old"])] = fault["new"]
        with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
            f.write("\n".join(lines))
        status, out = run(build, home, env)
        if status != 0:
            outcome, names = "stillborn", []  # no program to test: no fault of the suite's to see
        else:
            status, out = run(test, home, env, timeout=1800)
            outcome = "killed" if status != 0 else "survived"
            names = failed_tests(out)
        with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
            f.write(original)
        results[index] = (outcome, names)
        print("%-8s %s: %s" % (outcome, fault["where"], fault["new"].strip()), flush=True)
    # The next build of this copy starts from the tree as it is.


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("faults", nargs="+")
    parser.add_argument("--workers", type=int, default=3)
    parser.add_argument("--preset", default="default")
    parser.add_argument("--work", default=os.path.join(ROOT, "build-mutants"))
    parser.add_argument("--out", default=None)
    parser.add_argument("--check", action="store_true", help="only check that every line is found")
    parser.add_argument("--jobs", type=int, default=1, help="tests a worker runs at once")
    parser.add_argument("--tests", default=None, help="only the tests this ctest -R selects")
    args = parser.parse_args()
    faults = read_faults(args.faults)
    check_faults(faults)
    if args.check:
        print("%d faults, each line found once" % len(faults))
        return
    todo = queue.Queue()
    for index, fault in enumerate(faults):
        if fault["reason"] is None:
            todo.put((index, fault))
    results = {}
    threads = [threading.Thread(target=worker, args=(k, args, todo, results))
               for k in range(min(args.workers, 3))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    report = []
    for index, fault in enumerate(faults):
        if fault["reason"] is not None:
            report.append("excluded %s %s: %s (%s)" % (fault["where"], fault["file"],
                                                       fault["new"].strip(), fault["reason"]))
            continue
        outcome, names = results.get(index, ("not run", []))
        report.append("%s %s %s: %s [%s]" % (outcome, fault["where"], fault["file"],
                                             fault["new"].strip(), ", ".join(names[:5])))
    killed = sum(1 for o, _ in results.values() if o == "killed")
    tested = sum(1 for o, _ in results.values() if o in ("killed", "survived"))
    report.append("killed %d of %d tested (%.1f %%); %d excluded as no input tells them, "
                  "%d that do not build"
                  % (killed, tested, 100.0 * killed / max(1, tested),
                     sum(1 for f in faults if f["reason"] is not None),
                     sum(1 for o, _ in results.values() if o == "stillborn")))
    text = "\n".join(report) + "\n"
    if args.out:
        with open(args.out, "w", encoding="utf-8") as f:
            f.write(text)
    sys.stdout.write(text)


if __name__ == "__main__":
    main()
