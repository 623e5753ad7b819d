// The espeak-ng and libsoxr functions the voice kit calls, taken from the libraries at their first
// call: a program that never speaks does not load them, nor the OpenMP run-time libsoxr needs, at
// every start. Called by piper_espeak.cpp under the libraries' own names, with their own
// declarations.
#include <espeak-ng/speak_lib.h>
#include <soxr.h>

#include "kits/lazy_library/lazy_library.h"

#define ESPEAK_FORWARD(...) LAZY_FORWARD("libespeak-ng.so.1", __VA_ARGS__)
#define SOXR_FORWARD(...) LAZY_FORWARD("libsoxr.so.0", __VA_ARGS__)

extern "C" {

ESPEAK_FORWARD(int, espeak_Initialize, (espeak_AUDIO_OUTPUT output, int length, const char* path, int options),
               (output, length, path, options), EE_INTERNAL_ERROR)
ESPEAK_FORWARD(espeak_ERROR, espeak_SetParameter, (espeak_PARAMETER parameter, int value, int relative),
               (parameter, value, relative), EE_INTERNAL_ERROR)
LAZY_FORWARD_VOID("libespeak-ng.so.1", espeak_SetSynthCallback, (t_espeak_callback * callback), (callback))
ESPEAK_FORWARD(espeak_ERROR, espeak_SetVoiceByName, (const char* name), (name), EE_INTERNAL_ERROR)
ESPEAK_FORWARD(espeak_ERROR, espeak_Synth,
               (const void* text, size_t size, unsigned int position, espeak_POSITION_TYPE type,
                unsigned int end, unsigned int flags, unsigned int* id, void* data),
               (text, size, position, type, end, flags, id, data), EE_INTERNAL_ERROR)
ESPEAK_FORWARD(const char*, espeak_TextToPhonemes, (const void** text, int textMode, int phonemeMode),
               (text, textMode, phonemeMode), nullptr)

SOXR_FORWARD(soxr_t, soxr_create,
             (double in, double out, unsigned channels, soxr_error_t* error, soxr_io_spec_t const* io,
              soxr_quality_spec_t const* quality, soxr_runtime_spec_t const* runtime),
             (in, out, channels, error, io, quality, runtime),
             (error ? *error = "libsoxr could not be loaded" : nullptr, nullptr))
SOXR_FORWARD(soxr_error_t, soxr_process,
             (soxr_t resampler, soxr_in_t in, size_t ilen, size_t* idone, soxr_out_t out, size_t olen,
              size_t* odone),
             (resampler, in, ilen, idone, out, olen, odone), "libsoxr could not be loaded")
LAZY_FORWARD_VOID("libsoxr.so.0", soxr_delete, (soxr_t resampler), (resampler))
SOXR_FORWARD(soxr_io_spec_t, soxr_io_spec, (soxr_datatype_t in, soxr_datatype_t out), (in, out), soxr_io_spec_t{})
SOXR_FORWARD(soxr_quality_spec_t, soxr_quality_spec, (unsigned long recipe, unsigned long flags),
             (recipe, flags), soxr_quality_spec_t{})

}  // extern "C"
