// Sounds of the audio plugin (see audio_sound.h).
#include "audio_sound.h"

#include "audio_manager.h"
#include "plugin_kernel.h"

int AUDIO_END_CB = -1;

namespace {

cAudio::IAudioManager* kitManager() {
  SAudioManager* manager = SAudioManager::GetInstance();
  return manager ? manager->GetManager() : nullptr;
}

void logCreation(bool ok, const std::string& what) {
  ww->MMechostr(16, ok ? "SAudioSound OK : %s " : "SAudioSound Failed : %s ", what.c_str());
}

}  // namespace

SAudioSound::SAudioSound(const std::string& name, const std::string& path, bool stream) : name_(name) {
  cAudio::IAudioManager* kit = kitManager();
  if (kit) source_ = kit->create(name.c_str(), path.c_str(), stream);
  if (source_) source_->registerEventHandler(this);
  logCreation(source_ != nullptr, path);
}

SAudioSound::SAudioSound(const std::string& name, unsigned int frequency, cAudio::AudioFormats format)
    : name_(name), stream_(true) {
  cAudio::IAudioManager* kit = kitManager();
  if (kit) source_ = kit->createFromStream(name.c_str(), frequency, format);
  if (source_) source_->registerEventHandler(this);
  logCreation(source_ != nullptr, name);
}

SAudioSound::~SAudioSound() { ReleaseSource(); }

void SAudioSound::ReleaseSource() {
  if (!source_) return;
  source_->unRegisterEventHandler(this);
  source_->removeEffect(0);
  source_->removeFilter();
  cAudio::IAudioManager* kit = kitManager();
  if (kit) kit->release(source_);
  source_ = nullptr;
}

void SAudioSound::Play(bool loop) {
  if (!source_) return;
  is3d_ = false;
  bool effective = loop && !stream_;
  SAudioManager* manager = SAudioManager::GetInstance();
  if (manager && manager->GetPaused()) {
    playOnResume_ = true;
    loopOnResume_ = effective;
    return;
  }
  source_->play2d(effective);
}

void SAudioSound::Play3d(float attenuation, bool loop) {
  if (!source_) return;
  is3d_ = true;
  attenuation_ = attenuation;
  SAudioManager* manager = SAudioManager::GetInstance();
  if (manager && manager->GetPaused()) {
    playOnResume_ = true;
    loopOnResume_ = loop;
    return;
  }
  source_->play3d(source_->getPosition(), attenuation, loop);
}

void SAudioSound::Stop() {
  if (!source_) return;
  source_->stop();
  playOnResume_ = false;
}

void SAudioSound::Pause() {
  if (source_) source_->pause();
}

void SAudioSound::SetVolume(float volume) {
  if (source_) source_->setVolume(volume);
}
float SAudioSound::GetVolume() const { return source_ ? source_->getVolume() : 0.0f; }
void SAudioSound::SetPitch(float pitch) {
  if (source_) source_->setPitch(pitch);
}
float SAudioSound::GetPitch() const { return source_ ? source_->getPitch() : 0.0f; }
void SAudioSound::SetRolloffFactor(float factor) {
  if (source_) source_->setRolloffFactor(factor);
}
float SAudioSound::GetRolloffFactor() const { return source_ ? source_->getRolloffFactor() : 0.0f; }
bool SAudioSound::IsPlaying() const { return source_ && source_->isPlaying(); }
bool SAudioSound::IsLoop() const { return source_ && source_->isLooping(); }
float SAudioSound::GetTime() const { return source_ ? source_->getCurrentAudioTime() : 0.0f; }
float SAudioSound::GetTotalTime() const { return source_ ? source_->getTotalAudioTime() : 0.0f; }

void SAudioSound::Seek(float seconds, bool relative) {
  if (source_) source_->seek(seconds, relative);
}

void SAudioSound::SetPositionAndDirection(const cAudio::cVector3& position, const cAudio::cVector3& direction) {
  if (!source_) return;
  source_->setPosition(position);
  source_->setDirection(direction);
}

cAudio::cVector3 SAudioSound::GetPosition() const { return source_ ? source_->getPosition() : cAudio::cVector3(); }
cAudio::cVector3 SAudioSound::GetDirection() const { return source_ ? source_->getDirection() : cAudio::cVector3(); }

void SAudioSound::SetCone(float inner, float outer, float outerVolume) {
  if (!source_) return;
  source_->setInnerConeAngle(inner);
  source_->setOuterConeAngle(outer);
  source_->setOuterConeVolume(outerVolume);
}

float SAudioSound::GetInnerCone() const { return source_ ? source_->getInnerConeAngle() : 0.0f; }
float SAudioSound::GetOuterCone() const { return source_ ? source_->getOuterConeAngle() : 0.0f; }
float SAudioSound::GetOuterConeVolume() const { return source_ ? source_->getOuterConeVolume() : 0.0f; }

void SAudioSound::FillBuffer(const char* data, unsigned int length) {
  if (!source_ || length == 0) return;
  source_->fillStreamBuffer(data, length);
  if (!dropLogged_ && !source_->fillStreamBufferKeptAll()) {
    dropLogged_ = true;
    ww->MMechostr(16, "_AudioFillBuffer: stream buffer full, oldest audio dropped\n");
  }
}

void SAudioSound::SetEffectState(bool enabled) {
  effect_ = enabled;
  SAudioManager* manager = SAudioManager::GetInstance();
  if (!source_ || !manager) return;
  if (enabled) manager->AttachSoundEffect(source_);
  else manager->DettachSoundEffect(source_);
}

void SAudioSound::SetFilterState(bool enabled) {
  filter_ = enabled;
  SAudioManager* manager = SAudioManager::GetInstance();
  if (!source_ || !manager) return;
  if (enabled) manager->AttachSoundFilter(source_);
  else manager->DettachSoundFilter(source_);
}

void SAudioSound::onStop() {
  playOnResume_ = false;
  // The sound is named by its serial: an event that outlives the sound finds nothing.
  if (AUDIO_END_CB >= 0) ww->OBJpostEvent(AUDIO_END_CB, static_cast<intptr_t>(serial()), 0);
}
