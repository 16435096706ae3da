# Windows tree: the linker keeps only what the programs use. Every function
# and every datum gets a section of its own (ours and, through
# scripts/bootstrap.sh, Crypto++'s and minizip's), and --gc-sections drops
# the sections nothing refers to. scripts/bench.sh prints the sizes.
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections)
