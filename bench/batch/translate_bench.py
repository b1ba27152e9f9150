#!/usr/bin/env python3
"""Whole-document translation with `quorvel translate` on a real manual, against the
fake translation server answering like a real service (about 1.5 s a request, the
answer arriving in three pieces).

  python3 bench/batch/translate_bench.py --build-dir build [--document FILE] [--ks 1,2,3]

Without --document it translates gnuplot.pdf from Debian's gnuplot-doc, fetched into
BUILD/bench-documents with apt-get download and dpkg -x. It measures:
  1. the wall time of the whole document with K = 1, 2, 3 requests in flight
     (server.inFlight), each from an empty translation memory;
  2. the same document again from the memory of the K = 2 run;
  3. a run killed with SIGKILL at about half its requests, then the same command
     again: paragraphs sent twice over both runs (only those in flight at the
     kill may be), and whether the result equals the uninterrupted run's.
"""

import argparse
import json
import os
import resource
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
FAKE_SERVER = os.path.join(SOURCE, "tests", "fake_services", "fake_libretranslate.py")
GNUPLOT = "usr/share/doc/gnuplot/gnuplot.pdf"


def fetch_gnuplot(folder):
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "x", GNUPLOT)
    if not os.path.exists(path):
        subprocess.run(["apt-get", "download", "gnuplot-doc"], cwd=folder, check=True,
                       stdout=sys.stderr)
        debs = [f for f in os.listdir(folder) if f.startswith("gnuplot-doc") and f.endswith(".deb")]
        subprocess.run(["dpkg", "-x", os.path.join(folder, sorted(debs)[-1]), os.path.join(folder, "x")],
                       check=True)
    return path


class FakeServer:
    def __init__(self):
        self.process = subprocess.Popen([sys.executable, FAKE_SERVER, "--exit-on-stdin-eof"],
                                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.port = json.loads(self.process.stdout.readline())["port"]
        self.url = "http://127.0.0.1:%d" % self.port

    def get(self, path):
        with urllib.request.urlopen(self.url + path, timeout=30) as reply:
            return json.loads(reply.read().decode("utf-8"))

    def realistic(self, delay_ms):
        self.get("/reset")
        self.get("/control?mode=realistic&delay=%d" % delay_ms)

    def requests(self):
        return self.get("/log")

    def stop(self):
        self.process.stdin.close()
        self.process.wait(10)


def paragraphs_of(request):
    return [p.strip() for p in request["q"].split("\n\n") if p.strip()]


class Runner:
    def __init__(self, program, document, server, work):
        self.program = program
        self.document = document
        self.server = server
        self.work = work

    def environment(self, k, data):
        config = os.path.join(self.work, "config-k%d" % k)
        os.makedirs(os.path.join(config, "Quorvel"), exist_ok=True)
        with open(os.path.join(config, "Quorvel", "translators.json"), "w") as f:
            json.dump({"server": {"url": self.server.url, "inFlight": k}}, f)
        env = dict(os.environ)
        env.update({"XDG_CONFIG_HOME": config, "XDG_DATA_HOME": data, "QT_QPA_PLATFORM": "offscreen"})
        return env

    def command(self, output):
        return [self.program, "translate", self.document, "--service", "4", "--to", "zh", "--output", output]

    def run(self, k, data, output):
        """Wall seconds, CPU seconds (user + system) and standard error of one run."""
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.monotonic()
        done = subprocess.run(self.command(output), env=self.environment(k, data),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        seconds = time.monotonic() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        if done.returncode != 0:
            sys.exit("quorvel translate ended with %d:\n%s" % (done.returncode, done.stderr[-2000:]))
        return seconds, cpu, done.stderr

    def start(self, k, data, output):
        return subprocess.Popen(self.command(output), env=self.environment(k, data),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default="build")
    parser.add_argument("--document", help="translate this file instead of gnuplot.pdf")
    parser.add_argument("--ks", default="1,2,3", help="the counts of requests in flight to measure")
    parser.add_argument("--delay-ms", type=int, default=1500, help="the fake service's time per request")
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)
    program = os.path.join(build, "bin", "quorvel")
    document = os.path.abspath(args.document) if args.document else fetch_gnuplot(
        os.path.join(build, "bench-documents"))
    ks = [int(k) for k in args.ks.split(",")]
    resume_k = 2 if 2 in ks else ks[0]

    server = FakeServer()
    work = tempfile.mkdtemp(prefix="quorvel-translate-bench-")
    runner = Runner(program, document, server, work)
    print("document: %s" % document)
    print("service: fake translation server, mode realistic, %d ms a request (answer in three pieces)"
          % args.delay_ms)
    try:
        times = {}
        requests = {}
        for k in ks:
            server.realistic(args.delay_ms)
            data = os.path.join(work, "data-k%d" % k)
            seconds, cpu, _ = runner.run(k, data, os.path.join(work, "out-k%d.txt" % k))
            times[k] = seconds
            requests[k] = len(server.requests())
            print("K=%d: %7.1f s wall, %5.1f s CPU, %d requests" % (k, seconds, cpu, requests[k]), flush=True)
        if 1 in times:
            for k in ks:
                if k != 1:
                    print("K=%d / K=1: %.2f" % (k, times[k] / times[1]))
        same = len({read(os.path.join(work, "out-k%d.txt" % k)) for k in ks}) == 1
        print("outputs of every K identical: %s" % ("yes" if same else "NO"))

        # Again, from the memory of the resume K's run (three times: the machine is shared).
        server.realistic(args.delay_ms)
        for _ in range(3):
            seconds, cpu, _ = runner.run(resume_k, os.path.join(work, "data-k%d" % resume_k),
                                         os.path.join(work, "again.txt"))
            same = read(os.path.join(work, "again.txt")) == read(os.path.join(work, "out-k%d.txt" % resume_k))
            print("again from memory: %.2f s wall, %.2f s CPU, output identical: %s" % (
                seconds, cpu, "yes" if same else "NO"), flush=True)
        print("requests of the three runs from memory: %d" % len(server.requests()))

        # Killed at about half, then resumed.
        server.realistic(args.delay_ms)
        data = os.path.join(work, "data-kill")
        output = os.path.join(work, "killed.txt")
        process = runner.start(resume_k, data, output)
        half = requests[resume_k] // 2
        while len(server.requests()) < half and process.poll() is None:
            time.sleep(0.2)
        process.send_signal(signal.SIGKILL)
        process.wait()
        first = server.requests()
        server.realistic(args.delay_ms)
        seconds, _, err = runner.run(resume_k, data, output)
        second = server.requests()
        offer = [line for line in err.splitlines() if "继续上次" in line]
        # Parts are told apart by what they send; a part sent in both runs went
        # out again because its answer had not been kept when the run was killed.
        first_parts = [r["q"] for r in first]
        second_parts = [r["q"] for r in second]
        again = set(first_parts) & set(second_parts)
        in_flight = set(first_parts[-resume_k:])
        print("killed after %d of %d requests (SIGKILL); then: %s" % (
            len(first), requests[resume_k], offer[0] if offer else "no resume line"))
        print("  resumed run: %.1f s wall, %d requests; requests over both runs: %d (uninterrupted: %d)" % (
            seconds, len(second), len(first) + len(second), requests[resume_k]))
        print("  parts sent in both runs: %d (%d paragraphs), of which among the last %d requests "
              "of the killed run (in flight at the kill): %d" % (
                  len(again), sum(len(paragraphs_of({"q": q})) for q in again), resume_k,
                  len(again & in_flight)))
        equal = read(output) == read(os.path.join(work, "out-k%d.txt" % resume_k))
        print("  result equal to the uninterrupted run's: %s" % ("yes" if equal else "NO"))
    finally:
        server.stop()


if __name__ == "__main__":
    main()
