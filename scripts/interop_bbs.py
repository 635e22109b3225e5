#!/usr/bin/env python3
"""A small telnet BBS on 127.0.0.1 for trying vornapp with a real BBS terminal.

Each caller gets the telnet options a BBS agrees on (the server echoes,
suppresses go-ahead, binary both ways), then one of:

  door     a DOOR32.SYS (comm type 2) naming the accepted socket, and
           `vornapp --door32 FILE` run with that socket inherited, in
           --door-dir; the caller's record number counts up from
           --first-record, one per call.
  capture  no door: `CSI c` is sent and every byte the terminal sends is
           written to --record as a line `<ms since connect> <hex bytes>`.
           Used to keep a terminal's answer and key bytes as test fixtures.

One line per call goes to --log: the record number, the door's exit status,
how long the door ran and the wall-clock time it ended (to measure how soon
it ends after a hang-up).
Run by scripts/interop.sh; not part of the tests.
"""
import argparse
import os
import socket
import subprocess
import sys
import time

IAC, WILL, DO = 255, 251, 253
ECHO, SGA, BINARY = 1, 3, 0
NEGOTIATION = bytes([IAC, WILL, ECHO, IAC, WILL, SGA, IAC, DO, SGA, IAC, WILL, BINARY, IAC, DO, BINARY])


def door32_text(handle, record, minutes):
    lines = ["2", str(handle), "38400", "Interop BBS", str(record), "Alex Sampleton", "Alex", "50",
             str(minutes), "1", "1"]
    return "".join(line + "\r\n" for line in lines)


def relay(conn, door_end, tap, tap_out):
    """Carries bytes both ways between the caller and the door, writing what
    the caller sent to `tap` as `<ms> <hex>` lines (and what the door sent
    to `tap_out`, if given, the same way), until either side closes."""
    import selectors
    started = time.monotonic()
    sel = selectors.DefaultSelector()
    sel.register(conn, selectors.EVENT_READ, door_end)
    sel.register(door_end, selectors.EVENT_READ, conn)
    outs = {conn: open(tap, "a"), door_end: open(tap_out, "a") if tap_out else None}
    try:
        while True:
            for key, _ in sel.select():
                data = key.fileobj.recv(65536)
                if not data:
                    return
                out = outs[key.fileobj]
                if out is not None:
                    out.write("%d %s\n" % (int((time.monotonic() - started) * 1000), data.hex()))
                    out.flush()
                key.data.sendall(data)
    finally:
        for out in outs.values():
            if out is not None:
                out.close()


def run_door(conn, args, record, log):
    path = os.path.join(args.door_dir, "..", "door32-%d.sys" % record)
    path = os.path.abspath(path)
    door_end = None
    if args.tap:
        # The door gets one end of a socket pair; this program relays.
        door_end, mine = socket.socketpair()
        fd = door_end.fileno()
    else:
        fd = conn.fileno()
    with open(path, "w", newline="") as f:
        f.write(door32_text(fd, record, args.minutes))
    conn.sendall(NEGOTIATION)
    started = time.monotonic()
    with open(args.door_stderr, "ab") as err:
        door = subprocess.Popen([args.vornapp, "--door32", path], cwd=args.door_dir, pass_fds=(fd,),
                                stdin=subprocess.DEVNULL, stdout=err, stderr=err)
        if door_end is not None:
            door_end.close()
            relay(conn, mine, args.tap, args.tap_out)
            mine.close()
        status = door.wait()
    ended = time.monotonic()
    log.write("call record=%d exit=%d seconds=%.3f ended=%.6f\n" % (record, status, ended - started, time.time()))
    log.flush()


def run_capture(conn, args, log):
    conn.sendall(NEGOTIATION)
    time.sleep(0.3)
    conn.sendall(b"\033[c")
    started = time.monotonic()
    with open(args.record, "a") as out:
        while True:
            data = conn.recv(4096)
            if not data:
                break
            out.write("%d %s\n" % (int((time.monotonic() - started) * 1000), data.hex()))
            out.flush()
    log.write("capture ended after %.1f s\n" % (time.monotonic() - started))
    log.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--mode", choices=["door", "capture"], default="door")
    parser.add_argument("--port-file", required=True, help="where the chosen port is written")
    parser.add_argument("--log", required=True)
    parser.add_argument("--vornapp")
    parser.add_argument("--door-dir")
    parser.add_argument("--door-stderr", default=os.devnull)
    parser.add_argument("--first-record", type=int, default=1)
    parser.add_argument("--minutes", type=int, default=60)
    parser.add_argument("--record", help="capture mode: where the terminal's bytes go")
    parser.add_argument("--tap", help="door mode: relay through a socket pair, writing the caller's bytes here")
    parser.add_argument("--tap-out", help="with --tap: write the door's bytes here too")
    args = parser.parse_args()
    if args.mode == "door" and not (args.vornapp and args.door_dir):
        parser.error("door mode needs --vornapp and --door-dir")
    if args.mode == "capture" and not args.record:
        parser.error("capture mode needs --record")

    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    with open(args.port_file + ".tmp", "w") as f:
        f.write("%d\n" % server.getsockname()[1])
    os.replace(args.port_file + ".tmp", args.port_file)

    record = args.first_record
    with open(args.log, "a") as log:
        while True:
            conn, _ = server.accept()
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            try:
                if args.mode == "door":
                    run_door(conn, args, record, log)
                    record += 1
                else:
                    run_capture(conn, args, log)
            finally:
                conn.close()


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
