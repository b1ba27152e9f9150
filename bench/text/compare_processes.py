#!/usr/bin/env python3
"""CPU and wall-clock time of whole programs, run in turns, medians printed.

    bench/text/compare_processes.py RUNS STDIN_FILE 'label=[VAR=value ...] /abs/program args' ...

Each command runs RUNS times, the commands taking turns; its CPU time is the
user + system time that wait4 reports for it (threads included). Every run
reads STDIN_FILE on standard input. The first command is the base of the
ratios. Example, the page-text reader alone beside pdftotext (its standard
input: an empty password line, then the page count):

    printf '\\n139\\n' > /tmp/in
    bench/text/compare_processes.py 15 /tmp/in \\
        "pdftotext=/usr/bin/pdftotext -enc UTF-8 lshort-zh-cn.pdf /tmp/out.txt" \\
        "reader=build/bin/quorvel-pagetext lshort-zh-cn.pdf" \\
        "one core=/usr/bin/taskset -c 0 build/bin/quorvel-pagetext lshort-zh-cn.pdf"
"""
import os
import shlex
import statistics
import sys
import time


def run(argv, env, stdin_path):
    started = time.perf_counter()
    with open(stdin_path) as stdin, open(os.devnull, "w") as sink:
        pid = os.posix_spawn(argv[0], argv, env, file_actions=[
            (os.POSIX_SPAWN_DUP2, stdin.fileno(), 0),
            (os.POSIX_SPAWN_DUP2, sink.fileno(), 1),
            (os.POSIX_SPAWN_DUP2, sink.fileno(), 2)])
        _, _, usage = os.wait4(pid, 0)
    return (usage.ru_utime + usage.ru_stime) * 1000, (time.perf_counter() - started) * 1000


def main():
    runs, stdin_path = int(sys.argv[1]), sys.argv[2]
    commands = []
    for argument in sys.argv[3:]:
        label, command = argument.split("=", 1)
        argv, env = shlex.split(command), dict(os.environ)
        while "=" in argv[0] and not argv[0].startswith("/"):
            name, value = argv.pop(0).split("=", 1)
            env[name] = value
        argv[0] = os.path.abspath(argv[0])
        commands.append((label, argv, env))
    samples = {label: ([], []) for label, _, _ in commands}
    for _ in range(runs):
        for label, argv, env in commands:
            cpu, wall = run(argv, env, stdin_path)
            samples[label][0].append(cpu)
            samples[label][1].append(wall)
    base = None
    for label, _, _ in commands:
        cpu, wall = (statistics.median(s) for s in samples[label])
        base = base or (cpu, wall)
        print(f"{label:12s} CPU {cpu:8.1f} ms  wall {wall:8.1f} ms  "
              f"CPU / first {cpu / base[0]:.2f}  wall / first {wall / base[1]:.2f}")


if __name__ == "__main__":
    main()
