# Where the DES S-box gate circuits are (scripts/bootstrap.sh fetches them
# into the dependency cache and names the folder in des-sboxes.cmake there).
# Read by both trees.
if(DEFINED ENV{CORVANA_DEPS})
  set(_des_sboxes_file "$ENV{CORVANA_DEPS}/des-sboxes.cmake")
else()
  set(_des_sboxes_file "$ENV{HOME}/.cache/corvana-setup-deps/des-sboxes.cmake")
endif()
if(NOT EXISTS "${_des_sboxes_file}")
  message(FATAL_ERROR "No ${_des_sboxes_file}: run scripts/bootstrap.sh first")
endif()
include("${_des_sboxes_file}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_des_sboxes_file}")
if(NOT EXISTS "${DES_SBOXES_DIR}/nonstd.c")
  message(FATAL_ERROR "No ${DES_SBOXES_DIR}/nonstd.c: run scripts/bootstrap.sh")
endif()
