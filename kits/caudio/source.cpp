// The kit's sources (see source.h). Every OpenAL call and every change of the queue is made under
// the kit's lock; event handlers are called under it too, so one that is unregistered is never
// called afterwards.
#include "source.h"

#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit_lock.h"

namespace cAudio {

namespace {

// Plays one voice by cycling four OpenAL buffers between a free list and the source's queue.
// Starting fills the queue from the decoder or from pushed PCM; each update pass then takes back
// the played buffers, adds their frames to the playback position and queues fresh audio in them.
// state_ holds what the kit intends and can differ from OpenAL's own state, as in an underrun,
// where update plays again. Stop and seek empty the queue first. A source_ of 0 marks a voice that
// failed to open, on which playing and the setters do nothing.
ALenum alFormatOf(AudioFormats f) {
  switch (f) {
    case EAF_8BIT_MONO:
      return AL_FORMAT_MONO8;
    case EAF_8BIT_STEREO:
      return AL_FORMAT_STEREO8;
    case EAF_16BIT_STEREO:
      return AL_FORMAT_STEREO16;
    default:
      return AL_FORMAT_MONO16;
  }
}

// A fed stream keeps at most this much audio waiting.
constexpr size_t kStreamSeconds = 30;

}  // namespace

Source::Source(std::unique_ptr<Decoder> decoder) : decoder_(std::move(decoder)) {
  open(decoder_->format(), decoder_->frequency());
}

Source::Source(unsigned int frequency, AudioFormats format) : fed_(true) { open(format, frequency); }

void Source::open(AudioFormats format, unsigned int frequency) {
  format_ = format;
  frequency_ = frequency ? frequency : 22050;
  alFormat_ = alFormatOf(format_);
  frame_ = frameBytes(format_);
  // At 22050 Hz this is 1103 frames, or 2206 bytes in 16-bit mono, so four full buffers hold about
  // 200 ms. Being whole frames, a chunk never splits a sample.
  chunkBytes_ = static_cast<int>(frequency_ / 20 + 1) * frame_;  // 50 ms a buffer
  chunk_.resize(static_cast<size_t>(chunkBytes_));
  KitHold hold(kitLock());
  // Clears an error left by an earlier call, so that the check below judges alGenSources alone.
  alGetError();
  alGenSources(1, &source_);
  if (alGetError() != AL_NO_ERROR) {
    source_ = 0;
    return;
  }
  alGenBuffers(kBuffers, buffers_);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteSources(1, &source_);
    source_ = 0;
  }
  free_.assign(buffers_, buffers_ + kBuffers);
}

Source::~Source() {
  KitHold hold(kitLock());
  if (source_) {
    alSourceStop(source_);
    // The buffers must leave the source before they are deleted: OpenAL refuses to delete a buffer
    // that is still attached.
    alSourcei(source_, AL_BUFFER, 0);
    alSource3i(source_, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
    alSourcei(source_, AL_DIRECT_FILTER, AL_FILTER_NULL);
    alDeleteSources(1, &source_);
    alDeleteBuffers(kBuffers, buffers_);
  }
  if (effect_) effect_->drop();
  if (filter_) filter_->drop();
}

template <typename Call>
void Source::notify(Call call) {
  // Loops over a copy, so a handler may register or unregister handlers during its call without
  // upsetting the iteration.
  auto handlers = handlers_;
  for (ISourceEventHandler* h : handlers) call(h);
}

bool Source::fillBuffer() {
  if (free_.empty()) return false;
  int got = 0;
  if (fed_) {
    size_t have = pending_.size() - head_;
    got = static_cast<int>(std::min(have, static_cast<size_t>(chunkBytes_)));
    if (got > 0) std::memcpy(chunk_.data(), pending_.data() + head_, static_cast<size_t>(got));
    head_ += static_cast<size_t>(got);
    // Drops the consumed front only once it passes half, so the rest is not moved at every chunk.
    // Of 8820 bytes read in chunks of 2206, the first leaves head_ at 2206; the second takes it to
    // 4412, past 4410, and 4408 bytes remain.
    if (head_ > pending_.size() / 2) {
      pending_.erase(0, head_);
      head_ = 0;
    }
  } else {
    got = decoder_->read(chunk_.data(), chunkBytes_);
    // A looping sound goes back to its start within the same call, so the queue gets no gap. A
    // second empty read ends the filling, so a decoder without audio cannot loop here forever.
    if (got == 0 && loop_ && decoder_->setPosition(0)) got = decoder_->read(chunk_.data(), chunkBytes_);
  }
  if (got <= 0) return false;
  // The buffer leaves the free list only once there is audio for it; an empty read costs none.
  ALuint buffer = free_.back();
  free_.pop_back();
  alBufferData(buffer, alFormat_, chunk_.data(), got, static_cast<ALsizei>(frequency_));
  alSourceQueueBuffers(source_, 1, &buffer);
  return true;
}

void Source::unqueueAll() {
  alSourceStop(source_);
  // Setting buffer 0 on a stopped source releases its whole queue, which is why the stop comes
  // first and all the buffers can be listed as free again.
  alSourcei(source_, AL_BUFFER, 0);
  alGetError();
  free_.assign(buffers_, buffers_ + kBuffers);
}

void Source::rewind() {
  unqueueAll();
  if (decoder_) decoder_->setPosition(0);
  startSeconds_ = 0;
  playedFrames_ = 0;
}

bool Source::start(bool toLoop) {
  if (!source_) return false;
  // play2d and play3d already hold this lock when they call start, so it has to allow the same
  // thread to take it again.
  KitHold hold(kitLock());
  loop_ = toLoop;
  if (state_ == Paused) {
    alSourcePlay(source_);
    state_ = Playing;
    notify([](ISourceEventHandler* h) { h->onPlay(); });
    return true;
  }
  // Already playing: only the loop flag changes, and onPlay is not sent again.
  if (state_ == Playing) return true;
  // Fills up to four buffers before playing. A fed source with no audio yet still becomes Playing,
  // and update starts it when data arrives.
  while (fillBuffer()) {
  }
  alSourcePlay(source_);
  state_ = Playing;
  notify([](ISourceEventHandler* h) { h->onPlay(); });
  return true;
}

bool Source::play2d(bool toLoop) {
  if (!source_) return false;
  KitHold hold(kitLock());
  alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source_, AL_POSITION, 0, 0, 0);
  return start(toLoop);
}

bool Source::play3d(const cVector3& position, float soundStrength, bool toLoop) {
  if (!source_) return false;
  KitHold hold(kitLock());
  position_ = position;
  alSourcei(source_, AL_SOURCE_RELATIVE, AL_FALSE);
  alSource3f(source_, AL_POSITION, position.x, position.y, position.z);
  // A strength of zero, below zero or not finite falls back to a reference distance of 1.
  alSourcef(source_, AL_REFERENCE_DISTANCE, soundStrength > 0 && std::isfinite(soundStrength) ? soundStrength : 1.0f);
  return start(toLoop);
}

void Source::pause() {
  if (!source_) return;
  KitHold hold(kitLock());
  if (state_ != Playing) return;
  alSourcePause(source_);
  state_ = Paused;
  notify([](ISourceEventHandler* h) { h->onPause(); });
}

void Source::stop() {
  if (!source_) return;
  KitHold hold(kitLock());
  if (state_ == Stopped) return;
  state_ = Stopped;
  if (fed_) {
    unqueueAll();
    pending_.clear();
    head_ = 0;
  } else {
    rewind();
  }
  notify([](ISourceEventHandler* h) { h->onStop(); });
}

bool Source::seek(float seconds, bool relative) {
  if (!source_ || fed_ || !std::isfinite(seconds)) return false;
  KitHold hold(kitLock());
  double total = decoder_->totalTime();
  // Worked out before unqueueAll, which loses the offset that the current time depends on. At 3 s
  // in a 6 s file, a relative seek of 5 gives 8, clamped to 6.
  double target = relative ? getCurrentAudioTime() + seconds : seconds;
  target = std::max(0.0, std::min(target, total));
  State was = state_;
  unqueueAll();
  if (!decoder_->setPosition(target)) return false;
  startSeconds_ = target;
  playedFrames_ = 0;
  if (was != Stopped) {
    while (fillBuffer()) {
    }
    alSourcePlay(source_);
    // Playing and then pausing leaves the refilled source paused at the new position.
    if (was == Paused) alSourcePause(source_);
  }
  return true;
}

float Source::getTotalAudioTime() {
  if (!decoder_) return 0;
  KitHold hold(kitLock());
  return static_cast<float>(decoder_->totalTime());
}

float Source::getCurrentAudioTime() {
  if (!source_) return 0;
  KitHold hold(kitLock());
  ALint offset = 0;
  if (state_ != Stopped) alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
  // The offset counts from the front of the queue, so frames that update unqueues move from it
  // into playedFrames_. After a seek to 2 s at 22050 Hz, 22050 played frames and an offset of
  // 11025 give 3.5 s; a looping 3 s sound reports 0.5.
  double t = startSeconds_ + static_cast<double>(playedFrames_ + offset) / frequency_;
  double total = decoder_ ? decoder_->totalTime() : 0;
  if (total > 0) t = loop_ ? std::fmod(t, total) : std::min(t, total);
  return static_cast<float>(t);
}

void Source::setVolume(float volume) {
  if (!source_) return;
  KitHold hold(kitLock());
  volume_ = volume;
  alSourcef(source_, AL_GAIN, volume < 0 ? 0 : volume);
  // OpenAL caps the gain at AL_MAX_GAIN, 1 by default, so a volume of 2 needs the cap raised too.
  // A volume of -1 plays at gain 0, though getVolume still returns -1.
  alSourcef(source_, AL_MAX_GAIN, std::max(1.0f, volume));
  alGetError();
}

void Source::setPitch(float pitch) {
  if (!source_) return;
  KitHold hold(kitLock());
  pitch_ = pitch;
  alSourcef(source_, AL_PITCH, pitch < 0 ? 0 : pitch);
  alGetError();
}

void Source::setRolloffFactor(float factor) {
  if (!source_) return;
  KitHold hold(kitLock());
  rolloff_ = factor;
  alSourcef(source_, AL_ROLLOFF_FACTOR, factor < 0 ? 0 : factor);
  alGetError();
}

void Source::setPosition(const cVector3& position) {
  if (!source_) return;
  KitHold hold(kitLock());
  position_ = position;
  alSource3f(source_, AL_POSITION, position.x, position.y, position.z);
  alGetError();
}

void Source::setDirection(const cVector3& direction) {
  if (!source_) return;
  KitHold hold(kitLock());
  direction_ = direction;
  alSource3f(source_, AL_DIRECTION, direction.x, direction.y, direction.z);
  alGetError();
}

void Source::setInnerConeAngle(float angle) {
  if (!source_) return;
  KitHold hold(kitLock());
  inner_ = angle;
  alSourcef(source_, AL_CONE_INNER_ANGLE, angle);
  alGetError();
}

void Source::setOuterConeAngle(float angle) {
  if (!source_) return;
  KitHold hold(kitLock());
  outer_ = angle;
  alSourcef(source_, AL_CONE_OUTER_ANGLE, angle);
  alGetError();
}

void Source::setOuterConeVolume(float volume) {
  if (!source_) return;
  KitHold hold(kitLock());
  outerVolume_ = volume;
  alSourcef(source_, AL_CONE_OUTER_GAIN, volume);
  alGetError();
}

void Source::fillStreamBuffer(const void* data, unsigned int length) {
  if (!source_ || !fed_ || !data || length == 0) return;
  KitHold hold(kitLock());
  partial_.append(static_cast<const char*>(data), length);
  // Only whole frames move on; the rest waits in partial_ for the next call. With 4-byte frames,
  // 10 bytes give 8 now and keep 2.
  size_t whole = partial_.size() / static_cast<size_t>(frame_) * static_cast<size_t>(frame_);
  pending_.append(partial_, 0, whole);
  partial_.erase(0, whole);
  size_t limit = kStreamSeconds * frequency_ * static_cast<size_t>(frame_);
  if (pending_.size() - head_ > limit) {
    // Skips the oldest audio to keep the newest 30 seconds, 1323000 bytes for 16-bit mono at 22050
    // Hz. dropped_ then stays set for the life of the source.
    head_ = pending_.size() - limit;
    dropped_ = true;
  }
}

bool Source::attachEffect(unsigned int slot, IEffect* effect) {
  auto* e = dynamic_cast<Effect*>(effect);
  if (!source_ || slot != 0 || !e || !e->isValid()) return false;
  KitHold hold(kitLock());
  // Grabbing before dropping keeps the effect alive when the same one is attached again.
  e->grab();
  if (effect_) effect_->drop();
  effect_ = e;
  alSource3i(source_, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(e->slot()), 0, AL_FILTER_NULL);
  alGetError();
  return true;
}

void Source::removeEffect(unsigned int slot) {
  if (!source_ || slot != 0) return;
  KitHold hold(kitLock());
  alSource3i(source_, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
  alGetError();
  if (effect_) effect_->drop();
  effect_ = nullptr;
}

bool Source::attachFilter(IFilter* filter) {
  auto* f = dynamic_cast<Filter*>(filter);
  if (!source_ || !f || !f->isValid()) return false;
  KitHold hold(kitLock());
  f->grab();
  if (filter_) filter_->drop();
  filter_ = f;
  applyFilter();
  return true;
}

void Source::removeFilter() {
  if (!source_) return;
  KitHold hold(kitLock());
  alSourcei(source_, AL_DIRECT_FILTER, AL_FILTER_NULL);
  alGetError();
  if (filter_) filter_->drop();
  filter_ = nullptr;
}

void Source::applyFilter() {
  // OpenAL copies the filter's settings when it is set on a source, so later changes are not heard
  // by themselves. update compares this version and sets the filter again. filter_ must not be
  // null here.
  filterVersion_ = filter_->version();
  alSourcei(source_, AL_DIRECT_FILTER, static_cast<ALint>(filter_->id()));
  alGetError();
}

void Source::registerEventHandler(ISourceEventHandler* handler) {
  if (!handler) return;
  KitHold hold(kitLock());
  if (std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end()) handlers_.push_back(handler);
}

void Source::unRegisterEventHandler(ISourceEventHandler* handler) {
  KitHold hold(kitLock());
  handlers_.erase(std::remove(handlers_.begin(), handlers_.end(), handler), handlers_.end());
}

void Source::update() {
  if (!source_) return;
  if (filter_ && filter_->version() != filterVersion_) applyFilter();
  if (state_ != Playing) return;
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  for (ALint i = 0; i < processed; i++) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source_, 1, &buffer);
    ALint bytes = 0;
    alGetBufferi(buffer, AL_SIZE, &bytes);
    // Counts the bytes actually queued, since the last buffer of a sound may be short: 2206 bytes
    // of 16-bit mono add 1103 frames.
    playedFrames_ += bytes / frame_;
    free_.push_back(buffer);
  }
  while (fillBuffer()) {
  }
  ALint queued = 0;
  alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
  ALint state = AL_STOPPED;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) return;
  // Audio is queued but the source ran dry before the refill, so it has to be started again.
  if (queued > 0) {
    alSourcePlay(source_);
    return;
  }
  // An empty fed source stays Playing and waits for more PCM; a decoder with nothing left in the
  // queue has reached its end.
  if (fed_) return;
  state_ = Stopped;
  rewind();
  notify([](ISourceEventHandler* h) { h->onStop(); });
}

}  // namespace cAudio
