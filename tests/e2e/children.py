# SPDX-License-Identifier: GPL-3.0-or-later
"""The processes an end-to-end session starts, and how it waits for them:
children that die with the test, a polite stop, polling with a deadline,
the program under test, and a session's lifetime in its `with` block."""

import ctypes
import os
import shutil
import signal
import subprocess
import time
import unittest


def _raise_timeout(signum, frame):
    raise TimeoutError("stopped by signal %d" % signum)


class Failure(AssertionError):
    pass


# --- children ---------------------------------------------------------------

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def _die_with_parent():
    # Runs in the child between fork and exec: a killed test leaves no
    # server behind.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def _spawn(cmd, env, out=None, err=None, group=False, **kw):
    """Starts a child that dies with us, its output going to the files
    named (or nowhere); with `group`, in a process group of its own, which
    whatever it starts joins (stopped together by `_stop_group`)."""
    files = [open(path, "w") if path else subprocess.DEVNULL for path in (out, err)]
    try:
        return subprocess.Popen(cmd, env=env, stdin=subprocess.DEVNULL, stdout=files[0],
                                stderr=files[1], preexec_fn=_die_with_parent,
                                start_new_session=group, **kw)
    finally:
        for f in files:
            if f is not subprocess.DEVNULL:
                f.close()


def _stop(proc, grace=3.0):
    """Stops one process we started: TERM, then KILL after `grace` s."""
    if proc is None or proc.poll() is not None:
        return
    try:
        proc.terminate()
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def _running(pick):
    """What `pick(pid, stat)` returns for each process that still runs,
    where that is not None; `stat` holds the fields of /proc/<pid>/stat
    after the command's name (its state first). A zombie counts as ended:
    in a container nobody may ever reap an orphan. A process that ends
    while it is read is passed over."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                stat = f.read().rsplit(")", 1)[1].split()
            value = pick(int(name), stat) if stat[0] != "Z" else None
        except (OSError, ValueError, IndexError):
            continue
        if value is not None:
            found.append(value)
    return found


def _running_in_group(pgid):
    """The processes of group `pgid` that still run."""
    return _running(lambda pid, stat: pid if int(stat[2]) == pgid else None)


def _stop_group(pgid, leader=None, grace=3.0):
    """Stops every process of group `pgid` (the leader, our child, is
    reaped): TERM, then KILL after `grace` s, and waits until none runs."""
    if pgid <= 1 or pgid == os.getpgrp():
        raise Failure("%d is not a process group of a session's own" % pgid)
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(pgid, sig)
        except ProcessLookupError:
            pass
        deadline = time.monotonic() + grace
        while True:
            if leader is not None:
                leader.poll()
            left = _running_in_group(pgid)
            if not left:
                if leader is not None:
                    leader.wait()
                return
            if time.monotonic() > deadline:
                break
            time.sleep(0.05)
    raise Failure("processes %s of group %d outlived SIGKILL" % (left, pgid))


def _all(*steps):
    """Runs every step, even after one fails; then raises the first
    failure. Cleaning up, a step that fails must not leave the rest
    running."""
    first = None
    for step in steps:
        try:
            step()
        except BaseException as e:  # noqa: B902 - re-raised below
            if first is None:
                first = e
    if first is not None:
        raise first


def wait_until(predicate, timeout, what, interval=0.02):
    """Polls `predicate` until it returns something true; returns that value.
    Raises Failure naming `what` after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


class Program:
    """The program under test, started in a session."""

    def __init__(self, proc, out_path, err_path):
        self.proc = proc
        self.pid = proc.pid
        self._out, self._err = out_path, err_path
        self.started = time.monotonic()

    def running(self):
        return self.proc.poll() is None

    def wait(self, timeout=10):
        """Waits for the program to end; returns its exit code (negative
        for a signal)."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end within %.1f s" % timeout)

    def stderr(self):
        with open(self._err, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stdout(self):
        with open(self._out, encoding="utf-8", errors="replace") as f:
            return f.read()


class Lifetime:
    """What every session does on entering and leaving its `with` block:
    `_start` everything (stopping what started when that fails), an alarm
    after `timeout` seconds, evidence kept on a failure, `close` always,
    and the session's folder `_tmp` removed after a success."""

    def __enter__(self):
        try:
            self._start()
        except unittest.SkipTest:
            # Nothing to look at: the machine cannot run the session.
            self.close()
            shutil.rmtree(self._tmp, ignore_errors=True)
            raise
        except BaseException:
            self.close()
            raise
        if self.timeout:
            signal.signal(signal.SIGALRM, _raise_timeout)
            signal.alarm(self.timeout)
        return self

    def _read(self, name):
        """A file of the session's folder (`_path`), or "" if there is none."""
        try:
            with open(self._path(name), encoding="utf-8", errors="replace") as f:
                return f.read().strip()
        except OSError:
            return ""

    def __exit__(self, kind, value, tb):
        if self.timeout:
            signal.alarm(0)
        try:
            if kind is not None:
                self._keep_evidence(value)
        finally:
            self.close()
        if kind is None:
            shutil.rmtree(self._tmp, ignore_errors=True)
        return False
