// The Newton calls the engine makes, over opaque handles of the kit's world, bodies, collisions,
// contact joints and contact materials (newton_body_calls.cpp, newton_world_calls.cpp).
#pragma once

// Declares a C interface in which the engine holds worlds, bodies, collisions, joints and
// materials only as pointers to types left incomplete here. Results come back as return values or
// through float arrays that the caller provides. Bodies in a box and polygons of a collision are
// visited by callback, with userData passed through, while a body's contacts are walked with a
// first and a next call. Setters take const handles too, so const on a body does not mean that its
// state stays the same.
struct NewtonWorld;
struct NewtonBody;
struct NewtonCollision;
struct NewtonJoint;
struct NewtonMaterial;

// Matrices are sixteen floats, rows of the body's axes then its position (Converters).
typedef void (*NewtonBodyIterator)(const NewtonBody* body, void* userData);
// userData comes first here but last in NewtonBodyIterator, so the two kinds of callback cannot
// stand in for each other.
typedef void (*NewtonCollisionIterator)(void* userData, int vertexCount, const float* faceArray, int faceId);

extern "C" {

// World.
void NewtonInvalidateCache(NewtonWorld* world);
// Takes a const world, though it is a wait and not a query.
void NewtonWaitForUpdateToFinish(const NewtonWorld* world);
// p0 and p1 are the lower and upper corners of the box.
void NewtonWorldForEachBodyInAABBDo(const NewtonWorld* world, const float* p0, const float* p1,
                                    NewtonBodyIterator callback, void* userData);

// Bodies.
void* NewtonBodyGetUserData(const NewtonBody* body);
NewtonWorld* NewtonBodyGetWorld(const NewtonBody* body);
void NewtonBodySetFreezeState(const NewtonBody* body, int state);
int NewtonBodyGetFreezeState(const NewtonBody* body);
void NewtonBodySetAutoSleep(const NewtonBody* body, int state);
int NewtonBodyGetAutoSleep(const NewtonBody* body);
void NewtonBodySetSleepState(const NewtonBody* body, int state);
int NewtonBodyGetSleepState(const NewtonBody* body);
// Vectors cross this interface as bare float pointers with no length, so the caller has to provide
// room for three values, here and in the calls below.
void NewtonBodySetCentreOfMass(const NewtonBody* body, const float* com);
void NewtonBodyGetCentreOfMass(const NewtonBody* body, float* com);
void NewtonBodySetMaterialGroupID(const NewtonBody* body, int id);
int NewtonBodyGetMaterialGroupID(const NewtonBody* body);
void NewtonBodySetOmega(const NewtonBody* body, const float* omega);
void NewtonBodyGetOmega(const NewtonBody* body, float* omega);
void NewtonBodySetVelocity(const NewtonBody* body, const float* velocity);
void NewtonBodyGetVelocity(const NewtonBody* body, float* velocity);
void NewtonBodyAddForce(const NewtonBody* body, const float* force);
void NewtonBodyAddTorque(const NewtonBody* body, const float* torque);
// The first vector is the velocity change wanted at the point, not a momentum, so the same value
// moves light and heavy bodies alike.
void NewtonBodyAddImpulse(const NewtonBody* body, const float* pointDeltaVeloc, const float* pointPosit);
void NewtonBodySetMatrix(const NewtonBody* body, const float* matrix);
void NewtonBodyGetMatrix(const NewtonBody* body, float* matrix);
// The inertia is three moments about the axes, without cross terms.
void NewtonBodyGetMassMatrix(const NewtonBody* body, float* mass, float* Ixx, float* Iyy, float* Izz);
void NewtonBodySetLinearDamping(const NewtonBody* body, float damping);
float NewtonBodyGetLinearDamping(const NewtonBody* body);
// Angular damping has one value for each axis, unlike the single linear one.
void NewtonBodySetAngularDamping(const NewtonBody* body, const float* damping);
void NewtonBodyGetAngularDamping(const NewtonBody* body, float* damping);
void NewtonBodySetContinuousCollisionMode(const NewtonBody* body, unsigned state);
int NewtonBodyGetContinuousCollisionMode(const NewtonBody* body);
NewtonCollision* NewtonBodyGetCollision(const NewtonBody* body);
NewtonJoint* NewtonBodyGetFirstContactJoint(const NewtonBody* body);
// A contact joint links two bodies, so the body is passed along to say whose contacts are being
// walked.
NewtonJoint* NewtonBodyGetNextContactJoint(const NewtonBody* body, const NewtonJoint* contactJoint);

// Contact joints.
int NewtonJointIsActive(const NewtonJoint* joint);
// The body a walk started from can be either of the two, so compare both to find the other one.
NewtonBody* NewtonJointGetBody0(const NewtonJoint* joint);
NewtonBody* NewtonJointGetBody1(const NewtonJoint* joint);

// Collisions (a body's collision carries the body's scale and placement).
void NewtonCollisionCalculateAABB(const NewtonCollision* collision, const float* matrix, float* p0, float* p1);
float NewtonConvexCollisionCalculateVolume(const NewtonCollision* collision);
// accel and alpha are outputs, the linear and the angular acceleration. They are not forces: the
// caller has to bring in mass and inertia before adding them to a body.
void NewtonConvexCollisionCalculateBuoyancyAcceleration(const NewtonCollision* collision, const float* matrix,
                                                        const float* shapeOrigin, const float* gravityVector,
                                                        const float* fluidPlane, float fluidDensity,
                                                        float fluidViscosity, float* accel, float* alpha);
void NewtonCollisionForEachPolygonDo(const NewtonCollision* collision, const float* matrix,
                                     NewtonCollisionIterator callback, void* userData);
// contact and normal are outputs; point and matrix are only read.
int NewtonCollisionPointDistance(const NewtonWorld* world, const float* point, const NewtonCollision* collision,
                                 const float* matrix, float* contact, float* normal, int threadIndex);

// Materials: the pair table of two groups, and the contact a material call reads.
void NewtonMaterialSetSurfaceThickness(const NewtonWorld* world, int id0, int id1, float thickness);
void NewtonMaterialSetDefaultElasticity(const NewtonWorld* world, int id0, int id1, float elasticCoef);
void NewtonMaterialSetDefaultSoftness(const NewtonWorld* world, int id0, int id1, float softnessCoef);
// Static friction holds a resting contact, kinetic friction slows a sliding one.
void NewtonMaterialSetDefaultFriction(const NewtonWorld* world, int id0, int id1, float staticFriction,
                                      float kineticFriction);
void NewtonMaterialSetDefaultCollidable(const NewtonWorld* world, int id0, int id1, int state);
void NewtonMaterialGetContactPositionAndNormal(const NewtonMaterial* material, const NewtonBody* body,
                                               float* position, float* normal);
float NewtonMaterialGetContactNormalSpeed(const NewtonMaterial* material);
}
