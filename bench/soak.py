#!/usr/bin/env python3
"""Soak run of the game (make soak): the bot plays game after game in one headless process
for --minutes, its resident memory sampled every few seconds. After a warm-up (a tenth of the
run, at least three games) memory must stay within --tolerance (5 %) of its level then.
With --leak-game, a sanitizer build of the game first plays --leak-games games and must exit
cleanly: LeakSanitizer fails the process on any leak (the GL driver alone is suppressed).
"""
import argparse
import os
import re
import signal
import subprocess
import sys
import tempfile
import time


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def leak_check(binary, games):
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    env = dict(os.environ,
               ASAN_OPTIONS="detect_leaks=1",
               LSAN_OPTIONS=f"suppressions={repo}/scripts/lsan-suppressions.txt:print_suppressions=0",
               UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1")
    with tempfile.TemporaryDirectory(prefix="tessvale-soak-leaks-") as data:
        run = subprocess.run([binary, "--headless", "--autoplay", "--games", str(games), "--frame-dt", "0.02",
                              "--seed", "7", "--data-dir", data, "--log-level", "warn"],
                             env=env, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL)
    report = run.stderr.decode(errors="replace")
    leaked = "LeakSanitizer" in report or "ERROR: AddressSanitizer" in report or "runtime error" in report
    print(f"leak check: {games} games under the sanitizers, exit {run.returncode}"
          f"{', sanitizer report below' if leaked else ', no report'}")
    if leaked:
        print(report[-4000:])
    return run.returncode == 0 and not leaked


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--minutes", type=float, default=30)
    parser.add_argument("--tolerance", type=float, default=0.05)
    parser.add_argument("--sample-seconds", type=float, default=5)
    parser.add_argument("--leak-game", help="a sanitizer build of the game")
    parser.add_argument("--leak-games", type=int, default=3)
    args = parser.parse_args()

    ok = True
    if args.leak_game:
        ok = leak_check(args.leak_game, args.leak_games)

    data = tempfile.mkdtemp(prefix="tessvale-soak-")
    log_path = os.path.join(data, "game.log")
    log = open(log_path, "w")
    process = subprocess.Popen([args.game, "--headless", "--autoplay", "--games", "1000000", "--frame-dt", "0.02",
                                "--seed", "7", "--data-dir", data], stdout=log, stderr=log)
    start = time.monotonic()
    duration = args.minutes * 60
    samples = []  # (seconds, games played, rss kB)
    games = 0
    while time.monotonic() - start < duration and process.poll() is None:
        time.sleep(args.sample_seconds)
        if process.poll() is not None:
            break
        with open(log_path) as text:
            found = re.findall(r"Autoplay: game (\d+) of", text.read())
        games = int(found[-1]) if found else 0
        samples.append((time.monotonic() - start, games, rss_kb(process.pid)))
    crashed = process.poll() is not None
    if not crashed:
        process.send_signal(signal.SIGINT)
        process.wait(timeout=60)
    log.close()

    warm = [s for s in samples if s[0] >= duration / 10 and s[1] >= 3]
    if crashed or len(warm) < 2:
        print(f"soak: the game stopped early (exit {process.returncode}) or too few samples; log in {log_path}")
        return 1
    base = warm[0][2]
    peak = max(s[2] for s in warm)
    last = warm[-1][2]
    growth = (peak - base) / base
    print(f"soak: {args.minutes:g} min, {games} games, resident memory {base / 1024:.1f} MB after the warm-up, "
          f"{last / 1024:.1f} MB at the end, peak {peak / 1024:.1f} MB ({growth * 100:+.1f} %, "
          f"limit {args.tolerance * 100:.0f} %)")
    for seconds, played, kb in samples[:: max(1, len(samples) // 12)]:
        print(f"  {seconds / 60:5.1f} min  {played:4d} games  {kb / 1024:6.1f} MB")
    if growth > args.tolerance:
        print("FAIL: memory grew beyond the tolerance")
        ok = False
    if ok:
        subprocess.run(["rm", "-rf", data])
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
