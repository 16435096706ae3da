// The bitsliced DES kernel for any processor: 32 blocks in 32-bit words.
#include <cstdint>
#define BSDES_VECTOR uint32_t
#define BSDES_KERNEL kPortableKernel
#define BSDES_NAME "32-bit words"
#include "format/BitslicedDesKernel.inc"
