// The engine's additions to OGRE 1.12's unified shader header. Programs of the engine's dialect
// define USE_OGRE_FROM_FUTURE before including it; OGRE's own programs (the run-time shader
// system's, the terrain's) never do and see 1.12's header unchanged.
#if defined(USE_OGRE_FROM_FUTURE) && !defined(OGRE_HLSL) && !defined(OGRE_CG) && !defined(OGRE_METAL) && defined(OGRE_VERTEX_SHADER)
#extension GL_ARB_explicit_attrib_location : enable
#endif
@OGRE_HEADER@
// Uniform blocks are plain uniforms here, and the dialect's transpose has its GLSL name.
#define OGRE_UNIFORMS(params) params
#define transposeM(m) transpose(m)

#if defined(USE_OGRE_FROM_FUTURE) && !defined(OGRE_HLSL) && !defined(OGRE_CG) && !defined(OGRE_METAL)
// 1.12 binds vertex inputs by their OGRE names only: an input called uv would read zeros. Inputs
// of the dialect take the fixed attribute slots of their semantics instead.
#ifdef OGRE_VERTEX_SHADER
#define POSITION 0
#define BLENDWEIGHT 1
#define NORMAL 2
#define COLOR0 3
#define COLOR 3
#define COLOR1 4
#define BLENDINDICES 7
#define TEXCOORD0 8
#define TEXCOORD1 9
#define TEXCOORD2 10
#define TEXCOORD3 11
#define TEXCOORD4 12
#define TEXCOORD5 13
#define TANGENT 14
#define BINORMAL 15
#undef IN
#define IN(decl, sem) layout(location = sem) in decl;
#endif
// Samplers are uniforms; 1.12's form (a bare declaration) does not compile under Mesa.
#undef SAMPLER1D
#undef SAMPLER2D
#undef SAMPLER3D
#undef SAMPLERCUBE
#define SAMPLER1D(name, reg) uniform sampler1D name
#define SAMPLER2D(name, reg) uniform sampler2D name
#define SAMPLER3D(name, reg) uniform sampler3D name
#define SAMPLERCUBE(name, reg) uniform samplerCube name
#endif

#if defined(USE_OGRE_FROM_FUTURE) && !defined(OGRE_HLSL) && !defined(OGRE_CG) && !defined(OGRE_METAL) && defined(OGRE_FRAGMENT_SHADER)
// Programs writing two targets. Before GLSL 1.30 gl_FragData is there already; where 1.12 upgrades
// a program to 1.50 (and maps only gl_FragColor) the targets are outputs of their own.
#if __VERSION__ >= 150
#define MAIN_DECLARATION_DATA out vec4 FragData[2]; void main()
#define gl_FragData FragData
#else
#define MAIN_DECLARATION_DATA void main()
#endif
#endif
