# Environment for every Wine run of the project (sourced).
# CORVANA_WINEARCH chooses the prefix kind: win32 (32-bit Windows, the
# default) or win64 (64-bit Windows running our 32-bit programs under WoW64).
export CORVANA_WINEARCH=${CORVANA_WINEARCH:-win32}
case "$CORVANA_WINEARCH" in
  win32|win64) ;;
  *) echo "wineenv: CORVANA_WINEARCH must be win32 or win64, not $CORVANA_WINEARCH" >&2; return 1 2>/dev/null || exit 1 ;;
esac
export WINEARCH=$CORVANA_WINEARCH
# Wine's errors and its diagnostics stay on (a missing display, a crashed
# explorer or a driver that could not be loaded is named in the test's log);
# its fixme and warning chatter does not.
export WINEDEBUG=${WINEDEBUG:--all,err+all,+winediag}
# no Mono/Gecko installers, no sound drivers (their warnings ignore WINEDEBUG),
# and no winemenubuilder: on every saved shell link Wine starts it to write
# menu entries into the unix home folder, and it reads the link's target
# (Norvex2.exe ...) in the background after our program has ended, so a test
# that then changes that file finds it in use
# and no debugger: a test program that crashes ends at once with its fault
# instead of waiting in winedbg until the time limit
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe,winedbg.exe,winealsa.drv,winepulse.drv=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
# local servers in tests must not go through a proxy
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY
export no_proxy=127.0.0.1,localhost
