#!/usr/bin/env python3
"""Records the level replays the tests play (app/tests/replays), by playing each level.

Every level of the Game scene's pools gets LEVEL.replay, a recording of a run that reaches
Perfect with no damage. A level is played by its script in by-hand/LEVEL.txt when there is
one (keys and sticks, as a player would), else by the autoplay bot; either way the recording
holds the input events only, so the replay needs neither. A run that does not reach Perfect
leaves the stored replay as it was and is reported, and the tool exits with 1.

The scripts in bad/LEVEL.WHAT.txt play a level badly on purpose; each is recorded as
bad/LEVEL.WHAT.replay whatever its grade (the tests check that grade against the task
outcomes the run logs).

    python3 tools/replays/record_replays.py                  # every level and bad run
    python3 tools/replays/record_replays.py DigTrench        # just these (levels or bad runs)
    python3 tools/replays/record_replays.py --missing        # only what has no replay yet
    python3 tools/replays/record_replays.py --check          # replay the stored files, record nothing
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
REPLAYS = ROOT / "app" / "tests" / "replays"
GAME_SCENE = ROOT / "assets" / "Scenes" / "Game.scene.json"
RUN_ARGS = ["--headless", "--frame-dt", "0.02", "--seed", "7", "--log-level", "warn"]


def pool_levels():
    """The easy and hard pools of the Game scene's GameController, in their order."""
    stack = list(json.loads(GAME_SCENE.read_text())["objects"])
    while stack:
        node = stack.pop()
        for component in node.get("components", []):
            if component.get("type") == "GameController":
                return component.get("easyLevelNames", []) + component.get("hardLevelNames", [])
        stack.extend(node.get("children", []))
    sys.exit(f"no GameController with level pools in {GAME_SCENE}")


def bad_runs():
    """(name, level, script) of every bad/LEVEL.WHAT.txt."""
    return [(p.stem, p.stem.split(".")[0], p) for p in sorted((REPLAYS / "bad").glob("*.txt"))]


def run_game(binary, level, extra, workdir):
    """Plays one level; returns (exit code, the report's levels or None, the output's tail)."""
    report = Path(workdir) / "report.json"
    report.unlink(missing_ok=True)
    # A fresh data and config folder and none of the TESSVALE_* settings: the player's own
    # settings (language, service host) must not change the run.
    command = [str(binary), *RUN_ARGS, "--data-dir", str(Path(workdir) / "data"), "--config-dir",
               str(Path(workdir) / "config"), "--report", str(report), *extra]
    if level:
        command += ["--level", level]
    env = {k: v for k, v in os.environ.items() if not k.startswith("TESSVALE_")}
    result = subprocess.run(command, capture_output=True, text=True, timeout=600, env=env)
    levels = json.loads(report.read_text()).get("levels") if report.exists() else None
    tail = "\n".join((result.stdout + result.stderr).strip().splitlines()[-5:])
    return result.returncode, levels, tail


def outcome(levels):
    return ", ".join(f"{lv['name']}: {lv['grade']} with damage {lv['damage']}" for lv in levels) or "no level ended"


def record(binary, name, level, script, target, must_be_perfect, workdir):
    """Records one run into `target` (atomically); False when it failed or was not Perfect."""
    how = f"script {script.relative_to(ROOT)}" if script else "the autoplay bot"
    temp = Path(workdir) / "run.replay"
    temp.unlink(missing_ok=True)
    extra = ["--record", str(temp)] + (["--script", str(script)] if script else ["--autoplay"])
    code, levels, tail = run_game(binary, level, extra, workdir)
    if code != 0 or levels is None or not temp.exists():
        print(f"{name}: NOT recorded: the run by {how} failed (exit {code}):\n{tail}")
        return False
    played = [lv for lv in levels if lv["name"] == level]
    if len(levels) != 1 or not played:
        print(f"{name}: NOT recorded: the run by {how} did not play {level} alone ({outcome(levels)})")
        return False
    if must_be_perfect and (played[0]["grade"] != "Perfect" or played[0]["damage"] != 0):
        hint = "" if script else f" (write a script in {(REPLAYS / 'by-hand').relative_to(ROOT)}/{level}.txt)"
        print(f"{name}: NOT recorded: {how} got {outcome(levels)}{hint}")
        return False
    os.replace(temp, target)
    print(f"{name}: recorded by {how}: {outcome(levels)} -> {target.relative_to(ROOT)}")
    return True


def check(binary, name, target, workdir):
    if not target.exists():
        print(f"{name}: no replay ({target.relative_to(ROOT)})")
        return False
    code, levels, tail = run_game(binary, None, ["--replay", str(target)], workdir)
    if levels is None:
        print(f"{name}: the replay did not run (exit {code}):\n{tail}")
        return False
    note = "" if code == 0 else " (the state hash differs from the recording's)"
    print(f"{name}: {outcome(levels)}{note}")
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("names", nargs="*", help="levels or bad runs (LEVEL.WHAT) to record; default: all")
    parser.add_argument("--binary", default=str(ROOT / "build" / "release" / "app" / "tessvale"))
    parser.add_argument("--missing", action="store_true", help="only levels and bad runs without a replay")
    parser.add_argument("--check", action="store_true", help="replay the stored files and print their grades")
    args = parser.parse_args()
    if not Path(args.binary).exists():
        sys.exit(f"{args.binary} not found: build the game first (make build-play)")

    levels = pool_levels()
    jobs = [(lv, lv, REPLAYS / "by-hand" / f"{lv}.txt", REPLAYS / f"{lv}.replay", True) for lv in levels]
    jobs += [(name, lv, script, script.with_suffix(".replay"), False) for name, lv, script in bad_runs()]
    if args.names:
        unknown = set(args.names) - {job[0] for job in jobs}
        if unknown:
            sys.exit(f"not a pool level or bad run: {', '.join(sorted(unknown))}")
        jobs = [job for job in jobs if job[0] in args.names]
    if args.missing:
        jobs = [job for job in jobs if not job[3].exists()]

    ok = True
    with tempfile.TemporaryDirectory(prefix="tessvale-replays-") as workdir:
        for name, level, script, target, perfect in jobs:
            if args.check:
                ok &= check(args.binary, name, target, workdir)
            else:
                ok &= record(args.binary, name, level, script if script.exists() else None, target, perfect, workdir)
    stale = sorted(p.stem for p in REPLAYS.glob("*.replay") if p.stem not in levels)
    if stale:
        print(f"replays of levels no longer in the pools (remove them?): {', '.join(stale)}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
