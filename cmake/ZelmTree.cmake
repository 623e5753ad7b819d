# The default install tree in build/tree: the tree/ sources of the repository (vbq.ini, locked/
# packages) with zelmvm hard-linked beside them, so that the program finds them from its own place.
set(ZELM_TREE_DIR "${PROJECT_BINARY_DIR}/tree")
add_custom_target(zelm_tree ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${PROJECT_SOURCE_DIR}/tree" "${ZELM_TREE_DIR}"
  COMMAND ${CMAKE_COMMAND} -E rm -f "${ZELM_TREE_DIR}/zelmvm"
  COMMAND ${CMAKE_COMMAND} -E create_hardlink $<TARGET_FILE:zelmvm> "${ZELM_TREE_DIR}/zelmvm"
  DEPENDS zelmvm
  COMMENT "Install tree in ${ZELM_TREE_DIR}")
