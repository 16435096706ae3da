// The bitsliced DES kernel on SSE2: 128 blocks. Compiled with -msse2 and
// only called where the processor has it (format/BitslicedDes.cpp).
#include <cstdint>
typedef uint32_t BsdesSse2Vector __attribute__((vector_size(16)));
#define BSDES_VECTOR BsdesSse2Vector
#define BSDES_KERNEL kSse2Kernel
#define BSDES_NAME "SSE2"
#include "format/BitslicedDesKernel.inc"
