// The OpenAL Soft calls of the audio kit, taken from the library at their first call: a program that
// never makes a sound does not load OpenAL, nor the sound servers' libraries it needs, at every
// start. Called by the kit under OpenAL's own names and declarations (its EFX and loopback
// extensions included); without the library no device opens, as when the system has none, and no
// device is listed.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include "kits/lazy_library/lazy_library.h"

// Gives the program its own definitions of the OpenAL functions in the list below, each passing
// its arguments on to the function of the same name in the library that ZELM_OPENAL_SONAME names.
// A call from the kit, such as alGenSources in Source::open, lands here first. If the library
// cannot be loaded, a function with a result returns the last argument of its entry, picked so
// that the caller's ordinary failure branch runs. The macros are variadic so that an entry passes
// through whole: each parenthesised list counts as one macro argument, however many commas it
// holds.
#define OPENAL_FORWARD(...) LAZY_FORWARD(ZELM_OPENAL_SONAME, __VA_ARGS__)
// The void form takes no fallback, as there is nothing to return. After a failed load such a call
// leaves its output parameters unwritten, so callers set them beforehand: Source::update starts
// processed at 0 and state at AL_STOPPED before alGetSourcei. The failure shows only in a later
// alGetError, whose fallback is AL_INVALID_OPERATION and not AL_NO_ERROR. In Source::open this
// fails the check after alGenSources, so source_ becomes 0, isValid gives false and play2d returns
// false.
#define OPENAL_FORWARD_VOID(...) LAZY_FORWARD_VOID(ZELM_OPENAL_SONAME, __VA_ARGS__)

extern "C" {

// An entry holds the return type (not in the void form), the name, the parameters, the same
// parameters as bare arguments, and the fallback. Name and types must agree with the AL headers,
// since a C function cannot be declared again with other parameters. The order of the bare
// arguments matters too: value1 and value2 of alSource3f swapped would still compile and move the
// sound. Fallbacks suit the result: nullptr for a device, context or string, false for the alIs
// queries and for alcMakeContextCurrent. Users of alcGetString must therefore expect null.
OPENAL_FORWARD_VOID(alAuxiliaryEffectSloti, (ALuint effectslot, ALenum param, ALint iValue),
                    (effectslot, param, iValue))
OPENAL_FORWARD_VOID(alBufferData, (ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei freq),
                    (buffer, format, data, size, freq))
OPENAL_FORWARD_VOID(alDeleteAuxiliaryEffectSlots, (ALsizei n, const ALuint* effectslots), (n, effectslots))
OPENAL_FORWARD_VOID(alDeleteBuffers, (ALsizei n, const ALuint* buffers), (n, buffers))
OPENAL_FORWARD_VOID(alDeleteEffects, (ALsizei n, const ALuint* effects), (n, effects))
OPENAL_FORWARD_VOID(alDeleteFilters, (ALsizei n, const ALuint* filters), (n, filters))
OPENAL_FORWARD_VOID(alDeleteSources, (ALsizei n, const ALuint* sources), (n, sources))
OPENAL_FORWARD_VOID(alDistanceModel, (ALenum distanceModel), (distanceModel))
OPENAL_FORWARD_VOID(alEffectf, (ALuint effect, ALenum param, ALfloat flValue), (effect, param, flValue))
OPENAL_FORWARD_VOID(alEffectfv, (ALuint effect, ALenum param, const ALfloat* pflValues), (effect, param, pflValues))
OPENAL_FORWARD_VOID(alEffecti, (ALuint effect, ALenum param, ALint iValue), (effect, param, iValue))
OPENAL_FORWARD_VOID(alFilterf, (ALuint filter, ALenum param, ALfloat flValue), (filter, param, flValue))
OPENAL_FORWARD_VOID(alFilteri, (ALuint filter, ALenum param, ALint iValue), (filter, param, iValue))
OPENAL_FORWARD_VOID(alGenAuxiliaryEffectSlots, (ALsizei n, ALuint* effectslots), (n, effectslots))
OPENAL_FORWARD_VOID(alGenBuffers, (ALsizei n, ALuint* buffers), (n, buffers))
OPENAL_FORWARD_VOID(alGenEffects, (ALsizei n, ALuint* effects), (n, effects))
OPENAL_FORWARD_VOID(alGenFilters, (ALsizei n, ALuint* filters), (n, filters))
OPENAL_FORWARD_VOID(alGenSources, (ALsizei n, ALuint* sources), (n, sources))
OPENAL_FORWARD_VOID(alGetBufferi, (ALuint buffer, ALenum param, ALint* value), (buffer, param, value))
OPENAL_FORWARD(ALenum, alGetError, (), (), AL_INVALID_OPERATION)
OPENAL_FORWARD_VOID(alGetSourcei, (ALuint source, ALenum param, ALint* value), (source, param, value))
OPENAL_FORWARD(ALboolean, alIsAuxiliaryEffectSlot, (ALuint effectslot), (effectslot), AL_FALSE)
OPENAL_FORWARD(ALboolean, alIsEffect, (ALuint effect), (effect), AL_FALSE)
OPENAL_FORWARD(ALboolean, alIsFilter, (ALuint filter), (filter), AL_FALSE)
OPENAL_FORWARD_VOID(alListener3f, (ALenum param, ALfloat value1, ALfloat value2, ALfloat value3),
                    (param, value1, value2, value3))
OPENAL_FORWARD_VOID(alListenerf, (ALenum param, ALfloat value), (param, value))
OPENAL_FORWARD_VOID(alListenerfv, (ALenum param, const ALfloat* values), (param, values))
OPENAL_FORWARD_VOID(alSource3f, (ALuint source, ALenum param, ALfloat value1, ALfloat value2, ALfloat value3),
                    (source, param, value1, value2, value3))
OPENAL_FORWARD_VOID(alSource3i, (ALuint source, ALenum param, ALint value1, ALint value2, ALint value3),
                    (source, param, value1, value2, value3))
OPENAL_FORWARD_VOID(alSourcePause, (ALuint source), (source))
OPENAL_FORWARD_VOID(alSourcePlay, (ALuint source), (source))
OPENAL_FORWARD_VOID(alSourceQueueBuffers, (ALuint source, ALsizei nb, const ALuint* buffers), (source, nb, buffers))
OPENAL_FORWARD_VOID(alSourceStop, (ALuint source), (source))
OPENAL_FORWARD_VOID(alSourceUnqueueBuffers, (ALuint source, ALsizei nb, ALuint* buffers), (source, nb, buffers))
OPENAL_FORWARD_VOID(alSourcef, (ALuint source, ALenum param, ALfloat value), (source, param, value))
OPENAL_FORWARD_VOID(alSourcei, (ALuint source, ALenum param, ALint value), (source, param, value))
OPENAL_FORWARD(ALCboolean, alcCaptureCloseDevice, (ALCdevice * device), (device), ALC_FALSE)
OPENAL_FORWARD(ALCdevice*, alcCaptureOpenDevice,
               (const ALCchar* devicename, ALCuint frequency, ALCenum format, ALCsizei buffersize),
               (devicename, frequency, format, buffersize), nullptr)
OPENAL_FORWARD_VOID(alcCaptureSamples, (ALCdevice * device, ALCvoid* buffer, ALCsizei samples),
                    (device, buffer, samples))
OPENAL_FORWARD_VOID(alcCaptureStart, (ALCdevice * device), (device))
OPENAL_FORWARD_VOID(alcCaptureStop, (ALCdevice * device), (device))
OPENAL_FORWARD(ALCboolean, alcCloseDevice, (ALCdevice * device), (device), ALC_FALSE)
OPENAL_FORWARD(ALCcontext*, alcCreateContext, (ALCdevice * device, const ALCint* attrlist), (device, attrlist), nullptr)
OPENAL_FORWARD_VOID(alcDestroyContext, (ALCcontext * context), (context))
OPENAL_FORWARD_VOID(alcGetIntegerv, (ALCdevice * device, ALCenum param, ALCsizei size, ALCint* values),
                    (device, param, size, values))
OPENAL_FORWARD(const ALCchar*, alcGetString, (ALCdevice * device, ALCenum param), (device, param), nullptr)
OPENAL_FORWARD(ALCboolean, alcIsExtensionPresent, (ALCdevice * device, const ALCchar* extname), (device, extname),
               ALC_FALSE)
OPENAL_FORWARD(ALCdevice*, alcLoopbackOpenDeviceSOFT, (const ALCchar* deviceName), (deviceName), nullptr)
OPENAL_FORWARD(ALCboolean, alcMakeContextCurrent, (ALCcontext * context), (context), ALC_FALSE)
OPENAL_FORWARD(ALCdevice*, alcOpenDevice, (const ALCchar* devicename), (devicename), nullptr)
OPENAL_FORWARD_VOID(alcRenderSamplesSOFT, (ALCdevice * device, ALCvoid* buffer, ALCsizei samples),
                    (device, buffer, samples))

}  // extern "C"
