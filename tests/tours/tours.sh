#!/usr/bin/env bash
# Tours of the built installers, driven only from outside as a tester would: each runs the real
# program headless on a fresh machine folder, finds its windows with `winhost windows`, clicks at
# screen points computed from the listed rectangles, presses keys and takes screenshots
# (<build>/tour_shots/<tour>_*.png). Every program started is ended by its pid before the tour ends.
#
#   tours.sh BUILD_DIR TOUR     TOUR: continue | quit | finish | failed | notice
set -uo pipefail

build=$(cd "$1" && pwd)
tour=$2
winhost="$build/winhost"
wizard="$build/velkan_setup_wizard.exe"
notice_build="$build/tests/tours/velkan_setup_notice.exe"
stage="$build/payload/stage"
shots="$build/tour_shots"
mkdir -p "$shots"

export WINHOST_ROOT="$build/tests/tours/machines/$tour"
export WINHOST_DISPLAY=headless
unset WINHOST_SCREENSHOT
rm -rf "$WINHOST_ROOT"
mkdir -p "$WINHOST_ROOT"
# Default install folder of the 32-bit installer on the default x64 machine.
folder="$WINHOST_ROOT/drive_c/Program Files (x86)/velkan_kdrn"
reports="$WINHOST_ROOT/drive_c/ProgramData/Velkan/reports.log"

started=()
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Ends what the tour started, and every program that still shows a window on this machine
# (the machine folder is the tour's own, so those are the tour's programs too).
cleanup() {
  local pid
  for pid in "${started[@]}" $("$winhost" windows 2>/dev/null | cut -f2 | sort -u); do
    kill -0 "$pid" 2>/dev/null && kill -9 "$pid" 2>/dev/null
  done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null; done
}
trap cleanup EXIT

# The line of the first visible window of the given size (and process, when given), waited for.
#   find_window W H [PID] [TIMEOUT_S]
find_window() {
  local w=$1 h=$2 pid=${3:-} deadline=$((SECONDS + ${4:-20})) line
  while ((SECONDS < deadline)); do
    line=$("$winhost" windows 2>/dev/null | awk -F'\t' -v w="$w" -v h="$h" -v p="$pid" '
      { split($5, r, ","); if (r[3] - r[1] == w && r[4] - r[2] == h && (p == "" || $2 == p)) { print; exit } }')
    if [ -n "$line" ]; then
      echo "$line"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# True when no window of that size is listed.
window_gone() {
  ! "$winhost" windows 2>/dev/null | awk -F'\t' -v w="$1" -v h="$2" '
    { split($5, r, ","); if (r[3] - r[1] == w && r[4] - r[2] == h) found = 1 } END { exit !found }'
}

# A click at a point of a listed window, given relative to its top-left corner.
click_in() {
  local rect left top
  rect=$(cut -f5 <<<"$1")
  left=${rect%%,*}
  top=$(cut -d, -f2 <<<"$rect")
  "$winhost" click $((left + $2)) $((top + $3))
}

# Waits (bounded) until the client started by the installer shows a window, so that the clean-up
# finds it by its pid.
wait_client_window() {
  local deadline=$((SECONDS + 20))
  until "$winhost" windows 2>/dev/null | grep -q . || ((SECONDS >= deadline)); do sleep 0.1; done
}

shot() { "$winhost" shot "$shots/${tour}_$1.png"; }

# Waits (bounded) for a process this script started; its exit code goes to $code.
wait_exit() {
  local pid=$1 deadline=$((SECONDS + ${2:-60}))
  while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    code=timeout
    return 1
  fi
  wait "$pid"
  code=$?
  return 0
}

# The client, made different from the payload's (an extra byte at the end) so that a replaced
# file can be told apart, started from the install folder and waited for until it shows its window.
start_old_client() {
  mkdir -p "$folder"
  cp "$stage/velkan.exe" "$folder/velkan.exe"
  printf 'x' >>"$folder/velkan.exe"
  chmod 755 "$folder/velkan.exe"
  (cd "$folder" && exec ./velkan.exe) &
  client=$!
  started+=("$client")
  local deadline=$((SECONDS + 20))
  until "$winhost" windows 2>/dev/null | cut -f2 | grep -qx "$client"; do
    ((SECONDS < deadline)) || { fail "the client shows no window"; return 1; }
    sleep 0.1
  done
}

start_wizard() {
  "$wizard" &
  installer=$!
  started+=("$installer")
}

# The prompt asked about a running client: the wizard's 300 x 150 box.
wait_prompt() {
  box=$(find_window 300 150 "$installer") || { fail "no running-client prompt"; return 1; }
}

case $tour in
continue)
  start_old_client || exit 1
  start_wizard
  wait_prompt || exit 1
  shot prompt
  # The install removes the old client's log folder; a second name of its log, outside the
  # machine's drives, keeps its lines.
  old_log="$WINHOST_ROOT/old_client.log"
  ln "$folder/log/client.log" "$old_log" || fail "the old client keeps no log"
  click_in "$box" 106 113  # continue
  deadline=$((SECONDS + 20))
  while kill -0 "$client" 2>/dev/null && [ "$(ps -o stat= -p "$client" | cut -c1)" != Z ] && ((SECONDS < deadline)); do
    sleep 0.05
  done
  expected=$'started without an entry code (arguments: )\nWM_CLOSE wParam 1 to the main window\nWM_CLOSE wParam 1 to the panel\nclosing'
  lines=$(tr -d '\r' <"$old_log" | cut -c21-)
  [ "$lines" = "$expected" ] || fail "old client's log: $lines"
  wait_exit "$installer" 120 || fail "the wizard did not end"
  [ "$code" = 0 ] || fail "wizard exit code $code, expected 0"
  kill -0 "$client" 2>/dev/null && [ "$(ps -o stat= -p "$client" | cut -c1)" != Z ] && fail "the old client still runs"
  wait "$client" 2>/dev/null
  cmp -s "$stage/velkan.exe" "$folder/velkan.exe" || fail "velkan.exe was not replaced by the payload's"
  # The finish box started the new client.
  deadline=$((SECONDS + 20))
  until [ -s "$folder/log/client.log" ] || ((SECONDS >= deadline)); do sleep 0.1; done
  grep -q started "$folder/log/client.log" 2>/dev/null || fail "the new client was not started"
  wait_client_window
  ;;
quit)
  start_old_client || exit 1
  start_wizard
  wait_prompt || exit 1
  # Only the box's buttons close it.
  for key in Escape Enter Space; do
    "$winhost" key "$key"
    sleep 0.5
    find_window 300 150 "$installer" 1 >/dev/null || fail "$key closed the prompt"
  done
  shot prompt_after_keys
  click_in "$box" 196 113  # quit
  wait_exit "$installer" 30 || fail "the wizard did not end"
  [ "$code" = 0 ] || fail "wizard exit code $code, expected 0"
  grep -q "cancelinstall" "$reports" 2>/dev/null || fail "no cancel report in reports.log"
  kill -0 "$client" 2>/dev/null || fail "the client was closed although the user kept it"
  [ -e "$folder/uninstall.dat" ] && fail "something was installed"
  [ "$(ls "$folder")" = "$(printf 'log\nvelkan.exe')" ] || fail "install folder holds: $(ls "$folder")"
  ;;
finish)
  start_wizard
  page=$(find_window 550 400 "$installer") || { fail "no progress page"; exit 1; }
  # Taken once the page has faded in whole.
  deadline=$((SECONDS + 10))
  until [ "$(find_window 550 400 "$installer" 1 | cut -f6)" = 255 ] || ((SECONDS >= deadline)); do sleep 0.05; done
  shot progress_page
  find_window 306 93 "$installer" 60 >/dev/null || fail "no finish box"
  # The box fades in: wait until it is shown whole, or at least for a moment.
  sleep 0.3
  shot finish_box
  wait_exit "$installer" 60 || fail "the wizard did not end"
  [ "$code" = 0 ] || fail "wizard exit code $code, expected 0"
  deadline=$((SECONDS + 20))
  until [ -s "$folder/log/client.log" ] || ((SECONDS >= deadline)); do sleep 0.1; done
  [ -s "$folder/log/client.log" ] || fail "the client was not started"
  wait_client_window
  cmp -s "$stage/velkan.exe" "$folder/velkan.exe" || fail "velkan.exe differs from the payload's"
  ;;
failed)
  # The install folder cannot be made: a file holds its name.
  mkdir -p "$(dirname "$folder")"
  echo "in the way" >"$folder"
  start_wizard
  box=$(find_window 300 150 "$installer" 60) || { fail "no failure box"; exit 1; }
  shot failure_box
  click_in "$box" 150 113
  wait_exit "$installer" 30 || fail "the wizard did not end"
  [ "$code" != 0 ] || fail "a failed install ended with exit code 0"
  [ -f "$folder" ] || fail "the file in the way was touched"
  [ -n "$(find "$WINHOST_ROOT/drive_c" -name client.log)" ] && fail "a client was started"
  ;;
notice)
  "$notice_build" &
  installer=$!
  started+=("$installer")
  box=$(find_window 400 300 "$installer" 60) || { fail "no installed notice"; exit 1; }
  shot installed_notice
  click_in "$box" 200 223  # start, with the box ticked
  window_gone_deadline=$((SECONDS + 10))
  until window_gone 400 300 || ((SECONDS >= window_gone_deadline)); do sleep 0.1; done
  window_gone 400 300 || fail "the notice stayed after its click"
  wait_exit "$installer" 60 || fail "the installer did not end"
  [ "$code" = 2 ] || fail "silent install exit code $code, expected 2"
  # Its start button starts the client.
  deadline=$((SECONDS + 20))
  until [ -s "$folder/log/client.log" ] || ((SECONDS >= deadline)); do sleep 0.1; done
  [ -s "$folder/log/client.log" ] || fail "the notice's start button started no client"
  wait_client_window
  cmp -s "$stage/velkan.exe" "$folder/velkan.exe" || fail "velkan.exe differs from the payload's"
  ;;
*)
  echo "unknown tour $tour" >&2
  exit 2
  ;;
esac

[ "$failures" = 0 ] && echo "tour $tour: ok"
exit $((failures > 0))
