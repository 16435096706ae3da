// The bitsliced DES kernel on AVX2: 256 blocks. Compiled with -mavx2 and
// only called where the processor and the system have it
// (format/BitslicedDes.cpp).
#include <cstdint>
typedef uint32_t BsdesAvx2Vector __attribute__((vector_size(32)));
#define BSDES_VECTOR BsdesAvx2Vector
#define BSDES_KERNEL kAvx2Kernel
#define BSDES_NAME "AVX2"
#include "format/BitslicedDesKernel.inc"
