// The FFmpeg calls of the media player, taken from libavformat, libavcodec, libavutil, libswscale
// and libswresample at their first call: with the formats, protocols, codecs and hardware layers
// they bring, those pulled some hundred and fifty libraries into every start, also of a program that
// never plays a file. Called under FFmpeg's own names and declarations.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cerrno>

#include "kits/lazy_library/lazy_library.h"

// Defines the FFmpeg functions of the player as functions of this program, under the same names
// and with C linkage, so that callers compile against the ordinary headers. An entry gives the
// result type, the name, the parameter list, the same arguments for the call and the value to
// answer when the library cannot be had. Five pairs of macros, one pair per library, tie an entry
// to the shared object that holds its function. Contexts, frames and dictionaries made through one
// group are handed to another, so the five libraries must belong to one FFmpeg build.
#define AVFORMAT_FORWARD(...) LAZY_FORWARD("libavformat.so." ZELM_AVFORMAT_SOVERSION, __VA_ARGS__)
// The void form carries no fallback value, as there is no result to give. A caller learns nothing
// from such a call, so failure has to show in the calls around it that do return something.
#define AVFORMAT_FORWARD_VOID(...) LAZY_FORWARD_VOID("libavformat.so." ZELM_AVFORMAT_SOVERSION, __VA_ARGS__)
// The library name is joined from adjacent string literals, so the version macro must expand to a
// literal too. It has to match the headers included above: the layout of public structures such as
// AVCodecContext changes between major versions, and callers read their fields directly.
#define AVCODEC_FORWARD(...) LAZY_FORWARD("libavcodec.so." ZELM_AVCODEC_SOVERSION, __VA_ARGS__)
// Everything behind the library name passes through as __VA_ARGS__. Commas inside a parameter list
// do no harm, because the list stands in parentheses and counts as one macro argument.
#define AVCODEC_FORWARD_VOID(...) LAZY_FORWARD_VOID("libavcodec.so." ZELM_AVCODEC_SOVERSION, __VA_ARGS__)
// The other four libraries depend on libavutil themselves. Another major version named here could
// put two copies of it into the process, with frames allocated by one and released by the other.
#define AVUTIL_FORWARD(...) LAZY_FORWARD("libavutil.so." ZELM_AVUTIL_SOVERSION, __VA_ARGS__)
// Most of the releasing functions are in this group. They take the address of the caller's pointer
// where FFmpeg sets it to null afterwards, as av_frame_free does, and the bare pointer otherwise,
// as av_free does.
#define AVUTIL_FORWARD_VOID(...) LAZY_FORWARD_VOID("libavutil.so." ZELM_AVUTIL_SOVERSION, __VA_ARGS__)
// Scaling starts with sws_getContext, whose fallback nullptr reads as a context that could not be
// made. A caller that stops there does not reach sws_scale with a null context.
#define SWSCALE_FORWARD(...) LAZY_FORWARD("libswscale.so." ZELM_SWSCALE_SOVERSION, __VA_ARGS__)
// sws_freeContext takes the context by value, so the caller's own pointer keeps its old value
// after the call, unlike with swr_free.
#define SWSCALE_FORWARD_VOID(...) LAZY_FORWARD_VOID("libswscale.so." ZELM_SWSCALE_SOVERSION, __VA_ARGS__)
// A resampler needs two libraries: swr_alloc and swr_init come from this one, while the options
// set between them go through the av_opt_set functions of libavutil.
#define SWRESAMPLE_FORWARD(...) LAZY_FORWARD("libswresample.so." ZELM_SWRESAMPLE_SOVERSION, __VA_ARGS__)
// swr_free takes the address of the pointer and leaves null in it, so calling it a second time
// does nothing.
#define SWRESAMPLE_FORWARD_VOID(...) LAZY_FORWARD_VOID("libswresample.so." ZELM_SWRESAMPLE_SOVERSION, __VA_ARGS__)

extern "C" {

// The fallbacks are results that callers of FFmpeg must handle anyway. Pointers become nullptr,
// most int calls give the negative AVERROR(ENOSYS), the stream search reports that no stream was
// found, and the pixel format query answers 0 for unsupported. The frame rate falls back to 0/1,
// FFmpeg's way of saying unknown; its parentheses are needed because the preprocessor would split
// the braces at their comma. In a new entry the argument list must repeat the parameters in the
// same order, as parameters of like type could be swapped without a compile error.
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

AVUTIL_FORWARD(const char*, avutil_configuration, (void), (), "")
AVUTIL_FORWARD(int, av_channel_layout_compare, (const AVChannelLayout* chl, const AVChannelLayout* chl1),
               (chl, chl1), -1)
AVUTIL_FORWARD(int, av_channel_layout_copy, (AVChannelLayout * dst, const AVChannelLayout* src), (dst, src),
               AVERROR(ENOSYS))
AVUTIL_FORWARD_VOID(av_channel_layout_default, (AVChannelLayout * ch_layout, int nb_channels),
                    (ch_layout, nb_channels))
AVUTIL_FORWARD(int, av_channel_layout_from_mask, (AVChannelLayout * channel_layout, uint64_t mask),
               (channel_layout, mask), AVERROR(ENOSYS))
AVUTIL_FORWARD_VOID(av_channel_layout_uninit, (AVChannelLayout * channel_layout), (channel_layout))
AVUTIL_FORWARD_VOID(av_dict_free, (AVDictionary * *m), (m))
AVUTIL_FORWARD(AVDictionaryEntry*, av_dict_get,
               (const AVDictionary* m, const char* key, const AVDictionaryEntry* prev, int flags),
               (m, key, prev, flags), nullptr)
AVUTIL_FORWARD(int, av_dict_set, (AVDictionary * *pm, const char* key, const char* value, int flags),
               (pm, key, value, flags), AVERROR(ENOSYS))
AVUTIL_FORWARD(AVFrame*, av_frame_alloc, (void), (), nullptr)
AVUTIL_FORWARD_VOID(av_frame_free, (AVFrame * *frame), (frame))
AVUTIL_FORWARD(int, av_frame_get_buffer, (AVFrame * frame, int align), (frame, align), AVERROR(ENOSYS))
AVUTIL_FORWARD_VOID(av_frame_unref, (AVFrame * frame), (frame))
AVUTIL_FORWARD_VOID(av_free, (void* ptr), (ptr))
AVUTIL_FORWARD_VOID(av_freep, (void* ptr), (ptr))
AVUTIL_FORWARD(void*, av_malloc, (size_t size), (size), nullptr)
AVUTIL_FORWARD(int, av_opt_set_chlayout, (void* obj, const char* name, const AVChannelLayout* layout, int search_flags),
               (obj, name, layout, search_flags), AVERROR(ENOSYS))
AVUTIL_FORWARD(int, av_opt_set_int, (void* obj, const char* name, int64_t val, int search_flags),
               (obj, name, val, search_flags), AVERROR(ENOSYS))
AVUTIL_FORWARD(int, av_opt_set_sample_fmt, (void* obj, const char* name, enum AVSampleFormat fmt, int search_flags),
               (obj, name, fmt, search_flags), AVERROR(ENOSYS))
AVUTIL_FORWARD(int64_t, av_rescale_q, (int64_t a, AVRational bq, AVRational cq), (a, bq, cq), 0)
AVUTIL_FORWARD(int, av_sample_fmt_is_planar, (enum AVSampleFormat sample_fmt), (sample_fmt), 0)
AVUTIL_FORWARD(int, av_samples_get_buffer_size,
               (int* linesize, int nb_channels, int nb_samples, enum AVSampleFormat sample_fmt, int align),
               (linesize, nb_channels, nb_samples, sample_fmt, align), AVERROR(ENOSYS))
// Without the library the caller's own text (empty) stays.
AVUTIL_FORWARD(int, av_strerror, (int errnum, char* errbuf, size_t errbuf_size), (errnum, errbuf, errbuf_size), -1)

SWRESAMPLE_FORWARD(SwrContext*, swr_alloc, (void), (), nullptr)
SWRESAMPLE_FORWARD(int, swr_convert, (SwrContext * s, uint8_t** out, int out_count, const uint8_t** in, int in_count),
                   (s, out, out_count, in, in_count), AVERROR(ENOSYS))
SWRESAMPLE_FORWARD_VOID(swr_free, (SwrContext * *s), (s))
SWRESAMPLE_FORWARD(int, swr_get_out_samples, (SwrContext * s, int in_samples), (s, in_samples), AVERROR(ENOSYS))
SWRESAMPLE_FORWARD(int, swr_init, (SwrContext * s), (s), AVERROR(ENOSYS))

SWSCALE_FORWARD_VOID(sws_freeContext, (SwsContext * swsContext), (swsContext))
SWSCALE_FORWARD(SwsContext*, sws_getContext,
                (int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH, enum AVPixelFormat dstFormat,
                 int flags, SwsFilter* srcFilter, SwsFilter* dstFilter, const double* param),
                (srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param), nullptr)
SWSCALE_FORWARD(int, sws_isSupportedInput, (enum AVPixelFormat pix_fmt), (pix_fmt), 0)
SWSCALE_FORWARD(int, sws_scale,
                (SwsContext * c, const uint8_t* const srcSlice[], const int srcStride[], int srcSliceY, int srcSliceH,
                 uint8_t* const dst[], const int dstStride[]),
                (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride), AVERROR(ENOSYS))

}  // extern "C"
