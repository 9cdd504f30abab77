# Cross-compiles the game's core for the browser: Debian's clang 14 for
# wasm32-wasi against wasi-libc and libc++ for wasm (tools/install-deps web).
# Debian's clang finds their headers and libraries for this target itself.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

find_program(JATSI_WASM_CLANGXX NAMES clang++-14 clang++ REQUIRED)
set(CMAKE_CXX_COMPILER ${JATSI_WASM_CLANGXX})
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)

# libc++ for wasm is built without exceptions.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")

# Nothing of the build machine's own libraries or packages is for this target.
set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
