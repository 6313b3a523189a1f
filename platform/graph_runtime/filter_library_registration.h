#pragma once
// The splitter and decoder libraries built beside the program (lav/LAVSplitter.so, LAVVideo.so,
// LAVAudio.so under programFolder): their classes go into the class table, served by loading the
// library, and into the filter registry with the inputs they take, so that AddSourceFilter and
// intelligent connect use them when no other copy is named.
#include <string>

void RegisterFilterLibraries(const std::wstring& programFolder);

// The files, relative to the program's folder.
inline constexpr const wchar_t* kSplitterLibrary = L"lav/LAVSplitter.so";
inline constexpr const wchar_t* kVideoDecoderLibrary = L"lav/LAVVideo.so";
inline constexpr const wchar_t* kAudioDecoderLibrary = L"lav/LAVAudio.so";
