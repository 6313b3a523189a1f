/*
 * Wraps a libswresample context together with an output buffer that grows on demand. Create sets
 * the options, initialises the context and sizes the buffer; Convert then works out the room
 * needed from the new input plus what the converter still holds, and enlarges the buffer before
 * converting. The rates and output format stored by Create are what Convert needs for that, so
 * they must match the context.
 */
#include "engine/swr_helper.h"

#include "engine/ff_api.h"

namespace {

constexpr int kDefaultInitialSamples = 10000;

// A mask whose channel count disagrees with the count is not trusted: the count decides.
AVChannelLayout MakeLayout(std::uint64_t mask, int channels) {
    AVChannelLayout layout{};
    if (mask != 0 && g_ffUtil.av_channel_layout_from_mask(&layout, mask) == 0 &&
        layout.nb_channels == channels) {
        return layout;
    }
    // Releases a layout made from a mask that was turned down before the default overwrites it.
    // For example, the stereo mask 0x3 with 6 channels ends as the default 6-channel layout.
    g_ffUtil.av_channel_layout_uninit(&layout);
    g_ffUtil.av_channel_layout_default(&layout, channels);
    return layout;
}

}  // namespace

SwrHelper::~SwrHelper() {
    if (context_ && g_ffResample.IsLoaded()) g_ffResample.swr_free(&context_);
    if (buffer_ && g_ffUtil.IsLoaded()) {
        // The samples of all planes lie in one block that starts at the first plane, so freeing
        // that pointer frees them all. The pointer array is a separate allocation and must go
        // second, as it is read here.
        g_ffUtil.av_freep(&buffer_[0]);
        g_ffUtil.av_freep(&buffer_);
    }
}

int SwrHelper::Create(int inSampleFmt, std::uint64_t inLayout, int inSampleRate, int inChannels,
                      int outSampleRate, int outChannels, int outSampleFmt, std::uint64_t outLayout,
                      int initialInputSamples, std::optional<double> lfeMixLevel,
                      std::shared_ptr<SwrHelper>& holder) {
    holder.reset();
    if (!g_ffResample.IsLoaded() || !g_ffUtil.IsLoaded()) return -1;
    if (inSampleRate <= 0 || outSampleRate <= 0 || inChannels <= 0 || outChannels <= 0) {
        return AVERROR(EINVAL);
    }

    // The holder is filled only at the very end. On an early return this pointer destroys the
    // helper, whose destructor frees whatever context and buffer exist by then.
    std::shared_ptr<SwrHelper> helper(new SwrHelper);
    AVChannelLayout in = MakeLayout(inLayout, inChannels);
    AVChannelLayout out = MakeLayout(outLayout, outChannels);
    int result = g_ffResample.swr_alloc_set_opts2(
        &helper->context_, &out, static_cast<AVSampleFormat>(outSampleFmt), outSampleRate, &in,
        static_cast<AVSampleFormat>(inSampleFmt), inSampleRate, 0, nullptr);
    // The context keeps its own copies of the layouts, so the local ones are released whether or
    // not the call succeeded.
    g_ffUtil.av_channel_layout_uninit(&in);
    g_ffUtil.av_channel_layout_uninit(&out);
    if (result < 0 || !helper->context_) return result < 0 ? result : AVERROR(ENOMEM);
    // A level outside -32 to 32 is ignored without an error. The option has to be set before
    // swr_init, which works out the mixing.
    if (lfeMixLevel && *lfeMixLevel >= -32 && *lfeMixLevel <= 32 &&
        (result = g_ffUtil.av_opt_set_double(helper->context_, "lfe_mix_level", *lfeMixLevel, 0)) <
            0) {
        return result;
    }
    if ((result = g_ffResample.swr_init(helper->context_)) < 0) return result;

    int initial = initialInputSamples > 0 ? initialInputSamples : kDefaultInitialSamples;
    // Rounded up so that a fraction of a sample still has room: 10000 samples from 44100 to 48000
    // Hz need 10885.
    helper->capacity_ = static_cast<int>(
        g_ffUtil.av_rescale_rnd(initial, outSampleRate, inSampleRate, AV_ROUND_UP));
    result = g_ffUtil.av_samples_alloc_array_and_samples(
        &helper->buffer_, nullptr, outChannels, helper->capacity_,
        static_cast<AVSampleFormat>(outSampleFmt), 0);
    if (result < 0) return result;

    helper->inSampleRate_ = inSampleRate;
    helper->outSampleRate_ = outSampleRate;
    helper->outChannels_ = outChannels;
    helper->outLayout_ = outLayout;
    helper->outSampleFmt_ = outSampleFmt;
    holder = std::move(helper);
    return 0;
}

int SwrHelper::Convert(const std::uint8_t* const* input, int count) {
    if (!g_ffResample.IsLoaded() || !g_ffUtil.IsLoaded() || !context_) return -1;
    // The delay is asked for at the input rate so that it can be added to count. With 16 samples
    // held and 1024 new ones, 1040 samples from 44100 to 48000 Hz need room for 1132.
    std::int64_t needed = g_ffUtil.av_rescale_rnd(
        g_ffResample.swr_get_delay(context_, inSampleRate_) + count, outSampleRate_, inSampleRate_,
        AV_ROUND_UP);
    if (needed > capacity_) {
        // Only the sample block is replaced; the pointer array stays and av_samples_alloc fills it
        // again. The old samples are not kept, so earlier output is lost here.
        g_ffUtil.av_freep(&buffer_[0]);
        int result = g_ffUtil.av_samples_alloc(buffer_, nullptr, outChannels_,
                                               static_cast<int>(needed),
                                               static_cast<AVSampleFormat>(outSampleFmt_), 0);
        if (result < 0) {
            // No block exists now, and a capacity of 0 makes the next call that needs room
            // allocate again.
            capacity_ = 0;
            return result;
        }
        capacity_ = static_cast<int>(needed);
    }
    return g_ffResample.swr_convert(context_, buffer_, capacity_,
                                    const_cast<const std::uint8_t**>(input), count);
}

std::int64_t SwrHelper::Pending() const {
    if (!g_ffResample.IsLoaded() || !context_) return 0;
    // Counted at the output rate, unlike the delay in Convert, so it compares directly with output
    // sample counts.
    return g_ffResample.swr_get_delay(context_, outSampleRate_);
}
