# Environment for every Wine run of the project (sourced).
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
# no Mono/Gecko installers, no sound drivers (their warnings ignore WINEDEBUG)
export WINEDLLOVERRIDES="mscoree,mshtml,winealsa.drv,winepulse.drv=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
# local servers in tests must not go through a proxy
unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY
export no_proxy=127.0.0.1,localhost
