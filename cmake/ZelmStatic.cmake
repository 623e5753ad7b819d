# Libraries linked from their Debian archive (.a) instead of their shared object: their code then
# needs no symbol lookups by the dynamic loader at every start, which for a large C++ library with
# thousands of exported symbols costs more than the rest of the boot. Used by the plugins' lists.
#
#   zelm_static_library(TARGET pkg-config-module archive-file [EXTRA lib...])
#
# makes the imported target TARGET: the module's include folders and flags, the archive, and EXTRA
# libraries that the archive needs (what the shared object would have brought itself).
find_package(PkgConfig REQUIRED)

function(zelm_static_library target module archive)
  cmake_parse_arguments(ARG "" "" "EXTRA" ${ARGN})
  pkg_check_modules(${target}_PC REQUIRED ${module})
  find_library(${target}_ARCHIVE NAMES ${archive} HINTS ${${target}_PC_LIBRARY_DIRS} REQUIRED NO_CACHE)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} INTERFACE ${${target}_PC_INCLUDE_DIRS})
  target_compile_options(${target} INTERFACE ${${target}_PC_CFLAGS_OTHER})
  target_link_libraries(${target} INTERFACE ${${target}_ARCHIVE} ${ARG_EXTRA})
endfunction()
