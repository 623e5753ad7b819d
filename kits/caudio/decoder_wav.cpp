// The WAV decoder: RIFF chunks walked to "fmt " and "data"; a data chunk longer than the file is
// cut to what the file holds, so a truncated file plays what it has.
#include <cstdint>
#include <cstring>

#include "decoder_parts.h"

namespace cAudio {

namespace {

// Reads PCM out of a RIFF file without converting samples: openWav walks the chunks, checks the
// format and wraps the place of the data chunk in a WavDecoder, which then copies bytes straight
// from the source. The decoder counts its own offset within the chunk and expects the source to
// stand at the matching place, so nothing else may move the source between calls. The helpers
// assemble numbers byte by byte, so the host's byte order does not matter.
uint32_t le32(const unsigned char* b) { return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24); }
uint16_t le16(const unsigned char* b) { return static_cast<uint16_t>(b[0] | (b[1] << 8)); }

class WavDecoder : public Decoder {
 public:
  WavDecoder(IDataSource* source, int dataStart, int dataBytes, int frame)
      : source_(source), start_(dataStart), bytes_(dataBytes), frame_(frame) {}
  ~WavDecoder() override { source_->drop(); }

  int read(void* output, int bytes) override {
    int left = bytes_ - pos_;
    // Cut to what is left and then to whole frames: with 1001 bytes of 16-bit mono the first read
    // gives 1000, and the last byte rounds to 0, which ends the data.
    int want = (bytes < left ? bytes : left) / frame_ * frame_;
    if (want <= 0) return 0;
    int got = source_->read(output, want) / frame_ * frame_;
    if (got <= 0) return 0;
    pos_ += got;
    return got;
  }

  bool setPosition(double seconds) override {
    if (seconds < 0) seconds = 0;
    double frames = seconds * frequency_;
    double limit = static_cast<double>(bytes_ / frame_);
    // Limited before the cast, so a time far past the end lands on the end instead of overflowing
    // int.
    int frame = static_cast<int>(frames < limit ? frames : limit);
    if (!source_->seek(start_ + frame * frame_, false)) return false;
    // Updated only after the source has moved, so a failed seek leaves the offset as it was.
    pos_ = frame * frame_;
    return true;
  }

  double totalTime() override { return static_cast<double>(bytes_ / frame_) / frequency_; }

  // Must run before setPosition or totalTime, which both use the rate; openWav calls it before
  // handing the decoder out.
  void setFormat(AudioFormats f, unsigned int rate) {
    format_ = f;
    frequency_ = rate;
  }

 private:
  IDataSource* source_;
  int start_, bytes_, frame_;
  int pos_ = 0;
};

}  // namespace

std::unique_ptr<Decoder> openWav(IDataSource* source) {
  unsigned char head[12];
  if (source->read(head, 12) != 12 || std::memcmp(head, "RIFF", 4) || std::memcmp(head + 8, "WAVE", 4)) return nullptr;
  int channels = 0, bits = 0;
  uint32_t rate = 0;
  bool haveFormat = false;
  // The bound ends the walk through a file made of endless small chunks.
  for (int chunks = 0; chunks < 64; chunks++) {
    unsigned char chunk[8];
    if (source->read(chunk, 8) != 8) return nullptr;
    uint32_t size = le32(chunk + 4);
    int here = source->getCurrentPos();
    if (!std::memcmp(chunk, "fmt ", 4)) {
      unsigned char fmt[16];
      if (size < 16 || source->read(fmt, 16) != 16) return nullptr;
      if (le16(fmt) != 1) return nullptr;  // PCM only
      channels = le16(fmt + 2);
      rate = le32(fmt + 4);
      bits = le16(fmt + 14);
      haveFormat = true;
    } else if (!std::memcmp(chunk, "data", 4)) {
      // The format chunk has to come before the data, since the frame size is needed to measure
      // it.
      if (!haveFormat || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate == 0 || rate > 384000)
        return nullptr;
      int frame = channels * bits / 8;
      long available = static_cast<long>(source->getSize()) - here;
      // The smaller of the declared size and what the file holds: 8820 declared with 1001 present
      // gives 1001.
      long bytes = size < static_cast<uint32_t>(available > 0 ? available : 0) ? static_cast<long>(size) : available;
      if (bytes < frame) return nullptr;
      AudioFormats f = bits == 8 ? (channels == 1 ? EAF_8BIT_MONO : EAF_8BIT_STEREO)
                                 : (channels == 1 ? EAF_16BIT_MONO : EAF_16BIT_STEREO);
      // Made after all checks, because its destructor drops the source and a refused file must
      // leave the caller's reference alone.
      auto decoder = std::make_unique<WavDecoder>(source, here, static_cast<int>(bytes), frame);
      decoder->setFormat(f, rate);
      return decoder;
    }
    // Counted from the chunk's start, so the unread rest of a long format chunk is skipped too.
    // RIFF pads odd chunks by one byte: size 5 moves on by 6.
    long next = static_cast<long>(here) + size + (size & 1);
    if (next > source->getSize() || !source->seek(static_cast<int>(next), false)) return nullptr;
  }
  return nullptr;
}

}  // namespace cAudio
