#pragma once
// FFmpeg calls that test their library's loaded state themselves and answer neutrally when it is
// not bound. Safe from any thread once the libraries are loaded.

#include "engine/ff_libav.h"

#include <cstdint>
#include <memory>
#include <string>

// Null when libavcodec is not bound or has no decoder for the id.
const AVCodec* FfFindDecoder(AVCodecID id);
// -1 when libavcodec is not bound; else avcodec_open2's result.
int FfOpenCodec(AVCodecContext* context, const AVCodec* codec, AVDictionary** options);
// -1 when libavcodec is not bound; else the send/receive call's result.
int FfSendPacket(AVCodecContext* context, const AVPacket* packet);
int FfReceiveFrame(AVCodecContext* context, AVFrame* frame);
// FFmpeg's text for a negative code; empty when libavutil is not bound or has none.
std::string FfErrorText(int code);
// The source stream's frame rate as the ffmpeg program guesses it (av_guess_frame_rate); 0/0 when
// libavformat is not bound or the stream tells none.
AVRational FfGuessFrameRate(const AVFormatContext* format, const AVStream* stream);
// -1 when libavformat is not bound; else av_read_frame's result.
int FfReadFrame(AVFormatContext* format, AVPacket* packet);
// Where reading stands in the I/O context's file; -1 when libavformat is not bound or there is no
// context.
std::int64_t FfIoTell(AVIOContext* io);
// A new codec context for the codec whose FFmpeg messages, also those of its own threads, name the
// file (FfLogNameCodec); it frees itself and forgets the name. Null when libavcodec is not bound or
// memory ran out.
std::shared_ptr<AVCodecContext> FfNewNamedCodecContext(const AVCodec* codec,
                                                       const std::string& file);
// A new empty frame that frees itself; null when libavutil is not bound or memory ran out.
std::shared_ptr<AVFrame> FfNewFrame();
// The deleter of frames handed out by the library; nothing when libavutil is not bound.
void FfFrameFree(AVFrame* frame);
// Nothing is done when the owning library is not bound.
void FfPacketUnref(AVPacket* packet);
// -1 when libavutil is not bound or there is no frame; else av_channel_layout_from_mask's result.
int FfFrameSetChannelLayout(AVFrame* frame, std::uint64_t mask);
void FfAudioFifoFree(AVAudioFifo* fifo);
void FfSwsFreeContext(SwsContext* context);
// 0 when libavutil is not bound. FfRescaleQRnd always rounds to nearest and passes INT64_MIN/MAX.
std::int64_t FfRescaleQ(std::int64_t value, AVRational from, AVRational to);
std::int64_t FfRescaleQRnd(std::int64_t value, AVRational from, AVRational to);
std::int64_t FfRescaleDelta(AVRational inTb, std::int64_t inTs, AVRational fsTb, int duration,
                            std::int64_t* last, AVRational outTb);
// Sets with flags 0; 0 when libavutil is not bound.
int FfDictSet(AVDictionary** dictionary, const char* key, const char* value);
// avformat_open_input as the ffmpeg programs open a file: the streams a transport stream announces
// after its start (a recording joined to one without them) are looked for too. FFmpeg's code, or
// -1 when libavformat is not bound; the context is freed on failure.
int FfOpenInput(AVFormatContext** format, const char* url);
// When libavutil is not bound, a built-in table of the formats the presets use answers; -1 for
// any other name or none.
int FfGetSampleFmt(const char* name);
int FfGetPixFmt(const char* name);
