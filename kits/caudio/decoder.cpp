// Picks a decoder by the data's first bytes, so a file's name never decides how it is read.
#include <cstring>

#include "decoder_parts.h"

namespace cAudio {

std::unique_ptr<Decoder> openDecoder(IDataSource* source) {
  if (!source) return nullptr;
  char magic[4] = {0, 0, 0, 0};
  std::unique_ptr<Decoder> decoder;
  if (source->isValid() && source->seek(0, false) && source->read(magic, 4) == 4 && source->seek(0, false)) {
    if (!std::memcmp(magic, "RIFF", 4)) decoder = openWav(source);
    if (!std::memcmp(magic, "OggS", 4)) decoder = openVorbis(source);
  }
  if (!decoder) source->drop();
  return decoder;
}

}  // namespace cAudio
