// The audio plugin's entry points, hooks, destroy callbacks and event handlers (see
// audio_plugin.h). All of it runs on the VM thread; the kit's thread only posts the two events.
#include "audio_plugin.h"

#include "audio_manager.h"

// Connects the sound manager to the kernel. Loading keeps the kernel table, opens the manager,
// then registers two object types, two user events and the native package; the window hooks and
// unloading forward to the manager. Callbacks and hooks fetch the manager afresh and accept null,
// because objects and posted events can outlive SAudioManager::Kill.
int OBJAUDIOZELM = -1;
int OBJAUDIOINPUTZELM = -1;

namespace {

using BackgroundTest = int (*)();
// Null until loading looks it up, and null again if the kernel has no such entry; runsInBackground
// then answers false, so the hooks do pause and resume.
BackgroundTest isBackgroundTask = nullptr;

bool runsInBackground() { return isBackgroundTask && isBackgroundTask(); }

}  // namespace

int destroyAudioObj(Mmachine* m, intptr_t, int32_t value) {
  auto* sound = zelm::objectOf<SAudioSound>(m, value);
  SAudioManager* manager = SAudioManager::GetInstance();
  // A live manager handles the removal itself. After Kill, the sound is deleted here only if
  // TakeOrphan hands it over, which it does once.
  if (manager) manager->RemoveSound(sound);
  else if (SAudioManager::TakeOrphan(sound)) delete sound;
  zelm::clearPointer(m, value);
  return 0;
}

int destroyAudioInputObj(Mmachine* m, intptr_t, int32_t value) {
  auto* input = zelm::objectOf<SAudioInput>(m, value);
  SAudioManager* manager = SAudioManager::GetInstance();
  if (manager) manager->RemoveAudioCapture(input);
  else if (SAudioManager::TakeOrphan(input)) delete input;
  zelm::clearPointer(m, value);
  return 0;
}

int getAudioEndCb(Mmachine* m, intptr_t serial, intptr_t) {
  // The event carries a serial, not a pointer: a sound destroyed while the event waited is not
  // found, even if a newer sound sits at its old address.
  auto* sound = zelm::LiveObject::find<SAudioSound>(static_cast<uint64_t>(serial));
  SAudioManager* manager = SAudioManager::GetInstance();
  if (!sound || !manager || !manager->GetValidSound(sound)) return 0;
  // A nonzero answer means no callback can be started, so the event ends quietly.
  if (ww->OBJbeginreflex(m, OBJAUDIOZELM, reinterpret_cast<intptr_t>(sound), ZELM_AUDIO_END_CB) != 0) return 0;
  return ww->OBJcallreflex(m, 0);
}

int getAudioDeviceChange(Mmachine*, intptr_t, intptr_t) {
  SAudioManager* manager = SAudioManager::GetInstance();
  if (manager) manager->RebuildAfterDeviceChange();
  return 0;
}

int LoadAudio(Mmachine* m) {
  OBJAUDIOZELM = ww->OBJregister(1, 0, destroyAudioObj, "OBJAUDIOZELM");
  OBJAUDIOINPUTZELM = ww->OBJregister(0, 0, destroyAudioInputObj, "OBJAUDIOINPUTZELM");
  AUDIO_END_CB = ww->OBJgetUserEvent();
  ww->OBJdefEvent(AUDIO_END_CB, getAudioEndCb);
  AUDIO_DEVICE_CB = ww->OBJgetUserEvent();
  ww->OBJdefEvent(AUDIO_DEVICE_CB, getAudioDeviceChange);
  return ww->PKhardpak2(m, "CAudio.pkg", kAudioRows, natCAudio);
}

int ZelmAudioLoadPlugin(Mmachine* m, CBmachine* table) {
  zelm::keepKernel(m, table);
  ww->MMechostr(2, "\n");
  ww->MMechostr(2, " > Loading Audio Support\n");
  SAudioManager::Open();
  isBackgroundTask = reinterpret_cast<BackgroundTest>(ww->SCgetExtra("isBackgroundTask"));
  LoadAudio(m);
  ww->MMechostr(2, " > Successfully Loaded\n\n");
  return 0;
}

int ZelmAudioUnloadPlugin() {
  ww->MMechostr(2, "\n");
  ww->MMechostr(2, " > Unloading Audio Support\n");
  // Objects still held by the machine survive this call; their destroy callbacks later take the
  // TakeOrphan path.
  SAudioManager::Kill();
  ww->MMechostr(2, " > Successfully unloaded\n\n");
  return 0;
}

int ZelmAudioPauseWindowPlugin(Mmachine*) {
  if (runsInBackground()) return 0;
  ww->MMechostr(16, ">> _ZelmPauseWindowPlugin : call PauseAllPlayingSounds\n");
  if (SAudioManager* manager = SAudioManager::GetInstance()) manager->Pause();
  return 0;
}

int ZelmAudioResumeWindowPlugin(Mmachine*) {
  if (runsInBackground()) return 0;
  ww->MMechostr(16, ">> ZelmResumeWindowPlugin : call ResumeAllPreviouslyPausedSounds\n");
  if (SAudioManager* manager = SAudioManager::GetInstance()) manager->Resume();
  return 0;
}

int ZelmAudioHandleWindowEventPlugin(Mmachine*, void*, int, int) { return 0; }
