# Sourced by the sanitizer scripts: how AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer report in ./build-fuzz (any report ends the process with an
# error), and how that build is configured.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
# Qt's JPEG plugin pulls in libjpeg, which has thread-local storage. Loaded later by dlopen, its
# block is allocated on demand, and the leak checker of this clang (14) takes a header it
# guesses at in front of that block for the block's bounds, reads garbage and crashes at exit
# ("Tracer caught signal 11"). Loaded at start its storage is static, which the checker knows.
jpeg_library=/usr/lib/x86_64-linux-gnu/libjpeg.so.62
if [ -e "$jpeg_library" ]; then
  export LD_PRELOAD="$jpeg_library${LD_PRELOAD:+:$LD_PRELOAD}"
fi

# Configures the sanitizer build in ./build-fuzz (warnings are errors when CI=true).
configure_sanitizer_build() {
  CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKEDLO_FUZZ=ON \
    -DSKEDLO_WERROR="$([ "${CI:-}" = true ] && echo ON || echo OFF)" >/dev/null
}
