#!/usr/bin/env python3
"""Plays headless bot matches over a range of seeds and prints the acceptance table.

  tools/sweep/sweep_matches.py [--sim PATH] [--seeds 1-20] [--jobs 4] [--keep-events DIR]
                               [-- extra eleven-sim options]

Every match also writes its event log (`eleven-sim match --events FILE`), which is audited:
corners leave the taker, shoot-outs follow their rule, kick-offs go forward, no restart comes
within a second of the previous one of the same kind, no goal comes from outside the posts.

Run it from the repository root (or set ELEVEN_ASSETS) so eleven-sim finds the assets.
Exit status 1 when a criterion fails.
"""
import argparse
import concurrent.futures
import json
import math
import os
import subprocess
import sys
import tempfile

GOAL_HALF_WIDTH = 3.66
GOAL_HEIGHT = 2.44
GOAL_LINE = 55.0


def seeds_of(text):
    out = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            out.extend(range(int(a), int(b) + 1))
        else:
            out.append(int(part))
    return out


def read_events(path):
    events = []
    with open(path) as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            if line:
                try:
                    events.append(json.loads(line))
                except json.JSONDecodeError:
                    raise ValueError("%s:%d is not a JSON line" % (path, n))
    return events


def dist(a, b):
    return math.sqrt(sum((x - y) ** 2 for x, y in zip(a, b)))


def audit(events):
    """The faults an event log shows, as a list of messages."""
    bad = []

    # Corners leave the taker: after the kick the taker never takes the ball back in the next
    # second, and by the time the corner is over the ball is well away from the spot.
    for i, e in enumerate(events):
        if e["type"] != "kick" or e["what"] != "corner":
            continue
        taker, spot = e["by"], e["ball"]
        for f in events[i + 1:]:
            if f["t"] > e["t"] + 1.0:
                break
            if f["type"] == "owner" and f["what"] == "taken" and f["by"] == taker:
                bad.append("%.1fs: the corner taker %s kept the ball" % (e["t"], taker))
                break
        done = next((f for f in events[i + 1:] if f["type"] == "state" and f["what"] == "PLAYING"), None)
        if done and dist(done["ball"][::2], spot[::2]) < 2.0:
            bad.append("%.1fs: the corner by %s never left the spot" % (e["t"], taker))
    for i, e in enumerate(events):
        if e["type"] == "restart" and e["what"] == "corner":
            nxt = next((f for f in events[i + 1:] if f["type"] in ("restart", "kick") and
                        f["what"] in ("corner", "throw_in", "goal_kick", "kick_off")), None)
            if not nxt or nxt["type"] != "kick" or nxt["what"] != "corner":
                bad.append("%.1fs: a corner was given but never taken" % e["t"])

    # Kick-offs go forward: the kick-off pass never heads for the kicker's own goal.
    for e in events:
        if e["type"] == "kick" and e["what"] == "kick_off":
            vx, vy, vz = e["vel"]
            speed = math.hypot(vx, vz)
            towards_own = -vz if e.get("side") == "player" else vz
            if speed < 1.0:
                bad.append("%.1fs: the kick-off by %s did not move the ball" % (e["t"], e["by"]))
            elif towards_own > 0.25 * speed:
                bad.append("%.1fs: the kick-off by %s went backwards (v %.1f, %.1f)" % (e["t"], e["by"], vx, vz))

    # No restart within a second of the previous one of the same kind: a restart's ball does
    # not go straight back out for another of the same kind.
    taken = {}
    last_out = None
    for e in events:
        if e["type"] == "kick" and e["what"] in ("throw_in", "corner", "goal_kick", "kick_off"):
            taken[e["what"]] = e["t"]
        elif e["type"] == "out":
            last_out = e["t"]
        elif e["type"] == "restart" and e["what"] != "kick_off":
            k = e["what"]
            if k in taken and last_out is not None and last_out >= taken[k] and last_out - taken[k] < 1.0:
                bad.append("%.1fs: a %s %.2fs after the previous one was taken" % (e["t"], k, last_out - taken[k]))

    # No goal from outside the posts.
    for e in events:
        if e["type"] == "goal":
            x, y, z = e.get("at", e["ball"])
            if abs(x) > GOAL_HALF_WIDTH + 0.01 or y > GOAL_HEIGHT + 0.01 or abs(abs(z) - GOAL_LINE) > 1.0:
                bad.append("%.1fs: a goal crossed the line at (%.2f, %.2f, %.2f)" % (e["t"], x, y, z))

    # Shoot-outs follow their rule: only the kick being taken scores; the sides kick in turn,
    # the user's first; at least five each, then pairs, and it ends at the first pair after
    # which the totals differ.
    start = next((i for i, e in enumerate(events) if e["type"] == "state" and e["what"] == "PENALTY"), None)
    if start is not None:
        rest = events[start:]
        kicks = [e for e in rest if e["type"] == "kick" and e["what"] == "penalty"]
        results = [e for e in rest if e["type"] == "shoot_out" and e["what"] in ("scored", "missed")]
        ends = [e for e in rest if e["type"] == "shoot_out" and e["what"] == "end"]
        for e in rest:
            if e["type"] == "goal" and e["what"] != "shoot_out":
                bad.append("%.1fs: a match goal during the shoot-out" % e["t"])
            if e["type"] == "state" and e["what"] in ("GOAL", "PREPARE_TO_KICK_OFF", "PLAYING"):
                bad.append("%.1fs: %s during the shoot-out" % (e["t"], e["what"]))
        for n, k in enumerate(kicks):
            want = "player" if n % 2 == 0 else "cpu"
            if k.get("side") != want:
                bad.append("shoot-out kick %d by the %s side" % (n + 1, k.get("side")))
                break
        if len(results) != len(kicks):
            bad.append("shoot-out: %d kicks but %d judged" % (len(kicks), len(results)))
        goals = [e for e in rest if e["type"] == "goal" and e["what"] == "shoot_out"]
        if len(goals) != sum(1 for r in results if r["what"] == "scored"):
            bad.append("shoot-out: %d goals but %d kicks judged scored" % (
                len(goals), sum(1 for r in results if r["what"] == "scored")))
        tot = [0, 0]
        decided_at = None
        for n, r in enumerate(results, 1):
            tot[(n - 1) % 2] += r["what"] == "scored"
            if n >= 10 and n % 2 == 0 and tot[0] != tot[1]:
                decided_at = n
                break
        if len(ends) != 1:
            bad.append("shoot-out: ended %d times" % len(ends))
        elif decided_at is None or len(results) != decided_at:
            bad.append("shoot-out: ended after %d kicks at %d-%d" % (len(results), tot[0], tot[1]))
        if events[-1]["score"][0] == events[-1]["score"][1]:
            bad.append("shoot-out: the match ended level")
    return bad


def play(sim, seed, extra, events_dir):
    path = os.path.join(events_dir, "events-%d.jsonl" % seed)
    cmd = [sim, "match", "--user", "bot", "--seed", str(seed), "--json", "--events", path] + extra
    p = subprocess.run(cmd, capture_output=True, text=True)
    try:
        # the summary is the last JSON object printed
        line = [l for l in p.stdout.splitlines() if l.strip().startswith("{")][-1]
        summary = json.loads(line)
    except (IndexError, json.JSONDecodeError):
        return seed, {"error": "no summary (exit %d): %s" % (p.returncode, p.stderr.strip()[-200:])}
    try:
        summary["audit"] = audit(read_events(path))
    except (OSError, ValueError, KeyError, IndexError) as e:
        summary["audit"] = ["unreadable event log: %s" % e]
    return seed, summary


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sim", default="build/bin/eleven-sim")
    ap.add_argument("--seeds", default="1-20")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--still-limit", type=float, default=30.0, help="open-play standing still allowed, s")
    ap.add_argument("--off-limit", type=float, default=30.0, help="time off the pitch allowed, s")
    ap.add_argument("--keep-events", metavar="DIR", help="keep the event logs in DIR")
    ap.add_argument("rest", nargs=argparse.REMAINDER)
    a = ap.parse_args()
    extra = [x for x in a.rest if x != "--"]
    seeds = seeds_of(a.seeds)
    with tempfile.TemporaryDirectory(prefix="eleven-sweep-") as tmp:
        events_dir = a.keep_events or tmp
        os.makedirs(events_dir, exist_ok=True)
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as ex:
            rows = sorted(ex.map(lambda s: play(a.sim, s, extra, events_dir), seeds))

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
        if r["longest_still_seconds"] > a.still_limit:
            failures.append("seed %d: a player stood still %.0fs" % (seed, r["longest_still_seconds"]))
        # a player just over a line at the final whistle is not lost; a long stint off is
        if r["longest_off_pitch_seconds"] > a.off_limit:
            failures.append("seed %d: a player off the pitch" % seed)
        if "--extra" in extra and sp == sv and r["ended"] == "full_time":
            failures.append("seed %d: drawn with --extra but no extra time" % seed)
        for m in r.get("audit", []):
            failures.append("seed %d: %s" % (seed, m))
    n = max(1, len(rows))
    avg = goals / n
    print("matches %d  goals %d (user %d, cpu %d)  average %.2f  shots %d/%d  throw-ins %d  corners %d  goal kicks %d" %
          (len(rows), goals, goals_p, goals_v, avg, shots_p, shots_v, throw_ins, corners, goal_kicks))
    if not 1.0 <= avg <= 8.0:
        failures.append("average goals %.2f outside 1..8" % avg)
    if goals_p == 0 or goals_v == 0:
        failures.append("one side never scores")
    # A throw-in no longer comes back out in loops, so a short match can have none; the set
    # as a whole must have them.
    if throw_ins == 0:
        failures.append("no throw-in in the set")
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
