#pragma once

namespace runtime {

// Whether this build can start threads: a browser build without them cannot, and whatever would
// run on a thread of its own runs on the main thread there.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool HAS_THREADS = false;
#else
inline constexpr bool HAS_THREADS = true;
#endif

}  // namespace runtime
