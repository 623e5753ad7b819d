// What both sides of the line and particle frame benchmark share: the sizes, the fixed frame time,
// the particle script beside this header and where its systems stand, the view and the modes the
// plain peer times. Included by line_particle_frames and plain_line_particle_frames.
#pragma once

#include <OgreColourValue.h>
#include <OgreVector.h>

namespace line_particles {

constexpr int POINTS = 10000;
constexpr int SYSTEMS = 20;
constexpr float FRAME_TIME = 1.0f / 60;
// Each side's systems run this long before they are timed, into their steady state.
constexpr float FAST_FORWARD = 2;
// The script (in the folder LINE_PARTICLE_SCRIPTS) and the one template it holds.
const char* const SCRIPT = "bench_fountain.particle";
const char* const TEMPLATE = "Bench/Fountain";
const char* const GROUP = "Bench/LineParticles";
// Both cameras stand 5 units in front of the origin.
const Ogre::Vector3 EYE(0, 0, 5);
const Ogre::ColourValue BACKGROUND(0.2f, 0.3f, 0.4f);

// Four rows of five systems across the view.
inline Ogre::Vector3 systemPosition(int i) { return Ogre::Vector3((i % 5) * 0.4f - 0.8f, (i / 5) * 0.4f - 1.0f, 0); }

// What the plain peer times, one mode a run, each named by its option.
enum Mode { LINES, PARTICLES };
const char* const MODE_OPTIONS[] = {"--lines", "--particles"};

}  // namespace line_particles
