#!/usr/bin/env bash
# bench-netservice --server HOST:PORT drives an eleven-server started as a deployment starts
# it, and reports what it reports against its own in-process server.
#   run.sh SERVER BENCH WORK
set -euo pipefail
server=$1 bench=$2 work=$3
mkdir -p "$work"
log="$work/server.log"
"$server" --port 0 >"$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT

port=
for _ in $(seq 100); do
  port=$(sed -n 's/.*listening on [^ ]* port(s) \([0-9]*\)\..*/\1/p' "$log")
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { echo "the server did not start:"; cat "$log"; exit 1; }

fail() {
  echo "$1"
  echo "--- bench output:"
  cat "$work/bench.txt"
  echo "--- server log:"
  cat "$log"
  exit 1
}
"$bench" --server "localhost:$port" --rooms 3 --seconds 1 >"$work/bench.txt" || fail "the bench failed"
grep -q "users held by the server     6 (rooms ready 3 of 3)" "$work/bench.txt" || fail "not every room was ready"
grep -Eq "records relayed +[1-9][0-9]*," "$work/bench.txt" || fail "no records were relayed"
grep -Eq "remote calls relayed +[1-9][0-9]*," "$work/bench.txt" || fail "no remote calls were relayed"
grep -q "disconnects during the run   0" "$work/bench.txt" || fail "clients were disconnected"
grep -q "server CPU" "$work/bench.txt" || fail "the report lost a line"

# Clients in two processes, their rooms named apart from the first run's, and the server's
# CPU read from its process.
"$bench" --server "localhost:$port" --server-pid "$pid" --procs 2 --prefix second --rooms 3 --seconds 1 \
  >"$work/bench.txt" || fail "the bench failed with two client processes"
grep -q "users held by the server     6 (rooms ready 3 of 3)" "$work/bench.txt" || fail "not every room was ready"
grep -q "in 2 processes" "$work/bench.txt" || fail "the clients did not run in two processes"
grep -Eq "records relayed +[1-9][0-9]*," "$work/bench.txt" || fail "no records were relayed"
grep -q "disconnects during the run   0" "$work/bench.txt" || fail "clients were disconnected"
grep -Eq "server CPU +[0-9.]+ % of one core" "$work/bench.txt" || fail "the server's CPU was not measured"

# A malformed server argument is a usage error, not a run against some default.
for bad in "localhost" "localhost:0" "localhost:99999" ":47777" "localhost:12x"; do
  if "$bench" --server "$bad" --rooms 1 --seconds 1 >/dev/null 2>&1; then
    echo "--server $bad was accepted"
    exit 1
  fi
done
# So is a room prefix that is no name, and a server process without a server address.
for bad in "--prefix a/b" "--prefix ''" "--server-pid $pid" "--procs 0"; do
  if eval "\"\$bench\" $bad --rooms 1 --seconds 1" >/dev/null 2>&1; then
    echo "$bad was accepted"
    exit 1
  fi
done
echo "ok"
