#!/usr/bin/env bash
# vornapp against real BBS software, run by hand (not part of make test; CI
# has neither peer). The typical run (intro, Apply with thirty answers, Sign
# Up, Look at Answers, Save, Quit) is typed into a SyncTERM in its curses
# mode, running in an 80x25 tmux pane with its status line on (as SyncTERM
# starts for most callers: the line takes row 25 until the door hides it),
# and each screen is checked with `tmux capture-pane`, as is the saved .APP
# file; then a second call hangs up in the middle and the door must end at
# once with status 129. Where SyncTERM's graphical build and Xvfb are there
# (SYNCTERM_X11), one more call runs it in an X window, status line on, at an
# emulated 9600 bit/s: Enter at the intro and Quit, each screen kept as a
# PNG, and the bytes both ways checked (the status line hidden, 25 rows
# answered, the line given back, every chirp sent, the door's end).
#
#   syncterm  SyncTERM calls scripts/interop_bbs.py, a small telnet BBS that
#             starts vornapp with DOOR32.SYS and the caller's socket.
#   enigma    SyncTERM calls a running ENiGMA½ (started here if it is not
#             listening), logs in, enters the door from the doors menu and
#             goes through the same run; the file must land in
#             <door folder>/<user ID>/Alex.APP, Quit must bring the caller
#             back to ENiGMA½'s menu, and a hang-up in the door must end it.
#
# Usage: scripts/interop.sh [BUILD]     (vornapp is BUILD/src/vornapp;
#                                         VORNAPP=path overrides it)
# Environment:
#   SYNCTERM=/path/to/syncterm        SyncTERM (its curses mode is used); both
#                                     runs need it
#   SYNCTERM_X11=/path/to/syncterm    SyncTERM's graphical build (X11), run
#                                     under Xvfb with xdotool, xwd and
#                                     ImageMagick's convert; skipped without
#   ENIGMA_DIR=/path/to/enigma-bbs    ENiGMA½'s folder, configured, with a
#                                     door entry that runs vornapp
#   ENIGMA_PORT (8888)                its telnet port on 127.0.0.1
#   ENIGMA_USER, ENIGMA_PASSWORD      an existing user to log in as
#   ENIGMA_USER_ID (1)                that user's ID (his folder's name)
#   ENIGMA_DOOR (VORN)                the doors menu command of the entry
#   ENIGMA_DOOR_DIR                   the entry's cwd, where the folders go
#   ENIGMA_LOG                        its log (ENIGMA_DIR/logs/enigma-bbs.log)
#   ENIGMA_DOOR_LOG                   the file the entry's `--log` names, if
#                                     any: each door end must be its last line
#   INTEROP_TAP=1                     SyncTERM's calls go through a relay that
#                                     keeps every byte each side sent
#   INTEROP_TIMEOUT (20)              seconds to wait for each screen
#   INTEROP_PEERS ("syncterm enigma") which runs to make
# ENiGMA½ runs the program its door entry names, not BUILD's.
# What each run leaves (the calls' log, the door's standard error, the
# files saved) stays in the folder named on the first line.
# A peer whose settings are missing is skipped with a line that says so.
# Needs tmux and python3. Exit status: 0 when every run that ran passed.
set -u
cd "$(dirname "$0")/.."
repo=$(pwd)
build=${1:-build}
vornapp=${VORNAPP:-$repo/$build/src/vornapp}
timeout=${INTEROP_TIMEOUT:-20}

passed=0
failed=0
skipped=0
work=$(mktemp -d /tmp/vornapp-interop-XXXXXX)
sessions=()
pids=()

Cleanup() {
  local s p
  for s in "${sessions[@]}"; do tmux kill-session -t "=$s" 2>/dev/null; done
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
}
trap Cleanup EXIT

Say() { echo "interop: $*"; }
Pass() { Say "$peer: $1: ok${2:+ ($2)}"; passed=$((passed + 1)); }
Fail() {
  Say "$peer: $1: FAILED${2:+ ($2)}"
  failed=$((failed + 1))
  if [ -n "${session:-}" ] && tmux has-session -t "=$session" 2>/dev/null; then
    echo "---- the caller's screen:"
    Screen
    echo "----"
  fi
  return 1
}

# The caller's 80x25 screen as text (SyncTERM's status line, hidden by the
# door, was on row 25).
Screen() { tmux capture-pane -p -t "$session" -S 0 -E 24; }
# The same with its colours, in lower case: the continue prompt's capital
# letter walks along it, and a screen that shows only that stands still.
Picture() { tmux capture-pane -p -e -t "$session" -S 0 -E 24 | tr A-Z a-z; }
Keys() { tmux send-keys -t "$session" "$@"; }
Type() { tmux send-keys -t "$session" -l "$1"; }

# Waits until every text given is on the screen.
WaitFor() {
  local end=$((SECONDS + timeout)) screen text missing
  while :; do
    screen=$(Screen)
    missing=""
    for text in "$@"; do
      [[ $screen == *"$text"* ]] || { missing=$text; break; }
    done
    [ -z "$missing" ] && return 0
    [ $SECONDS -ge $end ] && { waited_for=$missing; return 1; }
    sleep 0.1
  done
}

# Waits until the screen has stood still for half a second.
Settle() {
  local end=$((SECONDS + timeout)) a b
  a=$(Picture)
  while [ $SECONDS -lt $end ]; do
    sleep 0.5
    b=$(Picture)
    [ "$a" = "$b" ] && return 0
    a=$b
  done
  return 1
}

# Whether the main menu's bar (black on white) stands on an entry.
BarOn() { tmux capture-pane -p -e -t "$session" | grep -F -- "[47m$1" >/dev/null; }

# The main menu, its bar on the first entry.
MainMenu() {
  WaitFor "Apply to Vorn Net" "See Available Echos" "Save Answers" || return 1
  Settle && BarOn " Apply to Vorn Net"
}

# Moves the bar down to an entry and chooses it.
Choose() {
  local downs=$1 entry=$2 i
  for ((i = 0; i < downs; i++)); do Keys Down; sleep 0.2; done
  local end=$((SECONDS + timeout))
  until BarOn "$entry"; do
    [ $SECONDS -ge $end ] && { waited_for="the bar on '$entry'"; return 1; }
    sleep 0.1
  done
  Keys Enter
}

Prompt() { WaitForPrompt && Settle; }
WaitForPrompt() {
  local end=$((SECONDS + timeout))
  until Screen | tr A-Z a-z | grep -qF "press enter to continue!"; do
    [ $SECONDS -ge $end ] && { waited_for="Press ENTER to continue!"; return 1; }
    sleep 0.1
  done
}

# The thirty answers, as the tests type them: a field typed full moves on by
# itself, a shorter one ends with Enter.
form_keys=$'The Quiet Harbor\rAlex\rSampleton\r12 Main St.\rMillbrook\rTX'
form_keys+=$'750011234Harbor Master\r\r21455510002145552000070468'
form_keys+=$'9600\rWildcat\rYFrontDoor\rSquish\rYyN120\r3\rY'
echo_keys=yNYNNNNNNNNNNNNNY
saved_line="The_Quiet_Harbor,Millbrook_TX,Alex_Sampleton,1-214-555-2000,9600"

# The typical run from the intro's prompt to Quit; $1 is where Alex.APP lands.
TypicalRun() {
  local file=$1
  WaitFor "Bitwhistle Software" && Prompt || { Fail "intro" "no '$waited_for'"; return 1; }
  Pass "intro"
  Keys Enter
  MainMenu || { Fail "main menu" "${waited_for:-the bar is not on Apply}"; return 1; }
  Pass "main menu"

  Choose 0 " Apply to Vorn Net" || { Fail "apply" "$waited_for"; return 1; }
  WaitFor "BBS Name   :" || { Fail "apply" "no form"; return 1; }
  Settle
  Type "$form_keys"
  Prompt || { Fail "apply" "no prompt after the thirty answers"; return 1; }
  WaitFor "BBS Name   :The Quiet Harbor" "Millbrook" "75001-1234" "(214)555-1000" "(214)555-2000" "07/04/68" ||
    { Fail "apply" "no '$waited_for'"; return 1; }
  Pass "apply" "thirty answers on the form"
  Keys Enter
  MainMenu || { Fail "back to the main menu" "${waited_for:-}"; return 1; }

  Choose 2 " Sign Up for Echos" || { Fail "sign up" "$waited_for"; return 1; }
  WaitFor "Available Echo's from Vorn Net Net" || { Fail "sign up" "no echo list"; return 1; }
  Settle
  Type "$echo_keys"
  Prompt || { Fail "sign up" "no prompt"; return 1; }
  Pass "sign up"
  Keys Enter
  MainMenu || { Fail "back to the main menu" "${waited_for:-}"; return 1; }

  Choose 3 "  Look at Answers" || { Fail "look at answers" "$waited_for"; return 1; }
  WaitFor "Your BBS Name:      The Quiet Harbor" "BBS Phone Number: 1-214-555-2000" && Prompt ||
    { Fail "look at answers" "page 1: no '${waited_for:-prompt}'"; return 1; }
  Keys Enter
  WaitFor "I want these echo's turned on!" "Sysop Echo" "Virtual Reality" "Comedy Corner" && Prompt ||
    { Fail "look at answers" "page 2: no '${waited_for:-prompt}'"; return 1; }
  Pass "look at answers" "both pages"
  Keys Enter
  MainMenu || { Fail "back to the main menu" "${waited_for:-}"; return 1; }

  Choose 4 "    Save Answers" || { Fail "save" "$waited_for"; return 1; }
  WaitFor "Cool......" && Prompt || { Fail "save" "no save message"; return 1; }
  Keys Enter
  local end=$((SECONDS + timeout))
  until [ -s "$file" ]; do
    [ $SECONDS -ge $end ] && { Fail "save" "no $file"; return 1; }
    sleep 0.1
  done
  Prompt || { Fail "save" "no prompt after the save"; return 1; }
  grep -qF "$saved_line" "$file" || { Fail "save" "$file lacks '$saved_line'"; return 1; }
  Pass "save" "$file, $(wc -c <"$file") bytes"
  Keys Enter
  MainMenu || { Fail "back to the main menu" "${waited_for:-}"; return 1; }

  Choose 5 "       Quit" || { Fail "quit" "$waited_for"; return 1; }
  WaitFor "Harbor Light BBS" || { Fail "quit" "no 'Harbor Light BBS'"; return 1; }
  Pass "quit" "the last screen shown"
}

# Starts a caller: SyncTERM in an 80x25 tmux pane, its status line on row 25.
StartCaller() {
  session=vornapp-interop-$peer-$$-$1
  sessions+=("$session")
  tmux new-session -d -s "$session" -x 80 -y 25 \
    "LANG=C.UTF-8 '$SYNCTERM' -iC -q telnet://127.0.0.1:$2; echo \"syncterm ended: \$?\"; sleep 600"
}

# Hangs up: SyncTERM, the pane's shell's child, is stopped. Prints when.
HangUp() {
  local shell st
  shell=$(tmux display -p -t "$session" '#{pane_pid}')
  st=$(pgrep -P "$shell")
  date +%s.%N
  [ -n "$st" ] && kill "$st"
}

Milliseconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%d", (b - a) * 1000 }'; }

RunSyncterm() {
  peer=syncterm
  local dir=$work/syncterm port log started line status ended
  mkdir -p "$dir/door"
  log=$dir/calls.log
  local tap=()
  [ -n "${INTEROP_TAP:-}" ] && tap=(--tap "$dir/caller-bytes.txt" --tap-out "$dir/door-bytes.txt")
  python3 "$repo/scripts/interop_bbs.py" --mode door --port-file "$dir/port" --log "$log" --vornapp "$vornapp" \
    --door-dir "$dir/door" --door-stderr "$dir/door.stderr" "${tap[@]}" &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$dir/port" ] && break; sleep 0.1; done
  port=$(cat "$dir/port" 2>/dev/null) || { Fail "telnet BBS" "scripts/interop_bbs.py did not start"; return; }
  Say "$peer: $("$SYNCTERM" -v 2>&1 | head -1) calls 127.0.0.1:$port; $("$vornapp" --version | head -1)"

  StartCaller 1 "$port"
  if TypicalRun "$dir/door/1/Alex.APP"; then
    if WaitFor "syncterm ended"; then
      line=$(tail -1 "$log")
      if [[ $line == *"record=1 exit=0 "* ]]; then Pass "door ended" "$line"; else Fail "door ended" "$line"; fi
    else
      Fail "door ended" "the call did not end after Quit"
    fi
  fi

  StartCaller 2 "$port"
  if Prompt; then
    Keys Enter
    if MainMenu; then
      started=$(HangUp)
      for _ in $(seq 50); do [ "$(grep -c '^call record=2 ' "$log")" = 1 ] && break; sleep 0.1; done
      line=$(grep '^call record=2 ' "$log")
      status=${line#*exit=}
      status=${status%% *}
      ended=${line##*ended=}
      if [ "$status" = 129 ]; then
        Pass "hang-up" "status 129, $(Milliseconds "$started" "$ended") ms after the hang-up"
      else
        Fail "hang-up" "${line:-the door did not end within 5 s}"
      fi
    else
      Fail "hang-up" "no main menu on the second call"
    fi
  else
    Fail "hang-up" "the second call showed no intro"
  fi
  [ -s "$dir/door.stderr" ] && { Say "$peer: the door's standard error:"; sed 's/^/    /' "$dir/door.stderr"; }
}

# The graphical SyncTERM under Xvfb at an emulated 9600 bit/s (its BBS
# list's BPSRate): Enter at the intro, Quit from the menu.
RunSynctermX11() {
  peer=syncterm-x11
  local dir=$work/syncterm-x11 port log x w line i
  mkdir -p "$dir/door"
  log=$dir/calls.log
  for x in Xvfb xdotool xwd convert; do
    command -v $x >/dev/null || { Say "$peer: skipped: $x is missing"; skipped=$((skipped + 1)); return; }
  done
  python3 "$repo/scripts/interop_bbs.py" --mode door --port-file "$dir/port" --log "$log" --vornapp "$vornapp" \
    --door-dir "$dir/door" --door-stderr "$dir/door.stderr" --tap "$dir/caller-bytes.txt" --tap-out "$dir/door-bytes.txt" &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$dir/port" ] && break; sleep 0.1; done
  port=$(cat "$dir/port" 2>/dev/null) || { Fail "telnet BBS" "scripts/interop_bbs.py did not start"; return; }
  printf '[vorn]\nAddress=127.0.0.1\nPort=%s\nConnectionType=Telnet\nBPSRate=9600\n' "$port" >"$dir/list.ini"
  printf '[SyncTERM]\nAudioModes=PulseAudio\n' >"$dir/syncterm.ini"
  local display=:$((50 + $$ % 40))
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
  DISPLAY=$display "$SYNCTERM_X11" -n"$dir/syncterm.ini" -b"$dir/list.ini" -iXW -q "telnet://127.0.0.1:$port" \
    >"$dir/syncterm.out" 2>&1 &
  pids+=($!)
  Say "$peer: $("$SYNCTERM_X11" -v 2>&1 | head -1) at 9600 bit/s calls 127.0.0.1:$port on $display"
  # The window, once it stands still: each step waits for that.
  Still() {
    local a="" b
    for _ in $(seq $((timeout * 2))); do
      b=$(DISPLAY=$display xwd -id "$w" -silent 2>/dev/null | md5sum)
      [ "$a" = "$b" ] && return 0
      a=$b
      sleep 0.5
    done
    return 1
  }
  Shot() { DISPLAY=$display xwd -id "$w" -silent | convert xwd:- "$dir/$1.png"; }
  for _ in $(seq 50); do w=$(DISPLAY=$display xdotool search --name SyncTERM 2>/dev/null | head -1); [ -n "$w" ] && break; sleep 0.2; done
  [ -n "$w" ] || { Fail "window" "no SyncTERM window"; return; }
  DISPLAY=$display xdotool windowfocus "$w"
  Still && Shot intro
  DISPLAY=$display xdotool key Return
  Still && Shot menu
  for i in 1 2 3 4 5; do DISPLAY=$display xdotool key Down; sleep 0.3; done
  DISPLAY=$display xdotool key Return
  sleep 1.5
  Shot quit
  for _ in $(seq $((timeout * 10))); do [ -s "$log" ] && break; sleep 0.1; done
  line=$(tail -1 "$log")
  if [[ $line == *"record=1 exit=0 "* ]]; then Pass "door ended" "$line"; else Fail "door ended" "${line:-no end}"; fi
  local answers sent
  answers=$(cut -d' ' -f2 "$dir/caller-bytes.txt" | tr -d '\n')
  sent=$(cut -d' ' -f2 "$dir/door-bytes.txt" | tr -d '\n')
  # ESC [ 0 $ ~ hides the status line; ESC [ 25;80 R is the answer after it;
  # ESC [ 1 $ ~ gives it back.
  [[ $sent == *1b5b30247e* ]] && Pass "status line hidden" || Fail "status line hidden" "no CSI 0 \$ ~ sent"
  [[ $answers == *1b5b32353b383052* ]] && Pass "25 rows" "answered after the line was hidden" || Fail "25 rows" "no row 25 answered"
  [[ $sent == *1b5b31247e* ]] && Pass "status line back" || Fail "status line back" "no CSI 1 \$ ~ sent"
  Say "$peer: screens in $dir/{intro,menu,quit}.png; bytes both ways in $dir/caller-bytes.txt and door-bytes.txt"
}

RunEnigma() {
  peer=enigma
  local port=${ENIGMA_PORT:-8888} user_id=${ENIGMA_USER_ID:-1} door=${ENIGMA_DOOR:-VORN}
  local dir=${ENIGMA_DOOR_DIR:-} started line i
  if [ -z "${ENIGMA_USER:-}" ] || [ -z "${ENIGMA_PASSWORD:-}" ] || [ -z "$dir" ]; then
    Say "$peer: skipped: ENIGMA_USER, ENIGMA_PASSWORD and ENIGMA_DOOR_DIR must be set"
    skipped=$((skipped + 1))
    return
  fi
  enigma_log=${ENIGMA_LOG:-$ENIGMA_DIR/logs/enigma-bbs.log}
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    Say "$peer: starting ENiGMA½ in $ENIGMA_DIR"
    (cd "$ENIGMA_DIR" && exec node main.js >"$work/enigma.out" 2>&1) &
    pids+=($!)
    for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.2; done
  fi
  Say "$peer: ENiGMA½ $(cd "$ENIGMA_DIR" && node -p 'require("./package.json").version') on node $(node --version), port $port, door '$door', files in $dir"
  rm -f "$dir/$user_id/Alex.APP"

  StartCaller 1 "$port"
  Login || return
  EnterDoor || return
  TypicalRun "$dir/$user_id/Alex.APP" || { HangUp >/dev/null; return; }
  if WaitFor "Doors Menu"; then Pass "back to the BBS" "the doors menu after Quit"; else Fail "back to the BBS" "no 'Doors Menu' after Quit"; fi
  DoorExits 1

  # Escape on the main menu leaves the door too.
  EnterDoor || return
  Prompt && Keys Enter && MainMenu && Keys Escape
  if WaitFor "Doors Menu"; then Pass "escape" "back to the doors menu"; else Fail "escape" "no 'Doors Menu' after Escape"; fi
  DoorExits 2

  # A hang-up in the door.
  EnterDoor || return
  if Prompt; then
    started=$(HangUp)
    DoorExits 3 "$started"
  else
    Fail "hang-up" "no intro"
  fi
}

# Logs in from ENiGMA½'s first screen to its main menu.
Login() {
  WaitFor "LOGIN" || WaitFor "lOGIN" || { Fail "login" "no login screen"; return 1; }
  Settle
  Keys Enter
  sleep 1
  Type "$ENIGMA_USER"
  Keys Enter
  sleep 0.5
  Type "$ENIGMA_PASSWORD"
  Keys Enter
  for ((i = 0; i < 20; i++)); do
    sleep 1.5
    [[ $(Screen) == *"Main Menu"* ]] && break
    Keys Enter
  done
  if [[ $(Screen) == *"Main Menu"* ]]; then Pass "login" "as $ENIGMA_USER"; else Fail "login" "no 'Main Menu'"; return 1; fi
  Type d
  Keys Enter
  WaitFor "Doors Menu" || { Fail "doors menu" "no 'Doors Menu'"; return 1; }
  Settle
}

EnterDoor() {
  exits_before=$(grep -c '"Door exited"' "$enigma_log")
  Type "$door"
  Keys Enter
  WaitForPrompt || { Fail "door '$door'" "no intro; ENiGMA½'s log: $(grep -E '"(Door exited|Executing external door)' "$enigma_log" | tail -1 | cut -c1-300)"; return 1; }
}

# Checks what ENiGMA½ logged for the door's n-th end in this run.
DoorExits() {
  local n=$1 started=${2:-} line code when ms
  for _ in $(seq 50); do [ "$(grep -c '"Door exited"' "$enigma_log")" -gt "$exits_before" ] && break; sleep 0.1; done
  line=$(grep '"Door exited"' "$enigma_log" | tail -n +$((exits_before + 1)) | head -1)
  code=$(sed -n 's/.*"exitCode":\([0-9-]*\).*/\1/p' <<<"$line")
  if [ -n "$started" ]; then
    when=$(sed -n 's/.*"time":"\([^"]*\)".*/\1/p' <<<"$line")
    ms=$(Milliseconds "$started" "$(date -d "$when" +%s.%N)")
    if [ "$code" = 129 ]; then Pass "hang-up" "exit code 129 logged ${ms} ms after the hang-up"; else Fail "hang-up" "ENiGMA½ logged: ${line:-nothing}"; fi
  else
    if [ "$code" = 0 ]; then Pass "door exit $n" "exit code 0"; else Fail "door exit $n" "ENiGMA½ logged: ${line:-nothing}"; fi
  fi
  if [ -n "${ENIGMA_DOOR_LOG:-}" ]; then
    line=$(tail -1 "$ENIGMA_DOOR_LOG" 2>/dev/null)
    if [[ $line == *"end: status ${code:-?},"* ]]; then Pass "door log $n" "${line#*]: }"; else Fail "door log $n" "its last line: ${line:-none}"; fi
  fi
}

Say "vornapp: $vornapp; what the runs leave: $work"
if ! command -v tmux >/dev/null || ! command -v python3 >/dev/null; then
  Say "tmux and python3 are needed; nothing was tried"
  exit 1
fi
[ -x "$vornapp" ] || { Say "no vornapp at $vornapp: build it first (make build)"; exit 1; }

peers=${INTEROP_PEERS:-syncterm enigma}
if [ -z "${SYNCTERM:-}" ] || [ ! -x "$SYNCTERM" ]; then
  Say "SyncTERM: not present (set SYNCTERM=/path/to/syncterm, built in its curses mode; it is the caller in both runs): both skipped"
  skipped=$((skipped + 2))
else
  if [[ " $peers " == *" syncterm "* ]]; then RunSyncterm; fi
  if [[ " $peers " == *" syncterm "* ]]; then
    if [ -n "${SYNCTERM_X11:-}" ] && [ -x "$SYNCTERM_X11" ]; then
      RunSynctermX11
    else
      Say "SyncTERM's graphical build: not present (set SYNCTERM_X11=/path/to/syncterm): skipped"
      skipped=$((skipped + 1))
    fi
  fi
  if [[ " $peers " == *" enigma "* ]]; then
    if [ -z "${ENIGMA_DIR:-}" ] || [ ! -f "$ENIGMA_DIR/main.js" ]; then
      Say "ENiGMA½: not present (set ENIGMA_DIR=/path/to/enigma-bbs): skipped"
      skipped=$((skipped + 1))
    else
      RunEnigma
    fi
  fi
fi
Say "$passed passed, $failed failed, $skipped skipped"
[ "$failed" = 0 ]
