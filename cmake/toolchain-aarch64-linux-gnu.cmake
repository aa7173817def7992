# Cross build for 64-bit ARM (Raspberry Pi and other arm64 boat computers) on an amd64
# Debian machine with Debian's multiarch packages: crossbuild-essential-arm64 for the
# compiler, the :arm64 development packages of Qt 6 and GoogleTest for the target's
# headers and libraries, and the build machine's own Qt host tools (moc, uic, rcc from
# qt6-base-dev-tools, which is Multi-Arch: foreign and so serves both architectures).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_STRIP aarch64-linux-gnu-strip CACHE FILEPATH "")

# Libraries and headers of the target only; programs (the Qt tools) of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/lib/aarch64-linux-gnu /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(CMAKE_PREFIX_PATH /usr/lib/aarch64-linux-gnu/cmake)

# pkg-config, where a package is found through it, reads the target's .pc files.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} /)

# Qt's packages of the target find their tools in the build machine's Qt.
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")

# The test programs run under qemu-user (qemu-user-static). Their loader and libraries
# are the multiarch ones of libc6:arm64 and the Qt packages in /lib/aarch64-linux-gnu
# and /usr/lib/aarch64-linux-gnu, found from the root as on the target, so no library
# prefix is given (the cross libc of /usr/aarch64-linux-gnu would do for programs
# without Qt only).
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)
# The tests are listed when ctest runs them, not by running each program under qemu at
# the end of its build.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
