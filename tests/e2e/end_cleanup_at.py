#!/usr/bin/env python3
"""Ends a running clean-up at a chosen point, as a crash or a power cut would end it.

  end_cleanup_at.py BACKUPS_FOLDER KIND COUNT PID

Waits for a new backup folder below BACKUPS_FOLDER, then watches its manifest.txt grow until it
lists COUNT items of KIND (file, folder, key, value), and kills (SIGKILL) the process PID or the
one below it whose command line names qxcli. Prints the backup folder's name. Exit code 0 when it
was killed there, 1 when the clean-up ended before that point or did not start.
"""
import os
import signal
import sys
import time

POLL_SECONDS = 0.0005
TIMEOUT_SECONDS = 300


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stream:
                # "pid (name) state ppid ...": the name may hold spaces and parentheses.
                fields = stream.read().rsplit(")", 1)[1].split()
            if int(fields[1]) == pid:
                found.append(int(entry))
        except (OSError, IndexError, ValueError):
            continue
    return found


def command_line(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as stream:
            return stream.read().replace(b"\0", b" ").decode("utf-8", "replace")
    except OSError:
        return ""


def cleanup_process(pid):
    """The process itself or the first below it whose command line names qxcli."""
    pending = [pid]
    while pending:
        current = pending.pop(0)
        if "qxcli" in command_line(current).lower():
            return current
        pending += children(current)
    return None


def alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except OSError:
        return False


def count_items(manifest, kind):
    try:
        with open(manifest, "rb") as stream:
            text = stream.read()
    except OSError:
        return 0
    prefix = kind.encode() + b"\t"
    return sum(1 for line in text.split(b"\r\n")[:-1] if line.startswith(prefix))


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    backups, kind, count, pid = argv[1], argv[2], int(argv[3]), int(argv[4])
    before = set(os.listdir(backups)) if os.path.isdir(backups) else set()
    deadline = time.monotonic() + TIMEOUT_SECONDS
    folder = None
    target = None
    while time.monotonic() < deadline and alive(pid):
        if target is None:
            target = cleanup_process(pid)
        if folder is None and os.path.isdir(backups):
            new = sorted(set(os.listdir(backups)) - before)
            folder = new[0] if new else None
        if folder is not None and target is not None:
            if count_items(os.path.join(backups, folder, "manifest.txt"), kind) >= count:
                os.kill(target, signal.SIGKILL)
                print(folder)
                return 0
        time.sleep(POLL_SECONDS)
    sys.stderr.write("end_cleanup_at: the clean-up ended before its manifest listed %d %s item(s)\n" % (count, kind))
    if folder:
        print(folder)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
