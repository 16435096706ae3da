# Static i686 libraries built by scripts/bootstrap.sh into a cache outside the
# repository; its deps.cmake names where.
if(NOT CORVANA_DEPS_FILE)
  if(DEFINED ENV{CORVANA_DEPS})
    set(CORVANA_DEPS_FILE "$ENV{CORVANA_DEPS}/deps.cmake")
  else()
    set(CORVANA_DEPS_FILE "$ENV{HOME}/.cache/corvana-setup-deps/deps.cmake")
  endif()
endif()
if(NOT EXISTS "${CORVANA_DEPS_FILE}")
  message(FATAL_ERROR "No ${CORVANA_DEPS_FILE}: run scripts/bootstrap.sh first")
endif()
include("${CORVANA_DEPS_FILE}")
# configure again when the bootstrap names other builds
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CORVANA_DEPS_FILE}")

# The settings Crypto++ was built with that its users must share (they change
# inline code and the layout of aligned state in its headers) come with the
# deps file. A deps file that names none is older: its library was built with
# CRYPTOPP_DISABLE_ASM.
if(NOT DEFINED CRYPTOPP_DEFINITIONS)
  set(CRYPTOPP_DEFINITIONS CRYPTOPP_DISABLE_ASM)
endif()
add_library(corvana::cryptopp STATIC IMPORTED)
set_target_properties(corvana::cryptopp PROPERTIES
  IMPORTED_LOCATION "${CRYPTOPP_ROOT}/lib/libcryptopp.a"
  INTERFACE_INCLUDE_DIRECTORIES "${CRYPTOPP_ROOT}/include"
  INTERFACE_COMPILE_DEFINITIONS "CRYPTOPP_ENABLE_NAMESPACE_WEAK=1;${CRYPTOPP_DEFINITIONS}")

add_library(corvana::minizip STATIC IMPORTED)
set_target_properties(corvana::minizip PROPERTIES
  IMPORTED_LOCATION "${MINIZIP_ROOT}/lib/libminizip.a"
  INTERFACE_INCLUDE_DIRECTORIES "${MINIZIP_ROOT}/include")

if(NOT LIBDEFLATE_ROOT)
  message(FATAL_ERROR "${CORVANA_DEPS_FILE} names no libdeflate: run scripts/bootstrap.sh")
endif()
add_library(corvana::libdeflate STATIC IMPORTED)
set_target_properties(corvana::libdeflate PROPERTIES
  IMPORTED_LOCATION "${LIBDEFLATE_ROOT}/lib/libdeflate.a"
  INTERFACE_INCLUDE_DIRECTORIES "${LIBDEFLATE_ROOT}/include")

find_package(GTest REQUIRED CONFIG)
