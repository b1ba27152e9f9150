#!/usr/bin/env python3
"""Compares the words of our text with pdftotext's, in order.

    word_match.py DIR      (the files that text_pdf_engines_bench --text-out DIR wrote)

A word is a run of letters and digits outside CJK; each CJK character is a word
of its own. The match ratio is 2*M/T over the two word sequences: M words in
common, in order, as GNU diff finds them (one word a line; diff's speed-ups can
only miss common words, so the ratio errs low), T words in both. Also counts what must not be left
in our text: U+FFFE and soft hyphens, ligatures, Kangxi radicals and CJK
compatibility ideographs, text that NFC would change.
"""
import pathlib
import re
import subprocess
import sys
import tempfile
import unicodedata

CJK = r"\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\u2e80-\u2fdf"
WORD = re.compile(rf"[{CJK}]|[^\s{CJK}\W]+|\w+", re.UNICODE)


def words(text):
    return WORD.findall(text)


def common_words(a, b):
    with tempfile.TemporaryDirectory() as folder:
        pa, pb = pathlib.Path(folder, "a"), pathlib.Path(folder, "b")
        pa.write_text("\n".join(a) + "\n", encoding="utf-8")
        pb.write_text("\n".join(b) + "\n", encoding="utf-8")
        out = subprocess.run(["diff", str(pa), str(pb)], capture_output=True, text=True, encoding="utf-8").stdout
    deleted = sum(1 for line in out.splitlines() if line.startswith("< "))
    return len(a) - deleted


def leftovers(text):
    return {
        "U+FFFE/soft hyphen": sum(text.count(c) for c in "\ufffe\u00ad"),
        "ligatures": sum(1 for c in text if 0xFB00 <= ord(c) <= 0xFB06),
        "radicals/compat": sum(1 for c in text if 0x2F00 <= ord(c) <= 0x2FDF or 0xF900 <= ord(c) <= 0xFAFF),
        "not NFC": int(text != unicodedata.normalize("NFC", text)),
    }


def main():
    folder = pathlib.Path(sys.argv[1])
    for ours in sorted(folder.glob("*.ours.txt")):
        name = ours.name[: -len(".ours.txt")]
        theirs = folder / f"{name}.pdftotext.txt"
        a = words(ours.read_text(encoding="utf-8"))
        b = words(theirs.read_text(encoding="utf-8"))
        matched = common_words(a, b)
        ratio = 2.0 * matched / max(1, len(a) + len(b))
        print(f"{name}: {len(a)} words (pdftotext {len(b)}), match {100 * ratio:.2f}%, "
              f"left in ours: {leftovers(ours.read_text(encoding='utf-8'))}")


if __name__ == "__main__":
    main()
