# zelm_search_first(target): the libraries whose own symbols make up most of the dynamic loader's
# lookups named first by the program, so that they come first in the order the loader searches every
# library for each symbol. The BLAS behind OpenCV's LAPACK binds some fourteen thousand of its own
# symbols, which the loader otherwise found only after walking some eighty libraries, and defines
# none of the C and C++ run-times' symbols, which come next: what nearly every library calls. Each
# group keeps the order the loader had already, so each symbol still binds to the same definition.
# After them the engine's and the windows' own libraries, which the plugins link anyway and which
# define most of what is left: ahead of them stood only libraries that define none of their
# symbols, apart from copies of OGRE's type descriptions and of inline standard functions that
# OGRE's other libraries also hold, which now bind to OGRE's main library's copy, one as good as
# another. The sanitizers' run-time must come first: left alone there.
function(zelm_search_first target)
  if(ZELM_SANITIZE OR ZELM_FUZZ)
    return()
  endif()
  set(first "")
  find_file(ZELM_LIBBLAS libblas.so.3 PATHS "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}" NO_DEFAULT_PATH)
  find_file(ZELM_LIBLAPACK liblapack.so.3 PATHS "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}" NO_DEFAULT_PATH)
  if(ZELM_LIBBLAS AND ZELM_LIBLAPACK)
    list(APPEND first -l:liblapack.so.3 -l:libblas.so.3)
    # Debian's OpenBLAS provides both through one library of its own, the one that holds the code.
    file(REAL_PATH "${ZELM_LIBBLAS}" blas)
    get_filename_component(blas_dir "${blas}" DIRECTORY)
    if(EXISTS "${blas_dir}/libopenblas.so.0")
      list(APPEND first "${blas_dir}/libopenblas.so.0")
    endif()
  endif()
  list(APPEND first -lstdc++ -l:libm.so.6 -lgcc_s -l:libc.so.6)
  foreach(name OgreMain OgreOverlay OgreRTShaderSystem dbus-1 X11 OgreTerrain)
    find_library(ZELM_SEARCH_${name} ${name})
    if(ZELM_SEARCH_${name})
      list(APPEND first "${ZELM_SEARCH_${name}}")
    endif()
  endforeach()
  list(JOIN first " " libraries)
  target_link_options(${target} PRIVATE "SHELL:-Wl,--push-state,--no-as-needed ${libraries} -Wl,--pop-state")
endfunction()
