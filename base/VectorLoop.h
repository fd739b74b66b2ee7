// base/VectorLoop.h
// Whole-line loops that the compiler builds for several instruction sets.
#pragma once

// NOTE: the whole-line loops are plain enough for the compiler to vectorise,
// but only with byte shuffles that the x86-64 baseline lacks; GCC builds each
// once for each of a few instruction sets and picks one when the program
// starts.
// (Not under the sanitizers, whose run time does not meet such functions.)
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) &&                             \
    !defined(__SANITIZE_ADDRESS__)
#define QUARVIX_VECTOR_LOOP                                                                        \
    __attribute__((target_clones("avx2", "ssse3", "default"), optimize("O3")))
#else
#define QUARVIX_VECTOR_LOOP
#endif
