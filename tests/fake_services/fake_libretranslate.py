#!/usr/bin/env python3
"""A fake self-hosted translation server with LibreTranslate's JSON interface, on 127.0.0.1.

POST /translate takes q, source, target, format and api_key (as JSON or as a
form) and answers {"translatedText": ...}, translating with the same word list
as the fake translation pages. Errors come as {"error": ...} with HTTP 4xx/5xx,
as the real server sends them. The first line printed on stdout is
{"port": N}.

  GET  /control?mode=M&api_key=K&char_limit=N&delay=MS&redirect_to=URL&redirect_status=N&huge_bytes=N
       set behaviour, answers the state
       mode: normal | error (HTTP 500 with an error body) | malformed (a 200
       answer that is not JSON) | no-field (JSON without translatedText) |
       slow (answers after delay ms) | redirect (POST /translate answers
       redirect_status, default 307, with Location: redirect_to) | echo
       (HTTP 400 whose error repeats the request as it came, key and all) |
       huge (a translatedText of huge_bytes bytes, default 50 MB) | endless
       (a chunked translatedText that never ends) | empty (a translatedText
       of "") | busy (HTTP 429 with Retry-After: retry_after seconds) |
       realistic (as a real server: the answer's body comes in three pieces,
       the last delay ms after the request)
       api_key: the key a request must carry ("" for none)
       char_limit: longer q gets HTTP 400, as on the real server
  POST /<anything>/translate  translates as /translate does (a redirect's target)
  GET  /reset                 the defaults; the log is emptied
  GET  /log                   the requests so far (q, source, target, format, api_key)

With --tls-cert and --tls-key it serves HTTPS with that certificate.
"""

import argparse
import json
import os
import ssl
import sys
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fake_translators import translate  # noqa: E402

DEFAULT_STATE = {"mode": "normal", "api_key": "", "char_limit": 5000, "delay": 3000,
                 "redirect_to": "", "redirect_status": 307, "huge_bytes": 50 * 1024 * 1024,
                 "retry_after": 1}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body, content_type="application/json"):
        data = body if isinstance(body, bytes) else json.dumps(body, ensure_ascii=False).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def send_huge(self, size):
        head, tail = b'{"translatedText": "', b'"}'
        filler = size - len(head) - len(tail)
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(size))
        self.end_headers()
        block = b"hello world " * 87382  # about 1 MiB
        try:
            self.wfile.write(head)
            while filler > 0:
                self.wfile.write(block[:filler])
                filler -= len(block)
            self.wfile.write(tail)
        except OSError:
            pass  # the client stopped reading

    def send_in_steps(self, body, delay_ms):
        data = json.dumps(body, ensure_ascii=False).encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        third = (len(data) + 2) // 3
        try:
            for n in range(3):
                if self.server.stop_event.wait(delay_ms / 3000):
                    return
                self.wfile.write(data[n * third:(n + 1) * third])
                self.wfile.flush()
        except OSError:
            pass  # the client gave up

    def send_endless(self):
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        block = b"hello world " * 5461  # about 64 KiB
        chunk = b"%x\r\n%s\r\n" % (len(block), block)
        try:
            self.wfile.write(b'14\r\n{"translatedText": "\r\n')
            while not self.server.stop_event.is_set():
                self.wfile.write(chunk)
        except OSError:
            pass  # the client gave up
        self.close_connection = True

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        server = self.server
        if url.path == "/control":
            with server.lock:
                for key in ("mode", "api_key", "redirect_to"):
                    if key in query:
                        server.state[key] = query[key]
                for key in ("char_limit", "delay", "redirect_status", "huge_bytes", "retry_after"):
                    if key in query:
                        server.state[key] = int(query[key])
                state = dict(server.state)
            self.send(200, state)
        elif url.path == "/reset":
            with server.lock:
                server.state = dict(DEFAULT_STATE)
                server.log = []
            self.send(200, dict(DEFAULT_STATE))
        elif url.path == "/log":
            with server.lock:
                entries = list(server.log)
            self.send(200, entries)
        else:
            self.send(404, {"error": "Not Found"})

    def do_POST(self):
        url = urllib.parse.urlsplit(self.path)
        length = int(self.headers.get("Content-Length", "0"))
        raw = self.rfile.read(length) if length else b""
        if url.path != "/translate" and not url.path.endswith("/translate"):
            self.send(404, {"error": "Not Found"})
            return
        if self.headers.get("Content-Type", "").startswith("application/json"):
            try:
                body = json.loads(raw.decode("utf-8"))
            except ValueError:
                self.send(400, {"error": "Invalid JSON"})
                return
        else:
            body = dict(urllib.parse.parse_qsl(raw.decode("utf-8")))
        server = self.server
        with server.lock:
            state = dict(server.state)
            entry = {key: body.get(key) for key in ("q", "source", "target", "format", "api_key")}
            entry["path"] = url.path
            server.log.append(entry)
        if state["mode"] == "slow":
            server.stop_event.wait(state["delay"] / 1000)
        if state["mode"] == "redirect" and url.path == "/translate":
            self.send_response(state["redirect_status"])
            self.send_header("Location", state["redirect_to"])
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif state["mode"] == "echo":
            self.send(400, {"error": "Invalid request: " + raw.decode("utf-8", "replace")})
        elif state["mode"] == "huge":
            self.send_huge(state["huge_bytes"])
        elif state["mode"] == "endless":
            self.send_endless()
        elif state["api_key"] and body.get("api_key") != state["api_key"]:
            self.send(403, {"error": "Invalid API key"})
        elif state["mode"] == "error":
            self.send(500, {"error": "Cannot translate text: model not loaded"})
        elif state["mode"] == "busy":
            data = json.dumps({"error": "Slowdown: too many requests"}).encode("utf-8")
            self.send_response(429)
            self.send_header("Content-Type", "application/json")
            self.send_header("Retry-After", str(state["retry_after"]))
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)
        elif state["mode"] == "empty":
            self.send(200, {"translatedText": ""})
        elif state["mode"] == "malformed":
            self.send(200, b"<html>not json", "text/html")
        elif state["mode"] == "no-field":
            self.send(200, {"translation": "?"})
        elif not isinstance(body.get("q"), str) or not body.get("source") or not body.get("target"):
            self.send(400, {"error": "Invalid request: missing q, source or target"})
        elif len(body["q"]) > state["char_limit"]:
            self.send(400, {"error": "Invalid request: request (%d) exceeds text limit (%d)"
                            % (len(body["q"]), state["char_limit"])})
        elif state["mode"] == "realistic":
            self.send_in_steps({"translatedText": translate(body["q"])}, state["delay"])
        else:
            self.send(200, {"translatedText": translate(body["q"])})


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, stop_event):
        super().__init__(("127.0.0.1", 0), Handler)
        self.lock = threading.Lock()
        self.state = dict(DEFAULT_STATE)
        self.log = []
        self.stop_event = stop_event


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exit-on-stdin-eof", action="store_true",
                        help="stop when standard input closes (the tests use this)")
    parser.add_argument("--tls-cert", help="serve HTTPS with this certificate (PEM)")
    parser.add_argument("--tls-key", help="the certificate's private key (PEM)")
    args = parser.parse_args()
    stop = threading.Event()
    server = Server(stop)
    if args.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls_cert, args.tls_key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(json.dumps({"port": server.server_address[1]}), flush=True)
    try:
        if args.exit_on_stdin_eof:
            sys.stdin.buffer.read()
        else:
            stop.wait()
    except KeyboardInterrupt:
        pass
    finally:
        stop.set()
        server.shutdown()


if __name__ == "__main__":
    main()
