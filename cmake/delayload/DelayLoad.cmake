# Libraries that are not "known DLLs" of Windows (version.dll, wininet.dll,
# msimg32.dll, wintrust.dll, crypt32.dll) would be looked for in the
# program's folder by the loader before any of our code runs, so setup.exe
# never imports them directly:
# cmake/delayload/DelayImports.cpp defines the import slots of the functions
# we use and loads each library by its full path in the system directory on
# the first call. (dlltool's --output-delaylib libraries are not used: with
# the GNU linker of this toolchain the call stubs of single-function members
# were dropped and the first call jumped to address 0.)
#
# The libraries the first page does not need (ole32, oleaut32, shell32,
# shlwapi) are loaded the same way on their first call, after the window
# shows: their import slots are here as well.
#
# corvana_system, the lowest layer, carries the slots, so every library
# above it finds them; nothing links -lversion, -lwininet, -lmsimg32,
# -lwintrust, -lcrypt32, -lole32, -loleaut32, -lshell32 or -lshlwapi (the
# toolchain's default libraries come after every layer, so the slots are
# found first).
target_sources(corvana_system PRIVATE ${CMAKE_SOURCE_DIR}/cmake/delayload/DelayImports.cpp)
