// The libvorbisfile calls of the Ogg Vorbis decoder, taken from the library at their first call: a
// program that never plays an Ogg file does not load it, nor libvorbis and libogg, at every start.
// Called by decoder_vorbis.cpp under the library's own names and declarations; without the library
// no Ogg file opens, as for one it cannot read.

// The header's own stdio callbacks are not used here.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "kits/lazy_library/lazy_library.h"

#define VORBISFILE_FORWARD(...) LAZY_FORWARD(ZELM_VORBISFILE_SONAME, __VA_ARGS__)

extern "C" {

VORBISFILE_FORWARD(int, ov_clear, (OggVorbis_File * vf), (vf), 0)
VORBISFILE_FORWARD(vorbis_info*, ov_info, (OggVorbis_File * vf, int link), (vf, link), nullptr)
VORBISFILE_FORWARD(int, ov_open_callbacks,
                   (void* datasource, OggVorbis_File* vf, const char* initial, long ibytes, ov_callbacks callbacks),
                   (datasource, vf, initial, ibytes, callbacks), OV_EFAULT)
VORBISFILE_FORWARD(long, ov_read,
                   (OggVorbis_File * vf, char* buffer, int length, int bigendianp, int word, int sgned, int* bitstream),
                   (vf, buffer, length, bigendianp, word, sgned, bitstream), OV_EFAULT)
VORBISFILE_FORWARD(int, ov_time_seek, (OggVorbis_File * vf, double pos), (vf, pos), OV_EFAULT)
VORBISFILE_FORWARD(double, ov_time_total, (OggVorbis_File * vf, int i), (vf, i), OV_EINVAL)

}  // extern "C"
