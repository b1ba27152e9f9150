#!/usr/bin/env python3
"""Lines of what translator 1 is sent that hold only a full stop.

Reads texts written by `text_pdf_engines_bench --text-out DIR` (our text of
each document, UTF-8, CR LF lines), takes what a drop sends (the first 18000
code points of a text longer than 20000), and prints, per file, its lines and
those that are a lone "." once trimmed: what leader dots of a table of
contents become in the re-flow.

    python3 bench/text/lone_dot_lines.py DIR/*ours*.txt
"""
import sys

LIMIT, KEPT = 20000, 18000

for path in sys.argv[1:]:
    text = open(path, encoding="utf-8", newline="").read()
    sent = text[:KEPT] if len(text) > LIMIT else text
    lines = sent.split("\r\n")
    lone = sum(1 for line in lines if line.strip(" \t\r\n\x00") == ".")
    print(f"{path}: {len(lines)} lines sent, {lone} of them a lone '.' ({100.0 * lone / max(1, len(lines)):.0f}%)")
