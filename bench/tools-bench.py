#!/usr/bin/python3
# The command-line tools against many maps: vurnmap-render of 2,000 maps in
# one run against one map's run times 2,000, the same for vurnmap-lint of a
# folder, and the peak memory of a sheet of 1,000 maps against one of 16.
# Prints name=value lines for bench/run-all.
#
#   bench/tools-bench.py BUILD_DIR
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

MAPS = 2000
ONE_RUNS = 15  # the median of these is one map's time


def run(args, cwd):
    """Wall time in ms of one run, and the run's peak memory in KiB."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    start = time.perf_counter()
    done = subprocess.run(args, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    ms = (time.perf_counter() - start) * 1000
    if done.returncode not in (0,):
        sys.exit("tools-bench: %s failed (%d): %s" % (args[0], done.returncode, done.stderr[:300]))
    return ms, before


def peak_kib(args, cwd):
    """The peak memory of one run alone: a child of its own that reports it."""
    code = ("import resource,subprocess,sys;"
            "subprocess.run(sys.argv[1:],stdout=subprocess.DEVNULL,stderr=subprocess.DEVNULL,check=True);"
            "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
    out = subprocess.run([sys.executable, "-c", code] + args, cwd=cwd, capture_output=True, text=True, check=True)
    return int(out.stdout.strip())


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-bench")
    render = os.path.join(build, "vurnmap-render")
    lint = os.path.join(build, "vurnmap-lint")
    sample = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "map.txt")
    work = tempfile.mkdtemp(prefix="vurn-tools-bench-")
    try:
        maps = os.path.join(work, "maps")
        os.mkdir(maps)
        names = []
        for i in range(MAPS):
            name = "level%04d.txt" % i
            shutil.copyfile(sample, os.path.join(maps, name))
            names.append(name)
        one = [os.path.join(maps, names[0])]
        if os.path.exists(render):
            many_ms = run([render] + names, maps)[0]
            one_ms = median([run([render] + [names[0]], maps)[0] for _ in range(ONE_RUNS)])
            print("tools.render_many_ms=%.1f" % many_ms)
            print("tools.render_one_ms=%.3f" % one_ms)
            sheet_many = peak_kib([render, "--sheet", os.path.join(work, "many.png")] + names[:1000], maps)
            sheet_few = peak_kib([render, "--sheet", os.path.join(work, "few.png")] + names[:16], maps)
            print("tools.sheet1000_kib=%d" % sheet_many)
            print("tools.sheet16_kib=%d" % sheet_few)
        many_ms = run([lint, maps], work)[0]
        one_ms = median([run([lint] + one, work)[0] for _ in range(ONE_RUNS)])
        print("tools.lint_many_ms=%.1f" % many_ms)
        print("tools.lint_one_ms=%.3f" % one_ms)
        print("tools.maps=%d" % MAPS)
    finally:
        shutil.rmtree(work)


main()
