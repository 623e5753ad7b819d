// MediaPlayer: one media file or network stream decoded with FFmpeg on worker threads (open,
// decoding, video, audio); the newest picture waits as BGR for the script to copy, decoded audio in
// a small ring of PCM frames for the script to pull. The media player natives drive it.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <opencv2/core.hpp>
#include <string>
#include <thread>
#include <vector>

#include "conversion_tools.h"
#include "posted_records.h"

class MediaPlayer : public zelm::LiveObject {
 public:
  enum AudioFormats { AUDIO_8BIT_MONO = 0, AUDIO_8BIT_STEREO = 1, AUDIO_16BIT_MONO = 2, AUDIO_16BIT_STEREO = 3 };

  static constexpr AVRational TIME_BASE = {1, 1000};
  static constexpr AVRational FF_AV_TIME_BASE_Q = {1, 1000000};
  static constexpr int AUDIO_RING_FRAMES = 10;
  static constexpr int READ_TRIES = 30;

  struct AudioFrame {
    std::vector<uint8_t> data;
    int size = 0;
    int64_t pts = AV_NOPTS_VALUE;
  };

  // Demuxed packets bounded by their payload bytes; the quit and flush markers are told apart by
  // their data pointer alone.
  class PacketQueue {
   public:
    explicit PacketQueue(unsigned maxSize) : maxSize_(maxSize) {}
    ~PacketQueue() { Clear(); }
    PacketQueue(const PacketQueue&) = delete;
    PacketQueue& operator=(const PacketQueue&) = delete;
    bool Push(AVPacket* packet);
    AVPacket* Pop();
    AVPacket* TryPop();
    void Flush(AVPacket* marker);
    bool Empty();
    unsigned Size();
    unsigned MaxSize() const { return maxSize_; }
    // 5 % of the maximum: what a network source buffers before its clock runs.
    unsigned FillThreshold() const { return maxSize_ / 100 * 5; }
    void Clear();

   private:
    std::deque<AVPacket*> packets_;
    std::mutex mutex_;
    std::condition_variable cond_;
    const unsigned maxSize_;
    unsigned size_ = 0;
  };

  // A clock in milliseconds of the monotonic system time that can be held and resumed.
  class Clock {
   public:
    void Reset(int64_t t);
    int64_t Get();
    void Pause();
    void Resume();
    bool IsPaused();

   private:
    std::mutex mutex_;
    int64_t base_ = 0;
    int64_t held_ = 0;
    int64_t start_ = 0;
    bool running_ = false;
  };

  static uint8_t QUIT_DATA[];
  static uint8_t FLUSH_DATA[];
  static int64_t GetSysTime();

  MediaPlayer();
  virtual ~MediaPlayer();

  // The object events the natives bind; -1 until the toolkit is loaded.
  static int endEvent;
  static int loadedEvent;
  static bool IsValidPlayer(const MediaPlayer* player);
  static void InitFFmpeg();
  static void DeInitFFmpeg() {}
  static void SetGlobalPause(bool pause);

  void Open(const std::string& path);
  void OpenUrl(const std::string& url);
  // From Open/OpenUrl until the loaded event is posted.
  bool IsOpening() const { return opening_; }
  void Close();

  bool IsReady() const;
  bool HasAudio() const;
  bool HasVideo() const;
  int GetState() const;
  bool GetSize(int& w, int& h);
  bool GetSourceSize(int& w, int& h);
  void SetLoop(bool loop) { loop_ = loop; }
  bool IsUpdated();
  int64_t GetStreamDuration(int index) const;
  int64_t GetLength() const;
  bool IsLiveStream() const { return GetLength() == -1; }
  bool IsSeekable() const;
  int64_t GetCurrentTime() { return clock_.Get(); }

  std::vector<std::string> ListStreams(AVMediaType type) const;
  int GetActualStreamIndex(int n, AVMediaType type) const;
  int SetVideoStream(int n);
  int SetAudioStream(int n);
  void ComputeSize(int sourceWidth, int sourceHeight);
  void SetSize(int w, int h);

  bool GetFrame(ObjBitmap* bitmap);
  bool GetFrame(cv::Mat& out);
  cv::Mat GetFrame();

  void AllocResampler(const AVChannelLayout& layout, AVSampleFormat format, int rate, AVCodecContext* decoder);
  void SetAudioFormat(const AVChannelLayout& layout, AVSampleFormat format, int rate);
  void SetAudioFormat(int format, int rate);
  int GetAudioThreaded(uint8_t* buffer, int capacity);

  bool Play(int64_t t);
  bool Pause();
  void Stop();
  void SetCurrentTime(int64_t t);
  void SendQuitPacket();

 private:
  // True for every thread but the open thread while an open runs: the open thread alone touches the
  // demuxer and decoders until the loaded event.
  bool Quiet() const { return opening_ && openThreadId_.load() != std::this_thread::get_id(); }
  bool HasFormat() const { return !Quiet() && formatContext_ != nullptr; }
  void StartOpen(std::string source, bool isUrl);
  void OpenFileThread(const std::string& path);
  void OpenUrlThread(const std::string& url, bool closeFirst);
  void FinishOpen(bool ok);
  void Reset();
  void FreeVideo();
  void FreeAudio();
  void ReleaseDelivery();
  bool CopyToDelivery();
  static int InterruptRequested(void* opaque);
  static int FileRead(void* opaque, uint8_t* buffer, int n);
  static int FileWrite(void* opaque, uint8_t* data, int n);
  static int64_t FileSeek(void* opaque, int64_t offset, int whence);

  // Player threads (media_player_threads.cpp).
  void DecodingThread();
  void VideoThread(bool audio);
  void AudioThread();
  void ResumeClocks();
  bool FillReached(bool video, bool audio);
  int64_t SynchronizeVideo(AVFrame* picture);
  void ShowPicture(int64_t t, int64_t& lastTick);
  bool ConvertAudio(AVFrame* frame, AudioFrame& out);
  void ClearRing();
  // AllocResampler with the audio output mutex held by the caller.
  void ReplaceResampler(const AVChannelLayout& layout, AVSampleFormat format, int rate, AVCodecContext* decoder);
  // The quit markers for the queues a playback run started threads for.
  void QuitQueues(bool audio, bool video);
  void Post(int event, intptr_t value);
  // Wakes every wait of the player threads; called with none of the player's mutexes held.
  void WakeAll();
  template <typename Predicate>
  void WaitFor(int64_t ms, Predicate done);
  template <typename Predicate>
  void WaitUntil(Predicate done);

  std::string path_;
  FILE* file_ = nullptr;
  AVIOContext* ioContext_ = nullptr;
  AVFormatContext* formatContext_ = nullptr;
  AVCodecContext* videoCodec_ = nullptr;
  AVCodecContext* audioCodec_ = nullptr;
  std::atomic<int> videoStreamIndex_{-1};
  std::atomic<int> audioStreamIndex_{-1};
  int requestedWidth_ = 0, requestedHeight_ = 0;
  int outputWidth_ = 0, outputHeight_ = 0;
  int sourceWidth_ = 0, sourceHeight_ = 0;
  std::atomic<bool> sizeChangePending_{false};
  std::mutex sizeMutex_;
  std::atomic<bool> stopped_{true};
  std::atomic<bool> paused_{false};
  std::atomic<bool> loop_{false};
  std::atomic<bool> newFrame_{false};
  std::atomic<int64_t> videoClock_{0};
  std::atomic<int64_t> lastShownTime_{AV_NOPTS_VALUE};
  std::atomic<int64_t> seekTarget_{AV_NOPTS_VALUE};
  std::atomic<bool> seekRequested_{false};
  std::atomic<bool> audioFlushPending_{false};
  std::atomic<bool> videoFlushPending_{false};
  std::atomic<bool> audioClockSynced_{true};
  std::atomic<bool> localSource_{true};
  Clock clock_;
  cv::Mat frame_;
  cv::Mat deliveryFrame_;
  AVFrame* decodedFrame_ = nullptr;
  SwsContext* scaler_ = nullptr;
  int scalerFormat_ = AV_PIX_FMT_NONE;  // the pixel format the scaler reads
  AVFrame* convertedFrame_ = nullptr;
  std::thread openThread_;
  std::thread audioThread_;
  std::mutex audioMutex_;
  PacketQueue audioQueue_{1638400};
  std::deque<AudioFrame> ring_;
  std::atomic<int> ringCount_{0};
  Clock audioClock_;
  // Replaced under audioMutex_, but whether there is one is read by the decoding thread unlocked.
  std::atomic<SwrContext*> resampler_{nullptr};
  AVChannelLayout outLayout_{};
  AVSampleFormat outFormat_ = AV_SAMPLE_FMT_NONE;
  int outRate_ = 0;
  PacketQueue videoQueue_{26214400};
  std::thread decodingThread_;
  std::condition_variable_any pauseCond_;
  std::thread videoThread_;
  std::mutex frameMutex_;

  // Waits of the player threads that end on a change of the flags above (no thread spins).
  std::mutex waitMutex_;
  std::condition_variable wakeCond_;
  std::atomic<bool> opening_{false};
  std::atomic<std::thread::id> openThreadId_{};
  // Ends blocking FFmpeg calls: an open being replaced or abandoned, a playback run being stopped.
  std::atomic<bool> abortOpen_{false};
  std::atomic<bool> stopRequested_{false};

  static std::vector<MediaPlayer*> players;
  static bool globallyPaused;

  friend class MediaPlayerTest;
};
