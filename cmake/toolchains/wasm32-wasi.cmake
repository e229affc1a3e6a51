# Cross build for WebAssembly (wasm32-wasi) with Debian's clang 14 and its
# wasi-libc and libc++ for wasm32 (packages clang, lld-14, llvm-14,
# wasi-libc, libc++-14-dev-wasm32, libc++abi-14-dev-wasm32,
# libclang-rt-14-dev-wasm32).
# The web front end builds the engine and its bindings with this file, from
# the same targets and with the same warnings as every other build.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

find_program(CMAKE_CXX_COMPILER NAMES clang++-14 clang++ REQUIRED)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)

# LLVM's archiver and its index: binutils' ar, CMake's default, writes no
# symbol index of wasm32 objects, and wasm-ld refuses such an archive.
find_program(TESSARIN_LLVM_AR NAMES llvm-ar-14 llvm-ar)
find_program(TESSARIN_LLVM_RANLIB NAMES llvm-ranlib-14 llvm-ranlib)
if(NOT TESSARIN_LLVM_AR OR NOT TESSARIN_LLVM_RANLIB)
  message(FATAL_ERROR "No llvm-ar-14 or llvm-ranlib-14 for the wasm32 archives: install llvm-14")
endif()
set(CMAKE_AR ${TESSARIN_LLVM_AR} CACHE FILEPATH "The archiver of wasm32 objects" FORCE)
set(CMAKE_RANLIB ${TESSARIN_LLVM_RANLIB} CACHE FILEPATH "The index of wasm32 archives" FORCE)
set(TESSARIN_WASI_SYSROOT /usr CACHE PATH "Where include/wasm32-wasi and lib/wasm32-wasi are")
if(NOT EXISTS ${TESSARIN_WASI_SYSROOT}/lib/wasm32-wasi/libc++.a)
  message(FATAL_ERROR "No libc++ for wasm32-wasi in ${TESSARIN_WASI_SYSROOT}: install wasi-libc, "
                      "libc++-14-dev-wasm32, libc++abi-14-dev-wasm32 and libclang-rt-14-dev-wasm32")
endif()
set(CMAKE_SYSROOT ${TESSARIN_WASI_SYSROOT})

# No exceptions in WebAssembly here; -O2, which makes a smaller module than -O3.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of the Release build")

set(CMAKE_FIND_ROOT_PATH ${TESSARIN_WASI_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
