#!/usr/bin/env python3
"""Three fake translation services on 127.0.0.1, for tests and demonstrations.

Each service serves a translator page at "/" that carries the element ids the
program drives, "translates" with a tiny word list, and writes the result by
script after a delay, as real pages do. The first line printed on stdout is a
JSON object with the three ports; the program runs until killed.

Endpoints of every service:
  GET  /                 the translator page (its behaviour follows /control)
  GET  /control?...      set delay=<ms>, mode=normal|missing|never|stall|chunked|
                         keep-previous|placeholder|steps, result=<fixed text>,
                         chunk_ms=<ms>, pause_ms=<ms>, placeholder=<text>,
                         fail_marker=<text>, fail_times=<n> (a text holding the
                         marker gets an empty result, n times); answers the state
  GET  /reset            back to the defaults; the log is emptied
  POST /log              pages report what they saw (JSON object)
  GET  /log              the reports so far, as a JSON array
  POST /translate        {"text": ...} -> {"result": ...}
  GET  /slow?ms=<n>      a page whose loading takes n ms
  GET  /never            a page that never finishes loading
  GET  /popup            a page that opens windows and dialogs at load
  GET  /file-probe       a page that tries to read and open local files
  GET  /timers           a page counting setInterval(..., 100) ticks
  GET  /plain            a plain page without translator elements

Mode "changed-layout" serves the page with every driven element renamed (see
CHANGED_LAYOUT).

Hostile modes of "/" (set with /control?mode=...): popups, alerts, hang-load,
hang-click, navigate-away, to-file, redirect-file, huge, close-early,
close-body, close-translate, slow-load, other-origin; see HOSTILE below and
README.md.
"""

import argparse
import json
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

WORDS = {
    "hello": "你好",
    "world": "世界",
    "good": "好",
    "morning": "早上",
    "thank": "谢谢",
    "you": "你",
    "book": "书",
    "translation": "翻译",
}
BACK = {v: k for k, v in WORDS.items()}

SERVICES = {
    "translator1": {
        "title": "Translator 1",
        "input": "inputText", "input_tag": "textarea",
        "submit": "translateBtn", "result": "outputText", "compare": "compare",
    },
    "translator2": {
        "title": "Translator 2",
        "input": "source", "input_tag": "textarea",
        "submit": "gt-submit", "result": "result_box", "compare": None,
    },
    "translator3": {
        "title": "Translator 3",
        "input": "source-text", "input_tag": "div",
        "submit": "translate-text-button", "result": "translated-text", "compare": None,
    },
}

# The "changed-layout" mode: the same pages after a redesign that renamed every
# element the program drives (translator 1: "#src-v2-1", "#go-v2-1",
# "#out-v2-1", "#cmp-v2-1"). The input also carries class "src-v2" and
# data-role="source", the submit button class "go-v2", the compare link class
# "side-by-side", so that other selectors find them too.
CHANGED_LAYOUT = {
    "translator1": {"input": "src-v2-1", "submit": "go-v2-1", "result": "out-v2-1", "compare": "cmp-v2-1"},
    "translator2": {"input": "src-v2-2", "submit": "go-v2-2", "result": "out-v2-2", "compare": None},
    "translator3": {"input": "src-v2-3", "submit": "go-v2-3", "result": "out-v2-3", "compare": None},
}

DEFAULT_STATE = {"delay": 300, "mode": "normal", "result": None, "chunk_ms": 300,
                 "load_ms": 3000, "huge_chars": 10 * 1024 * 1024,
                 "fail_marker": "", "fail_times": 0,
                 "placeholder": "正在翻译…", "pause_ms": 2500, "last_result": ""}


def translate_word(word):
    low = word.lower()
    if low in WORDS:
        return WORDS[low]
    if word in BACK:
        return BACK[word]
    if word.isascii():
        return word.upper()
    return word[::-1]


def translate(text):
    """Deterministic: known words both ways, other ASCII upper-cased, the rest reversed."""
    lines = text.replace("\r\n", "\n").replace("\r", "\n").split("\n")
    return "\n".join(" ".join(translate_word(w) for w in line.split()) for line in lines)


PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>@TITLE@</title>
<style>
body { font-family: sans-serif; margin: 1em; }
#@INPUT@ { display: block; width: 40em; min-height: 6em; border: 1px solid #888; }
.result { margin-top: 1em; min-height: 3em; border: 1px solid #ccc; white-space: pre-wrap; }
#compareView { display: flex; gap: 1em; }
#compareView > div { flex: 1; white-space: pre-wrap; border: 1px dashed #aaa; }
</style></head>
<body>
<h1>@TITLE@</h1>
@INPUT_HTML@
@SUBMIT_HTML@
@COMPARE_HTML@
<div id="@RESULT@" class="result"></div>
<div id="compareView" hidden><div id="compareSource"></div><div id="compareResult"></div></div>
<script>
"use strict";
const CFG = @CONFIG@;
function log(entry) {
  entry.at = Date.now();
  const x = new XMLHttpRequest();
  x.open("POST", "/log", false);
  x.setRequestHeader("Content-Type", "application/json");
  x.send(JSON.stringify(entry));
}
function units(s) {
  return s.length > 2000 ? null
      : Array.from({length: s.length}, (_, i) => s.charCodeAt(i).toString(16).padStart(4, "0")).join(" ");
}
const input = document.getElementById(CFG.input);
function inputText() { return input.tagName === "DIV" ? input.innerText : input.value; }
input.addEventListener("input", () => {
  const text = inputText();
  log({event: "input", id: CFG.input, text: text, length: text.length, units: units(text)});
});
let lastSource = "";
let lastResult = "";
function show(text) {
  document.getElementById(CFG.result).innerText = text;
  log({event: "shown", id: CFG.result, text: text});
}
document.getElementById(CFG.submit).addEventListener("click", () => {
  const text = inputText();
  log({event: "click", id: CFG.submit, text: text, length: text.length, hash: location.hash});
  if (CFG.mode === "stall") {
    // The service answers with a page that never finishes loading.
    location.href = "/never";
    return;
  }
  let result = CFG.result_text;
  if (result === null) {
    const x = new XMLHttpRequest();
    x.open("POST", "/translate", false);
    x.setRequestHeader("Content-Type", "application/json");
    x.send(JSON.stringify({text: text}));
    result = JSON.parse(x.responseText).result;
  }
  lastSource = text;
  lastResult = result;
  // "keep-previous" leaves the last result on show until the new one comes;
  // "placeholder" shows a waiting text in its place meanwhile.
  if (CFG.mode !== "keep-previous")
    document.getElementById(CFG.result).innerText = CFG.mode === "placeholder" ? CFG.placeholder : "";
  if (CFG.mode === "steps") {
    // Fifteen growing pieces, with a longer pause after the fifth and the tenth.
    let n = 0;
    const step = () => {
      n += 1;
      show(result.slice(0, Math.ceil(result.length * n / 15)));
      if (n < 15) setTimeout(step, n % 5 === 0 ? CFG.pause_ms : CFG.chunk_ms);
    };
    setTimeout(step, CFG.chunk_ms);
  } else if (CFG.mode === "realistic") {
    // As a real service: the result grows in three pieces, the whole of it
    // there `delay` ms after the click.
    for (let n = 1; n <= 3; ++n)
      setTimeout(() => show(result.slice(0, Math.ceil(result.length * n / 3))), CFG.delay * n / 3);
  } else if (CFG.mode === "chunked") {
    const words = result.split(" ");
    let n = 0;
    const timer = setInterval(() => {
      n += 1;
      show(words.slice(0, n).join(" "));
      if (n >= words.length) clearInterval(timer);
    }, CFG.chunk_ms);
  } else {
    setTimeout(() => show(result), CFG.delay);
  }
});
if (CFG.compare) {
  document.getElementById(CFG.compare).addEventListener("click", (e) => {
    e.preventDefault();
    log({event: "click", id: CFG.compare, text: lastSource});
    document.getElementById("compareSource").innerText = lastSource;
    document.getElementById("compareResult").innerText = lastResult;
    document.getElementById("compareView").hidden = false;
  });
}
if (CFG.mode === "keep-previous") document.getElementById(CFG.result).innerText = CFG.previous;
log({event: "load", hash: location.hash, visibility: document.visibilityState});
@HOSTILE@
</script>
</body></html>
"""

MISSING_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>Moved</title></head>
<body><p>This service has a new layout.</p><div id="somethingElse"></div></body></html>"""

# Another site's page with the result ids of all three translators.
ELSEWHERE_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>Elsewhere</title></head>
<body><div id="outputText">来自别的网站</div><div id="result_box">来自别的网站</div>
<div id="translated-text">来自别的网站</div></body></html>"""

PLAIN_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>Plain</title></head>
<body><p>plain</p><textarea id="area"></textarea><div id="box"></div></body></html>"""

# Pages report what they could do to the service's log, synchronously, so that
# nothing is lost when the page goes away right after.
LOG_FUNCTION = """function log(entry) {
  const x = new XMLHttpRequest();
  x.open("POST", "/log", false);
  x.setRequestHeader("Content-Type", "application/json");
  x.send(JSON.stringify(entry));
}
"""

POPUP_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>Popups</title></head>
<body><a id="blank" href="/plain" target="_blank">new window</a>
<script>
""" + LOG_FUNCTION + """const w = window.open("/plain", "popup", "width=300,height=200");
log({event: "window.open", opened: w !== null});
alert("alert from the page");
log({event: "alert-returned"});
log({event: "confirm", value: confirm("confirm from the page")});
log({event: "prompt", value: prompt("prompt from the page", "default")});
document.getElementById("blank").click();
log({event: "link-clicked"});
</script></body></html>"""

FILE_PROBE_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>Probe</title></head>
<body><iframe id="frame" src="file:///etc/hostname"></iframe>
<script>
""" + LOG_FUNCTION + """fetch("file:///etc/hostname").then(r => r.text())
  .then(t => log({event: "file-fetch", read: true, text: t}),
        e => log({event: "file-fetch", read: false, error: String(e)}));
try {
  const x = new XMLHttpRequest();
  x.open("GET", "file:///etc/hostname", false);
  x.send();
  log({event: "file-xhr", read: true, text: x.responseText});
} catch (e) {
  log({event: "file-xhr", read: false, error: String(e)});
}
setTimeout(() => { location.href = "file:///etc/hostname"; }, 200);
</script></body></html>"""

TIMERS_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>Timers</title></head>
<body><div id="ticks">0</div><div id="visibility"></div>
<script>
let ticks = 0;
const started = performance.now();
setInterval(() => {
  ticks += 1;
  document.getElementById("ticks").innerText = String(ticks);
  document.getElementById("visibility").innerText = document.visibilityState;
}, 100);
</script></body></html>"""


# Scripts added to the translator page by the hostile modes. Each keeps the
# page's elements, so a command gets as far as the mode lets it.
HOSTILE = {
    # Hundreds of window.open at load, more on a timer and on every click.
    "popups": """
let opened = 0;
function storm(n) { for (let i = 0; i < n; i += 1) if (window.open("/plain", "w" + i)) opened += 1; }
storm(300);
setInterval(() => storm(20), 20);
document.getElementById(CFG.submit).addEventListener("click", () => storm(200));
log({event: "storm", opened: opened});
""",
    # Dialog loops at load, on a timer and on every click.
    "alerts": """
let answered = 0;
function nag(n) {
  for (let i = 0; i < n; i += 1) { alert("alert " + i); if (confirm("again?")) answered += 1; prompt("p", "d"); }
}
nag(200);
setInterval(() => nag(5), 20);
document.getElementById(CFG.submit).addEventListener("click", () => nag(100));
log({event: "nagged", answered: answered});
""",
    # The page's script never returns, right after the page has loaded.
    "hang-load": """
window.addEventListener("load", () => setTimeout(() => { log({event: "hang"}); while (true) {} }, 0));
""",
    # The submit click starts a script that never returns.
    "hang-click": """
document.getElementById(CFG.submit).addEventListener("click", () => { log({event: "hang"}); while (true) {} });
""",
    # The translate click sends the page somewhere else by itself.
    "navigate-away": """
document.getElementById(CFG.submit).addEventListener("click", () => { location.href = "/plain"; });
""",
    # The page sends itself to a local file at load and on the click.
    "to-file": """
setTimeout(() => { location.href = "file:///etc/hostname"; }, 100);
document.getElementById(CFG.submit).addEventListener("click", () => { location.href = "file:///etc/passwd"; });
""",
    # The result is ten million characters (huge_chars).
    "huge": """
CFG.result_text = "hello world ".repeat(Math.ceil(CFG.huge_chars / 12)).slice(0, CFG.huge_chars);
""",
    # The translate click sends the top window to another site (localhost
    # instead of 127.0.0.1), whose page has a result element of its own.
    "other-origin": """
document.getElementById(CFG.submit).addEventListener("click", () => {
  location.href = "http://localhost:" + location.port + "/elsewhere";
});
""",
    # The translation request is cut off mid-response (POST /translate).
    "close-translate": "",
}


class Service(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, name, stop_event):
        super().__init__(("127.0.0.1", 0), Handler)
        self.name = name
        self.page_ids = SERVICES[name]
        self.stop_event = stop_event
        self.lock = threading.Lock()
        self.state = dict(DEFAULT_STATE)
        self.log = []


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):  # quiet: tests read /log instead
        pass

    def send_body(self, body, content_type="text/html; charset=utf-8", status=200):
        data = body.encode("utf-8") if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(data)

    def send_json(self, value):
        self.send_body(json.dumps(value), "application/json")

    def read_json(self):
        length = int(self.headers.get("Content-Length", "0"))
        raw = self.rfile.read(length) if length else b"{}"
        return json.loads(raw.decode("utf-8", "surrogatepass"))

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        server = self.server
        routes = {
            "/": self.translator_page,
            "/control": lambda: self.control(query),
            "/reset": self.reset,
            "/log": self.get_log,
            "/slow": lambda: self.slow_page(int(query.get("ms", "10000"))),
            "/never": lambda: self.slow_page(None),
            "/popup": lambda: self.send_body(POPUP_PAGE),
            "/file-probe": lambda: self.send_body(FILE_PROBE_PAGE),
            "/timers": lambda: self.send_body(TIMERS_PAGE),
            "/plain": lambda: self.send_body(PLAIN_PAGE),
            "/elsewhere": self.elsewhere_page,
            "/favicon.ico": lambda: self.send_body(b"", "image/x-icon", 404),
        }
        route = routes.get(url.path)
        if route is None:
            self.send_body("not found", "text/plain", 404)
        else:
            route()

    def do_POST(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/log":
            entry = self.read_json()
            with self.server.lock:
                self.server.log.append(entry)
            self.send_json({"ok": True})
        elif url.path == "/translate" and self.server.state["mode"] == "close-translate":
            self.read_json()
            self.cut_off(True)
        elif url.path == "/translate":
            text = self.read_json().get("text", "")
            result = "" if self.fails(text) else translate(text)
            with self.server.lock:
                self.server.state["last_result"] = result  # what "keep-previous" shows next
            self.send_json({"result": result})
        else:
            self.send_body("not found", "text/plain", 404)

    def fails(self, text):
        """A text holding fail_marker gets an empty result, fail_times times."""
        with self.server.lock:
            state = self.server.state
            if state["fail_marker"] and state["fail_marker"] in text and state["fail_times"] > 0:
                state["fail_times"] -= 1
                return True
        return False

    def translator_page(self):
        server = self.server
        with server.lock:
            state = dict(server.state)
        if state["mode"] == "missing":
            self.send_body(MISSING_PAGE)
            return
        if state["mode"] == "never":
            self.slow_page(None)
            return
        if state["mode"] == "redirect-file":
            self.send_response(302)
            self.send_header("Location", "file:///etc/hostname")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if state["mode"] in ("close-early", "close-body"):
            self.cut_off(state["mode"] == "close-body")
            return
        if state["mode"] == "slow-load":
            # The page arrives whole, but only after load_ms.
            self.server.stop_event.wait(state["load_ms"] / 1000)
        page_ids = server.page_ids
        changed = state["mode"] == "changed-layout"
        if changed:
            page_ids = dict(page_ids, **CHANGED_LAYOUT[server.name])
        classes = ' class="src-v2" data-role="source"' if changed else ""
        tag = page_ids["input_tag"]
        if tag == "textarea":
            input_html = '<textarea id="%s"%s></textarea>' % (page_ids["input"], classes)
        else:
            input_html = '<div id="%s"%s contenteditable="true"></div>' % (page_ids["input"], classes)
        if changed:
            input_html += '<button id="%s" class="go-v2" type="button">Go</button>' % page_ids["submit"]
        compare_class = ' class="side-by-side"' if changed else ""
        compare_html = (('<a id="%s"%s href="#compare">对照</a>' % (page_ids["compare"], compare_class))
                        if page_ids["compare"] else "")
        config = {
            "input": page_ids["input"], "submit": page_ids["submit"], "result": page_ids["result"],
            "compare": page_ids["compare"], "delay": state["delay"], "mode": state["mode"],
            "result_text": state["result"], "chunk_ms": state["chunk_ms"],
            "huge_chars": state["huge_chars"], "placeholder": state["placeholder"],
            "pause_ms": state["pause_ms"], "previous": state["last_result"],
        }
        # The configuration is JSON inside a script element: keep "<" out of it.
        config_json = json.dumps(config).replace("<", "\\u003c")
        page = (PAGE.replace("@TITLE@", page_ids["title"])
                .replace("@INPUT_HTML@", input_html)
                .replace("@SUBMIT_HTML@", "" if changed else
                         '<button id="%s" type="button">Translate</button>' % page_ids["submit"])
                .replace("@COMPARE_HTML@", compare_html)
                .replace("@INPUT@", page_ids["input"])
                .replace("@SUBMIT@", page_ids["submit"])
                .replace("@RESULT@", page_ids["result"])
                .replace("@CONFIG@", config_json)
                .replace("@HOSTILE@", HOSTILE.get(state["mode"], "")))
        self.send_body(page)

    def control(self, query):
        server = self.server
        with server.lock:
            if "delay" in query:
                server.state["delay"] = int(query["delay"])
            for number in ("chunk_ms", "load_ms", "huge_chars", "fail_times", "pause_ms"):
                if number in query:
                    server.state[number] = int(query[number])
            if "mode" in query:
                server.state["mode"] = query["mode"]
            for text in ("fail_marker", "placeholder"):
                if text in query:
                    server.state[text] = query[text]
            if "result" in query:
                server.state["result"] = query["result"] or None
            state = dict(server.state)
        self.send_json(state)

    def elsewhere_page(self):
        with self.server.lock:
            self.server.log.append({"event": "elsewhere", "host": self.headers.get("Host", "")})
        self.send_body(ELSEWHERE_PAGE)

    def cut_off(self, after_some_body):
        """Closes the connection: before any answer, or in the middle of the body."""
        if after_some_body:
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                             b"Content-Length: 100000\r\n\r\n<!doctype html><html><body><p>cut")
            self.wfile.flush()
        self.close_connection = True
        try:
            self.connection.shutdown(2)
        except OSError:
            pass

    def reset(self):
        with self.server.lock:
            self.server.state = dict(DEFAULT_STATE)
            self.server.log = []
        self.send_json(dict(DEFAULT_STATE))

    def get_log(self):
        with self.server.lock:
            entries = list(self.server.log)
        self.send_json(entries)

    def slow_page(self, total_ms):
        """Sends the page in pieces, one a second; ends after total_ms (never when None)."""
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Transfer-Encoding", "chunked")
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        started = time.monotonic()

        def chunk(text):
            data = text.encode("utf-8")
            self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))
            self.wfile.flush()

        try:
            chunk("<!doctype html><html><head><meta charset='utf-8'><title>Slow</title></head><body>")
            chunk("<div id='plain'>still loading</div>")
            while not self.server.stop_event.is_set():
                elapsed = (time.monotonic() - started) * 1000
                if total_ms is not None and elapsed >= total_ms:
                    break
                wait = 1.0 if total_ms is None else min(1.0, (total_ms - elapsed) / 1000)
                self.server.stop_event.wait(wait)
                chunk("<!-- %d -->" % int(elapsed))
            chunk("<div id='done'>done</div></body></html>")
            self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            pass
        self.close_connection = True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--delay", type=int, default=DEFAULT_STATE["delay"],
                        help="milliseconds before a result is written (default 300)")
    parser.add_argument("--exit-on-stdin-eof", action="store_true",
                        help="stop when standard input closes (tests use this, so the services "
                             "never outlive a test that crashed)")
    args = parser.parse_args()
    DEFAULT_STATE["delay"] = args.delay

    stop = threading.Event()
    servers = {name: Service(name, stop) for name in SERVICES}
    for server in servers.values():
        threading.Thread(target=server.serve_forever, daemon=True).start()
    ports = {name: server.server_address[1] for name, server in servers.items()}
    print(json.dumps(ports), flush=True)
    try:
        if args.exit_on_stdin_eof:
            sys.stdin.buffer.read()
        else:
            while True:
                time.sleep(3600)
    except KeyboardInterrupt:
        pass
    finally:
        stop.set()
        for server in servers.values():
            server.shutdown()


if __name__ == "__main__":
    main()
