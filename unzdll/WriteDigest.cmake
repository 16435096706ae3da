# Writes the SHA-256 digest of LIBRARY as a C++ byte array into HEADER
# (run as a script at build time: cmake -DLIBRARY=... -DHEADER=... -P).
file(SHA256 "${LIBRARY}" hex)
string(REGEX REPLACE "(..)" "0x\\1, " bytes "${hex}")
string(REGEX REPLACE ", $" "" bytes "${bytes}")
set(text "// Written at build time from the UnzDll.dll built with this program: its
// SHA-256 digest (${hex}).
#pragma once
inline constexpr unsigned char kUnzDllSha256[32] = {${bytes}};
")
# leave an unchanged header alone, so nothing is rebuilt for nothing
if(EXISTS "${HEADER}")
  file(READ "${HEADER}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${HEADER}" "${text}")
