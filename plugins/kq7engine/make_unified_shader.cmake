# Builds the engine's OgreUnifiedShader.h from the one OGRE ships (IN), run by the build: the
# additions file (ADDITIONS) wraps it, its part above the "@OGRE_HEADER@" line first (directives
# that GLSL wants before any code), the rest after; the HLSL support include is dropped, since
# OGRE's include resolver would pull it in whatever #if surrounds it.
file(READ "${IN}" text)
string(REPLACE "#include \"HLSL_SM4Support.hlsl\"\n" "" text "${text}")
string(FIND "${text}" "HLSL_SM4Support" left)
if(NOT left EQUAL -1)
  message(FATAL_ERROR "${IN}: the HLSL support include is still there")
endif()
file(READ "${ADDITIONS}" additions)
string(FIND "${additions}" "@OGRE_HEADER@\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${ADDITIONS}: no @OGRE_HEADER@ line")
endif()
string(SUBSTRING "${additions}" 0 ${at} before)
math(EXPR after_at "${at} + 14")
string(SUBSTRING "${additions}" ${after_at} -1 after)
file(WRITE "${OUT}" "${before}${text}\n${after}")
