// MediaPlayer's data, queues, clocks, opening, stream selection, sizing, frame delivery, audio
// conversion and pull, and the play/pause/stop/seek operations; the media player natives call them on
// the VM thread, the open thread runs the opening.
#include "media_player.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <stdexcept>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include "media_url_options.h"
#include "pixel_regions.h"
#include "plugin_kernel.h"

// Plays a file or network stream for the VM. Opening runs on its own thread, which sets up
// FFmpeg's reader, selects the streams and posts loadedEvent; Play then starts the decoding
// thread. Packets wait in one queue for sound and one for pictures, and GetFrame and
// GetAudioThreaded hand out what lies in frame_ and ring_. The sizes, the picture and the audio
// state each have their own mutex, and where two are held sizeMutex_ is taken before frameMutex_.
// Stop has to join the decoding thread before codecs, scaler or format context are freed.
uint8_t MediaPlayer::QUIT_DATA[] = "VP_QUIT";
uint8_t MediaPlayer::FLUSH_DATA[] = "VP_FLUSH";
int MediaPlayer::endEvent = -1;
int MediaPlayer::loadedEvent = -1;
std::vector<MediaPlayer*> MediaPlayer::players;
bool MediaPlayer::globallyPaused = false;

namespace {

constexpr int READ_BUFFER_SIZE = 32 * 1024;

std::string errorText(int code) {
  char text[64] = "";
  av_strerror(code, text, sizeof text);
  return text;
}

bool isMarker(const AVPacket* packet) {
  // The address is compared and not the text, so a media packet that happens to hold the same
  // bytes is not taken for a marker.
  return packet->data == MediaPlayer::QUIT_DATA || packet->data == MediaPlayer::FLUSH_DATA;
}

void freePacket(AVPacket* packet) {
  // Markers carry our static texts as data and no buffer of FFmpeg's; freeing only the shell is safe.
  if (isMarker(packet)) packet->data = nullptr;
  av_packet_free(&packet);
}

// Returns an opened context that the caller has to free. Each failing step frees the context
// before it throws, so a caller that catches the exception has nothing to clean up.
AVCodecContext* openDecoder(AVStream* stream) {
  AVCodecContext* context = avcodec_alloc_context3(nullptr);
  if (!context) throw std::runtime_error("Could not allocate codec context");
  int k = avcodec_parameters_to_context(context, stream->codecpar);
  if (k < 0) {
    avcodec_free_context(&context);
    throw std::runtime_error("Failed to copy codec parameters: " + errorText(k));
  }
  const AVCodec* codec = avcodec_find_decoder(context->codec_id);
  if (!codec) {
    avcodec_free_context(&context);
    throw std::runtime_error("Codec not found");
  }
  if (avcodec_open2(context, codec, nullptr) < 0) {
    avcodec_free_context(&context);
    throw std::runtime_error(std::string("FFmpeg couldn't open context for codec ") + codec->name);
  }
  return context;
}

bool sameLayout(const AVChannelLayout& a, const AVChannelLayout& b) { return av_channel_layout_compare(&a, &b) == 0; }

}  // namespace

// ---- PacketQueue and Clock ----

bool MediaPlayer::PacketQueue::Push(AVPacket* packet) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The limit is tested before the packet is added, so the last one accepted may exceed it: with a
  // limit of 100 and 90 held, a packet of 50 is taken and the next one refused. On false the
  // packet still belongs to the caller.
  if (size_ >= maxSize_) return false;
  bool wasEmpty = packets_.empty();
  packets_.push_back(packet);
  size_ += static_cast<unsigned>(packet->size);
  if (wasEmpty) cond_.notify_one();
  return true;
}

AVPacket* MediaPlayer::PacketQueue::Pop() {
  std::unique_lock<std::mutex> lock(mutex_);
  // There is no time-out: a thread waiting here goes on only when a packet arrives, so a marker
  // has to be queued to end it.
  cond_.wait(lock, [&] { return !packets_.empty(); });
  AVPacket* packet = packets_.front();
  packets_.pop_front();
  // The min keeps the unsigned total from wrapping round below 0.
  size_ -= std::min(size_, static_cast<unsigned>(packet->size));
  return packet;
}

AVPacket* MediaPlayer::PacketQueue::TryPop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (packets_.empty()) return nullptr;
  AVPacket* packet = packets_.front();
  packets_.pop_front();
  size_ -= std::min(size_, static_cast<unsigned>(packet->size));
  return packet;
}

// Drops the waiting packets and leaves the marker as the sole entry. Both happen under one lock,
// so a consumer cannot take an old packet after the marker. The size limit is not tested, so a
// marker gets into a full queue too, and the queue owns it from then on.
void MediaPlayer::PacketQueue::Flush(AVPacket* marker) {
  std::lock_guard<std::mutex> lock(mutex_);
  bool wasEmpty = packets_.empty();
  for (AVPacket* p : packets_) freePacket(p);
  packets_.clear();
  size_ = 0;
  packets_.push_back(marker);
  if (wasEmpty) cond_.notify_one();
}

bool MediaPlayer::PacketQueue::Empty() {
  std::lock_guard<std::mutex> lock(mutex_);
  return packets_.empty();
}

unsigned MediaPlayer::PacketQueue::Size() {
  std::lock_guard<std::mutex> lock(mutex_);
  return size_;
}

// Unlike the other methods this one takes no lock, so no other thread may be using the queue
// during the call.
void MediaPlayer::PacketQueue::Clear() {
  for (AVPacket* p : packets_) freePacket(p);
  packets_.clear();
  size_ = 0;
}

int64_t MediaPlayer::GetSysTime() {
  using namespace std::chrono;
  // The steady clock does not jump when the system's time of day is changed, so the difference of
  // two calls is elapsed time in milliseconds.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void MediaPlayer::Clock::Reset(int64_t t) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Both values are set, so the call works in either state: a paused clock reads t at once and
  // stays paused.
  base_ = held_ = t;
  start_ = GetSysTime();
}

int64_t MediaPlayer::Clock::Get() {
  std::lock_guard<std::mutex> lock(mutex_);
  // After Reset(5000) a running clock reads 5200 when 200 ms have passed. Paused at that moment it
  // keeps answering 5200, and Resume makes 5200 the new base.
  return running_ ? base_ + (GetSysTime() - start_) : held_;
}

void MediaPlayer::Clock::Pause() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Without this check a second Pause would push held_ forward by the time already spent paused.
  if (!running_) return;
  held_ = base_ + (GetSysTime() - start_);
  running_ = false;
}

void MediaPlayer::Clock::Resume() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (running_) return;
  base_ = held_;
  start_ = GetSysTime();
  running_ = true;
}

bool MediaPlayer::Clock::IsPaused() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !running_;
}

// ---- Life and the list of players ----

MediaPlayer::MediaPlayer() {
  decodedFrame_ = av_frame_alloc();
  convertedFrame_ = av_frame_alloc();
  if (!decodedFrame_ || !convertedFrame_) {
    // The destructor does not run when the constructor throws, so whichever frame was allocated is
    // freed here; av_frame_free accepts a null one.
    av_frame_free(&decodedFrame_);
    av_frame_free(&convertedFrame_);
    throw std::runtime_error("Couldn't allocate frame");
  }
  av_channel_layout_default(&outLayout_, 2);
  players.push_back(this);
}

MediaPlayer::~MediaPlayer() {
  // The open thread has to end first, since it works on the members that Close frees. The flag
  // makes InterruptRequested break off a blocked FFmpeg call, so the join need not wait for a
  // network time-out.
  abortOpen_ = true;
  if (openThread_.joinable()) openThread_.join();
  opening_ = false;
  Close();
  av_frame_free(&decodedFrame_);
  av_frame_free(&convertedFrame_);
  ReleaseDelivery();
  frame_.release();
  av_channel_layout_uninit(&outLayout_);
  players.erase(std::remove(players.begin(), players.end(), this), players.end());
}

bool MediaPlayer::IsValidPlayer(const MediaPlayer* player) {
  // Only addresses are compared and player is not dereferenced, so a pointer to a player that is
  // already gone may be asked about.
  return std::find(players.begin(), players.end(), player) != players.end();
}

// Every FFmpeg library is built by the one configuration: asked of libavutil, which stays linked, the
// text costs no loading of the demuxing library (opened at the first file played).
void MediaPlayer::InitFFmpeg() { ww->MMechostr(16, "%s\n", avutil_configuration()); }

// A repeated call with the same value does nothing, because globallyPaused remembers the last one.
void MediaPlayer::SetGlobalPause(bool pause) {
  if (pause && !globallyPaused) {
    for (MediaPlayer* p : players) {
      try {
        p->Pause();
      } catch (const std::exception&) {
        // A live stream that cannot pause keeps playing; the others pause all the same.
      }
    }
    globallyPaused = true;
  } else if (!pause && globallyPaused) {
    for (MediaPlayer* p : players) p->Play(0);
    globallyPaused = false;
  }
}

void MediaPlayer::Post(int event, intptr_t value) {
  // A negative number means that no event is registered, and the message is dropped. The player is
  // named by its serial and not by its address.
  if (event >= 0) ww->OBJpostEvent(event, static_cast<intptr_t>(serial()), value);
}

// ---- Opening ----

void MediaPlayer::Open(const std::string& path) { StartOpen(path, false); }

void MediaPlayer::OpenUrl(const std::string& url) { StartOpen(url, true); }

void MediaPlayer::StartOpen(std::string source, bool isUrl) {
  // One opening runs at a time: the earlier one is interrupted and joined before the flag is
  // cleared. Cleared sooner, the old thread could miss the request and run on; left set, it would
  // abort the new opening.
  abortOpen_ = true;
  if (openThread_.joinable()) openThread_.join();
  abortOpen_ = false;
  // Raised before the thread exists and lowered by FinishOpen, so the flag covers the whole
  // opening.
  opening_ = true;
  openThread_ = std::thread([this, source = std::move(source), isUrl] {
    openThreadId_ = std::this_thread::get_id();
    if (isUrl) {
      OpenUrlThread(source, true);
    } else {
      OpenFileThread(source);
    }
  });
}

// Ends an opening, good or failed. The order matters: Close drops what a failed opening had built,
// opening_ falls after that cleanup, and the event is posted last, so that whoever reacts to it
// finds the final state.
void MediaPlayer::FinishOpen(bool ok) {
  if (!ok) Close();
  openThreadId_ = std::thread::id();
  opening_ = false;
  Post(loadedEvent, ok ? 1 : 0);
}

int MediaPlayer::InterruptRequested(void* opaque) {
  auto* player = static_cast<MediaPlayer*>(opaque);
  // FFmpeg asks this during blocking calls and gives up on 1. abortOpen_ serves a new opening and
  // the destructor, stopRequested_ serves Stop.
  return player->abortOpen_ || player->stopRequested_ ? 1 : 0;
}

int MediaPlayer::FileRead(void* opaque, uint8_t* buffer, int n) {
  FILE* file = static_cast<MediaPlayer*>(opaque)->file_;
  size_t got = fread(buffer, 1, static_cast<size_t>(n), file);
  // A short read is passed on as it is, such as the last 1000 bytes of a file against a request
  // for 32768. When nothing was read, the stream's error flag tells a failure from the end of the
  // file.
  if (got > 0) return static_cast<int>(got);
  return ferror(file) ? AVERROR(EIO) : AVERROR_EOF;
}

int MediaPlayer::FileWrite(void* opaque, uint8_t* data, int n) {
  return static_cast<int>(fwrite(data, 1, static_cast<size_t>(n), static_cast<MediaPlayer*>(opaque)->file_));
}

int64_t MediaPlayer::FileSeek(void* opaque, int64_t offset, int whence) {
  FILE* file = static_cast<MediaPlayer*>(opaque)->file_;
  // With AVSEEK_SIZE FFmpeg asks for the length of the file and expects no move.
  if (whence & AVSEEK_SIZE) {
    struct stat info;
    return fstat(fileno(file), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
  }
  // AVSEEK_FORCE is an extra bit of FFmpeg's that fseeko does not know, so it is masked out of
  // whence.
  if (fseeko(file, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE) != 0) return -1;
  return static_cast<int64_t>(ftello(file));
}

void MediaPlayer::OpenFileThread(const std::string& path) {
  try {
    Close();
    file_ = fopen(path.c_str(), "rb");
    struct stat info;
    // On Linux fopen succeeds for a directory and only the reads fail, so directories are turned
    // away here.
    if (file_ && (fstat(fileno(file_), &info) != 0 || S_ISDIR(info.st_mode))) {
      fclose(file_);
      file_ = nullptr;
    }
    if (!file_) {
      ww->MMechostr(2, "Could not open file %s\n", path.c_str());
      return FinishOpen(false);
    }
    path_ = path;
    auto* buffer = static_cast<uint8_t*>(av_malloc(READ_BUFFER_SIZE));
    // The 0 makes the context read-only, and this is what the callbacks receive as opaque to find
    // file_.
    if (buffer) ioContext_ = avio_alloc_context(buffer, READ_BUFFER_SIZE, 0, this, FileRead, FileWrite, FileSeek);
    if (!ioContext_) {
      // The buffer passes to the context only when the allocation succeeds, so here it is still
      // ours; av_free accepts null.
      av_free(buffer);
      ww->MMechostr(2, "Could not allocate AVIOContext for %s\n", path.c_str());
      return FinishOpen(false);
    }
    formatContext_ = avformat_alloc_context();
    if (!formatContext_) {
      ww->MMechostr(2, "Could not allocate AVFormatContext for %s\n", path.c_str());
      return FinishOpen(false);
    }
    // With pb set beforehand, avformat_open_input reads through our callbacks and does not open
    // the path itself.
    formatContext_->pb = ioContext_;
    // The false keeps OpenUrlThread from calling Close, which would free the reader just built.
    OpenUrlThread(path, false);
  } catch (const std::exception&) {
    FinishOpen(false);
  }
}

void MediaPlayer::OpenUrlThread(const std::string& url, bool closeFirst) {
  try {
    if (closeFirst) Close();
    bool network = false;
    MediaOptions options = mediaOpenOptions(url, closeFirst, network);
    localSource_ = !network;
    if (!formatContext_) formatContext_ = avformat_alloc_context();
    if (!formatContext_) throw std::runtime_error("Could not allocate AVFormatContext");
    // Set before the input is opened, because avformat_open_input itself may block on the network.
    formatContext_->interrupt_callback = {InterruptRequested, this};
    AVDictionary* dictionary = nullptr;
    for (const auto& [key, value] : options) av_dict_set(&dictionary, key.c_str(), value.c_str(), 0);
    int k = avformat_open_input(&formatContext_, url.c_str(), nullptr, &dictionary);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed whether the open
    // succeeded or not.
    av_dict_free(&dictionary);
    if (k < 0) {
      // avformat_open_input frees the context on failure; a custom reader stays ours to free.
      formatContext_ = nullptr;
      ww->MMechostr(2, "Open input error: %s\n", errorText(k).c_str());
      return FinishOpen(false);
    }
    // An interrupted search ends with what it found so far, which may not be enough to decode.
    if (avformat_find_stream_info(formatContext_, nullptr) < 0 || abortOpen_) {
      ww->MMechostr(2, "Could not find stream info for %s\n", url.c_str());
      return FinishOpen(false);
    }
    path_ = url;
    // SetVideoStream also looks for a matching sound track, so SetAudioStream is called directly
    // just for sources without pictures. The -1 leaves the choice of stream to FFmpeg.
    if (!ListStreams(AVMEDIA_TYPE_VIDEO).empty()) {
      SetVideoStream(-1);
    } else if (!ListStreams(AVMEDIA_TYPE_AUDIO).empty()) {
      SetAudioStream(-1);
    } else {
      ww->MMechostr(2, "File %s contains neither video or audio.\n", url.c_str());
      return FinishOpen(false);
    }
    FinishOpen(true);
  } catch (const std::exception&) {
    // An exception that left the thread's function would end the program, so a failed stream
    // selection is turned into a failed opening.
    FinishOpen(false);
  }
}

// The decoding thread must be stopped before this call, since videoCodec_ is freed without a lock.
void MediaPlayer::FreeVideo() {
  avcodec_free_context(&videoCodec_);
  std::lock_guard<std::mutex> lock(frameMutex_);
  sws_freeContext(scaler_);
  scaler_ = nullptr;
  scalerFormat_ = AV_PIX_FMT_NONE;
  frame_.release();
  videoStreamIndex_ = -1;
}

void MediaPlayer::FreeAudio() {
  std::lock_guard<std::mutex> lock(audioMutex_);
  avcodec_free_context(&audioCodec_);
  // The pointer is taken out before it is freed, so HasAudio, which reads resampler_ without the
  // mutex, already sees null.
  SwrContext* old = resampler_.exchange(nullptr);
  swr_free(&old);
  audioStreamIndex_ = -1;
}

void MediaPlayer::Reset() {
  Stop();
  FreeVideo();
  FreeAudio();
}

void MediaPlayer::Close() {
  Reset();
  if (formatContext_) {
    // A context that was never opened would close our reader as its own.
    if (formatContext_->pb == ioContext_) formatContext_->pb = nullptr;
    avformat_close_input(&formatContext_);
  }
  if (ioContext_) {
    // The buffer is freed through the context because FFmpeg may have replaced the one allocated
    // in OpenFileThread, and avio_context_free does not free it.
    av_freep(&ioContext_->buffer);
    avio_context_free(&ioContext_);
  }
  // The file is closed after the context that reads through it is gone.
  if (file_) fclose(file_);
  file_ = nullptr;
  path_.clear();
}

// ---- State ----

bool MediaPlayer::IsReady() const { return HasFormat() && (HasAudio() || HasVideo()); }

bool MediaPlayer::HasAudio() const { return !Quiet() && resampler_ != nullptr && audioStreamIndex_ != -1; }

bool MediaPlayer::HasVideo() const { return !Quiet() && videoStreamIndex_ != -1; }

// Answers 0 for stopped, 1 for playing and 2 for paused; stopped wins when both flags are set.
int MediaPlayer::GetState() const {
  if (stopped_) return 0;
  return paused_ ? 2 : 1;
}

bool MediaPlayer::GetSize(int& w, int& h) {
  if (!IsReady()) return false;
  std::lock_guard<std::mutex> lock(sizeMutex_);
  w = outputWidth_;
  h = outputHeight_;
  return true;
}

bool MediaPlayer::GetSourceSize(int& w, int& h) {
  if (!HasVideo()) return false;
  std::lock_guard<std::mutex> lock(sizeMutex_);
  w = sourceWidth_;
  h = sourceHeight_;
  return true;
}

bool MediaPlayer::IsUpdated() {
  if (!IsReady() || !HasVideo() || !newFrame_) return false;
  std::lock_guard<std::mutex> lock(frameMutex_);
  return !frame_.empty();
}

int64_t MediaPlayer::GetStreamDuration(int index) const {
  if (!IsReady() || index < 0 || index >= static_cast<int>(formatContext_->nb_streams)) return 0;
  const AVStream* stream = formatContext_->streams[index];
  // The stream's own duration comes first, then the container's, which FFmpeg gives in
  // microseconds: 90000000 becomes 90000 ms. An unknown length is -1, while a wrong index or a
  // player that is not ready gives 0.
  if (stream->duration != AV_NOPTS_VALUE) return av_rescale_q(stream->duration, stream->time_base, TIME_BASE);
  if (formatContext_->duration != AV_NOPTS_VALUE) return formatContext_->duration / 1000;
  return -1;
}

int64_t MediaPlayer::GetLength() const {
  if (HasVideo()) return GetStreamDuration(videoStreamIndex_);
  if (HasAudio()) return GetStreamDuration(audioStreamIndex_);
  return -1;
}

bool MediaPlayer::IsSeekable() const {
  if (!HasFormat()) return false;
  // With a reader at hand its own flag decides; without one, a known length is taken as the sign
  // that seeking works.
  if (formatContext_->pb) return formatContext_->pb->seekable != 0;
  return GetLength() != -1;
}

// ---- Streams ----

std::vector<std::string> MediaPlayer::ListStreams(AVMediaType type) const {
  std::vector<std::string> list;
  if (!HasFormat()) return list;
  for (unsigned i = 0; i < formatContext_->nb_streams; i++) {
    const AVStream* stream = formatContext_->streams[i];
    if (stream->codecpar->codec_type != type) continue;
    std::string info;
    if (const AVDictionaryEntry* title = av_dict_get(stream->metadata, "title", nullptr, 0)) {
      info += std::string(title->value) + " ";
    }
    if (type == AVMEDIA_TYPE_AUDIO) {
      if (const AVDictionaryEntry* language = av_dict_get(stream->metadata, "language", nullptr, 0)) {
        info += std::string("Language: ") + language->value;
      }
    }
    if (info.empty()) info = "(no info)";
    // The number counts the streams of this type and is the n that SetVideoStream and
    // SetAudioStream expect, not FFmpeg's index.
    list.push_back(std::to_string(list.size()) + ". " + info);
  }
  return list;
}

// Turns the nth stream of a type into FFmpeg's index: in a file with video, audio, audio, the
// audio stream n = 1 has index 2. A -1 passes through unchanged, and av_find_best_stream takes it
// as a free choice.
int MediaPlayer::GetActualStreamIndex(int n, AVMediaType type) const {
  if (!HasFormat()) throw std::logic_error("No open video file");
  if (n < -1) throw std::logic_error("Wrong stream index");
  if (n == -1) return -1;
  int seen = 0;
  for (unsigned i = 0; i < formatContext_->nb_streams; i++) {
    if (formatContext_->streams[i]->codecpar->codec_type != type) continue;
    if (seen++ == n) return static_cast<int>(i);
  }
  throw std::logic_error("Stream not found");
}

int MediaPlayer::SetVideoStream(int n) {
  if (!HasFormat()) throw std::logic_error("No opened video file");
  int wanted = GetActualStreamIndex(n, AVMEDIA_TYPE_VIDEO);
  int best = av_find_best_stream(formatContext_, AVMEDIA_TYPE_VIDEO, wanted, -1, nullptr, 0);
  if (best < 0) throw std::runtime_error("No stream of type video");
  if (best == videoStreamIndex_) throw std::runtime_error("Stream already selected");
  // The decoder is opened before anything is stopped, so a failure up to here leaves the present
  // stream playing.
  AVCodecContext* decoder = openDecoder(formatContext_->streams[best]);
  // Read before Stop, which changes the state to stopped.
  int previous = GetState();
  Stop();
  FreeVideo();
  FreeAudio();
  videoStreamIndex_ = best;
  videoCodec_ = decoder;
  try {
    ComputeSize(decoder->width, decoder->height);
  } catch (const std::exception&) {
    Close();
    throw;
  }
  try {
    // FreeAudio has reset audioStreamIndex_ to -1, so the same sound track can be selected again
    // without the "already selected" error. A missing or unusable track is only logged, and the
    // pictures play without sound.
    SetAudioStream(-1);
  } catch (const std::exception& e) {
    ww->MMechostr(2, "No audio : %s\n", e.what());
  }
  if (previous == 1) Play(0);
  return best;
}

int MediaPlayer::SetAudioStream(int n) {
  if (!HasFormat()) throw std::logic_error("No opened video file");
  int wanted = GetActualStreamIndex(n, AVMEDIA_TYPE_AUDIO);
  // Naming the video stream as the related one makes FFmpeg prefer sound from the same program.
  int best = av_find_best_stream(formatContext_, AVMEDIA_TYPE_AUDIO, wanted, videoStreamIndex_, nullptr, 0);
  if (best < 0) throw std::runtime_error("No stream of type audio");
  if (best == audioStreamIndex_) throw std::runtime_error("Stream already selected");
  AVCodecContext* decoder = openDecoder(formatContext_->streams[best]);
  // Some sources do not state their channels, and the resampler needs a layout to read from, so
  // stereo is assumed.
  if (decoder->ch_layout.nb_channels == 0) av_channel_layout_default(&decoder->ch_layout, 2);
  AVChannelLayout layout{};
  AVSampleFormat format;
  int rate;
  {
    std::lock_guard<std::mutex> lock(audioMutex_);
    if (outLayout_.nb_channels == 0 || outFormat_ == AV_SAMPLE_FMT_NONE || outRate_ == 0) {
      av_channel_layout_uninit(&outLayout_);
      av_channel_layout_copy(&outLayout_, &decoder->ch_layout);
      outFormat_ = decoder->sample_fmt;
      outRate_ = decoder->sample_rate;
    }
    // The format is copied out under the lock because AllocResampler locks audioMutex_ itself, and
    // a std::mutex must not be locked twice by one thread.
    av_channel_layout_copy(&layout, &outLayout_);
    format = outFormat_;
    rate = outRate_;
  }
  // Position and state are read before Stop, so that playback can go on from the same place with
  // the new track.
  int64_t t = clock_.Get();
  int previous = GetState();
  Stop();
  try {
    AllocResampler(layout, format, rate, decoder);
  } catch (const std::exception&) {
    av_channel_layout_uninit(&layout);
    avcodec_free_context(&decoder);
    throw;
  }
  av_channel_layout_uninit(&layout);
  {
    std::lock_guard<std::mutex> lock(audioMutex_);
    avcodec_free_context(&audioCodec_);
    audioStreamIndex_ = best;
    audioCodec_ = decoder;
  }
  if (previous != 0) {
    // Pause does nothing on a stopped player, so a paused one is first started at its old position
    // and then paused again.
    Play(t);
    if (previous == 2) Pause();
  }
  return best;
}

// ---- Sizes and frames ----

void MediaPlayer::ComputeSize(int sourceWidth, int sourceHeight) {
  std::lock_guard<std::mutex> sizeLock(sizeMutex_);
  if (sourceWidth <= 0 || sourceHeight <= 0 || !videoCodec_ || videoCodec_->pix_fmt == AV_PIX_FMT_NONE) {
    // Decoders that learn the size or pixel format from the first picture report none until then.
    sizeChangePending_ = true;
    return;
  }
  std::lock_guard<std::mutex> frameLock(frameMutex_);
  // A requested side of 0 follows from the source's aspect ratio, with fractions cut off. For a
  // source of 1280 by 640 the ratio is 2: a request of 500 by 0 gives 500 by 250, and 0 by 300
  // gives 600 by 300.
  float aspect = static_cast<float>(sourceWidth) / static_cast<float>(sourceHeight);
  int w = requestedWidth_, h = requestedHeight_;
  if (w == 0 && h == 0) {
    w = sourceWidth;
    h = sourceHeight;
  } else if (w == 0) {
    w = static_cast<int>(aspect * static_cast<float>(h));
  } else if (h == 0) {
    h = static_cast<int>(static_cast<float>(w) / aspect);
  }
  // The old buffer is dropped and the new geometry written first, because av_frame_get_buffer
  // takes format, width and height from the frame itself.
  av_frame_unref(convertedFrame_);
  convertedFrame_->format = AV_PIX_FMT_BGR24;
  convertedFrame_->width = w;
  convertedFrame_->height = h;
  outputWidth_ = w;
  outputHeight_ = h;
  if (w > 0 && h > 0) {
    int k = av_frame_get_buffer(convertedFrame_, 0);
    if (k < 0) throw std::runtime_error("Couldn't allocate RGB frame buffer: " + errorText(k));
  }
  sws_freeContext(scaler_);
  // Cleared at once, since the checks below may throw and FreeVideo would then free the old scaler
  // a second time.
  scaler_ = nullptr;
  scalerFormat_ = AV_PIX_FMT_NONE;
  // A black picture of the new size stands in until one is decoded; newFrame_ is false so that
  // IsUpdated does not report it.
  frame_ = cv::Mat::zeros(std::max(h, 0), std::max(w, 0), CV_8UC3);
  newFrame_ = false;
  sourceWidth_ = sourceWidth;
  sourceHeight_ = sourceHeight;
  if (w <= 0 || h <= 0) return;  // a size of 0 delivers no pictures, and needs no scaler
  // swscale aborts the program on a pixel format it cannot read.
  if (!sws_isSupportedInput(videoCodec_->pix_fmt)) throw std::runtime_error("Couldn't create swscale context");
  scaler_ = sws_getContext(sourceWidth, sourceHeight, videoCodec_->pix_fmt, w, h, AV_PIX_FMT_BGR24,
                           SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler_) throw std::runtime_error("Couldn't create swscale context");
  scalerFormat_ = videoCodec_->pix_fmt;
}

void MediaPlayer::SetSize(int w, int h) {
  {
    std::lock_guard<std::mutex> lock(sizeMutex_);
    if (w == requestedWidth_ && h == requestedHeight_) return;
    requestedWidth_ = w;
    requestedHeight_ = h;
  }
  // The lock on the sizes is given up before this point because ComputeSize takes it again.
  // Without a decoder the request stays in its two fields, and the pending flag says that the
  // sizes are still to be computed.
  if (!Quiet() && videoCodec_) {
    ComputeSize(videoCodec_->width, videoCodec_->height);
  } else {
    sizeChangePending_ = true;
  }
}

void MediaPlayer::ReleaseDelivery() {
  // Buffers handed out over this picture point into its memory, so their regions are withdrawn
  // before the pixels are released.
  if (deliveryFrame_.data) zelm::releasePixelRegionsAt(deliveryFrame_.data);
  deliveryFrame_.release();
}

bool MediaPlayer::CopyToDelivery() {
  if (!HasFormat() || !HasVideo()) return false;
  std::lock_guard<std::mutex> lock(frameMutex_);
  if (frame_.empty()) return false;
  // While the size stays the same, copyTo reuses the memory, and a region given out over it shows
  // the new picture. Another size needs new memory, so the old regions have to go first.
  if (deliveryFrame_.size() != frame_.size()) ReleaseDelivery();
  frame_.copyTo(deliveryFrame_);
  newFrame_ = false;
  return true;
}

bool MediaPlayer::GetFrame(ObjBitmap* bitmap) {
  if (!bitmap) return false;
  cv::Mat view = ConversionTools::ZelmBitmapToMat(bitmap);
  return !view.empty() && GetFrame(view);
}

bool MediaPlayer::GetFrame(cv::Mat& out) {
  if (out.empty() || !CopyToDelivery()) return false;
  if (out.type() == deliveryFrame_.type()) {
    // The target already has the wanted size and type, so cv::resize writes into its memory and
    // allocates nothing; that is how a bitmap behind the matrix receives its pixels.
    cv::resize(deliveryFrame_, out, out.size(), 0, 0, cv::INTER_LINEAR);
  }
  return true;
}

// The returned matrix shares its pixels with deliveryFrame_, so the next delivery of the same size
// overwrites them.
cv::Mat MediaPlayer::GetFrame() { return CopyToDelivery() ? deliveryFrame_ : cv::Mat(); }

// ---- Audio ----

void MediaPlayer::AllocResampler(const AVChannelLayout& layout, AVSampleFormat format, int rate,
                                 AVCodecContext* decoder) {
  std::lock_guard<std::mutex> lock(audioMutex_);
  ReplaceResampler(layout, format, rate, decoder);
}

// The caller must hold audioMutex_: AllocResampler takes it just for this call, while
// SetAudioFormat already has it.
void MediaPlayer::ReplaceResampler(const AVChannelLayout& layout, AVSampleFormat format, int rate,
                                   AVCodecContext* decoder) {
  // The old resampler goes before any check, so after an exception resampler_ is null and HasAudio
  // answers false.
  SwrContext* old = resampler_.exchange(nullptr);
  swr_free(&old);
  if (av_sample_fmt_is_planar(format)) throw std::runtime_error("Planar formats are not supported");
  SwrContext* resampler = swr_alloc();
  if (!resampler) throw std::runtime_error("Couldn't allocate resampler context");
  av_opt_set_chlayout(resampler, "out_chlayout", &layout, 0);
  av_opt_set_sample_fmt(resampler, "out_sample_fmt", format, 0);
  av_opt_set_int(resampler, "out_sample_rate", rate, 0);
  av_opt_set_chlayout(resampler, "in_chlayout", &decoder->ch_layout, 0);
  av_opt_set_sample_fmt(resampler, "in_sample_fmt", decoder->sample_fmt, 0);
  av_opt_set_int(resampler, "in_sample_rate", decoder->sample_rate, 0);
  int k = swr_init(resampler);
  if (k < 0) {
    swr_free(&resampler);
    throw std::runtime_error("Couldn't initialize resampler context: " + errorText(k));
  }
  // The new resampler is published after swr_init has succeeded, so other threads do not meet a
  // half-configured one.
  resampler_ = resampler;
}

void MediaPlayer::SetAudioFormat(const AVChannelLayout& layout, AVSampleFormat format, int rate) {
  if (av_sample_fmt_is_planar(format)) throw std::logic_error("Planar formats are not supported");
  bool reconverted = false;
  {
    // The audio thread converts with the resampler into buffers sized by the output format: both
    // change together.
    std::lock_guard<std::mutex> lock(audioMutex_);
    // An unchanged format returns here, which spares the flush and the gap in the sound that it
    // would cause.
    if (sameLayout(layout, outLayout_) && format == outFormat_ && rate == outRate_) return;
    if (HasAudio()) {
      ReplaceResampler(layout, format, rate, audioCodec_);
      reconverted = true;
    }
    av_channel_layout_uninit(&outLayout_);
    av_channel_layout_copy(&outLayout_, &layout);
    outFormat_ = format;
    outRate_ = rate;
  }
  // Audio already converted in the old format is flushed.
  if (reconverted && !stopped_) SetCurrentTime(clock_.Get());
}

void MediaPlayer::SetAudioFormat(int format, int rate) {
  AVChannelLayout layout{};
  AVSampleFormat sampleFormat;
  switch (format) {
    case AUDIO_8BIT_MONO:
      av_channel_layout_from_mask(&layout, AV_CH_FRONT_CENTER);
      sampleFormat = AV_SAMPLE_FMT_U8;
      break;
    case AUDIO_8BIT_STEREO:
      av_channel_layout_from_mask(&layout, AV_CH_FRONT_LEFT | AV_CH_FRONT_RIGHT);
      sampleFormat = AV_SAMPLE_FMT_U8;
      break;
    case AUDIO_16BIT_MONO:
      layout = AV_CHANNEL_LAYOUT_MONO;
      sampleFormat = AV_SAMPLE_FMT_S16;
      break;
    case AUDIO_16BIT_STEREO:
      layout = AV_CHANNEL_LAYOUT_STEREO;
      sampleFormat = AV_SAMPLE_FMT_S16;
      break;
    default:
      throw std::runtime_error("Unsupported format: " + std::to_string(format));
  }
  SetAudioFormat(layout, sampleFormat, rate);
}

int MediaPlayer::GetAudioThreaded(uint8_t* buffer, int capacity) {
  // While a flush is pending the ring may still hold sound from before the seek, so nothing is
  // handed out.
  if (audioFlushPending_ || audioClock_.IsPaused()) return 0;
  int written = 0;
  int64_t firstTime = AV_NOPTS_VALUE;
  bool taken = false;
  {
    std::lock_guard<std::mutex> lock(audioMutex_);
    while (!ring_.empty() && capacity > 0 && !stopped_) {
      AudioFrame& front = ring_.front();
      if (!taken) {
        firstTime = front.pts;
        taken = true;
      }
      // A frame larger than the whole buffer could not be delivered to this caller and would block
      // the ring, so it is dropped.
      if (front.size > capacity) {
        ring_.pop_front();
        break;
      }
      // Frames are not split: with a capacity of 4096 and frames of 1500 bytes, two are copied,
      // 3000 bytes are reported, and the third waits for the next call.
      if (front.size > capacity - written) break;
      std::copy_n(front.data.data(), front.size, buffer + written);
      written += front.size;
      ring_.pop_front();
      if (written == capacity) break;
    }
    ringCount_ = static_cast<int>(ring_.size());
  }
  // The first fetch with a known time sets the audio clock; later ones leave it running until the
  // synced flag is lowered again.
  if (taken && firstTime != AV_NOPTS_VALUE && !audioClockSynced_) {
    audioClock_.Reset(firstTime);
    audioClockSynced_ = true;
  }
  // Taking frames made room in the ring, so waiting threads are woken. The lock was released above
  // because WakeAll takes it again.
  if (taken) WakeAll();
  return written;
}

// ---- Playback control ----

bool MediaPlayer::Play(int64_t t) {
  if (!HasFormat() || (!HasAudio() && !HasVideo())) return false;
  if (stopped_) {
    // A decoding thread that ended by itself is still joinable, and assigning a new std::thread
    // over it would end the program; Stop joins it.
    Stop();
    // A negative time, or a source that cannot seek, starts from 0.
    SetCurrentTime(t >= 0 && IsSeekable() ? t : 0);
    stopped_ = false;
    stopRequested_ = false;
    decodingThread_ = std::thread([this] { DecodingThread(); });
    WakeAll();
    return true;
  }
  if (paused_) {
    // A length of -1 is treated as a live stream, where FFmpeg has to ask the server to go on
    // sending.
    if (GetLength() == -1) av_read_play(formatContext_);
    paused_ = false;
    WakeAll();
  }
  return true;
}

bool MediaPlayer::Pause() {
  if (!HasFormat() || (!HasAudio() && !HasVideo())) return false;
  if (stopped_) return true;
  {
    std::lock_guard<std::mutex> lock(frameMutex_);
    // A refused pause throws before a clock or flag is touched, so the player simply keeps
    // playing.
    if (GetLength() == -1 && av_read_pause(formatContext_) < 0) {
      throw std::runtime_error("Stream doesn't have pause support");
    }
    clock_.Pause();
    audioClock_.Pause();
    paused_ = true;
  }
  // Called after the lock is released, because WakeAll locks frameMutex_ itself.
  WakeAll();
  return true;
}

void MediaPlayer::Stop() {
  // The flag goes up before the threads are woken, so that they find it set when they look again.
  // The caller must hold none of the mutexes that WakeAll takes.
  stopped_ = true;
  if (paused_ || clock_.IsPaused()) paused_ = false;
  if (decodingThread_.joinable()) {
    // A read blocked on the network returns at once instead of after its time-out.
    stopRequested_ = true;
    WakeAll();
    decodingThread_.join();
  }
  // Lowered again once the thread is gone; otherwise InterruptRequested would break off the reads
  // of the next playback or opening.
  stopRequested_ = false;
  newFrame_ = false;
}

void MediaPlayer::SetCurrentTime(int64_t t) {
  if (!HasFormat() || (!HasAudio() && !HasVideo())) throw std::logic_error("No open video stream");
  if (ioContext_ && ioContext_->seekable == 0) return;
  int64_t length = GetLength();
  if (!ioContext_ && length == -1) return;
  // With a length of 60000 ms, -5 becomes 0 and 70000 becomes 60000; when the length is unknown,
  // just the lower bound applies.
  t = std::max<int64_t>(t, 0);
  if (length >= 0) t = std::min(t, length);
  seekTarget_ = t;
  if (HasVideo()) videoFlushPending_ = true;
  if (HasAudio()) audioFlushPending_ = true;
  // Raised after the target and the flush flags, so that a decoding thread which sees the request
  // finds them already set.
  seekRequested_ = true;
  {
    // The picture waiting to be fetched is of the old position; the next one is the seek's.
    std::lock_guard<std::mutex> lock(frameMutex_);
    newFrame_ = false;
  }
  clock_.Reset(t);
  WakeAll();
}

void MediaPlayer::SendQuitPacket() { QuitQueues(HasAudio(), HasVideo()); }

void MediaPlayer::QuitQueues(bool audio, bool video) {
  auto quit = [](PacketQueue& queue) {
    AVPacket* packet = av_packet_alloc();
    if (!packet) throw std::bad_alloc();
    packet->data = QUIT_DATA;
    packet->size = 0;
    // Flush is used and not Push, because a full queue would refuse the marker and waiting packets
    // would delay the end. Each queue gets a packet of its own, since it later frees what it
    // holds.
    queue.Flush(packet);
  };
  if (audio) quit(audioQueue_);
  if (video) quit(videoQueue_);
}

// The empty lock blocks are needed. A thread that has tested its condition but is not yet asleep
// still holds its mutex; passing through each mutex waits until that thread really sleeps, so the
// notification cannot fall into the gap and be lost. A caller that holds one of the three would
// lock it twice.
void MediaPlayer::WakeAll() {
  { std::lock_guard<std::mutex> lock(frameMutex_); }
  { std::lock_guard<std::mutex> lock(audioMutex_); }
  { std::lock_guard<std::mutex> lock(waitMutex_); }
  pauseCond_.notify_all();
  wakeCond_.notify_all();
}
