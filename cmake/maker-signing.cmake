# The maker's code-signing certificate: setup.exe, UnzDll.dll and ilbtool.exe
# are signed with it by the build (Authenticode, SHA-256; cmake/Signing.cmake).
# A vendor sets either a PEM certificate chain and its key or one PKCS#12
# file, here or with -D on the cmake command line:
#   CORVANA_SIGN_CERT           PEM: the code-signing certificate first, then
#                               the CAs above it
#   CORVANA_SIGN_KEY            PEM: its private key
#   CORVANA_SIGN_PKCS12         or both in one PKCS#12 (.pfx) file
#   CORVANA_SIGN_PASSWORD_ENV   the name of the environment variable that
#                               holds the key's password at build time (the
#                               password itself is never a build setting and
#                               never appears in a command line)
#   CORVANA_SIGN_TIMESTAMP_URL  an RFC 3161 time-stamping server; empty: no
#                               time stamp
# Left empty, the build makes a test root and a code-signing certificate of
# its own once per build folder (in <build>/signing) and signs with those:
# only a machine that trusts that test root accepts the signatures.
set(CORVANA_SIGN_CERT "" CACHE FILEPATH "PEM chain of the maker's code-signing certificate")
set(CORVANA_SIGN_KEY "" CACHE FILEPATH "PEM private key of the maker's code-signing certificate")
set(CORVANA_SIGN_PKCS12 "" CACHE FILEPATH "PKCS#12 file with the maker's certificate and key")
set(CORVANA_SIGN_PASSWORD_ENV "CORVANA_SIGN_PASSWORD" CACHE STRING
    "environment variable holding the signing key's password")
set(CORVANA_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 time-stamping server (empty: none)")

if(CORVANA_SIGN_PKCS12 AND (CORVANA_SIGN_CERT OR CORVANA_SIGN_KEY))
  message(FATAL_ERROR "set CORVANA_SIGN_PKCS12 or CORVANA_SIGN_CERT with CORVANA_SIGN_KEY, not both")
endif()
if((CORVANA_SIGN_CERT AND NOT CORVANA_SIGN_KEY) OR (CORVANA_SIGN_KEY AND NOT CORVANA_SIGN_CERT))
  message(FATAL_ERROR "CORVANA_SIGN_CERT and CORVANA_SIGN_KEY go together")
endif()
foreach(_v CORVANA_SIGN_CERT CORVANA_SIGN_KEY CORVANA_SIGN_PKCS12)
  if(${_v} AND NOT EXISTS "${${_v}}")
    message(FATAL_ERROR "${_v}: no file ${${_v}}")
  endif()
  if("${${_v}}" MATCHES "'")
    message(FATAL_ERROR "${_v}: a path without single quotes, please")
  endif()
endforeach()
if(NOT CORVANA_SIGN_PASSWORD_ENV MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
  message(FATAL_ERROR "CORVANA_SIGN_PASSWORD_ENV must be the name of an environment variable")
endif()
if(CORVANA_SIGN_TIMESTAMP_URL AND NOT CORVANA_SIGN_TIMESTAMP_URL MATCHES "^https?://[^\"' \\\\]+$")
  message(FATAL_ERROR "CORVANA_SIGN_TIMESTAMP_URL must be an http(s) address without blanks or quotes")
endif()
