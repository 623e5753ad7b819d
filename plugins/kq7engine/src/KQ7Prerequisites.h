// The headers every engine file builds on (OGRE, its run-time shader system, SDL), compiled once
// as the plugin's precompiled header.
#pragma once

#include <Ogre.h>
#include <OgreRTShaderSystem.h>
#include <OgreOverlaySystem.h>
#include <OgreMeshLodGenerator.h>
#include <SDL.h>

#include <any>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>
