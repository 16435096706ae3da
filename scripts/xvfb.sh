# Starts an Xvfb of its own for this shell and exports DISPLAY (sourced).
# The server ends with the shell (trap set by the caller through xvfb_stop).
xvfb_start() {
  local d
  for d in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$d" ] || [ -e "/tmp/.X$d-lock" ] || break
  done
  Xvfb ":$d" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  local i
  for i in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X$d" ] && break
    sleep 0.05
  done
  export DISPLAY=":$d"
}
xvfb_stop() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
}
