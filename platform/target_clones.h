// Functions compiled for several instruction sets, the best one picked at load time (GCC's
// target_clones). Not under the thread sanitizer: its runtime is not ready when the loader
// runs the resolvers, and the program would crash before main.
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define ZX_TARGET_CLONES(...) __attribute__((target_clones(__VA_ARGS__)))
#else
#define ZX_TARGET_CLONES(...)
#endif
