#!/usr/bin/env python3
"""A page server on 127.0.0.1 for the X11 tests: /npc/<id> answers an NPC page
with two loot rows, (<id>, <id>1, 5, 1, 2) and (<id>, <id>2, zero-drop, 1, 1).
Listens on a free port, writes the port into PORT_FILE and every id asked for,
one a line, into LOG_FILE. Usage: npc_pages.py PORT_FILE LOG_FILE"""
import http.server
import re
import sys


class Pages(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        m = re.match(r"/npc/(\d+)$", self.path)
        if not m:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        i = m.group(1)
        with open(sys.argv[2], "a") as log:
            log.write(i + "\n")
        body = ('<html><head><title>NPC %s</title></head><body><div class="map-box middle"><table><tr>'
                '<th>Quick Facts</th></tr></table>Patch Info:</div><script>new Listview({"template":"item",'
                '"id":"loot","data":[{"id":%s1,"pct":5,"mia":1,"mxa":2,"n":"A"},{"id":%s2,"pct":-1,"mia":1,'
                '"mxa":1,"n":"B"}],"cols":[]});</script></body></html>') % (i, i, i)
        data = body.encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_HEAD = do_GET


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Pages)
with open(sys.argv[1], "w") as f:
    f.write(str(server.server_address[1]))
server.serve_forever()
