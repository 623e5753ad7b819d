// The media player toolkit: the package "MediaPlayerToolkitEngine" (the player type, its constants,
// natives and callbacks), its end and loaded events, and LoadMediaPlayerToolkit /
// UnloadMediaPlayerToolkit, which the plugin entry runs last and at unload.
//
// A media with audio selected plays as fast as the script pulls its audio: after a start or a seek,
// pictures wait until the first _GETmediaPlayerAudio has set the audio clock, and a full audio ring
// holds the decoding. A script that selects audio (directly, or by an audio format that makes the
// media's audio usable) must pull it regularly.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bt_guard.h"
#include "image_args.h"
#include "media_natives.h"
#include "media_player.h"
#include "mm_pointer.h"
#include "toolkits.h"
#include "value_builders.h"

// Holds -1 until LoadMediaPlayerToolkit stores the id that OBJregister answers. Creation,
// destruction and both callback paths pass this id to the VM, so registration has to come before
// any of them runs.
int ObjMediaPlayerType = -1;

namespace {

// A body's answer that makes the native fail with the VM error -1 (the result is NIL).
constexpr int64_t VM_ERROR = INT64_MIN;
// The most bytes one _GETmediaPlayerAudio call can answer. It is both the size of the temporary
// buffer and the limit given to the player, so the two have to stay equal.
constexpr int32_t AUDIO_PULL_BYTES = 65535;
// Larger pictures than this per side are refused: the frames are allocated at the requested size.
constexpr int32_t MAX_OUTPUT_SIDE = 8192;

// The common shape of a player native of `Arity` arguments, the player first: NIL or a destroyed
// player answer NIL (after `invalidLine`, when given); an exception is logged with `errorFormat` (one
// %s) at level 2 and answers NIL. `body(player, args)` answers the result's value word.
template <int Arity, typename Body>
int playerNative(Mmachine* m, const char* name, const char* invalidLine, const char* errorFormat, Body&& body) {
  return bt::guardNative(m, name, Arity, [&]() -> int {
    int32_t args[Arity];
    // The last argument is on top of the stack, so the pulls run from the highest index down to 1.
    // With Arity 3 they fill args[2], then args[1]. The player is only read, not pulled, and its
    // slot later receives the result, which leaves exactly one value on the stack.
    for (int i = Arity - 1; i >= 1; i--) args[i] = ww->MMpull(m);
    args[0] = ww->MMget(m, 0);
    auto* player = zelm::objectOf<MediaPlayer>(m, args[0]);
    if (!player) {
      if (invalidLine) ww->MMechostr(2, invalidLine);
      ww->MMset(m, 0, NIL);
      return 0;
    }
    // The catch sits around the body alone, so an exception becomes an ordinary NIL result and the
    // script goes on. Only VM_ERROR makes the native itself fail. A null errorFormat means the
    // exception leaves no line in the log.
    int64_t answer = bt::catching([&]() -> int64_t { return body(*player, static_cast<const int32_t*>(args)); },
                                  [&](const char* what) -> int64_t {
                                    if (errorFormat) ww->MMechostr(2, errorFormat, what);
                                    return NIL;
                                  });
    // Answers travel as 64 bits because every 32-bit word is a possible result. INT64_MIN lies
    // outside that range, so it cannot be mistaken for one, and the cast back to 32 bits loses
    // nothing.
    ww->MMset(m, 0, answer == VM_ERROR ? NIL : static_cast<int32_t>(answer));
    return answer == VM_ERROR ? -1 : 0;
  });
}

// A pair of integers pushed and pulled as a tuple, or NIL with the VM error.
int64_t pairWord(Mmachine* m, int a, int b) {
  // A nonzero return from any step means failure, and the || chain stops there. For 640 and 480
  // the two integers are pushed, then replaced by one tuple. The caller's MMpull takes that tuple
  // off again, so the player is back on top when playerNative overwrites it.
  if (ww->MMpush(m, ITOO(a)) || ww->MMpush(m, ITOO(b)) || zelm::pushTuple(m, 2)) return VM_ERROR;
  return ww->MMpull(m);
}

// False gives the integer 0, not NIL, so a script can tell "no" from an invalid player.
int64_t flagWord(bool flag) { return ITOO(flag ? 1 : 0); }

// Builds the player first, then its VM object. Until release() the unique_ptr owns the player, so
// each early return deletes it. A NIL channel stays in place as the result.
int CRmediaPlayer(Mmachine* m) {
  return bt::guardNative(m, "_CRmediaPlayer", 1, [&] {
    if (ww->MMget(m, 0) == NIL) return 0;
    std::unique_ptr<MediaPlayer> player;
    // A constructor that throws a standard exception is turned into a NIL result here, and not
    // into a VM error.
    try {
      player = std::make_unique<MediaPlayer>();
    } catch (const std::exception&) {
      ww->MMset(m, 0, NIL);
      return 0;
    }
    if (MMpushPointer(m, player.get())) {
      ww->MMset(m, 0, NIL);
      return -1;
    }
    // The player's address doubles as the object's handle. The event callbacks pass the same
    // address to OBJbeginreflex to find this object again.
    auto handle = reinterpret_cast<intptr_t>(player.get());
    int k = ww->OBJcreate(m, ObjMediaPlayerType, handle, -1, 0);
    // Ownership moves to the VM when creation succeeds, or when it reports an error but the handle
    // is in the object table all the same. In both cases destroyMediaPlayerObj will delete the
    // player, and keeping it in the unique_ptr would delete it twice. If neither holds, the
    // unique_ptr frees it.
    if (k == 0 || ww->OBJfindTH(m, ObjMediaPlayerType, handle) >= 0) player.release();
    return k;
  });
}

// Does not delete the player itself: OBJdelTM leads to destroyMediaPlayerObj, the destructor
// registered for this type. An object whose pointer is already cleared answers NIL, so destroying
// twice does no harm.
int DSmediaPlayer(Mmachine* m) {
  return bt::guardNative(m, "_DSmediaPlayer", 1, [&] {
    int32_t object = ww->MMget(m, 0);
    if (!zelm::pointerOf(m, object)) {
      ww->MMset(m, 0, NIL);
      return 0;
    }
    // The object was read with MMget, so it is still on the stack while its destructor runs. Its
    // slot is overwritten with 0 only afterwards.
    ww->OBJdelTM(m, ObjMediaPlayerType, object);
    ww->MMset(m, 0, ITOO(0));
    return 0;
  });
}

// One body serves both natives, and the flag picks the name and the open call. Both pass a null
// errorFormat, so an exception while opening gives NIL with no log line.
template <bool Url>
int OPENmediaPlayer(Mmachine* m) {
  const char* name = Url ? "_OPENmediaPlayerUrl" : "_OPENmediaPlayerFile";
  return playerNative<2>(m, name, nullptr, nullptr, [&](MediaPlayer& p, const int32_t* a) -> int64_t {
    std::string source;
    // A NIL or unreadable string and an empty one are refused alike, before the player is touched.
    if (!zelm::stringArg(m, a[1], source) || source.empty()) return NIL;
    // Nothing the open calls may return is looked at. Getting the player back therefore tells the
    // script only that no exception was thrown.
    if (Url) {
      p.OpenUrl(source);
    } else {
      p.Open(source);
    }
    return a[0];
  });
}

// Draws into the script's own bitmap and answers that same object, not a new one. NIL means a bad
// bitmap or no frame to give.
int BLTmediaPlayer(Mmachine* m) {
  return playerNative<2>(m, "_BLTmediaPlayer", nullptr, nullptr, [&](MediaPlayer& p, const int32_t* a) -> int64_t {
    ImageArg image;
    if (!readBitmapArg(m, a[1], image) || !p.GetFrame(&image.colour)) return NIL;
    return a[1];
  });
}

int BLTmediaPlayerBuffer(Mmachine* m) {
  return playerNative<5>(m, "_BLTmediaPlayerBuffer", nullptr, nullptr,
                         [&](MediaPlayer& p, const int32_t* a) -> int64_t {
                           ImageArg image;
                           // The native's name goes along with the buffer and its three integers,
                           // which are read together into one image description.
                           if (!readBufferArg(m, "_BLTmediaPlayerBuffer", a[1], a[2], a[3], a[4], image)) return NIL;
                           // The matrix is tested before the player is asked, so GetFrame is not
                           // called with an empty target.
                           if (image.matrix.empty() || !p.GetFrame(image.matrix)) return NIL;
                           return a[1];
                         });
}

// Answers a tuple of a new buffer and three integers, which answerObjBuff puts on the stack
// itself. That is why it works on the stack directly and does not go through playerNative.
int GETmediaPlayerBuffer(Mmachine* m) {
  return bt::guardNative(m, "_GETmediaPlayerBuffer", 1, [&] {
    auto* player = zelm::objectOf<MediaPlayer>(m, ww->MMget(m, 0));
    // An invalid player is given an empty matrix, so it takes the same NIL path as a player
    // without a frame.
    cv::Mat frame = player ? player->GetFrame() : cv::Mat();
    if (frame.empty()) {
      ww->MMset(m, 0, NIL);
      return 0;
    }
    // The third integer is the channel count plus 128: a 3-channel frame gives 131, a 4-channel
    // one 132.
    const int32_t extras[] = {frame.cols, frame.rows, frame.channels() + 128};
    // The size is pixels times bytes per pixel: 640 x 480 with 3 bytes each is 921600. No row
    // padding is counted, so the frame's rows have to lie one after the other in memory.
    return answerObjBuff(m, frame.data, frame.total() * frame.elemSize(), extras, 3);
  });
}

int PLAYmediaPlayer(Mmachine* m) {
  return playerNative<1>(m, "_PLAYmediaPlayer", nullptr, nullptr, [&](MediaPlayer& p, const int32_t* a) -> int64_t {
    // A refusal by the player is logged below. An exception from Play skips that line and gives a
    // silent NIL through playerNative.
    if (p.Play(-1)) return a[0];
    ww->MMechostr(2, "_PLAYmediaPlayer : Play failed\n");
    return NIL;
  });
}

int PAUSEmediaPlayer(Mmachine* m) {
  return playerNative<1>(m, "_PAUSEmediaPlayer", nullptr, nullptr, [&](MediaPlayer& p, const int32_t* a) -> int64_t {
    bool paused = false;
    // Caught here and not left to playerNative, so that an exception and a plain refusal both
    // reach the "Pause failed" line.
    try {
      paused = p.Pause();
    } catch (const std::exception&) {
      paused = false;
    }
    if (paused) return a[0];
    ww->MMechostr(2, "_PAUSEmediaPlayer : Pause failed\n");
    return NIL;
  });
}

int STOPmediaPlayer(Mmachine* m) {
  return playerNative<1>(m, "_STOPmediaPlayer", nullptr, nullptr, [&](MediaPlayer& p, const int32_t* a) -> int64_t {
    // While a media is still opening the stop is skipped, yet the player is answered as if it had
    // been done. A script cannot see the difference from the result.
    if (!p.IsOpening()) p.Stop();
    return a[0];
  });
}

int SETmediaPlayerSize(Mmachine* m) {
  return playerNative<3>(m, "_SETmediaPlayerSize", nullptr, nullptr, [&](MediaPlayer& p, const int32_t* a) -> int64_t {
    // NIL counts as 0 and the sign is dropped, so -640 asks for 640. The absolute value is taken
    // before the limit test, so a large negative size is refused too.
    int w = a[1] == NIL ? 0 : std::abs(OTOI(a[1]));
    int h = a[2] == NIL ? 0 : std::abs(OTOI(a[2]));
    // The limit itself is allowed: 8192 passes and 8193 is refused. A refusal leaves the player's
    // current size as it was.
    if (w > MAX_OUTPUT_SIDE || h > MAX_OUTPUT_SIDE) {
      ww->MMechostr(2, "_SETmediaPlayerSize : size too large\n");
      return NIL;
    }
    p.SetSize(w, h);
    return a[0];
  });
}

template <bool Source>
int GETmediaPlayerSize(Mmachine* m) {
  const char* name = Source ? "_GETmediaPlayerSourceSize" : "_GETmediaPlayerSize";
  return playerNative<1>(m, name, nullptr, nullptr, [&](MediaPlayer& p, const int32_t*) -> int64_t {
    int w = 0, h = 0;
    // When the player cannot tell the size, the script gets NIL in place of a tuple, not a tuple
    // of zeros.
    if (!(Source ? p.GetSourceSize(w, h) : p.GetSize(w, h))) return NIL;
    return pairWord(m, w, h);
  });
}

int GETmediaPlayerTime(Mmachine* m) {
  return playerNative<1>(m, "_GETmediaPlayerTime", nullptr, "_GETmediaPlayerTime : %s\n",
                         [&](MediaPlayer& p, const int32_t*) -> int64_t { return ITOO(p.GetCurrentTime()); });
}

int GETmediaPlayerLength(Mmachine* m) {
  return playerNative<1>(m, "_GETmediaPlayerLength", nullptr, "_GETmediaPlayerLength : %s\n",
                         [&](MediaPlayer& p, const int32_t*) -> int64_t { return ITOO(p.GetLength()); });
}

int SEEKmediaPlayer(Mmachine* m) {
  return playerNative<2>(m, "_SEEKmediaPlayer", nullptr, "_SEEKmediaPlayer : %s\n",
                         [&](MediaPlayer& p, const int32_t* a) -> int64_t {
                           // NIL is tested before OTOI, which would turn it into an ordinary
                           // number and start a seek.
                           if (a[1] == NIL) {
                             ww->MMechostr(2, "_SEEKmediaPlayer : video time is nil.\n");
                             return NIL;
                           }
                           p.SetCurrentTime(OTOI(a[1]));
                           return a[0];
                         });
}

int SETmediaPlayerLoop(Mmachine* m) {
  return playerNative<2>(m, "_SETmediaPlayerLoop", nullptr, nullptr, [&](MediaPlayer& p, const int32_t* a) -> int64_t {
    if (a[1] == NIL) {
      ww->MMechostr(2, "_SETmediaPlayerLoop : loop value is nil.\n");
      return NIL;
    }
    // Any nonzero value turns looping on, so 2 and -1 act like 1.
    p.SetLoop(OTOI(a[1]) != 0);
    return a[0];
  });
}

template <bool Audio>
int SETmediaPlayerStream(Mmachine* m) {
  const char* name = Audio ? "_SETmediaPlayerAudioStream" : "_SETmediaPlayerStream";
  return playerNative<2>(m, name, nullptr, nullptr, [&](MediaPlayer& p, const int32_t* a) -> int64_t {
    if (a[1] == NIL) {
      ww->MMechostr(2, "%s : stream index is nil.\n", name);
      return NIL;
    }
    int n = OTOI(a[1]);
    // This inner catch exists for the message: playerNative's errorFormat takes only the exception
    // text, while this line also names the stream number.
    try {
      if (Audio) {
        p.SetAudioStream(n);
      } else {
        p.SetVideoStream(n);
      }
    } catch (const std::exception& e) {
      ww->MMechostr(2, "%s : couldn't open stream %d : %s\n", name, n, e.what());
      return NIL;
    }
    return a[0];
  });
}

int GETmediaPlayerAudio(Mmachine* m) {
  return playerNative<1>(m, "_GETmediaPlayerAudio", nullptr, "_GETmediaPlayerAudio : %s\n",
                         [&](MediaPlayer& p, const int32_t*) -> int64_t {
                           if (!p.HasAudio()) return NIL;
                           // A fresh buffer for each call, kept on the heap because of its size.
                           std::vector<uint8_t> buffer(AUDIO_PULL_BYTES, 0);
                           int bytes = p.GetAudioThreaded(buffer.data(), AUDIO_PULL_BYTES);
                           if (bytes <= 0) return NIL;
                           // The string is built with an explicit length. Audio samples contain
                           // zero bytes, and a conversion that stops at the first one would cut
                           // the sound short.
                           std::string text(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(bytes));
                           if (zelm::pushString(m, text)) return VM_ERROR;
                           return ww->MMpull(m);
                         });
}

int SETmediaPlayerAudioFormat(Mmachine* m) {
  // Shared by two cases: playerNative logs it for an invalid player, and the body logs it when
  // either format value is NIL.
  const char* invalid = "_SETmediaPlayerAudioFormat : one or more invalid parameter\n";
  return playerNative<3>(m, "_SETmediaPlayerAudioFormat", invalid, "_SETmediaPlayerAudioFormat error: %s\n",
                         [&](MediaPlayer& p, const int32_t* a) -> int64_t {
                           if (a[1] == NIL || a[2] == NIL) {
                             ww->MMechostr(2, invalid);
                             return NIL;
                           }
                           p.SetAudioFormat(OTOI(a[1]), OTOI(a[2]));
                           return a[0];
                         });
}

// Rows 29 to 36: a question of the player, with its own line for an invalid object.
template <int64_t (*Ask)(Mmachine*, MediaPlayer&)>
int askPlayer(Mmachine* m, const char* name, const char* invalidLine) {
  // Ask is a template argument, so each question becomes its own instantiation, and playerNative
  // does the stack work for all of them.
  return playerNative<1>(m, name, invalidLine, nullptr,
                         [&](MediaPlayer& p, const int32_t*) -> int64_t { return Ask(m, p); });
}

int64_t streamList(Mmachine* m, const std::vector<std::string>& streams) {
  // The callback pushes one string per index and pushList gathers them into a list. The finished
  // list is then pulled, so that playerNative can put it where the player was.
  if (zelm::pushList(m, streams.size(), [&](size_t i) { return zelm::pushString(m, streams[i]); })) return VM_ERROR;
  return ww->MMpull(m);
}

int64_t askHasAudio(Mmachine*, MediaPlayer& p) { return flagWord(p.HasAudio()); }
int64_t askHasVideo(Mmachine*, MediaPlayer& p) { return flagWord(p.HasVideo()); }
int64_t askHasNewFrame(Mmachine*, MediaPlayer& p) { return flagWord(p.IsUpdated()); }
int64_t askState(Mmachine*, MediaPlayer& p) { return ITOO(p.GetState()); }
int64_t askLive(Mmachine*, MediaPlayer& p) { return flagWord(p.IsLiveStream()); }
int64_t askSeekable(Mmachine*, MediaPlayer& p) { return flagWord(p.IsSeekable()); }
int64_t askAudioStreams(Mmachine* m, MediaPlayer& p) {
  std::vector<std::string> streams = p.ListStreams(AVMEDIA_TYPE_AUDIO);
  // An empty result is logged here, whereas askVideoStreams answers NIL for the same case without
  // a line.
  if (streams.empty()) {
    ww->MMechostr(2, "_GETmediaPlayerAudioStreams : no audio stream\n");
    return NIL;
  }
  return streamList(m, streams);
}
int64_t askVideoStreams(Mmachine* m, MediaPlayer& p) {
  std::vector<std::string> streams = p.ListStreams(AVMEDIA_TYPE_VIDEO);
  return streams.empty() ? NIL : streamList(m, streams);
}

// Each use creates a plain function taking only the machine, the form the native table needs. The
// line argument may be nullptr, as for _GETmediaPlayerHasNewFrame, and an invalid player is then
// answered NIL silently.
#define ASK_NATIVE(fn, ask, name, line) \
  int fn(Mmachine* m) { return askPlayer<ask>(m, name, line); }
ASK_NATIVE(GETmediaPlayerHasAudio, askHasAudio, "_GETmediaPlayerHasAudio",
           "_GETmediaPlayerHasAudio : invalid media player object\n")
ASK_NATIVE(GETmediaPlayerHasVideo, askHasVideo, "_GETmediaPlayerHasVideo",
           "_GETmediaPlayerHasVideo : invalid media player object\n")
ASK_NATIVE(GETmediaPlayerHasNewFrame, askHasNewFrame, "_GETmediaPlayerHasNewFrame", nullptr)
ASK_NATIVE(GETmediaPlayerState, askState, "_GETmediaPlayerState", "_GETmediaPlayerState : invalid media player object\n")
ASK_NATIVE(GETmediaPlayerIsLiveStream, askLive, "_GETmediaPlayerIsLiveStream",
           "_GETmediaPlayerIsLiveStream : invalid media player object\n")
ASK_NATIVE(GETmediaPlayerIsSeekable, askSeekable, "_GETmediaPlayerIsSeekable",
           "_GETmediaPlayerIsSeekable : invalid media player object\n")
ASK_NATIVE(GETmediaPlayerAudioStreams, askAudioStreams, "_GETmediaPlayerAudioStreams",
           "_GETmediaPlayerAudioStreams : invalid media player object\n")
ASK_NATIVE(GETmediaPlayerVideoStreams, askVideoStreams, "_GETmediaPlayerVideoStreams",
           "_GETmediaPlayerVideoStreams : invalid media player object\n")
#undef ASK_NATIVE

int CBmediaPlayerEnd(Mmachine* m) { return ww->OBJaddreflex(m, ObjMediaPlayerType, 0); }
// Callback slot 1 is "loaded" and slot 0 is "end". The same numbers are used in the OBJbeginreflex
// calls below and have to change together.
int CBmediaPlayerLoaded(Mmachine* m) { return ww->OBJaddreflex(m, ObjMediaPlayerType, 1); }

// The events name their player by its serial: a player destroyed after posting, or a new one at the
// same address, finds nothing.
MediaPlayer* eventPlayer(intptr_t serial) {
  // The lookup by serial yields a live object or null, and IsValidPlayer has to agree before the
  // pointer is used.
  auto* player = zelm::LiveObject::find<MediaPlayer>(static_cast<uint64_t>(serial));
  return player && MediaPlayer::IsValidPlayer(player) ? player : nullptr;
}

int getMediaPlayerEndCb(Mmachine* m, intptr_t serial, intptr_t) {
  return bt::guardCall("getMediaPlayerEndCb", 0, [&] {
    MediaPlayer* player = eventPlayer(serial);
    // Returning 0 drops the event quietly, both when the player is gone and when OBJbeginreflex
    // reports that there is no call to make.
    if (!player || ww->OBJbeginreflex(m, ObjMediaPlayerType, reinterpret_cast<intptr_t>(player), 0)) return 0;
    return ww->OBJcallreflex(m, 0);
  });
}

int getMediaPlayerLoadedCb(Mmachine* m, intptr_t serial, intptr_t value) {
  return bt::guardCall("getMediaPlayerLoadedCb", 0, [&] {
    MediaPlayer* player = eventPlayer(serial);
    if (!player || ww->OBJbeginreflex(m, ObjMediaPlayerType, reinterpret_cast<intptr_t>(player), 1)) return 0;
    if (ww->MMpush(m, ITOO(static_cast<int32_t>(value)))) return -1;
    return ww->OBJcallreflex(m, 1);
  });
}

}  // namespace

int destroyMediaPlayerObj(Mmachine* m, intptr_t, int32_t value) {
  return bt::guardCall("destroyMediaPlayerObj", 0, [&] {
    // The pointer is looked up before it is cleared, since clearing first would leave nothing to
    // delete. If it is already gone, delete receives null and does nothing.
    delete zelm::objectOf<MediaPlayer>(m, value);
    // Script variables may still hold this object. With its pointer cleared, later natives find no
    // player in it and answer NIL.
    zelm::clearPointer(m, value);
    return 0;
  });
}

// Each function row gives name, argument count, script type and code. The count has to match both
// the type and the Arity used in the native: a row saying 2 for a playerNative<3> would make it
// pull one value too many. Counting from 0, the type is row 0 and the askPlayer questions are rows
// 29 to 36.
const NativeDefinition mediaPlayerRows[] = {
    {"ObjMediaPlayer", NATIVE_TYPE, nullptr, 0},
    {"MP_AUDIO_8BIT_MONO", NATIVE_CONSTANT, "I", ITOO(MediaPlayer::AUDIO_8BIT_MONO)},
    {"MP_AUDIO_8BIT_STEREO", NATIVE_CONSTANT, "I", ITOO(MediaPlayer::AUDIO_8BIT_STEREO)},
    {"MP_AUDIO_16BIT_MONO", NATIVE_CONSTANT, "I", ITOO(MediaPlayer::AUDIO_16BIT_MONO)},
    {"MP_AUDIO_16BIT_STEREO", NATIVE_CONSTANT, "I", ITOO(MediaPlayer::AUDIO_16BIT_STEREO)},
    {"MP_STATE_STOPPED", NATIVE_CONSTANT, "I", ITOO(0)},
    {"MP_STATE_PLAYING", NATIVE_CONSTANT, "I", ITOO(1)},
    {"MP_STATE_PAUSED", NATIVE_CONSTANT, "I", ITOO(2)},
    {"_CRmediaPlayer", 1, "fun [Chn] ObjMediaPlayer", NATIVE_FUNCTION(CRmediaPlayer)},
    {"_DSmediaPlayer", 1, "fun [ObjMediaPlayer] I", NATIVE_FUNCTION(DSmediaPlayer)},
    {"_OPENmediaPlayerUrl", 2, "fun [ObjMediaPlayer S] ObjMediaPlayer", NATIVE_FUNCTION(OPENmediaPlayer<true>)},
    {"_OPENmediaPlayerFile", 2, "fun [ObjMediaPlayer P] ObjMediaPlayer", NATIVE_FUNCTION(OPENmediaPlayer<false>)},
    {"_BLTmediaPlayer", 2, "fun [ObjMediaPlayer ObjBitmap] ObjBitmap", NATIVE_FUNCTION(BLTmediaPlayer)},
    {"_BLTmediaPlayerBuffer", 5, "fun [ObjMediaPlayer ObjBuff I I I] ObjBuff", NATIVE_FUNCTION(BLTmediaPlayerBuffer)},
    {"_GETmediaPlayerBuffer", 1, "fun [ObjMediaPlayer] [ObjBuff I I I]", NATIVE_FUNCTION(GETmediaPlayerBuffer)},
    {"_PLAYmediaPlayer", 1, "fun [ObjMediaPlayer] ObjMediaPlayer", NATIVE_FUNCTION(PLAYmediaPlayer)},
    {"_PAUSEmediaPlayer", 1, "fun [ObjMediaPlayer] ObjMediaPlayer", NATIVE_FUNCTION(PAUSEmediaPlayer)},
    {"_STOPmediaPlayer", 1, "fun [ObjMediaPlayer] ObjMediaPlayer", NATIVE_FUNCTION(STOPmediaPlayer)},
    {"_SETmediaPlayerSize", 3, "fun [ObjMediaPlayer I I] ObjMediaPlayer", NATIVE_FUNCTION(SETmediaPlayerSize)},
    {"_GETmediaPlayerSize", 1, "fun [ObjMediaPlayer] [I I]", NATIVE_FUNCTION(GETmediaPlayerSize<false>)},
    {"_GETmediaPlayerSourceSize", 1, "fun [ObjMediaPlayer] [I I]", NATIVE_FUNCTION(GETmediaPlayerSize<true>)},
    {"_GETmediaPlayerTime", 1, "fun [ObjMediaPlayer] I", NATIVE_FUNCTION(GETmediaPlayerTime)},
    {"_GETmediaPlayerLength", 1, "fun [ObjMediaPlayer] I", NATIVE_FUNCTION(GETmediaPlayerLength)},
    {"_SEEKmediaPlayer", 2, "fun [ObjMediaPlayer I] ObjMediaPlayer", NATIVE_FUNCTION(SEEKmediaPlayer)},
    {"_SETmediaPlayerLoop", 2, "fun [ObjMediaPlayer I] ObjMediaPlayer", NATIVE_FUNCTION(SETmediaPlayerLoop)},
    {"_SETmediaPlayerStream", 2, "fun [ObjMediaPlayer I] ObjMediaPlayer", NATIVE_FUNCTION(SETmediaPlayerStream<false>)},
    {"_SETmediaPlayerAudioStream", 2, "fun [ObjMediaPlayer I] ObjMediaPlayer",
     NATIVE_FUNCTION(SETmediaPlayerStream<true>)},
    {"_GETmediaPlayerAudio", 1, "fun [ObjMediaPlayer] S", NATIVE_FUNCTION(GETmediaPlayerAudio)},
    {"_SETmediaPlayerAudioFormat", 3, "fun [ObjMediaPlayer I I] ObjMediaPlayer",
     NATIVE_FUNCTION(SETmediaPlayerAudioFormat)},
    {"_GETmediaPlayerHasAudio", 1, "fun [ObjMediaPlayer] I", NATIVE_FUNCTION(GETmediaPlayerHasAudio)},
    {"_GETmediaPlayerHasVideo", 1, "fun [ObjMediaPlayer] I", NATIVE_FUNCTION(GETmediaPlayerHasVideo)},
    {"_GETmediaPlayerHasNewFrame", 1, "fun [ObjMediaPlayer] I", NATIVE_FUNCTION(GETmediaPlayerHasNewFrame)},
    {"_GETmediaPlayerState", 1, "fun [ObjMediaPlayer] I", NATIVE_FUNCTION(GETmediaPlayerState)},
    {"_GETmediaPlayerIsLiveStream", 1, "fun [ObjMediaPlayer] I", NATIVE_FUNCTION(GETmediaPlayerIsLiveStream)},
    {"_GETmediaPlayerIsSeekable", 1, "fun [ObjMediaPlayer] I", NATIVE_FUNCTION(GETmediaPlayerIsSeekable)},
    {"_GETmediaPlayerAudioStreams", 1, "fun [ObjMediaPlayer] [S r1]", NATIVE_FUNCTION(GETmediaPlayerAudioStreams)},
    {"_GETmediaPlayerVideoStreams", 1, "fun [ObjMediaPlayer] [S r1]", NATIVE_FUNCTION(GETmediaPlayerVideoStreams)},
    {"_CBmediaPlayerEnd", 3, "fun [ObjMediaPlayer fun [ObjMediaPlayer u0] u1 u0] ObjMediaPlayer",
     NATIVE_FUNCTION(CBmediaPlayerEnd)},
    {"_CBmediaPlayerLoaded", 3, "fun [ObjMediaPlayer fun [ObjMediaPlayer u0 I] u1 u0] ObjMediaPlayer",
     NATIVE_FUNCTION(CBmediaPlayerLoaded)},
};
// Worked out from the array, so a new row is counted without further change. At present it comes
// to 39.
const size_t mediaPlayerRowCount = sizeof mediaPlayerRows / sizeof mediaPlayerRows[0];

int LoadMediaPlayerToolkit(Mmachine* m) {
  logToolkitLoading("MediaPlayerToolkit");
  MediaPlayer::InitFFmpeg();
  // Each event id is stored in MediaPlayer, where the posting side can read it, and then tied to
  // its handler.
  MediaPlayer::endEvent = ww->OBJgetUserEvent();
  ww->OBJdefEvent(MediaPlayer::endEvent, getMediaPlayerEndCb);
  MediaPlayer::loadedEvent = ww->OBJgetUserEvent();
  ww->OBJdefEvent(MediaPlayer::loadedEvent, getMediaPlayerLoadedCb);
  // The type id is stored before the package is handed over, because the natives in it pass that
  // id to the VM.
  ObjMediaPlayerType = ww->OBJregister(2, 0, destroyMediaPlayerObj, "OBJMEDIAPLAYERZELM");
  // The result of this call is what the plugin entry receives, so a package that fails to register
  // is reported to the caller.
  int k = ww->PKhardpak2(m, "MediaPlayerToolkitEngine", static_cast<int32_t>(mediaPlayerRowCount), mediaPlayerRows);
  logToolkitLoaded();
  return k;
}

int UnloadMediaPlayerToolkit() {
  ww->MMechostr(16, "\n");
  ww->MMechostr(16, " > Unloading MediaPlayerToolkit\n");
  // Counterpart of InitFFmpeg in the load function. The player type, the events and the package
  // are not touched here.
  MediaPlayer::DeInitFFmpeg();
  ww->MMechostr(16, " > Successfully Unloaded\n\n");
  return 0;
}
