// The Ogg Vorbis decoder on libvorbisfile, reading through the data source with callbacks of our
// own (no exception crosses libvorbisfile's frames).
#include <vorbis/vorbisfile.h>

#include <cstdio>

#include "decoder_parts.h"

namespace cAudio {

namespace {

// Decodes Ogg Vorbis to signed 16-bit PCM. openVorbis builds a VorbisDecoder over the source, and
// its open hands libvorbisfile the callbacks through which later reads and seeks reach the bytes.
// The callbacks fit libvorbisfile's sizes and 64-bit offsets to the source's int interface. open
// has to succeed before the decoder is used, because it opens the stream and sets the frame size.
size_t readSource(void* output, size_t size, size_t count, void* source) {
  try {
    size_t want = size * count;
    if (want > 1 << 30) want = 1 << 30;
    int got = static_cast<IDataSource*>(source)->read(output, static_cast<int>(want));
    return got > 0 && size ? static_cast<size_t>(got) / size : 0;
  } catch (...) {
    return 0;
  }
}

int seekSource(void* data, ogg_int64_t offset, int whence) {
  try {
    auto* source = static_cast<IDataSource*>(data);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? source->getCurrentPos() : source->getSize();
    ogg_int64_t target = base + offset;
    // Checked in 64 bits before the cast to int. The end itself is allowed: libvorbisfile seeks
    // there to learn the length. With 1000 bytes, SEEK_END and -100 give 900.
    if (target < 0 || target > source->getSize()) return -1;
    return source->seek(static_cast<int>(target), false) ? 0 : -1;
  } catch (...) {
    return -1;
  }
}

long tellSource(void* source) {
  try {
    return static_cast<IDataSource*>(source)->getCurrentPos();
  } catch (...) {
    return -1;
  }
}

class VorbisDecoder : public Decoder {
 public:
  explicit VorbisDecoder(IDataSource* source) : source_(source) {}
  ~VorbisDecoder() override {
    if (open_) ov_clear(&file_);
    source_->drop();
  }

  bool open() {
    // The null entry is the close callback: ov_clear then leaves the source alone, and the
    // destructor drops it.
    ov_callbacks callbacks{readSource, seekSource, nullptr, tellSource};
    if (ov_open_callbacks(source_, &file_, nullptr, 0, callbacks) != 0) return false;
    // Set before the format checks, so a stream refused below is still cleared by the destructor.
    open_ = true;
    vorbis_info* info = ov_info(&file_, -1);
    if (!info || (info->channels != 1 && info->channels != 2) || info->rate <= 0) return false;
    format_ = info->channels == 1 ? EAF_16BIT_MONO : EAF_16BIT_STEREO;
    frequency_ = static_cast<unsigned int>(info->rate);
    frame_ = info->channels * 2;
    return true;
  }

  int read(void* output, int bytes) override {
    char* out = static_cast<char*>(output);
    int filled = 0;
    // Rounds down to whole frames: 10 bytes of stereo leave room for 8.
    int room = bytes / frame_ * frame_;
    for (int tries = 0; filled < room && tries < 64; tries++) {
      int section = 0;
      long got = ov_read(&file_, out + filled, room - filled, 0, 2, 1, &section);
      // OV_HOLE reports a gap in the data, and decoding can go on after it; the limit on tries
      // keeps a badly damaged stream from looping for long.
      if (got == OV_HOLE) continue;
      if (got <= 0) break;
      filled += static_cast<int>(got);
    }
    return filled / frame_ * frame_;
  }

  bool setPosition(double seconds) override { return ov_time_seek(&file_, seconds < 0 ? 0 : seconds) == 0; }

  double totalTime() override {
    double t = ov_time_total(&file_, -1);
    return t < 0 ? 0 : t;
  }

 private:
  IDataSource* source_;
  OggVorbis_File file_{};
  bool open_ = false;
  int frame_ = 2;
};

}  // namespace

std::unique_ptr<Decoder> openVorbis(IDataSource* source) {
  source->grab();  // the decoder's own reference, dropped by its destructor
  auto decoder = std::make_unique<VorbisDecoder>(source);
  // The failed decoder's destructor drops the reference grabbed above, so the caller still holds
  // its own.
  if (!decoder->open()) return nullptr;
  source->drop();  // success: the caller's reference is the one the decoder holds
  return decoder;
}

}  // namespace cAudio
