#!/usr/bin/env python3
"""A web server on the loopback for the license tours: /notfound answers 404 with a page of its
own; /hang, and every request while the file named by --hang-flag exists, is accepted and never
answered. Writes its port to --port-file and ends by itself after --seconds."""
import argparse
import os
import socket
import threading
import time

parser = argparse.ArgumentParser()
parser.add_argument("--port-file", required=True)
parser.add_argument("--hang-flag", required=True)
parser.add_argument("--seconds", type=float, default=120)
args = parser.parse_args()

listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(16)
listener.settimeout(0.5)
with open(args.port_file + ".tmp", "w") as f:
    f.write(str(listener.getsockname()[1]))
os.rename(args.port_file + ".tmp", args.port_file)

held = []


def serve(connection):
    connection.settimeout(5)
    try:
        request = connection.recv(4096).decode("latin-1")
    except OSError:
        connection.close()
        return
    path = request.split(" ")[1] if request.count(" ") >= 2 else "/"
    if path == "/hang" or os.path.exists(args.hang_flag):
        held.append(connection)  # never answered
        return
    body = "<!DOCTYPE html><html><head><meta charset='utf-8'></head><body><h1>404</h1><p>没有这个页面</p></body></html>".encode()
    status = "404 Not Found" if path == "/notfound" else "200 OK"
    head = f"HTTP/1.0 {status}\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: {len(body)}\r\n\r\n"
    connection.sendall(head.encode() + body)
    connection.close()


end = time.time() + args.seconds
while time.time() < end:
    try:
        connection, _ = listener.accept()
    except socket.timeout:
        continue
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
