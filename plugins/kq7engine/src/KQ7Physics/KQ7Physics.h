// The scene's physics: its world (KQ7PhysicWorld.h), materials and their pairs, node bodies
// (KQ7Body.h), their collision shapes (KQ7Shape.h), the joints between bodies and the vehicles.
#pragma once

#include "KQ7Body.h"
#include "KQ7BallAndSocketContraint.h"
#include "KQ7HingeContraint.h"
#include "KQ7PhysicContraint.h"
#include "KQ7PhysicMaterialID.h"
#include "KQ7PhysicMaterialPair.h"
#include "KQ7PhysicWorld.h"
#include "KQ7Shape.h"
#include "KQ7SliderContraint.h"
#include "KQ7VehicleContraint.h"
