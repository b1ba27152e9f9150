#!/usr/bin/env python3
"""Reads a ctest log (--output-on-failure) and prints, one a line, the failed
tests whose only fault is LeakSanitizer's own tracer dying at exit
("Tracer caught signal", "LeakSanitizer has encountered a fatal error").
Exit 0 when every failed test is such a one (and at least one failed),
1 otherwise."""
import re
import sys

TRACER = "LeakSanitizer has encountered a fatal error"
log = open(sys.argv[1], encoding="utf-8", errors="replace").read().splitlines()
failed = []
in_list = False
for line in log:
    if line.startswith("The following tests FAILED:"):
        in_list = True
        continue
    match = re.match(r"\s+\d+ - (\S+) \(", line) if in_list else None
    if match:
        failed.append(match.group(1))
    elif in_list and line.strip():
        in_list = False

boundary = re.compile(r"^\s*(Start +\d+:|\d+/\d+ Test +#)")


def output_of(name):
    """The lines ctest printed for `name` after its result line."""
    result = re.compile(r"^\s*\d+/\d+ Test +#\d+: " + re.escape(name) + r" \.")
    for index, line in enumerate(log):
        if result.match(line):
            block = []
            for following in log[index + 1:]:
                if boundary.match(following) or following.startswith("The following tests FAILED:"):
                    break
                block.append(following)
            return block
    return []


def only_tracer(block):
    # Every case passed, and the sanitizer's report is the tracer's death.
    return any(TRACER in line for line in block) and not any(line.startswith("FAIL!") for line in block) \
        and not any("ERROR: AddressSanitizer" in line or "runtime error:" in line for line in block)


crashed = [name for name in failed if only_tracer(output_of(name))]
print("\n".join(crashed))
sys.exit(0 if failed and len(crashed) == len(failed) else 1)
