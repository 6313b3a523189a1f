/* A stand-in FFmpeg library for the binding tests: empty functions under the export names of
   one library (FAKE_EXPORTS, a list of engine/ff_exports.h) and a version function
   (FAKE_VERSION_FUNCTION) answering FAKE_VERSION. Never called beyond the version. */
#include "engine/ff_exports.h"

#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
#include <libswresample/version.h>

#define FAKE_STUB(name) \
    void name(void);    \
    void name(void) {}
#define FAKE_EMPTY(X)

FAKE_EXPORTS(FAKE_STUB)

unsigned FAKE_VERSION_FUNCTION(void);
unsigned FAKE_VERSION_FUNCTION(void) { return FAKE_VERSION; }
