# Plugins: each is an object library whose objects are linked straight into its program (zelmvm
# unless PROGRAM names another), so that the loader's weak references to its entry points resolve;
# an archive would leave them null. `name_test.cpp` files beside its sources make up its test
# program, labelled zelm_plugins (or LABEL).
#
#   zelm_plugin(NAME [DIRS dir...] [SOURCES file...] [PACKAGES debian-package...] [LIBS lib...]
#               [PROGRAM program] [LABEL label])
#
# Every Debian package a plugin needs must stand in tools/packages.txt, which the set-up installs
# before anything is configured; configuration stops with a message when one is missing.
set(ZELM_PLUGINS "" CACHE INTERNAL "")
set(ZELM_PLUGIN_PROGRAMS "" CACHE INTERNAL "")
file(STRINGS "${PROJECT_SOURCE_DIR}/tools/packages.txt" ZELM_DEBIAN_PACKAGES)

function(zelm_plugin name)
  cmake_parse_arguments(ARG "" "PROGRAM;LABEL" "DIRS;SOURCES;PACKAGES;LIBS" ${ARGN})
  if(NOT ARG_PROGRAM)
    set(ARG_PROGRAM zelmvm)
  endif()
  if(NOT ARG_LABEL)
    set(ARG_LABEL zelm_plugins)
  endif()
  foreach(pkg IN LISTS ARG_PACKAGES)
    if(NOT pkg IN_LIST ZELM_DEBIAN_PACKAGES)
      message(FATAL_ERROR "plugin ${name} needs the Debian package ${pkg}: add it to tools/packages.txt")
    endif()
  endforeach()
  set(sources ${ARG_SOURCES})
  set(tests "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp")
    foreach(file IN LISTS found)
      if(file MATCHES "_test\\.cpp$")
        list(APPEND tests "${file}")
      else()
        list(APPEND sources "${file}")
      endif()
    endforeach()
  endforeach()
  add_library(${name} OBJECT ${sources})
  target_include_directories(${name} PUBLIC ${ARG_DIRS} "${PROJECT_SOURCE_DIR}/vm/kernel5/src"
                                            "${PROJECT_SOURCE_DIR}/plugins/support/src")
  target_link_libraries(${name} PUBLIC Threads::Threads ${ARG_LIBS})
  set(ZELM_PLUGINS ${ZELM_PLUGINS} ${name} CACHE INTERNAL "")
  set_property(GLOBAL PROPERTY ZELM_PLUGIN_PROGRAM_${name} ${ARG_PROGRAM})
  if(NOT ARG_PROGRAM IN_LIST ZELM_PLUGIN_PROGRAMS)
    set(ZELM_PLUGIN_PROGRAMS ${ZELM_PLUGIN_PROGRAMS} ${ARG_PROGRAM} CACHE INTERNAL "")
  endif()
  if(ZELM_TESTS AND tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} zelm_plugin_testsupport GTest::gtest_main)
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${ARG_LABEL})
  endif()
endfunction()

# Links every plugin into its program; programs other than zelmvm are made here from the same entry.
function(zelm_link_plugins)
  foreach(program IN LISTS ZELM_PLUGIN_PROGRAMS)
    if(NOT TARGET ${program})
      add_executable(${program} "${PROJECT_SOURCE_DIR}/vm/kernel5/src/main.cpp")
      target_link_libraries(${program} PRIVATE zelm_runtime)
    endif()
  endforeach()
  foreach(plugin IN LISTS ZELM_PLUGINS)
    get_property(program GLOBAL PROPERTY ZELM_PLUGIN_PROGRAM_${plugin})
    target_link_libraries(${program} PRIVATE ${plugin})
  endforeach()
endfunction()

# Links the plugins of zelmvm into another program that must see the same natives.
function(zelm_link_zelmvm_plugins target)
  foreach(plugin IN LISTS ZELM_PLUGINS)
    get_property(program GLOBAL PROPERTY ZELM_PLUGIN_PROGRAM_${plugin})
    if(program STREQUAL "zelmvm")
      target_link_libraries(${target} PRIVATE ${plugin})
    endif()
  endforeach()
endfunction()
