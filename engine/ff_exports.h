/*
 * Names the FFmpeg functions the program binds, one macro list per library. A list does nothing by
 * itself: the code that expands it passes a macro as X, which is applied once to each name, so the
 * same list can declare pointers in one place and look up symbols in another without the two
 * drifting apart. Nothing stands between the entries, so X has to bring its own semicolon or
 * comma.
 */
#pragma once
// The exports bound from each FFmpeg library, as lists X(name) for the tables and their binding.
// A library lacking any one of them is not bound at all. The version functions are bound apart.
// Plain names only, so C code (the test libraries) can expand the lists too.

// The lists keep their own lines: the formatter indents each continuation further.
// clang-format off
#define FF_FORMAT_EXPORTS(X)                                                                     \
    X(avformat_network_init) X(avformat_alloc_context) X(avformat_free_context)                  \
    X(avformat_new_stream) X(avformat_alloc_output_context2) X(avformat_open_input)              \
    X(avformat_close_input) X(av_seek_frame) X(avformat_seek_file) X(avformat_find_stream_info)  \
    X(av_find_input_format) X(av_find_best_stream) X(av_stream_get_end_pts) X(av_read_frame)     \
    X(avformat_write_header) X(av_interleaved_write_frame) X(av_write_trailer) X(av_codec_get_id) \
    X(av_codec_get_tag) X(av_codec_get_tag2) X(avio_alloc_context) X(avio_seek) X(avio_open)     \
    X(avio_close) X(av_guess_frame_rate)

// A name must stand in the list of the library that exports it. The packet functions belong here
// with the codecs, although the matching frame functions come from the utility library below.
#define FF_CODEC_EXPORTS(X)                                                                      \
    X(avcodec_find_decoder) X(avcodec_descriptor_get) X(avcodec_descriptor_get_by_name)          \
    X(av_get_profile_name) X(avcodec_alloc_context3) X(avcodec_free_context)                     \
    X(avcodec_parameters_to_context) X(avcodec_parameters_from_context) X(avcodec_open2)         \
    X(avcodec_close) X(avcodec_is_open) X(avcodec_send_packet) X(avcodec_receive_frame)          \
    X(avcodec_send_frame) X(avcodec_receive_packet) X(avcodec_find_encoder)                      \
    X(avcodec_find_encoder_by_name) X(avcodec_flush_buffers) X(av_get_audio_frame_duration)      \
    X(av_packet_alloc) X(av_packet_free) X(av_packet_unref) X(av_packet_move_ref)

// Only real exported functions can be listed; FFmpeg's macros and inline functions have no symbol
// to look up. What those call must be here instead: av_opt_set_int_list, for one, expands to
// av_int_list_length_for_size and av_opt_set_bin.
#define FF_UTIL_EXPORTS(X)                                                                       \
    X(av_malloc) X(av_mallocz) X(av_strdup) X(av_free) X(av_freep) X(av_frame_alloc)             \
    X(av_frame_free) X(av_frame_unref) X(av_frame_get_buffer) X(av_frame_copy)                   \
    X(av_audio_fifo_free) X(av_audio_fifo_alloc) X(av_audio_fifo_realloc) X(av_audio_fifo_write) \
    X(av_audio_fifo_read) X(av_audio_fifo_size) X(av_channel_layout_default)                     \
    X(av_channel_layout_from_mask) X(av_channel_layout_copy) X(av_channel_layout_uninit)         \
    X(av_channel_layout_compare) X(av_channel_layout_describe) X(av_opt_set) X(av_opt_set_int)   \
    X(av_opt_set_double) X(av_opt_set_bin) X(av_opt_set_sample_fmt) X(av_opt_set_chlayout)       \
    X(av_samples_alloc) X(av_samples_get_buffer_size) X(av_samples_alloc_array_and_samples)      \
    X(av_samples_set_silence) X(av_sample_fmt_is_planar) X(av_get_bytes_per_sample)              \
    X(av_rescale) X(av_rescale_rnd) X(av_rescale_q) X(av_rescale_q_rnd) X(av_rescale_delta)      \
    X(av_reduce) X(av_mul_q) X(av_find_nearest_q_idx) X(av_dict_set) X(av_dict_get)              \
    X(av_get_sample_fmt_name) X(av_get_sample_fmt) X(av_get_pix_fmt) X(av_get_pix_fmt_name)      \
    X(av_strerror) X(av_log_get_level) X(av_log_set_level) X(av_log_set_callback)                \
    X(av_default_get_category) X(av_log_format_line) X(av_int_list_length_for_size)        \
    X(av_frame_ref) X(av_dict_free) X(av_buffer_pool_init) X(av_buffer_pool_get)                 \
    X(av_buffer_pool_uninit) X(av_compare_ts) X(av_image_fill_black)

// swr_alloc_set_opts2 takes its channel layouts as AVChannelLayout structures, which the
// av_channel_layout functions of the utility list fill and release.
#define FF_RESAMPLE_EXPORTS(X) \
    X(swr_alloc) X(swr_alloc_set_opts2) X(swr_init) X(swr_free) X(swr_convert) X(swr_get_delay) \
    X(swresample_configuration)

// A context from sws_alloc_context needs its sizes and formats set before sws_init_context; the
// av_opt_set functions of the utility list can do that. sws_scale_frame then works on whole
// AVFrames.
#define FF_SCALE_EXPORTS(X) X(sws_alloc_context) X(sws_freeContext) X(sws_init_context) X(sws_scale_frame)

// Covers a graph's whole life: filters are created or parsed from text, avfilter_graph_config
// checks and links up the result, and only then do frames go in through the buffer source and come
// out of the buffer sink.
#define FF_FILTER_EXPORTS(X)                                                                     \
    X(avfilter_get_by_name) X(avfilter_graph_alloc) X(avfilter_graph_create_filter)              \
    X(avfilter_graph_config) X(avfilter_graph_free) X(avfilter_inout_alloc) X(avfilter_inout_free) \
    X(avfilter_graph_parse_ptr) X(av_buffersrc_add_frame_flags) X(av_buffersink_get_frame_rate)  \
    X(av_buffersink_get_frame)

// Expands to nothing, so X is never applied and no name can be found lacking. An array or enum
// made from this list alone would have no elements, which standard C and C++ do not both allow, so
// an expansion needs an entry of its own.
#define FF_POSTPROC_EXPORTS(X)
// clang-format on
