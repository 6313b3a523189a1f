/*
 * Makes the splitter and decoder libraries available by class id and as candidates for building a
 * graph. It maps each class id to a library path, then describes the filters in the registry.
 * Nothing is loaded here: a library is opened when one of its classes is created, so a wrong
 * folder shows up only then.
 */
#include "platform/graph_runtime/filter_library_registration.h"

#include "platform/graph/com_runtime.h"
#include "platform/graph/graph_types.h"
#include "platform/graph_runtime/filter_registry.h"

namespace {

// An empty folder must not gain a slash, which would make the path absolute: it gives
// lav/LAVVideo.so, while /opt/app gives /opt/app/lav/LAVVideo.so.
std::wstring InFolder(const std::wstring& folder, const wchar_t* file) {
    if (folder.empty() || folder.back() == L'/') {
        return folder + file;
    }
    return folder + L"/" + file;
}

}  // namespace

void RegisterFilterLibraries(const std::wstring& programFolder) {
    const std::wstring splitter = InFolder(programFolder, kSplitterLibrary);
    CoRegisterLibraryClass(CLSID_LAVSplitterSource, splitter);
    CoRegisterLibraryClass(CLSID_LAVSplitter, splitter);
    CoRegisterLibraryClass(CLSID_LAVVideo, InFolder(programFolder, kVideoDecoderLibrary));
    CoRegisterLibraryClass(CLSID_LAVAudio, InFolder(programFolder, kAudioDecoderLibrary));

    FilterRegistry& registry = FilterRegistry::Instance();
    // With no input types MatchingInputs does not return it; FindSource picks it by extension, and
    // compares with a lower-cased one.
    registry.Register({CLSID_LAVSplitterSource,
                       L"LAV Splitter Source",
                       MERIT_NORMAL,
                       {},
                       {L"3gp", L"aac",  L"ac3", L"asf",  L"avi", L"divx", L"dts", L"f4v", L"flac",
                        L"flv", L"m2ts", L"m4a", L"m4v",  L"mka", L"mkv",  L"mov", L"mp2", L"mp3",
                        L"mp4", L"mpeg", L"mpg", L"mts",  L"mxf", L"oga",  L"ogg", L"ogv", L"opus",
                        L"ts",  L"vob",  L"wav", L"webm", L"wma", L"wmv"}});
    // The extra 3 ranks it ahead of entries at plain MERIT_NORMAL.
    registry.Register({CLSID_LAVSplitter,
                       L"LAV Splitter",
                       MERIT_NORMAL + 3,
                       {{MEDIATYPE_Stream, GUID_NULL}},
                       {}});
    // The decoders take every subtype of their kind and refuse, when asked, what they cannot
    // decode.
    registry.Register({CLSID_LAVVideo,
                       L"LAV Video Decoder",
                       MERIT_NORMAL + 3,
                       {{MEDIATYPE_Video, GUID_NULL}},
                       {}});
    registry.Register({CLSID_LAVAudio,
                       L"LAV Audio Decoder",
                       MERIT_NORMAL + 3,
                       {{MEDIATYPE_Audio, GUID_NULL}},
                       {}});
}
