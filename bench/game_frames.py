#!/usr/bin/env python3
"""Times the Game scene on one level, the bot driving, off-screen at 1280 x 720: the load frame
(the level's template, terrain file, grids and colliders), the worst frame of the level's
arrival, the median steady frame while the dozer drives and cuts, the last frame's draw calls
and peak memory (/usr/bin/time -v). Several binaries are run in turn, each run alternating
between them, so that a before and an after are measured side by side on the same machine load.

    python3 bench/game_frames.py build/release/app/tessvale [other/tessvale ...] \\
        [--level DigBigBlock] [--runs 3] [--cores 0,1] [--window]

With a fixed frame length (0.02 s) the game's sequence runs on the same frames every time:
the load frame is found once per binary in a short headless run, where it is by far the
slowest of frames 1 to 149 (frame 0 is the game's own start, reported as first_ms); drawn, a
fast load can hide among the arrival's frames. The arrival is the 115 frames after the load,
and the steady frames everything from 200 frames after the load to the end. Beside the
arrival's worst frame stand its median and the worst of the first 115 steady frames: on a
shared or two-core machine a frame is now and then delayed whatever it draws, so a worst of
115 is compared with a worst of 115, and arrival_ratio (worst arrival over the steady median)
is the figure a smooth arrival keeps under 1.5. With a fixed frame length frame n is the same game
state in every run, so arrival_frame_ratio takes each arrival frame's median over the runs first:
the worst of those over the steady median is what the arrival itself costs, with the machine's
random delays (which land on different frames each run) left out. cpu_s, the process's CPU
time, is the steadier figure on a busy machine (with LP_NUM_THREADS=0 software GL draws on the
main thread, so it counts the drawing's work alone).
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile


def game_command(binary, level, frames, scratch, times_path):
    return [binary, "--level", level, "--autoplay", "--frame-dt", "0.02", "--frames", str(frames), "--stats",
            "--frame-times", times_path, "--log-level", "warn", "--data-dir", os.path.join(scratch, "data")]


def load_frame(binary, level):
    """The index of the level's load frame: the slowest of frames 1 to 149 of a headless run."""
    with tempfile.TemporaryDirectory() as scratch:
        times_path = os.path.join(scratch, "frames.txt")
        done = subprocess.run(game_command(binary, level, 150, scratch, times_path) + ["--headless"],
                              env=dict(os.environ, XDG_RUNTIME_DIR=scratch), capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit(f"{binary} failed headless ({done.returncode}):\n{done.stderr[-2000:]}")
        ms = [float(line) for line in open(times_path)]
    return max(range(1, min(150, len(ms))), key=lambda i: ms[i])


def run_once(binary, level, frames, cores, window, load):
    with tempfile.TemporaryDirectory() as scratch:
        times_path = os.path.join(scratch, "frames.txt")
        command = ["/usr/bin/time", "-v"] + game_command(binary, level, frames, scratch, times_path)
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", XDG_RUNTIME_DIR=scratch)
        if window:
            # A real X window on a virtual display: the swap copies each frame to the window.
            command = ["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24"] + command
            env.pop("SDL_VIDEODRIVER")
        if cores:
            command = ["taskset", "-c", cores] + command
        done = subprocess.run(command, env=env, capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit(f"{binary} failed ({done.returncode}):\n{done.stderr[-2000:]}")
        peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", done.stderr)
        cpu = sum(float(m) for m in re.findall(r"(?:User|System) time \(seconds\): ([\d.]+)", done.stderr))
        ms = [float(line) for line in open(times_path)]
        draws = re.search(r"draw_calls=(\d+)", done.stdout)
    steady = ms[load + 200:]
    if len(steady) < 50:
        sys.exit(f"too few frames after the load ({len(ms)} in all): raise --frames")
    arrival = ms[load + 1:load + 116]
    steady_median = statistics.median(steady)
    return ms, {"first_ms": ms[0], "load_ms": ms[load], "arrival_max_ms": max(arrival),
            "arrival_median_ms": statistics.median(arrival), "arrival_ratio": max(arrival) / steady_median,
            "steady_median_ms": steady_median, "steady_worst_ms": max(steady[:len(arrival)]), "draw_calls": int(draws.group(1)) if draws else 0,
            "peak_mb": int(peak.group(1)) / 1024 if peak else 0.0, "cpu_s": cpu}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("binaries", nargs="+")
    parser.add_argument("--level", default="DigBigBlock")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--frames", type=int, default=700)
    parser.add_argument("--cores", default="", help="taskset core list, e.g. 0,1")
    parser.add_argument("--window", action="store_true", help="draw to an X window under xvfb-run")
    args = parser.parse_args()
    results = {b: [] for b in args.binaries}
    frames = {b: [] for b in args.binaries}
    loads = {b: load_frame(b, args.level) for b in args.binaries}
    for _ in range(args.runs):
        for binary in args.binaries:
            ms, figures = run_once(binary, args.level, args.frames, args.cores, args.window, loads[binary])
            frames[binary].append(ms)
            results[binary].append(figures)
    keys = ["first_ms", "load_ms", "arrival_max_ms", "arrival_median_ms", "arrival_ratio", "steady_median_ms",
            "steady_worst_ms", "draw_calls", "peak_mb", "cpu_s"]
    where = (", cores " + args.cores if args.cores else "") + (", in an X window" if args.window else "")
    print(f"level {args.level}, {args.runs} runs{where}: medians (all runs)")
    for binary, runs in results.items():
        cells = []
        for key in keys:
            values = [r[key] for r in runs]
            cells.append(f"{key}={statistics.median(values):.1f} ({' '.join(f'{v:.1f}' for v in values)})")
        load = loads[binary]
        count = min(len(ms) for ms in frames[binary])
        per_frame = [statistics.median(ms[i] for ms in frames[binary]) for i in range(count)]
        steady = statistics.median(per_frame[load + 200:])
        worst = max(range(load + 1, load + 116), key=lambda i: per_frame[i])
        cells.append(f"arrival_frame_ratio={per_frame[worst] / steady:.2f} (frame {worst}: {per_frame[worst]:.1f} ms, "
                     f"steady {steady:.1f} ms, medians over the runs)")
        print(f"{binary} (load frame {load})\n    " + "\n    ".join(cells))


if __name__ == "__main__":
    main()
