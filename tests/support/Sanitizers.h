// tests/support/Sanitizers.h
// Whether the tests run under the sanitizers, whose run-time checks open
// descriptors of their own (so a test that takes every descriptor cannot run).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QUARVIX_UNDER_SANITIZERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARVIX_UNDER_SANITIZERS 1
#endif
#endif
#ifndef QUARVIX_UNDER_SANITIZERS
#define QUARVIX_UNDER_SANITIZERS 0
#endif
