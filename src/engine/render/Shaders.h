#pragma once
#include <string>

// GLSL 3.30 sources of the renderer's programs.
namespace engine::shaders {

// Sky gradient and fog, shared by every lit program.
extern const char* const kAtmosphere;

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kWaterVertex;
extern const char* const kWaterFragment;
extern const char* const kBillboardVertex;
extern const char* const kBillboardFragment;
extern const char* const kTextVertex;
extern const char* const kTextFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

// "#version 330 core" + the atmosphere functions + `body`.
std::string WithAtmosphere(const char* body);
// "#version 330 core" + `defines` (lines of #define) + `body`.
std::string WithDefines(const char* defines, const char* body);

}  // namespace engine::shaders
