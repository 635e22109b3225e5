#!/usr/bin/env bash
# Records the quit screen's chirps as a sound server plays them and counts
# them: starts a PulseAudio server of its own (in a temporary folder, with a
# null sink), records the sink with parec, lets the server sit idle, plays
# speaker_check through it and runs chirp_count on the recording.
#
# Usage: record_chirps.sh BUILD [IDLE_SECONDS [RECORD_LATENCY_MS [ROUNDS]]]
#   defaults: 30 s idle, 380 ms, 1 round. While no stream plays, a null sink
#   wakes only as often as its recording asks for (RECORD_LATENCY_MS; "default"
#   leaves parec's own, about 2 s), so it holds a new stream back until then:
#   up to that long.
# Needs pulseaudio and pulseaudio-utils (pulseaudio, parec).
set -euo pipefail
build=${1:?usage: record_chirps.sh BUILD [IDLE_SECONDS [RECORD_LATENCY_MS [ROUNDS]]]}
idle=${2:-30}
latency=${3:-380}
rounds=${4:-1}
for tool in pulseaudio parec; do
  command -v $tool >/dev/null || { echo "record_chirps: $tool is missing" >&2; exit 1; }
done
check=$(find "$build" -name speaker_check -type f | head -1)
count=$(find "$build" -name chirp_count -type f | head -1)
[ -x "$check" ] && [ -x "$count" ] || { echo "record_chirps: build speaker_check and chirp_count in $build" >&2; exit 1; }

dir=$(mktemp -d /tmp/vornapp-chirps-XXXXXX)
mkdir -p "$dir/run"
export XDG_RUNTIME_DIR=$dir/run HOME=$dir
unset PULSE_SERVER
cat >"$dir/server.pa" <<PA
load-module module-native-protocol-unix
load-module module-null-sink sink_name=recorded rate=48000 channels=1
set-default-sink recorded
load-module module-suspend-on-idle
PA
pulseaudio -n -F "$dir/server.pa" --exit-idle-time=-1 --daemonize=no --log-target=file:"$dir/server.log" \
  </dev/null >/dev/null 2>&1 &
server=$!
recorder=
cleanup() {
  [ -n "$recorder" ] && kill "$recorder" 2>/dev/null || true
  kill "$server" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do [ -S "$dir/run/pulse/native" ] && break; sleep 0.1; done
[ -S "$dir/run/pulse/native" ] || { echo "record_chirps: the server did not start (see $dir/server.log)" >&2; exit 1; }

options=()
[ "$latency" != default ] && options=(--latency-msec="$latency")
parec -d recorded.monitor --rate=48000 --channels=1 --format=s16le "${options[@]}" >"$dir/recording.raw" &
recorder=$!
echo "record_chirps: recording; the server idles for $idle s"
sleep "$idle"
"$check" 12 "$rounds"
sleep 3
kill "$recorder"
wait "$recorder" 2>/dev/null || true
recorder=
"$count" "$dir/recording.raw"
echo "record_chirps: the recording is $dir/recording.raw"
