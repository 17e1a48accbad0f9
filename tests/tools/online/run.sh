#!/usr/bin/env bash
# run.sh SERVER SIM WORK: starts the room service on a free port, runs two `eleven-sim online`
# against it at once and checks what each one reports; then one more against a port where
# nothing listens, which must end back on the pre-match screen.
set -uo pipefail
server=$1 sim=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*"; for f in "$work"/*; do echo "== $f"; cat "$f"; done; exit 1; }

"$server" --port 0 >"$work/server.log" 2>&1 &
server_pid=$!
trap 'kill $server_pid 2>/dev/null; wait $server_pid 2>/dev/null' EXIT
port=
for _ in $(seq 100); do
  port=$(sed -n 's/.*listening on 127\.0\.0\.1 port(s) \([0-9]*\)\.\..*/\1/p' "$work/server.log")
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || fail "the service did not start"

"$sim" online --server "127.0.0.1:$port" --nation Japan --formation 4-4-2 --seed 1 --json >"$work/a.json" 2>"$work/a.log" &
a_pid=$!
"$sim" online --server "127.0.0.1:$port" --nation Italia --formation 3-5-2 --seed 2 --json >"$work/b.json" 2>"$work/b.log"
b_rc=$?
wait $a_pid
a_rc=$?
[ $a_rc -eq 0 ] && [ $b_rc -eq 0 ] || fail "exit codes $a_rc and $b_rc"

python3 - "$work/a.json" "$work/b.json" <<'PY' || fail "the reports disagree"
import json, sys
a, b = (json.load(open(p)) for p in sys.argv[1:3])
master, other = (a, b) if a["master"] else (b, a)
assert master["master"] and not other["master"], "one master, one other"
assert a["room"] == b["room"], "one room"
for r in (a, b):
    assert r["scene"] == "Football_Net", r["scene"]
    assert [l["name"] for l in r["lineups"][:2]] == [master["local"], other["visit"]], r["lineups"]
    assert (r["local"], r["visit"]) == (master["local"], master["visit"]), (r["local"], r["visit"])
    # Each phone's eleven; the ball is part of the scene on both (a room object of the master's).
    assert len(r["objects"]) == 22, len(r["objects"])
    mine = sum(o["mine"] for o in r["objects"])
    assert mine == 11, mine
# Each nation at its own place, whoever came first.
assert {master["local"], master["visit"]} == {"Japan", "Italia"}
assert a["lineups"][:2] == b["lineups"][:2]
PY

# Nothing listens any more once the service is gone: back on the pre-match screen.
kill $server_pid; wait $server_pid 2>/dev/null
"$sim" online --server "127.0.0.1:$port" --connect-timeout 0.5 --timeout 10 >"$work/c.txt" 2>"$work/c.log"
c_rc=$?
[ $c_rc -eq 1 ] || fail "no service: exit code $c_rc"
grep -q "^scene Setting_Team$" "$work/c.txt" || fail "no service: not back on Setting_Team"
grep -q "failed to connect to 127.0.0.1:$port" "$work/c.log" || fail "no service: the log does not say why"
echo "online_two_processes: both processes in room $(python3 -c 'import json,sys;print(json.load(open(sys.argv[1]))["room"])' "$work/a.json")"
