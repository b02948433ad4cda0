#pragma once
// Whether this test program is built with the address sanitizer, which reserves far more address
// space than any cap leaves a program and runs several times slower than the release build.

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
constexpr bool addressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool addressSanitizer = false;
#endif
