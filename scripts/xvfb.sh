# Starts an Xvfb of its own for this shell and exports DISPLAY (sourced).
# The server ends with the shell (trap set by the caller through xvfb_stop).
#
# Xvfb chooses a free display itself and tells which (-displayfd): a server
# started on a display that is already taken exits at once, and the tests
# would then talk to somebody else's server. Before it returns, the server
# must be alive and answer (xdpyinfo); otherwise xvfb_start fails.
xvfb_start() {
  local dfile i d=""
  dfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  for i in $(seq 1 200); do
    d=$(tr -dc '0-9' <"$dfile")
    [ -n "$d" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$dfile"
  if [ -z "$d" ] || ! kill -0 "$XVFB_PID" 2>/dev/null; then
    echo "xvfb: Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$d"
  for i in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "xvfb: Xvfb on $DISPLAY does not answer" >&2
  return 1
}
# xvfb_alive: the server of this shell still runs and answers
xvfb_alive() {
  [ -n "${XVFB_PID:-}" ] && kill -0 "$XVFB_PID" 2>/dev/null && xdpyinfo >/dev/null 2>&1
}
xvfb_stop() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
}
