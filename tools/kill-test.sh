#!/bin/bash
# Kills headless autoplay runs with SIGKILL and checks that no progress is lost.
#
#   tools/kill-test.sh [KILLS] [LINE_KILLS] [BINARY]
#
# Part 1 (KILLS times, 1000 by default): an autoplay run on one data folder is killed at a
# random moment; the next start must find a save that `save show` reads, must leave no
# temporary file of an interrupted save behind and must move no file aside as unreadable.
# Part 2 (LINE_KILLS times, 100 by default): a run is killed the moment it prints a
# match's line; the save on disk must already hold that match's balance and level.
# Prints one summary line per part; exits 1 when any check failed.
set -u

KILLS=${1:-1000}
LINE_KILLS=${2:-100}
GAME=${3:-build/floodtower}
[ -x "$GAME" ] || { echo "kill-test: no game binary at $GAME (build first)" >&2; exit 2; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/floodtower-kill-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
DATA="$WORK/data"
SAVES="$DATA/KestrumSaves"
failures=0

fail() {
  echo "kill-test: $*" >&2
  failures=$((failures + 1))
}

# The stored value of a save-show field: "currentLevel" or "_amount".
field() { sed -n "s/.*\"$1\": \\(-\\{0,1\\}[0-9]*\\).*/\\1/p" <<<"$2"; }

show() { "$GAME" --data-dir "$DATA" save show 2>&1; }

# ---- part 1: random kills ---------------------------------------------------------------
killed=0
for ((i = 1; i <= KILLS; i++)); do
  "$GAME" --headless --autoplay --matches 100000 --seed "$i" --data-dir "$DATA" >/dev/null 2>&1 &
  pid=$!
  sleep "0.$(printf '%03d' $((RANDOM % 700 + 20)))"
  kill -KILL "$pid" 2>/dev/null && killed=$((killed + 1))
  wait "$pid" 2>/dev/null
  # The next start: boots, loads the save and stops at once.
  "$GAME" --headless --max-seconds 0 --data-dir "$DATA" >/dev/null 2>&1
  if [ -e "$SAVES/gs" ]; then
    out=$(show) || fail "run $i: the save cannot be read: $out"
  fi
  stale=$(find "$SAVES" -maxdepth 1 -name 'gs.tmp.*' 2>/dev/null | wc -l)
  [ "$stale" -eq 0 ] || fail "run $i: $stale temporary file(s) left after the next start"
  aside=$(find "$SAVES" -maxdepth 1 -name 'gs.unreadable-*' 2>/dev/null | wc -l)
  [ "$aside" -eq 0 ] || fail "run $i: a save was found unreadable and moved aside"
done
final=$(show)
# The next starts say in the log how many temporary files of killed saves they removed.
removed=$(sed -n 's/.*Saves| removed \([0-9]*\) temporary.*/\1/p' "$DATA/floodtower.log" 2>/dev/null | awk '{ n += $1 } END { print n + 0 }')
echo "random kills: $killed of $KILLS runs killed, $failures failure(s); ${removed:-0} temporary file(s) of" \
  "interrupted saves removed by the next starts; last save: level $(field currentLevel "$final"), balance $(field _amount "$final")"

# ---- part 2: kill on a match's line -----------------------------------------------------
part1=$failures
checked=0
for ((i = 1; i <= LINE_KILLS; i++)); do
  before=$(show)
  level=$(field currentLevel "$before")
  level=${level:-0}
  coproc RUN { exec "$GAME" --headless --autoplay --matches 100000 --seed "$((i + 5000))" --data-dir "$DATA" 2>/dev/null; }
  pid=$RUN_PID
  if ! read -r -t 60 line <&"${RUN[0]}"; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    fail "line run $i: no match line within 60 s"
    continue
  fi
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  # "Level01 win place 1 in 9.7 s, coins +100 (balance 100)"
  balance=$(sed -n 's/.*(balance \(-\{0,1\}[0-9]*\)).*/\1/p' <<<"$line")
  case "$line" in
    *" win place "*) want=$((level + 1)) ;;
    *" lose place "*) want=$level ;;
    *) fail "line run $i: unexpected line: $line"; continue ;;
  esac
  after=$(show)
  [ "$(field _amount "$after")" = "$balance" ] || fail "line run $i: \"$line\" but the save holds $(field _amount "$after") coins"
  [ "$(field currentLevel "$after")" = "$want" ] || fail "line run $i: \"$line\" after level $level, but the save holds level $(field currentLevel "$after")"
  checked=$((checked + 1))
done
echo "kills on a match line: $checked of $LINE_KILLS checked, $((failures - part1)) failure(s)"

[ "$failures" -eq 0 ]
