// The decoder openers that openDecoder chooses among. Each reads from the source's start and, on
// success, takes over the caller's reference; on failure the caller keeps it.
#pragma once

#include "decoder.h"

namespace cAudio {

std::unique_ptr<Decoder> openWav(IDataSource* source);
std::unique_ptr<Decoder> openVorbis(IDataSource* source);

}  // namespace cAudio
