#pragma once
// A stream kind that carries nothing beyond the shared stream fields.

#include "engine/ff_stream.h"

struct FfStreamSubtitle : FfStream {
    FfStreamSubtitle() : FfStream(FfStreamTypeSubtitle) {}
};
