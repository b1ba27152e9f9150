#!/usr/bin/env python3
"""How the page-text reader's threads spend their time, beside pdftotext.

Runs the reader program (quorvel-pagetext) alone on each PDF, as the window
does when no view shows the file, and samples every 20 ms the kernel's
per-thread figures (/proc/PID/task/TID/schedstat): time running, time
runnable but waiting for a core, and the rest of the thread's life, asleep.
Reading threads that are seldom asleep are not held up by each other or by
the output; their waiting time is the machine's other work. pdftotext, run
on the same pages after each run of ours, is measured the same way.

  bench/text/reader_thread_use.py BUILD/bin/quorvel-pagetext [--pages N] [--runs R] FILE.pdf...

--pages N stops both after the first N pages (what a drop reads before
translator 1's text is known), else whole documents are read. The last
20 ms of a thread's life may be missed.
"""

import argparse
import glob
import os
import subprocess
import sys
import threading
import time

SAMPLE_S = 0.02


class Threads:
    """The last schedstat figures seen of each thread of a process."""

    def __init__(self, pid):
        self.pid = pid
        self.first_seen = {}
        self.last = {}

    def sample(self):
        now = time.monotonic()
        for task in glob.glob(f"/proc/{self.pid}/task/*"):
            tid = task.rsplit("/", 1)[1]
            try:
                with open(task + "/schedstat") as f:
                    running_ns, waiting_ns, _ = map(int, f.read().split())
            except (OSError, ValueError):
                continue  # the thread ended meanwhile
            self.first_seen.setdefault(tid, now)
            self.last[tid] = (running_ns / 1e6, waiting_ns / 1e6, now)

    def busy(self, min_running_ms=5):
        """(running, waiting, asleep) in ms of each thread that did work."""
        rows = []
        for tid, (running, waiting, seen) in sorted(self.last.items()):
            if running < min_running_ms:
                continue
            alive = (seen - self.first_seen[tid]) * 1000
            rows.append((running, waiting, max(0.0, alive - running - waiting)))
        return rows


class Sampling:
    """Samples a process's threads every SAMPLE_S on a thread of its own."""

    def __init__(self, pid):
        self.threads = Threads(pid)
        self.stop = threading.Event()
        self.worker = threading.Thread(target=self.run)
        self.worker.start()

    def run(self):
        while not self.stop.wait(SAMPLE_S):
            self.threads.sample()

    def end(self):
        self.threads.sample()
        self.stop.set()
        self.worker.join()
        return self.threads


def skip_record(out, header):
    fields = header.split()
    kind = fields[0] if fields else b""
    if kind in (b"PAGE", b"UNREADABLE", b"PARAGRAPHS") and len(fields) == 3:
        out.read(int(fields[2]))
        return int(fields[1]) if kind == b"PAGE" else None
    if kind == b"NOTICE" and len(fields) == 2:
        out.read(int(fields[1]))
    return None


def run_reader(program, path, pages):
    """Reads the file (or its first `pages` pages); wall ms, cpu ms, threads."""
    start = time.monotonic()
    reader = subprocess.Popen([program, path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL)
    reader.stdin.write(b"\n*\n")  # no password; no view: the reader's own page count
    reader.stdin.close()
    sampling = Sampling(reader.pid)
    while True:
        header = reader.stdout.readline()
        if not header or header.startswith(b"END"):
            break
        page = skip_record(reader.stdout, header)
        if pages and page is not None and page + 1 >= pages:
            break
    threads = sampling.end()
    wall = (time.monotonic() - start) * 1000
    with open(f"/proc/{reader.pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    cpu = (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK")
    reader.kill()
    reader.wait()
    return wall, cpu, threads.busy()


def run_pdftotext(path, pages):
    command = ["pdftotext", "-enc", "UTF-8"] + (["-f", "1", "-l", str(pages)] if pages else []) + [path, "/dev/null"]
    start = time.monotonic()
    tool = subprocess.Popen(command, stderr=subprocess.DEVNULL)
    sampling = Sampling(tool.pid)
    _, status, usage = os.wait4(tool.pid, 0)
    tool.returncode = os.waitstatus_to_exitcode(status)
    wall = (time.monotonic() - start) * 1000
    threads = sampling.end()
    cpu = (usage.ru_utime + usage.ru_stime) * 1000
    return wall, cpu, threads.busy()


def show(name, wall, cpu, rows):
    print(f"  {name:9s} wall {wall:6.0f} ms  cpu {cpu:6.0f} ms  ({cpu / wall:4.2f} cores)")
    for running, waiting, asleep in rows:
        print(f"            thread: running {running:6.0f}  waiting for a core {waiting:6.0f}  asleep {asleep:6.0f} ms")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("reader")
    parser.add_argument("files", nargs="+")
    parser.add_argument("--pages", type=int, default=0)
    parser.add_argument("--runs", type=int, default=1)
    args = parser.parse_args()
    with open("/proc/loadavg") as f:
        print("load average at start:", " ".join(f.read().split()[:3]))
    for path in args.files:
        what = f"first {args.pages} pages" if args.pages else "whole"
        for run in range(args.runs):
            print(f"{os.path.basename(path)} ({what}), run {run + 1}")
            show("reader", *run_reader(args.reader, path, args.pages))
            show("pdftotext", *run_pdftotext(path, args.pages))
    with open("/proc/loadavg") as f:
        print("load average at end:", " ".join(f.read().split()[:3]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
