// MediaPlayer's playback threads: the decoding thread (demuxing, seeks, the end, looping, network
// buffering), the video thread (decoding, conversion and publication of pictures at their time) and
// the audio thread (decoding and conversion into the ring the script pulls). Play starts them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

extern "C" {
#include <libavutil/samplefmt.h>
}

#include "media_player.h"
#include "plugin_kernel.h"

namespace {

// After the end of the file the decoding thread looks at the clock this often.
constexpr int64_t END_STEP_MS = 10;
// A picture waits at most this long for its time, and is shown at once this close to the audio.
constexpr int64_t MAX_PICTURE_WAIT_MS = 250;
constexpr int64_t AUDIO_LEAD_MS = 16;

// av_strerror writes a general text even for a code it does not know, so the log line is not left
// without a reason.
std::string errorText(int code) {
  char text[64] = "";
  av_strerror(code, text, sizeof text);
  return text;
}

// Markers borrow a static array as their data, so the pointer is cleared before the packet is
// freed. Both playback threads release their markers through here.
void freeMarkerOrPacket(AVPacket* packet) {
  if (packet->data == MediaPlayer::QUIT_DATA || packet->data == MediaPlayer::FLUSH_DATA) packet->data = nullptr;
  av_packet_free(&packet);
}

}  // namespace

template <typename Predicate>
void MediaPlayer::WaitFor(int64_t ms, Predicate done) {
  // A picture that is already late gives zero or a negative wait and goes on without taking the
  // lock.
  if (ms <= 0) return;
  std::unique_lock<std::mutex> lock(waitMutex_);
  wakeCond_.wait_for(lock, std::chrono::milliseconds(ms), done);
}

template <typename Predicate>
void MediaPlayer::WaitUntil(Predicate done) {
  // There is no time limit here, so whoever changes something that `done` reads has to call
  // WakeAll afterwards, or the thread sleeps on.
  std::unique_lock<std::mutex> lock(waitMutex_);
  wakeCond_.wait(lock, done);
}

// Both clocks start together to keep pictures and audio in step. The wake comes last, so that
// waits which test IsPaused see the clocks running.
void MediaPlayer::ResumeClocks() {
  clock_.Resume();
  audioClock_.Resume();
  WakeAll();
}

bool MediaPlayer::FillReached(bool video, bool audio) {
  // One queue at its threshold is enough: 1310720 bytes of video or 81920 bytes of audio.
  if (video && videoQueue_.Size() >= videoQueue_.FillThreshold()) return true;
  return audio && audioQueue_.Size() >= audioQueue_.FillThreshold();
}

// Runs one playback from start to end: it starts the video and audio threads, feeds their queues,
// and stops and joins them before it returns. The two constants are read once, so that the threads
// started, the quit markers and the joins agree even if a stream or the resampler changes during
// the run.
void MediaPlayer::DecodingThread() {
  const bool video = videoStreamIndex_ != -1;
  const bool audio = resampler_ != nullptr && audioStreamIndex_ != -1;
  if (video) videoThread_ = std::thread([this, audio] { VideoThread(audio); });
  if (audio) audioThread_ = std::thread([this] { AudioThread(); });
  bool buffering = !localSource_;
  bool endReached = false;
  int triesLeft = READ_TRIES;
  bool keepGoing = true;
  try {
    while (!stopped_ && keepGoing) {
      int64_t d = video ? GetStreamDuration(videoStreamIndex_) : GetStreamDuration(audioStreamIndex_);
      if (d <= 0) d = -1;
      if (d == -1 || loop_) {
        keepGoing = true;
      } else {
        // The end of the file alone does not end the run, since queued pictures and audio still
        // have to play: with a duration of 2000 and the clock at 1400 the loop goes on.
        keepGoing = buffering || !(endReached && clock_.Get() >= d);
      }
      if (buffering || clock_.IsPaused()) {
        // A held clock without a user pause means that playback is starting or buffering. A local
        // file resumes at once; a network source waits for the fill threshold, or for the end of
        // the stream, after which no more data would come to reach it.
        if (clock_.IsPaused() && !paused_) {
          if (!buffering || endReached || FillReached(video, audio)) {
            ResumeClocks();
            buffering = false;
          } else {
            buffering = true;
          }
        } else if (buffering) {
          if (FillReached(video, audio)) {
            ResumeClocks();
            buffering = false;
          }
        }
      }
      if (seekRequested_) {
        // Milliseconds become microseconds, 1000 to 1000000, because stream index -1 makes FFmpeg
        // read the target in its own time base.
        int64_t target = av_rescale_q(seekTarget_, TIME_BASE, FF_AV_TIME_BASE_Q);
        int k = avformat_seek_file(formatContext_, -1, std::numeric_limits<int64_t>::min(), target,
                                   std::numeric_limits<int64_t>::max(), AVSEEK_FLAG_BACKWARD);
        if (k < 0) {
          ww->MMechostr(2, ">> MediaPlayer: Seek error: %s\n", errorText(k).c_str());
          // No marker will arrive after a failed seek, so the pending flags are cleared here;
          // otherwise the threads would go on dropping what they decode.
          seekRequested_ = false;
          audioFlushPending_ = false;
          videoFlushPending_ = false;
          audioClockSynced_ = true;
          seekTarget_ = AV_NOPTS_VALUE;
          continue;
        }
        // Cleared before the markers are queued, so that a seek requested meanwhile is kept for
        // the next pass.
        seekRequested_ = false;
        // Replaces the packets of the old position by one marker that carries the target in
        // milliseconds. The thread that takes it flushes its own decoder, so no decoder is flushed
        // while another thread uses it. The exception is caught below the loop, where the threads
        // are still stopped and joined.
        auto flush = [&](PacketQueue& queue) {
          AVPacket* marker = av_packet_alloc();
          if (!marker) throw std::bad_alloc();
          marker->data = FLUSH_DATA;
          marker->size = 0;
          marker->pts = seekTarget_;
          queue.Flush(marker);
        };
        if (video) flush(videoQueue_);
        if (audio) flush(audioQueue_);
        // A seek from the end makes the loop read again.
        endReached = false;
        WakeAll();
      } else if (endReached) {
        if (paused_) {
          // Paused at the end: nothing changes until the pause, a seek or a stop ends it.
          WaitUntil([&] { return stopped_ || seekRequested_ || !paused_; });
        } else {
          WaitFor(END_STEP_MS, [&] { return stopped_ || seekRequested_; });
        }
        continue;
      }
      // Tested before reading, because a packet that Push refuses is freed below and would be
      // lost. One full queue stops reading for both streams.
      if (videoQueue_.Size() >= videoQueue_.MaxSize() || audioQueue_.Size() >= audioQueue_.MaxSize()) {
        // Both threads take packets only as fast as pictures are due and audio is pulled.
        WaitUntil([&] {
          return stopped_ || seekRequested_ ||
                 (videoQueue_.Size() < videoQueue_.MaxSize() && audioQueue_.Size() < audioQueue_.MaxSize());
        });
        continue;
      }
      AVPacket* packet = av_packet_alloc();
      if (!packet) {
        ww->MMechostr(2, "Could not allocate AVPacket\n");
        endReached = false;
        continue;
      }
      int k = av_read_frame(formatContext_, packet);
      if (k >= 0) {
        if (!localSource_ && keepGoing && !buffering) {
          // For a network source, an empty queue when a packet arrives means that playback has
          // caught up with the download. Both clocks are then held until a queue fills to its
          // threshold again. With video, the audio queue is not looked at.
          bool underrun = video ? videoQueue_.Size() == 0 : (audio && audioQueue_.Size() == 0);
          if (underrun) {
            clock_.Pause();
            audioClock_.Pause();
            buffering = true;
          }
        }
        bool queued = false;
        if (audio && packet->stream_index == audioStreamIndex_) {
          queued = audioQueue_.Push(packet);
        } else if (video && packet->stream_index == videoStreamIndex_) {
          queued = videoQueue_.Push(packet);
        }
        // Push owns a packet only when it returns true; packets of other streams and refused ones
        // are still owned here.
        if (!queued) av_packet_free(&packet);
        endReached = false;
        // READ_TRIES limits the errors between two good reads, not those of the whole run.
        triesLeft = READ_TRIES;
      } else if (k == AVERROR_EOF) {
        av_packet_free(&packet);
        if (!loop_ || !IsSeekable()) {
          endReached = true;
        } else if (GetLength() > clock_.Get()) {
          // Reading runs ahead of playback, so a looping media meets its end early: at length 2000
          // and clock 1400 it comes back here about every 10 ms for some 600 ms. A media too short
          // to reach the fill threshold gets its clocks started here, or they would never reach
          // the length.
          if (clock_.IsPaused() && !paused_ && buffering) {
            ResumeClocks();
            buffering = false;
          }
          WaitFor(END_STEP_MS, [&] { return stopped_ || seekRequested_; });
          endReached = false;
        } else {
          // No flush marker is queued for a loop, so packets still waiting play out before those
          // of the new round.
          avformat_seek_file(formatContext_, -1, std::numeric_limits<int64_t>::min(), 0,
                             std::numeric_limits<int64_t>::max(), AVSEEK_FLAG_BACKWARD);
          // The clocks start again with the media: left past the length, every later pass would
          // find the end due at once and decode without pause.
          clock_.Reset(0);
          audioClock_.Reset(0);
          endReached = false;
        }
      } else {
        av_packet_free(&packet);
        if (stopped_) break;
        triesLeft--;
        ww->MMechostr(2, ">> MediaPlayer: Read error: %s, %d tries left\n", errorText(k).c_str(), triesLeft);
        if (triesLeft <= 0) {
          endReached = false;
          break;
        }
        endReached = false;
      }
    }
  } catch (const std::exception& e) {
    ww->MMechostr(2, ">> MediaPlayer : exception : %s\n", e.what());
  }
  // Has to be read before stopped_ is set on the next line, or it would always be false.
  const bool ended = endReached && !stopped_;
  stopped_ = true;
  // The wake gets the threads out of their waits and the quit markers get them out of Pop, so both
  // have to come before the joins.
  WakeAll();
  QuitQueues(audio, video);
  if (video && videoThread_.joinable()) videoThread_.join();
  if (audio && audioThread_.joinable()) audioThread_.join();
  ww->MMechostr(2, ">> MediaPlayer : video ended\n");
  // Posted once the player is stopped, so that the script's end callback sees it stopped and may
  // play it again.
  if (ended) Post(endEvent, 0);
}

// Gives the time of a picture in milliseconds: a timestamp of 50 in a time base of 1/25 becomes
// 2000. A picture without a timestamp takes videoClock_, the time kept from the pictures before
// it.
int64_t MediaPlayer::SynchronizeVideo(AVFrame* picture) {
  AVStream* stream = formatContext_->streams[videoStreamIndex_];
  int64_t t = picture->best_effort_timestamp;
  if (t == AV_NOPTS_VALUE) {
    t = videoClock_;
  } else {
    t = av_rescale_q(t, stream->time_base, TIME_BASE);
    videoClock_ = t;
  }
  if (picture->repeat_pict != 0) {
    AVRational rate = av_guess_frame_rate(formatContext_, stream, picture);
    double fps = rate.den != 0 ? static_cast<double>(rate.num) / rate.den : 0.0;
    // An unknown frame rate says nothing about how long a repeated picture lasts.
    if (fps > 0 && std::isfinite(fps)) {
      // A repeat count of 1 at 25 pictures a second adds 1 / 50 * 1000 = 20 ms, which the next
      // picture without a timestamp then starts from.
      videoClock_ += static_cast<int64_t>(std::floor(picture->repeat_pict / (2 * fps) * 1000));
    }
  }
  return t;
}

void MediaPlayer::ShowPicture(int64_t t, int64_t& lastTick) {
  std::unique_lock<std::mutex> lock(frameMutex_);
  // A seek that came since the caller's last check makes this picture outdated, so it is neither
  // published nor recorded as shown.
  if (videoFlushPending_) return;
  if (!frame_.empty() && convertedFrame_->data[0] && frame_.cols == convertedFrame_->width &&
      frame_.rows == convertedFrame_->height) {
    // Wraps the converted picture without copying it. The line size is given as the row step
    // because rows may be padded.
    cv::Mat converted(convertedFrame_->height, convertedFrame_->width, CV_8UC3, convertedFrame_->data[0],
                      static_cast<size_t>(convertedFrame_->linesize[0]));
    converted.copyTo(frame_);
    newFrame_ = true;
  }
  lastShownTime_ = t;
  auto held = [&] { return (paused_ || clock_.IsPaused()) && !stopped_ && !videoFlushPending_; };
  // The hold comes after publication, so a seek while paused still shows its picture. The wait
  // releases frameMutex_, and a pending flush ends it.
  if (held()) {
    pauseCond_.wait(lock, [&] { return !held(); });
    // Time spent held must not count as time since the last picture; 0 makes the next picture of a
    // media without audio appear without a wait.
    lastTick = 0;
  } else {
    lastTick = GetSysTime();
  }
}

void MediaPlayer::VideoThread(bool audio) {
  int64_t minimumTime = AV_NOPTS_VALUE;
  int64_t lastTick = 0;
  for (;;) {
    AVPacket* packet = videoQueue_.Pop();
    // Taking a packet makes room, which the decoding thread may be waiting for.
    WakeAll();
    if (packet->data == FLUSH_DATA) {
      avcodec_flush_buffers(videoCodec_);
      // The seek may land before its target, so pictures are decoded but dropped up to this time:
      // for a target of 2000, one at 1960 is dropped and one at 2000 is shown.
      minimumTime = packet->pts;
      lastTick = 0;
      videoFlushPending_ = false;
      freeMarkerOrPacket(packet);
      continue;
    }
    if (packet->data == QUIT_DATA) {
      freeMarkerOrPacket(packet);
      return;
    }
    int k = avcodec_send_packet(videoCodec_, packet);
    av_packet_free(&packet);
    if (k < 0) continue;
    // One packet may give no picture or several; EAGAIN means that the decoder needs the next
    // packet.
    for (;;) {
      k = avcodec_receive_frame(videoCodec_, decodedFrame_);
      if (k == AVERROR(EAGAIN) || k == AVERROR_EOF) break;
      if (k < 0) {
        ww->MMechostr(16, ">> MediaPlayer: Decoding error: %s\n", errorText(k).c_str());
        break;
      }
      // The scaler fits one source size and pixel format, so a change of either, or a newly
      // requested size, has it rebuilt first. If ComputeSize throws, a pending request stays set
      // and is tried again with the next picture.
      if (sizeChangePending_ || decodedFrame_->width != sourceWidth_ || decodedFrame_->height != sourceHeight_ ||
          decodedFrame_->format != scalerFormat_) {
        try {
          ComputeSize(decodedFrame_->width, decodedFrame_->height);
          if (decodedFrame_->width > 0 && decodedFrame_->height > 0) sizeChangePending_ = false;
        } catch (const std::exception& e) {
          ww->MMechostr(2, ">> MediaPlayer: Error while computing size: %s\n", e.what());
        }
      }
      // Runs before the test for dropping, so that videoClock_ also follows the pictures that are
      // skipped.
      int64_t t = SynchronizeVideo(decodedFrame_);
      if (minimumTime != AV_NOPTS_VALUE && t < minimumTime) {
        av_frame_unref(decodedFrame_);
        continue;
      }
      {
        std::lock_guard<std::mutex> lock(frameMutex_);
        // A picture the scaler was not made for would be read out of its bounds.
        if (scaler_ && convertedFrame_->data[0] && decodedFrame_->width == sourceWidth_ &&
            decodedFrame_->height == sourceHeight_ && decodedFrame_->format == scalerFormat_) {
          sws_scale(scaler_, decodedFrame_->data, decodedFrame_->linesize, 0, decodedFrame_->height,
                    convertedFrame_->data, convertedFrame_->linesize);
        }
      }
      av_frame_unref(decodedFrame_);
      auto interrupted = [&] { return stopped_ || paused_ || videoFlushPending_; };
      // A picture decoded before a seek's flush arrived belongs to the old position.
      if (videoFlushPending_) {
        minimumTime = AV_NOPTS_VALUE;
        continue;
      }
      if (audio) {
        // Pictures follow the audio the script pulls: they wait for its first pull after a flush.
        WaitUntil([&] { return audioClockSynced_ || clock_.IsPaused() || interrupted(); });
        if (videoFlushPending_) {
          minimumTime = AV_NOPTS_VALUE;
          continue;
        }
        int64_t a = audioClock_.Get();
        // A picture at 1000 is due once the audio clock reads 984. At 900 it waits up to 100 ms;
        // at 500 it waits 250 ms and is then shown anyway, so a stalled audio clock slows the
        // pictures but does not stop them.
        if (!(a + AUDIO_LEAD_MS >= t || clock_.IsPaused() || paused_ || stopped_)) {
          WaitFor(std::min(t - a, MAX_PICTURE_WAIT_MS), interrupted);
        }
      } else if (lastTick != 0 && !clock_.IsPaused()) {
        // The time since the last picture, less what decoding has already used: pictures at 1000
        // and 1040 with 15 ms spent leave a wait of 25 ms.
        int64_t wait = (t - lastShownTime_) - (GetSysTime() - lastTick);
        WaitFor(std::min(wait, MAX_PICTURE_WAIT_MS), interrupted);
      }
      ShowPicture(t, lastTick);
      minimumTime = AV_NOPTS_VALUE;
    }
  }
}

void MediaPlayer::ClearRing() {
  std::lock_guard<std::mutex> lock(audioMutex_);
  ring_.clear();
  // ringCount_ repeats the ring's size as an atomic, so that AudioThread can wait for room without
  // holding audioMutex_.
  ringCount_ = 0;
}

bool MediaPlayer::ConvertAudio(AVFrame* frame, AudioFrame& out) {
  // The resampler and the output format are replaced under this mutex, so the sizes computed here
  // and the conversion use the same ones.
  std::lock_guard<std::mutex> lock(audioMutex_);
  int channels = outLayout_.nb_channels;
  if (!resampler_ || channels <= 0) return false;
  // An upper limit that includes samples the resampler still holds from earlier frames; the buffer
  // is cut to the real size after the conversion.
  int n = swr_get_out_samples(resampler_, frame->nb_samples);
  if (n < 0) return false;
  int capacity = av_samples_get_buffer_size(nullptr, channels, n, outFormat_, 1);
  if (capacity < 0) return false;
  out.data.assign(static_cast<size_t>(capacity), 0);
  // One plane is enough only for output formats with interleaved channels.
  uint8_t* planes[1] = {out.data.data()};
  int converted =
      swr_convert(resampler_, planes, n, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
  if (converted < 0) return false;
  int bytes = av_samples_get_buffer_size(nullptr, channels, converted, outFormat_, 1);
  if (bytes < 0 || bytes > capacity) return false;
  out.data.resize(static_cast<size_t>(bytes));
  out.size = bytes;
  return true;
}

void MediaPlayer::AudioThread() {
  AVFrame* frame = av_frame_alloc();
  if (!frame) {
    ww->MMechostr(2, ">> MediaPlayer : exception : %s\n", "Out of memory");
    // The decoding thread's quit packet still has to be taken.
    while (AVPacket* packet = audioQueue_.Pop()) {
      bool quit = packet->data == QUIT_DATA;
      freeMarkerOrPacket(packet);
      if (quit) return;
    }
  }
  int64_t minimumTime = AV_NOPTS_VALUE;
  bool firstTimeTaken = false;
  for (;;) {
    AVPacket* packet = audioQueue_.Pop();
    WakeAll();
    if (packet->data == FLUSH_DATA) {
      avcodec_flush_buffers(audioCodec_);
      minimumTime = packet->pts;
      ClearRing();
      // Holds the pictures of a media with audio until the script pulls from the new position.
      audioClockSynced_ = false;
      freeMarkerOrPacket(packet);
      continue;
    }
    if (packet->data == QUIT_DATA) {
      freeMarkerOrPacket(packet);
      ClearRing();
      av_frame_free(&frame);
      return;
    }
    int k = avcodec_send_packet(audioCodec_, packet);
    av_packet_free(&packet);
    if (k < 0) continue;
    // A stop leaves only this inner loop; the outer one goes on taking packets until it meets the
    // quit marker.
    while (!stopped_) {
      k = avcodec_receive_frame(audioCodec_, frame);
      if (k == AVERROR(EAGAIN) || k == AVERROR_EOF) break;
      if (k < 0) {
        ww->MMechostr(16, ">> MediaPlayer: Decoding error: %s\n", errorText(k).c_str());
        break;
      }
      if (frame->best_effort_timestamp == AV_NOPTS_VALUE) {
        av_frame_unref(frame);
        continue;
      }
      int64_t t = av_rescale_q(frame->best_effort_timestamp,
                               formatContext_->streams[audioStreamIndex_]->time_base, TIME_BASE);
      if (!firstTimeTaken) {
        // The clock starts at the first frame's own time, so a stream that begins at 500 ms is not
        // taken to be half a second behind.
        audioClock_.Reset(t);
        firstTimeTaken = true;
      }
      if (minimumTime != AV_NOPTS_VALUE) {
        if (t < minimumTime) {
          av_frame_unref(frame);
          continue;
        }
        // Unlike the video thread, which clears its flag at the marker, this one waits for the
        // first frame at or after the target.
        audioFlushPending_ = false;
      }
      AudioFrame converted;
      converted.pts = t;
      bool ok = ConvertAudio(frame, converted);
      av_frame_unref(frame);
      minimumTime = AV_NOPTS_VALUE;
      if (!ok) continue;
      // The ring holds audio until the script pulls it: a full ring holds this thread.
      WaitUntil([&] {
        return ringCount_ < AUDIO_RING_FRAMES || stopped_ || paused_ || clock_.IsPaused() || audioFlushPending_;
      });
      std::unique_lock<std::mutex> lock(audioMutex_);
      auto held = [&] { return (paused_ || clock_.IsPaused()) && !stopped_ && !audioFlushPending_; };
      // The wait above also ends on a pause, and the thread is then held here with audioMutex_
      // released, until playback resumes, stops or seeks.
      if (held()) pauseCond_.wait(lock, [&] { return !held(); });
      // A seek came while this frame was waiting, so it belongs to the old position.
      if (audioFlushPending_) continue;
      // The waits can end without room in the ring, after a pause or at a stop; the oldest frame
      // then gives way, which keeps the ring at 10.
      if (ring_.size() >= static_cast<size_t>(AUDIO_RING_FRAMES)) ring_.pop_front();
      ring_.push_back(std::move(converted));
      ringCount_ = static_cast<int>(ring_.size());
    }
  }
}
