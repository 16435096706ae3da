# Secrets of the installation archive format. setup.exe and the archive
# builder are built from the same values, so a vendor who changes them here
# gets a matching pair. setup.exe holds the zip password only enciphered with
# HIDDEN_TEXT_PASSPHRASE.
set(ILB_PASSPHRASE "QuorvalMantis" CACHE STRING
    "archive pass phrase: 13 ASCII letters")
set(ILB_ZIP_PASSWORD "k7-Brass.Lantern/92" CACHE STRING
    "zip password of the payloads")
set(ILB_SCRAMBLE_BYTE "167" CACHE STRING
    "XOR byte that scrambles header and entry records (0-255)")
set(HIDDEN_TEXT_PASSPHRASE "TwilightHarbourEcho" CACHE STRING
    "pass phrase of the texts held enciphered: 19 ASCII letters")

if(NOT ILB_PASSPHRASE MATCHES "^[A-Za-z]+$")
  message(FATAL_ERROR "ILB_PASSPHRASE must be ASCII letters")
endif()
string(LENGTH "${ILB_PASSPHRASE}" _len)
if(NOT _len EQUAL 13)
  message(FATAL_ERROR "ILB_PASSPHRASE must be 13 letters")
endif()
if(NOT HIDDEN_TEXT_PASSPHRASE MATCHES "^[A-Za-z]+$")
  message(FATAL_ERROR "HIDDEN_TEXT_PASSPHRASE must be ASCII letters")
endif()
string(LENGTH "${HIDDEN_TEXT_PASSPHRASE}" _len)
if(NOT _len EQUAL 19)
  message(FATAL_ERROR "HIDDEN_TEXT_PASSPHRASE must be 19 letters")
endif()
if(NOT ILB_SCRAMBLE_BYTE MATCHES "^[0-9]+$" OR ILB_SCRAMBLE_BYTE GREATER 255)
  message(FATAL_ERROR "ILB_SCRAMBLE_BYTE must be 0-255")
endif()
