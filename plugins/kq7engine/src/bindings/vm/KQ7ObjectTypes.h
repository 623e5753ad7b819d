// Registration of the engine's object types and buffer events (KQ7ObjectTypes.cpp), called once by
// the plugin entry at load in this order; the buffer events' numbers.
#pragma once

namespace KQ7 {

extern int BUFFER_PRE_RENDER_EVENT;
extern int BUFFER_POST_RENDER_EVENT;
extern int BUFFER_STEREO_UPDATE_PARAMS_EVENT;
extern int BUFFER_STEREO_UPDATED_EVENT;
extern int BUFFER_STEREO_BEFORE_UPDATE_EVENT;

// The fourteen types, in their order, each with its reflex count and destroy callback.
void RegisterObjectTypes();
// The five buffer events and the entities' loaded event, each bound to its handler.
void RegisterBufferEvents();

}  // namespace KQ7
