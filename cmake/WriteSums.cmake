# Writes DIR/SHA256SUMS for the files named in FILES (a ;-list of names in
# DIR), in the format of sha256sum, so that `sha256sum -c SHA256SUMS` in DIR
# checks them (run as a script at build time: cmake -DDIR=... -DFILES=... -P).
set(text "")
foreach(name IN LISTS FILES)
  if(NOT EXISTS "${DIR}/${name}")
    message(FATAL_ERROR "WriteSums: ${DIR}/${name} is missing")
  endif()
  file(SHA256 "${DIR}/${name}" hex)
  string(APPEND text "${hex}  ${name}\n")
endforeach()
file(WRITE "${DIR}/SHA256SUMS" "${text}")
