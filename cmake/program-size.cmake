# Windows tree: flags that keep the programs a user gets small.
# - Our own code is compiled for size (-Os): setup.exe spends its time in
#   Crypto++, zlib and the file system, which keep -O2 (scripts/bootstrap.sh).
#   UnzDll.dll keeps -O2 for its byte-wise zip decryption loop, in
#   ZipMember.cpp (added after these flags where UnzDll is defined).
# - Every function and datum in a section of its own, and --gc-sections: the
#   linker drops sections that nothing refers to. (For C++ code the table of
#   unwind information refers to every function, so mostly data goes; the
#   large savings come from keeping unused object files out of the link.)
# scripts/bench.sh prints the sizes.
set(CMAKE_C_FLAGS_RELEASE "-Os -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections)

# setup.exe and UnzDll.dll: no text (and no demangler) for an uncaught
# exception, see system/TerminateQuietly.cpp; the C++ library's range and
# argument errors without its reference-counted string, see
# system/LibraryErrors.cpp and LibrarySystemError.cpp. Called where both
# programs exist.
function(corvana_lean_runtime)
  foreach(t ${ARGN})
    target_sources(${t} PRIVATE ${CMAKE_SOURCE_DIR}/system/TerminateQuietly.cpp
                                ${CMAKE_SOURCE_DIR}/system/LibraryErrors.cpp
                                ${CMAKE_SOURCE_DIR}/system/LibrarySystemError.cpp)
  endforeach()
endfunction()

# std::string members compiled where used, see cmake/string-members.h.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/string-members.h>")
