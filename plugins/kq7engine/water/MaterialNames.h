// The names the material manager's sources share: the group, the depth scheme, the materials'
// and programs' names, and the removal of a program. Included by the material manager's files.
#pragma once

#include <string>

namespace Hydrax {
namespace MaterialNames {

constexpr const char* kGroup = "Hydrax";
constexpr const char* kDepthScheme = "HydraxDepth";
constexpr const char* kMaterials[7] = {"_Hydrax_Water_Material",
                                       "_Hydrax_Depth_Material",
                                       "_Hydrax_Depth_Trans_Material",
                                       "_Hydrax_Underwater_Material",
                                       "_Hydrax_Underwater_Compositor_Material",
                                       "_Hydrax_Simple_Red_Material",
                                       "_Hydrax_Simple_Black_Material"};
// The programs of each material, vertex first; the simple colour materials' follow their names.
constexpr const char* kPrograms[5][2] = {
    {"_Hydrax_Water_VP", "_Hydrax_Water_FP"},
    {"_Hydrax_Depth_VP", "_Hydrax_Depth_FP"},
    {"_Hydrax_Depth_Trans_VP", "_Hydrax_Depth_Trans_FP"},
    {"_Hydrax_Underwater_Shader_VP", "_Hydrax_Underwater_Shader_FP"},
    {"_Hydrax_Underwater_Compositor_Shader_VP", "_Hydrax_Underwater_Compositor_Shader_FP"}};
constexpr const char* kCompositor = "_Hydrax_Underwater_Compositor_Name";
constexpr const char* kDepthTextureVP = "_Hydrax_DepthTexture_VP";
constexpr const char* kDepthTextureFP = "_Hydrax_DepthTexture_FP";
constexpr const char* kAlphaChannels[8] = {"x", "y", "z", "w", "r", "g", "b", "a"};
constexpr const char* kCausticsTexture = "Caustics.bmp";
constexpr int kCausticsFrames = 32;
constexpr double kCausticsSeconds = 1.5;

// Unloads, then removes, the two programs of a pair that exist (autodetect group).
void removeProgramPair(const std::string& vertex, const std::string& fragment);
void removeMaterialIfPresent(const std::string& name);

}  // namespace MaterialNames
}  // namespace Hydrax
