#!/usr/bin/env python3
"""Plays headless bot matches over a range of seeds and prints the acceptance table.

  tools/sweep/sweep_matches.py [--sim PATH] [--seeds 1-20] [--jobs 4] [-- extra eleven-sim options]

Run it from the repository root (or set ELEVEN_ASSETS) so eleven-sim finds the assets.
Exit status 1 when a criterion fails.
"""
import argparse
import concurrent.futures
import json
import subprocess
import sys


def seeds_of(text):
    out = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            out.extend(range(int(a), int(b) + 1))
        else:
            out.append(int(part))
    return out


def play(sim, seed, extra):
    cmd = [sim, "match", "--user", "bot", "--seed", str(seed), "--json"] + extra
    p = subprocess.run(cmd, capture_output=True, text=True)
    try:
        # the summary is the last JSON object printed
        line = [l for l in p.stdout.splitlines() if l.strip().startswith("{")][-1]
        return seed, json.loads(line)
    except (IndexError, json.JSONDecodeError):
        return seed, {"error": "no summary (exit %d): %s" % (p.returncode, p.stderr.strip()[-200:])}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sim", default="build/bin/eleven-sim")
    ap.add_argument("--seeds", default="1-20")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--still-limit", type=float, default=30.0, help="open-play standing still allowed, s")
    ap.add_argument("--off-limit", type=float, default=30.0, help="time off the pitch allowed, s")
    ap.add_argument("rest", nargs=argparse.REMAINDER)
    a = ap.parse_args()
    extra = [x for x in a.rest if x != "--"]
    seeds = seeds_of(a.seeds)
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as ex:
        rows = sorted(ex.map(lambda s: play(a.sim, s, extra), seeds))

    print("%5s %5s %-11s %4s %4s %5s %4s %4s %6s %6s %6s" %
          ("seed", "score", "ended", "shot", "thr", "corn", "gk", "pen", "still", "offmx", "speed"))
    goals = goals_p = goals_v = corners = goal_kicks = shots_p = shots_v = throw_ins = 0
    failures = []
    for seed, r in rows:
        if "error" in r:
            print("%5d ERROR %s" % (seed, r["error"]))
            failures.append("seed %d: %s" % (seed, r["error"]))
            continue
        sp, sv = r["score_player"], r["score_visiting"]
        goals += sp + sv
        goals_p += sp
        goals_v += sv
        corners += r["corners"]
        throw_ins += r["throw_ins"]
        shots_p += r["shots"]["player"]
        shots_v += r["shots"]["visiting"]
        goal_kicks += r["goal_kicks"]
        score = "%d-%d" % (sp, sv)
        if r.get("shootout_player") is not None and r["ended"] == "penalties":
            score += "p"
        print("%5d %5s %-11s %2d/%-2d %4d %5d %4d %4d %6.1f %6.1f %6.0f" %
              (seed, score, r["ended"], r["shots"]["player"], r["shots"]["visiting"], r["throw_ins"],
               r["corners"], r["goal_kicks"], r["penalty_kicks"], r["longest_still_seconds"],
               r["longest_off_pitch_seconds"], r["speed"]))
        if r["throw_ins"] == 0:
            failures.append("seed %d: no throw-in" % seed)
        if r["longest_still_seconds"] > a.still_limit:
            failures.append("seed %d: a player stood still %.0fs" % (seed, r["longest_still_seconds"]))
        # a player just over a line at the final whistle is not lost; a long stint off is
        if r["longest_off_pitch_seconds"] > a.off_limit:
            failures.append("seed %d: a player off the pitch" % seed)
        if "--extra" in extra and sp == sv and r["ended"] == "full_time":
            failures.append("seed %d: drawn with --extra but no extra time" % seed)
    n = max(1, len(rows))
    avg = goals / n
    print("matches %d  goals %d (user %d, cpu %d)  average %.2f  shots %d/%d  throw-ins %d  corners %d  goal kicks %d" %
          (len(rows), goals, goals_p, goals_v, avg, shots_p, shots_v, throw_ins, corners, goal_kicks))
    if not 1.0 <= avg <= 8.0:
        failures.append("average goals %.2f outside 1..8" % avg)
    if goals_p == 0 or goals_v == 0:
        failures.append("one side never scores")
    if corners == 0:
        failures.append("no corner in the set")
    if goal_kicks == 0:
        failures.append("no goal kick in the set")
    for f in failures:
        print("FAIL", f)
    print("criteria:", "all met" if not failures else "%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
