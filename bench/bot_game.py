#!/usr/bin/env python3
"""Times a whole headless bot game (--autoplay, fixed frame length and seed) and says how many
times faster than real time it runs: the game's simulated seconds (frames x frame length) over
the run's wall-clock seconds. Several binaries are run in turn, each run alternating between
them, so that a before and an after are measured side by side on the same machine load; their
reports and last state hashes must agree (the same game), else the script fails.

    python3 bench/bot_game.py build/release/app/tessvale [other/tessvale ...] [--runs 3]

cpu_s (user + system time of the process) is the steadier figure on a busy machine.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(binary, frame_dt, seed):
    with tempfile.TemporaryDirectory() as scratch:
        report_path = os.path.join(scratch, "report.json")
        command = ["/usr/bin/time", "-v", binary, "--headless", "--autoplay", "--frame-dt", str(frame_dt),
                   "--seed", str(seed), "--stats", "--report", report_path, "--log-level", "warn",
                   "--data-dir", os.path.join(scratch, "data")]
        start = time.monotonic()
        done = subprocess.run(command, capture_output=True, text=True)
        wall = time.monotonic() - start
        if done.returncode != 0:
            sys.exit(f"{binary} failed ({done.returncode}):\n{done.stderr[-2000:]}")
        stats = re.search(r"frames=(\d+) .*state_hash=(\w+)", done.stdout)
        if not stats:
            sys.exit(f"{binary} printed no --stats line:\n{done.stdout[-2000:]}")
        cpu = sum(float(m) for m in re.findall(r"(?:User|System) time \(seconds\): ([\d.]+)", done.stderr))
        peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", done.stderr)
        with open(report_path) as report:
            result = report.read()
    frames = int(stats.group(1))
    return {"frames": frames, "hash": stats.group(2), "report": result, "wall_s": wall, "cpu_s": cpu,
            "peak_mb": int(peak.group(1)) / 1024 if peak else 0.0, "game_s": frames * frame_dt}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("binaries", nargs="+")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--frame-dt", type=float, default=0.0166)
    parser.add_argument("--seed", type=int, default=7)
    args = parser.parse_args()
    results = {b: [] for b in args.binaries}
    for _ in range(args.runs):
        for binary in args.binaries:
            results[binary].append(run_once(binary, args.frame_dt, args.seed))

    games = {(r["frames"], r["hash"], r["report"]) for runs in results.values() for r in runs}
    for binary, runs in results.items():
        wall = statistics.median(r["wall_s"] for r in runs)
        cpu = statistics.median(r["cpu_s"] for r in runs)
        first = runs[0]
        print(f"{binary}: frames={first['frames']} game_s={first['game_s']:.1f} wall_s={wall:.2f} cpu_s={cpu:.2f} "
              f"x_real_time={first['game_s'] / wall:.0f} x_per_cpu={first['game_s'] / cpu:.0f} "
              f"peak_mb={statistics.median(r['peak_mb'] for r in runs):.0f} state_hash={first['hash']}")
    if len(games) != 1:
        sys.exit(f"the runs did not play the same game ({len(games)} different frame counts, hashes or reports)")
    print("same game in every run: frames, last state hash and report agree")


if __name__ == "__main__":
    main()
