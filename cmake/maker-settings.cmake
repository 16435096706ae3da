# The maker's addresses built into setup.exe. A vendor sets the real ones
# here (or with -D on the cmake command line):
#   CORVANA_HOME_PAGE_URL  opened by "Home www"; also written into the
#                          uninstall entry as the product's web address
#   CORVANA_WEB_HOST       host of the codec-pack information page, which is
#                          http://<host>/support/klite.php?who=qpt2setup
#   CORVANA_PACK_PUBLISHER the subject common name of the certificate that
#                          must have signed the downloaded codec pack (the
#                          maker's code-signing certificate); a pack signed
#                          by anyone else is refused
#   CORVANA_PACK_THUMBPRINT the SHA-1 thumbprint (40 hexadecimal digits) of
#                          that certificate; empty: only the name is compared
# The defaults name the reserved example domain, which never resolves to a
# real server, and the name of the build's own test signing certificate
# (cmake/make-test-signer.sh); the download tests sign their stand-in pack
# with a certificate of that name (tests/download/make_signed.sh). A vendor
# sets the common name of the certificate in cmake/maker-signing.cmake.
set(CORVANA_HOME_PAGE_URL "http://www.corvana-audio.example/" CACHE STRING
    "the maker's home page")
set(CORVANA_WEB_HOST "www.corvana-audio.example" CACHE STRING
    "host name of the maker's web service (codec-pack information page)")
set(CORVANA_PACK_PUBLISHER "Corvana II Setup Test Signer" CACHE STRING
    "subject common name of the certificate that signs the codec pack")
set(CORVANA_PACK_THUMBPRINT "" CACHE STRING
    "SHA-1 thumbprint of that certificate (40 hex digits), or empty")

if(NOT CORVANA_HOME_PAGE_URL MATCHES "^https?://[^\" \\\\]+$")
  message(FATAL_ERROR "CORVANA_HOME_PAGE_URL must be an http(s) address without blanks or quotes")
endif()
if(NOT CORVANA_WEB_HOST MATCHES "^[A-Za-z0-9.-]+(:[0-9]+)?$")
  message(FATAL_ERROR "CORVANA_WEB_HOST must be a host name, optionally with :port")
endif()
if(NOT CORVANA_PACK_PUBLISHER MATCHES "^[^\"\\]+$")
  message(FATAL_ERROR "CORVANA_PACK_PUBLISHER must be a name without quotes or backslashes")
endif()
if(NOT CORVANA_PACK_THUMBPRINT MATCHES "^([0-9A-Fa-f]{40})?$")
  message(FATAL_ERROR "CORVANA_PACK_THUMBPRINT must be 40 hexadecimal digits or empty")
endif()
set(CORVANA_CODEC_INFO_URL "http://${CORVANA_WEB_HOST}/support/klite.php?who=qpt2setup")
