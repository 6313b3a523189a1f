// The video decoder library.
#include "externals/lav/lav_log.h"
#include "externals/lav/video/c_lav_video_decoder.h"
#include "platform/graph/c_class_factory.h"
#include "platform/product_version_stamp.h"

REELSMITH_STAMP_PRODUCT_VERSION();
REELSMITH_EXPORT_LOG_ROUTE()

namespace {

// The table DllGetClassObject hands to GetClassObject: the decoder's class id beside the static
// function that creates it. Another class served from here needs its own row.
const FactoryTemplate kClasses[] = {{&CLSID_LAVVideo, &CLavVideoDecoder::CreateInstance}};

}  // namespace

extern "C" REELSMITH_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    return GetClassObject(kClasses, clsid, iid, out);
}
