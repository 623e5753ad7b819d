// The whole physics kit: world, bodies, collisions, materials and contacts, ray casts, tools, the
// debugger, the joints, the vehicle and the Newton calls.
#pragma once

#include "Newton.h"
#include "ogrenewt_body.h"
#include "ogrenewt_collision.h"
#include "ogrenewt_debugger.h"
#include "ogrenewt_joint.h"
#include "ogrenewt_material.h"
#include "ogrenewt_raycast.h"
#include "ogrenewt_tools.h"
#include "ogrenewt_vehicle.h"
#include "ogrenewt_world.h"
