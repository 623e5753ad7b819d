// The FFmpeg demuxing and decoding calls of the media player, taken from libavformat and libavcodec
// at their first call: with the formats, protocols and codecs they bring, those two pulled some
// hundred and forty libraries into every start, also of a program that never plays a file. Called
// under FFmpeg's own names and declarations; the small utility, scaling and resampling libraries
// stay linked.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cerrno>

#include "kits/lazy_library/lazy_library.h"

#define AVFORMAT_FORWARD(...) LAZY_FORWARD("libavformat.so." ZELM_AVFORMAT_SOVERSION, __VA_ARGS__)
#define AVFORMAT_FORWARD_VOID(...) LAZY_FORWARD_VOID("libavformat.so." ZELM_AVFORMAT_SOVERSION, __VA_ARGS__)
#define AVCODEC_FORWARD(...) LAZY_FORWARD("libavcodec.so." ZELM_AVCODEC_SOVERSION, __VA_ARGS__)
#define AVCODEC_FORWARD_VOID(...) LAZY_FORWARD_VOID("libavcodec.so." ZELM_AVCODEC_SOVERSION, __VA_ARGS__)

extern "C" {

AVFORMAT_FORWARD(AVFormatContext*, avformat_alloc_context, (void), (), nullptr)
AVFORMAT_FORWARD(int, avformat_open_input,
                 (AVFormatContext * *ps, const char* url, const AVInputFormat* fmt, AVDictionary** options),
                 (ps, url, fmt, options), AVERROR(ENOSYS))
AVFORMAT_FORWARD_VOID(avformat_close_input, (AVFormatContext * *s), (s))
AVFORMAT_FORWARD(int, avformat_find_stream_info, (AVFormatContext * ic, AVDictionary** options), (ic, options),
                 AVERROR(ENOSYS))
AVFORMAT_FORWARD(int, av_find_best_stream,
                 (AVFormatContext * ic, enum AVMediaType type, int wanted, int related, const AVCodec** decoder,
                  int flags),
                 (ic, type, wanted, related, decoder, flags), AVERROR_STREAM_NOT_FOUND)
AVFORMAT_FORWARD(AVRational, av_guess_frame_rate, (AVFormatContext * ctx, AVStream* stream, AVFrame* frame),
                 (ctx, stream, frame), (AVRational{0, 1}))
AVFORMAT_FORWARD(int, av_read_frame, (AVFormatContext * s, AVPacket* pkt), (s, pkt), AVERROR(ENOSYS))
AVFORMAT_FORWARD(int, av_read_pause, (AVFormatContext * s), (s), AVERROR(ENOSYS))
AVFORMAT_FORWARD(int, av_read_play, (AVFormatContext * s), (s), AVERROR(ENOSYS))
AVFORMAT_FORWARD(int, avformat_seek_file,
                 (AVFormatContext * s, int stream, int64_t min_ts, int64_t ts, int64_t max_ts, int flags),
                 (s, stream, min_ts, ts, max_ts, flags), AVERROR(ENOSYS))
AVFORMAT_FORWARD(AVIOContext*, avio_alloc_context,
                 (unsigned char* buffer, int size, int write_flag, void* opaque,
                  int (*read_packet)(void*, uint8_t*, int), int (*write_packet)(void*, uint8_t*, int),
                  int64_t (*seek)(void*, int64_t, int)),
                 (buffer, size, write_flag, opaque, read_packet, write_packet, seek), nullptr)
AVFORMAT_FORWARD_VOID(avio_context_free, (AVIOContext * *s), (s))

AVCODEC_FORWARD(AVPacket*, av_packet_alloc, (void), (), nullptr)
AVCODEC_FORWARD_VOID(av_packet_free, (AVPacket * *pkt), (pkt))
AVCODEC_FORWARD(const AVCodec*, avcodec_find_decoder, (enum AVCodecID id), (id), nullptr)
AVCODEC_FORWARD(AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec), nullptr)
AVCODEC_FORWARD_VOID(avcodec_free_context, (AVCodecContext * *avctx), (avctx))
AVCODEC_FORWARD(int, avcodec_parameters_to_context, (AVCodecContext * codec, const AVCodecParameters* par),
                (codec, par), AVERROR(ENOSYS))
AVCODEC_FORWARD(int, avcodec_open2, (AVCodecContext * avctx, const AVCodec* codec, AVDictionary** options),
                (avctx, codec, options), AVERROR(ENOSYS))
AVCODEC_FORWARD(int, avcodec_send_packet, (AVCodecContext * avctx, const AVPacket* avpkt), (avctx, avpkt),
                AVERROR(ENOSYS))
AVCODEC_FORWARD(int, avcodec_receive_frame, (AVCodecContext * avctx, AVFrame* frame), (avctx, frame),
                AVERROR(ENOSYS))
AVCODEC_FORWARD_VOID(avcodec_flush_buffers, (AVCodecContext * avctx), (avctx))

}  // extern "C"
