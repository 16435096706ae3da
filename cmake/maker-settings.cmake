# The maker's addresses built into setup.exe. A vendor sets the real ones
# here (or with -D on the cmake command line):
#   CORVANA_HOME_PAGE_URL  opened by "Home www"; also written into the
#                          uninstall entry as the product's web address
#   CORVANA_WEB_HOST       host of the codec-pack information page, which is
#                          http://<host>/support/klite.php?who=qpt2setup
# The defaults name the reserved example domain, which never resolves to a
# real server.
set(CORVANA_HOME_PAGE_URL "http://www.corvana-audio.example/" CACHE STRING
    "the maker's home page")
set(CORVANA_WEB_HOST "www.corvana-audio.example" CACHE STRING
    "host name of the maker's web service (codec-pack information page)")

if(NOT CORVANA_HOME_PAGE_URL MATCHES "^https?://[^\" \\\\]+$")
  message(FATAL_ERROR "CORVANA_HOME_PAGE_URL must be an http(s) address without blanks or quotes")
endif()
if(NOT CORVANA_WEB_HOST MATCHES "^[A-Za-z0-9.-]+(:[0-9]+)?$")
  message(FATAL_ERROR "CORVANA_WEB_HOST must be a host name, optionally with :port")
endif()
set(CORVANA_CODEC_INFO_URL "http://${CORVANA_WEB_HOST}/support/klite.php?who=qpt2setup")
