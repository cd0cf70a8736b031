#!/usr/bin/env python3
"""Starts a daemon that tells its readiness on NOTIFY_SOCKET (as sshd does) and returns once it
has, printing its process id; a daemon that ends or stays silent for the time given is killed
and reported, with status 1.
   start_ready.py SECONDS LOG COMMAND...   (the daemon's output goes to LOG)"""
import os
import socket
import subprocess
import sys
import tempfile
import threading


def main():
    seconds, log, command = float(sys.argv[1]), sys.argv[2], sys.argv[3:]
    folder = tempfile.mkdtemp(prefix="notify-")
    path = os.path.join(folder, "socket")
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
    listener.bind(path)
    listener.settimeout(seconds)
    with open(log, "ab") as out:
        daemon = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out, stderr=out,
                                  env=dict(os.environ, NOTIFY_SOCKET=path), start_new_session=True)
    # A daemon that ends before it is ready says so through the same socket, so no one waits
    # for the time limit on it.
    def tell_end():
        status = daemon.wait()
        with socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM) as teller:
            teller.sendto(b"ENDED=%d" % status, path)
    threading.Thread(target=tell_end, daemon=True).start()
    try:
        while True:
            message = listener.recv(4096).split(b"\n")
            if b"READY=1" in message:
                print(daemon.pid)
                return 0
            ended = [m for m in message if m.startswith(b"ENDED=")]
            if ended:
                print(f"{command[0]} ended before it was ready ({ended[0].decode()}); see {log}", file=sys.stderr)
                return 1
    except socket.timeout:
        daemon.kill()
        daemon.wait()
        print(f"{command[0]} did not tell it was ready within {seconds:g} s; see {log}", file=sys.stderr)
        return 1
    finally:
        listener.close()
        os.unlink(path)
        os.rmdir(folder)


if __name__ == "__main__":
    sys.exit(main())
