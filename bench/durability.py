#!/usr/bin/env python3
"""The request cache killed at random moments (make durability).

Runs tessvale_cache_kill in one data folder RUNS times, each killed with SIGKILL after a random
0.2 to 1.5 s while it caches and resends requests, then once to drain the cache. After every
kill the cache file must read back (every line a JSON object, nothing set aside as unreadable);
at the end every request ever seen in the cache must have reached the server. Prints a summary
and exits non-zero on any failure.
"""
import argparse
import json
import os
import random
import signal
import subprocess
import sys
import tempfile
import time


def lines(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", errors="strict") as f:
        return [line for line in f.read().split("\n") if line.strip()]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=100)
    parser.add_argument("--tool", required=True)
    args = parser.parse_args()

    data = tempfile.mkdtemp(prefix="tessvale-durability-")
    failures = []
    for run in range(args.runs):
        process = subprocess.Popen([args.tool, data, "work", "30"], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
        time.sleep(random.uniform(0.2, 1.5))
        process.send_signal(signal.SIGKILL)
        process.wait()
        cache = os.path.join(data, "request-cache.json")
        try:
            for line in lines(cache):
                if not isinstance(json.loads(line), dict):
                    failures.append(f"run {run}: a cache line is not an object")
        except (ValueError, UnicodeDecodeError) as error:
            failures.append(f"run {run}: the cache does not read back: {error}")
        if lines(os.path.join(data, "request-cache.rejected")):
            failures.append(f"run {run}: lines were set aside as unreadable")

    drained = subprocess.run([args.tool, data, "drain", "120"], stderr=subprocess.PIPE)
    if drained.returncode != 0:
        failures.append("the cache did not drain: " + drained.stderr.decode(errors="replace")[-500:])
    cached = set(lines(os.path.join(data, "cached.log")))
    delivered_list = lines(os.path.join(data, "delivered.log"))
    delivered = set(delivered_list)
    lost = sorted(cached - delivered)
    if lost:
        failures.append(f"{len(lost)} cached requests never reached the server: {lost[:10]}")
    duplicates = len(delivered_list) - len(delivered)
    print(f"durability: {args.runs} kills, {len(cached)} requests went through the cache, "
          f"{len(delivered)} distinct requests delivered ({duplicates} delivered again after a kill), "
          f"{len(lost)} lost; cache left with {len(lines(os.path.join(data, 'request-cache.json')))} lines")
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        subprocess.run(["rm", "-rf", data])
    else:
        print("data kept in", data)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
