// The audio decoder library.
#include "externals/lav/audio/c_lav_audio_decoder.h"
#include "externals/lav/lav_log.h"
#include "platform/graph/c_class_factory.h"
#include "platform/product_version_stamp.h"

REELSMITH_STAMP_PRODUCT_VERSION();
REELSMITH_EXPORT_LOG_ROUTE()

namespace {

// The table DllGetClassObject hands to GetClassObject: one class id with the function that creates
// it. A further class in this library needs its own entry here.
const FactoryTemplate kClasses[] = {{&CLSID_LAVAudio, &CLavAudioDecoder::CreateInstance}};

}  // namespace

extern "C" REELSMITH_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    return GetClassObject(kClasses, clsid, iid, out);
}
