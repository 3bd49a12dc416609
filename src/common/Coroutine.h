#pragma once

// The C++20 coroutine library under one name on every toolchain: the web
// build's standard library (libc++ 13) still ships it as the Coroutines TS in
// <experimental/coroutine>, where clang 14 looks for it too. Code includes
// this header and names lh::coroutine_handle and lh::suspend_always.

#if __has_include(<coroutine>)
#include <coroutine>
namespace lh {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace lh
#else
#include <experimental/coroutine>
namespace lh {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace lh
#endif
