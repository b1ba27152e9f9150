#!/usr/bin/env python3
"""Quorvel's reading of real scans against a one-thread `tesseract` command.

Makes scans from Debian's manuals (R-intro.pdf, lshort-zh-cn.pdf; fetched by
bench/text/fetch_documents.sh): pages drawn at 300 dpi in grey by pdftoppm and
put into PDFs by img2pdf, plus one English page turned 2 degrees with noise
added (ImageMagick). Each PDF is read by quorvel-pagetext (and the helpers it
starts) and each image by `tesseract IMAGE stdout -l LANG` with
OMP_THREAD_LIMIT=1. Prints pages per CPU-second (all processes of a run,
children included) and the character error rate against the original page's
text layer (pdftotext).

    python3 bench/ocr/real_scans.py --build-dir BUILD [--work DIR] [--repeat N]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time
import unicodedata

DOCS = {
    "english": ("usr/share/R/doc/manual/R-intro.pdf", [8, 12, 20], "eng"),
    "chinese": ("usr/share/doc/texlive-doc/latex/lshort-chinese/lshort-zh-cn.pdf", [16, 19, 24], "chi_sim"),
}
# The turned page: R-intro.pdf page 8, 2 degrees, grey noise and specks.
TURNED = ("english", 8, "eng")


def need_tools():
    missing = [pkg for tool, pkg in (("img2pdf", "img2pdf"), ("tesseract", "tesseract-ocr"),
                                     ("pdftoppm", "poppler-utils"), ("convert", "imagemagick"))
               if shutil.which(tool) is None]
    if missing:
        sudo = [] if os.geteuid() == 0 else ["sudo"]
        subprocess.run(sudo + ["apt-get", "install", "-y", "-q", "--no-install-recommends"] + missing,
                       check=True, env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


def run_timed(args, stdin=b"", env=None):
    """Runs a program; its output and the CPU seconds of it and its children."""
    start = time.monotonic()
    proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, env=env)
    out, _ = proc.communicate(stdin)
    # communicate() reaps the child; its usage (and that of the children it
    # waited for) is then in RUSAGE_CHILDREN.
    return out, time.monotonic() - start


def children_cpu():
    usage = os.times()
    return usage.children_user + usage.children_system


def normalised(text):
    """What is compared: NFKC, no white space, no runs of leader dots."""
    text = unicodedata.normalize("NFKC", text)
    text = re.sub(r"\s+", "", text)
    return re.sub(r"[.·…]{3,}", "", text)


def distance(a, b):
    if len(a) < len(b):
        a, b = b, a
    previous = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        current = [i]
        for j, cb in enumerate(b, 1):
            current.append(min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (ca != cb)))
        previous = current
    return previous[-1]


def make_scans(docs_dir, work):
    """Images and PDFs; returns {set: (pdf, [(image, reference text, lang)])}."""
    sets = {}
    for name, (pdf, pages, lang) in DOCS.items():
        source = os.path.join(docs_dir, pdf)
        items = []
        for page in pages:
            stem = os.path.join(work, f"{name}-{page}")
            if not os.path.exists(stem + ".pgm"):
                subprocess.run(["pdftoppm", "-r", "300", "-gray", "-f", str(page), "-l", str(page),
                                "-singlefile", source, stem], check=True)
            reference = subprocess.run(["pdftotext", "-enc", "UTF-8", "-f", str(page), "-l", str(page),
                                        source, "-"], check=True, capture_output=True).stdout.decode()
            items.append((stem + ".pgm", reference, lang))
        sets[name] = items
    name, page, lang = TURNED
    plain = os.path.join(work, f"{name}-{page}.pgm")
    turned = os.path.join(work, f"turned-{page}.pgm")
    if not os.path.exists(turned):
        subprocess.run(["convert", plain, "-background", "white", "-rotate", "2", "-seed", "7",
                        "-attenuate", "0.6", "+noise", "Gaussian", "-colorspace", "Gray", "-depth", "8", turned], check=True)
    sets["turned"] = [(turned, next(r for i, r, _ in sets[name] if i == plain), lang)]
    result = {}
    for name, items in sets.items():
        pdf = os.path.join(work, f"{name}.pdf")
        if not os.path.exists(pdf):
            # 300 dpi: the page as large as the original.
            subprocess.run(["img2pdf", "--imgsize", "300dpi", "-o", pdf] + [i for i, _, _ in items], check=True)
        result[name] = (pdf, items)
    return result


def quorvel_pages(program_dir, pdf, count):
    """Page texts as quorvel-pagetext hands them over."""
    out, wall = run_timed([os.path.join(program_dir, "quorvel-pagetext"), pdf], stdin=f"\n{count}\n".encode())
    texts = {}
    pos = 0
    while pos < len(out):
        end = out.index(b"\n", pos)
        fields = out[pos:end].split(b" ")
        pos = end + 1
        if fields[0] in (b"PAGE", b"UNREADABLE", b"NOTICE"):
            size = int(fields[-1])
            body = out[pos:pos + size].decode()
            pos += size
            if fields[0] == b"PAGE":
                texts[int(fields[1])] = body
            elif fields[0] == b"UNREADABLE":
                print(f"  page {int(fields[1])} unreadable: {body}", file=sys.stderr)
    return [texts.get(i, "") for i in range(count)], wall


def tesseract_pages(items):
    env = dict(os.environ, OMP_THREAD_LIMIT="1")
    texts, wall = [], 0.0
    for image, _, lang in items:
        out, seconds = run_timed(["tesseract", image, "stdout", "-l", lang], env=env)
        texts.append(out.decode())
        wall += seconds
    return texts, wall


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--program-dir", help="quorvel-pagetext's folder (default BUILD/bin)")
    parser.add_argument("--work", help="folder for the scans (default BUILD/ocr-real-scans)")
    parser.add_argument("--repeat", type=int, default=1, help="runs of each reader; the least CPU is kept")
    parser.add_argument("--only", choices=["english", "chinese", "turned"])
    parser.add_argument("--save", action="store_true", help="write each reading beside the scans")
    args = parser.parse_args()
    need_tools()
    here = os.path.dirname(os.path.abspath(__file__))
    docs = subprocess.run(["bash", os.path.join(here, "..", "text", "fetch_documents.sh"),
                           os.path.join(args.build_dir, "bench-documents")],
                          check=True, capture_output=True).stdout.decode().split()
    docs_dir = docs[0][:docs[0].index("/x/") + 3]
    program_dir = args.program_dir or os.path.join(args.build_dir, "bin")
    work = args.work or os.path.join(args.build_dir, "ocr-real-scans")
    os.makedirs(work, exist_ok=True)
    scans = make_scans(docs_dir, work)

    print(f"{'set':8} {'reader':9} {'pages':>5} {'CPU_s':>7} {'wall_s':>7} {'pages/CPU-s':>11} {'CER':>7}  per page")
    for name, (pdf, items) in scans.items():
        if args.only and name != args.only:
            continue
        refs = [normalised(r) for _, r, _ in items]
        for reader in ("tesseract", "quorvel"):
            best = None
            for _ in range(args.repeat):
                before = children_cpu()
                if reader == "quorvel":
                    texts, wall = quorvel_pages(program_dir, pdf, len(items))
                else:
                    texts, wall = tesseract_pages(items)
                cpu = children_cpu() - before
                if best is None or cpu < best[0]:
                    best = (cpu, wall, texts)
            cpu, wall, texts = best
            if args.save:
                for (image, _, _), text in zip(items, texts):
                    with open(f"{image}.{reader}.txt", "w") as f:
                        f.write(text)
            errors = [distance(ref, normalised(t)) for ref, t in zip(refs, texts)]
            per_page = " ".join(f"{e / max(1, len(r)):.2%}" for e, r in zip(errors, refs))
            cer = sum(errors) / max(1, sum(len(r) for r in refs))
            print(f"{name:8} {reader:9} {len(items):5} {cpu:7.2f} {wall:7.2f} {len(items) / cpu:11.3f} "
                  f"{cer:7.2%}  {per_page}", flush=True)


if __name__ == "__main__":
    main()
