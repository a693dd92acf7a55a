#!/usr/bin/env bash
# with_audio.sh CMD...: runs CMD with a private PulseAudio server whose only device is a silent
# speaker (a null sink); the speaker's monitor is the default microphone. What a test plays into
# the speaker is what CMD records, e.g.:  espeak-ng --stdout "git status" | paplay
# ALSA programs (PortAudio's ALSA host API) reach the server through ALSA's pulse plugin, chosen by
# an asoundrc in the private HOME. Nothing of the user's sound setup is touched. Exits with CMD's status.
set -euo pipefail

source "$(dirname "$0")/private_server.sh" audio

mkdir -p "$work/home" "$work/runtime/pulse" "$work/state" "$work/config"
chmod 700 "$work/runtime" "$work/runtime/pulse"
export HOME="$work/home"
export XDG_RUNTIME_DIR="$work/runtime"
export XDG_CONFIG_HOME="$work/config"
export PULSE_RUNTIME_PATH="$work/runtime/pulse"
export PULSE_STATE_PATH="$work/state"
export PULSE_SERVER="unix:$work/runtime/pulse/native"
unset PULSE_SINK PULSE_SOURCE

cat >"$HOME/.asoundrc" <<'EOF'
pcm.!default { type pulse }
ctl.!default { type pulse }
EOF

cat >"$work/server.pa" <<EOF
load-module module-native-protocol-unix socket=$work/runtime/pulse/native auth-anonymous=1
load-module module-null-sink sink_name=ormavel_speaker rate=48000 channels=2
set-default-sink ormavel_speaker
set-default-source ormavel_speaker.monitor
EOF

# -n: only the script above (no hardware, no desktop modules). Root is allowed for CI machines.
pulseaudio -n -F "$work/server.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  --system=no --disallow-exit --log-target=stderr --log-level=error 2>"$work/server.log" &
server=$!

answers() { pactl info >/dev/null 2>&1; }
run_when_ready answers "$@"
