# kestro_sodium: libsodium for the update signatures (Ed25519, BLAKE2b, scrypt)
# and SHA-256. Natively Debian's libsodium-dev; for Windows the static library
# that scripts/build-libsodium-win64.sh cross-builds from Debian's source package
# into a cache outside the work tree.
if(TARGET kestro_sodium)
  return()
endif()
if(KESTRO_WINDOWS)
  if(DEFINED ENV{KESTRO_LIBSODIUM_CACHE})
    set(kestro_default_libsodium_cache "$ENV{KESTRO_LIBSODIUM_CACHE}")
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(kestro_default_libsodium_cache "$ENV{XDG_CACHE_HOME}/kestro/libsodium")
  else()
    set(kestro_default_libsodium_cache "$ENV{HOME}/.cache/kestro/libsodium")
  endif()
  set(KESTRO_LIBSODIUM_CACHE "${kestro_default_libsodium_cache}" CACHE PATH
      "Cache of Debian's libsodium source package and its Windows build")
  if(KESTRO_WINDOWS_X86)
    set(kestro_sodium_arch i686)
    set(kestro_sodium_dir "${KESTRO_LIBSODIUM_CACHE}/win32")
  else()
    set(kestro_sodium_arch x86_64)
    set(kestro_sodium_dir "${KESTRO_LIBSODIUM_CACHE}/win64")
  endif()
  if(NOT EXISTS "${kestro_sodium_dir}/.done")
    message(STATUS "libsodium: building it for Windows (${kestro_sodium_arch}) into ${KESTRO_LIBSODIUM_CACHE}")
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env "KESTRO_LIBSODIUM_CACHE=${KESTRO_LIBSODIUM_CACHE}"
              ${CMAKE_SOURCE_DIR}/scripts/build-libsodium-win64.sh --arch ${kestro_sodium_arch}
      RESULT_VARIABLE kestro_sodium_result)
    if(NOT kestro_sodium_result EQUAL 0 OR NOT EXISTS "${kestro_sodium_dir}/.done")
      message(FATAL_ERROR "The updater needs libsodium for Windows: scripts/build-libsodium-win64.sh failed "
                          "(it fetches Debian's source package with apt-get source).")
    endif()
  endif()
  add_library(kestro_sodium STATIC IMPORTED GLOBAL)
  set_target_properties(kestro_sodium PROPERTIES
    IMPORTED_LOCATION "${kestro_sodium_dir}/lib/libsodium.a"
    INTERFACE_INCLUDE_DIRECTORIES "${kestro_sodium_dir}/include"
    INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC)
  # randombytes uses the system's generator (RtlGenRandom).
  target_link_libraries(kestro_sodium INTERFACE advapi32)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(KESTRO_LIBSODIUM REQUIRED IMPORTED_TARGET libsodium)
  add_library(kestro_sodium INTERFACE IMPORTED GLOBAL)
  target_link_libraries(kestro_sodium INTERFACE PkgConfig::KESTRO_LIBSODIUM)
endif()
