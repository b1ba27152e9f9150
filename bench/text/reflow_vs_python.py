#!/usr/bin/env python3
"""Re-flow of the same 10 MB file by text_reflow_bench and by plain Python.

Python does it the straightforward way: re.sub with the line-join pattern,
then a loop that appends CR LF after sentence ends not preceded by a digit.
Both outputs must be identical; only the re-flow itself is timed (best of
--repeat runs, CPU and wall-clock), reading and writing the files is not.

    bench/text/reflow_vs_python.py --build-dir BUILD [--megabytes 10]
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

LINE_JOIN = re.compile('([^\\.;!\u3002\uff1b\uff01])\r\n')
TERMINATORS = set('.?!;\u3002\uff1f\uff01\uff1b\u2026')


def reflow(text):
    joined = LINE_JOIN.sub(r'\1 ', text)
    out = []
    previous = ''
    for ch in joined:
        out.append(ch)
        if ch in TERMINATORS and not ('0' <= previous <= '9'):
            out.append('\r\n')
        previous = ch
    return ''.join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--build-dir', required=True)
    parser.add_argument('--megabytes', type=int, default=10)
    parser.add_argument('--repeat', type=int, default=3)
    args = parser.parse_args()

    tool = os.path.join(args.build_dir, 'bench-bin', 'text_reflow_bench')
    with tempfile.TemporaryDirectory() as tmp:
        sample = os.path.join(tmp, 'sample.txt')
        ours_out = os.path.join(tmp, 'ours.txt')
        subprocess.run([tool, '--write', sample, '--megabytes', str(args.megabytes)], check=True)

        run = subprocess.run([tool, '--file', sample, '--output', ours_out,
                              '--repeat', str(args.repeat)],
                             check=True, capture_output=True, text=True)
        fields = dict(item.split('=') for item in run.stdout.split())
        ours_cpu = float(fields['reflow_cpu_ms'])
        ours_wall = float(fields['reflow_wall_ms'])

        with open(sample, encoding='utf-8', newline='') as f:
            text = f.read()
        python_cpu = python_wall = float('inf')
        for _ in range(args.repeat):
            result = None
            wall, cpu = time.perf_counter(), time.process_time()
            result = reflow(text)
            python_cpu = min(python_cpu, (time.process_time() - cpu) * 1000)
            python_wall = min(python_wall, (time.perf_counter() - wall) * 1000)

        with open(ours_out, encoding='utf-8', newline='') as f:
            ours = f.read()
        if ours != result:
            print('outputs differ', file=sys.stderr)
            return 1

    print(f'file: {args.megabytes} MB of broken lines ({len(text)} code points)')
    print(f'best of {args.repeat} runs, ms      CPU     wall-clock')
    print(f'ours (ReflowText):       {ours_cpu:9.1f}  {ours_wall:9.1f}')
    print(f'Python (re.sub + loop):  {python_cpu:9.1f}  {python_wall:9.1f}')
    print(f'ours is {python_cpu / ours_cpu:.1f}x faster by CPU time, '
          f'{python_wall / ours_wall:.1f}x by wall-clock time (outputs identical)')
    return 0


if __name__ == '__main__':
    sys.exit(main())
