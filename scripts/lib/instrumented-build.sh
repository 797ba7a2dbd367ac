# Sourced by scripts/fuzz and scripts/sanitize: configures the clang build in which every library carries
# coverage instrumentation, AddressSanitizer and UndefinedBehaviorSanitizer (TAVRIN_FUZZ=ON). The fuzz targets
# and the sanitized tests of the rules libraries share it, so those libraries are compiled once for both.
# Sets `build` to its folder: build-fuzz/, or $TAVRIN_FUZZ_BUILD_DIR.
build=${TAVRIN_FUZZ_BUILD_DIR:-$root/build-fuzz}
# Sanitizers of the build: AddressSanitizer and UndefinedBehaviorSanitizer unless the caller sets another list
# (scripts/fuzz --fast builds with "undefined" alone in a folder of its own).
sanitizers=address,undefined
configure_instrumented_build() {
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    # As scripts/build: ccache may reuse results built with the precompiled headers.
    export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    # Line tables are all a sanitizer's or libFuzzer's report needs to name file and line; full debug
    # information costs an eighth more compile time.
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
        -DTAVRIN_FUZZ=ON -DTAVRIN_FUZZ_SANITIZERS="$sanitizers" -DTAVRIN_WERROR=OFF -DBUILD_TESTING=ON -DTAVRIN_BENCH=OFF "${launcher[@]}" >/dev/null
}
