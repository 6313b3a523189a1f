#pragma once
// Binding the seven FFmpeg libraries at run time.

#include <string>

// Loads and binds the libraries once per process, from the folder, and through the system's
// library search when the folder is empty or does not give every wanted library; an empty name
// means that library is not wanted. Only these sets are
// accepted: avutil; avutil + resampler; those + avcodec + avformat; those + swscale; all seven.
// True when every wanted library loaded with all its exports, the major version the engine was
// built against and at least that version; on false nothing stays loaded. Every later call
// returns the first call's result without looking at its arguments. Main thread, at start-up.
bool LoadFfmpegLibraries(const std::wstring& folder, const std::wstring& avformat,
                         const std::wstring& avcodec, const std::wstring& avutil,
                         const std::wstring& swresample, const std::wstring& swscale,
                         const std::wstring& avfilter, const std::wstring& postproc);

// The library file names of the FFmpeg major versions the engine is built against.
extern const wchar_t* const kAvformatLibraryName;
extern const wchar_t* const kAvcodecLibraryName;
extern const wchar_t* const kAvutilLibraryName;
extern const wchar_t* const kSwresampleLibraryName;
extern const wchar_t* const kSwscaleLibraryName;
extern const wchar_t* const kAvfilterLibraryName;
extern const wchar_t* const kPostprocLibraryName;

// One library each, by full path. True when the table is bound (also when the library is too
// old: FfmpegVersionTooOld tells); true at once when already loaded. A missing export or a
// major version other than the built one frees the module and clears the table.
bool LoadAvformatLibrary(const std::wstring& path);
bool LoadAvcodecLibrary(const std::wstring& path);
bool LoadAvutilLibrary(const std::wstring& path);
bool LoadSwresampleLibrary(const std::wstring& path);
bool LoadSwscaleLibrary(const std::wstring& path);
bool LoadAvfilterLibrary(const std::wstring& path);
bool LoadPostprocLibrary(const std::wstring& path);

// Frees the module and clears the whole table, handle included.
void UnloadAvformatLibrary();
void UnloadAvcodecLibrary();
void UnloadAvutilLibrary();
void UnloadSwresampleLibrary();
void UnloadSwscaleLibrary();
void UnloadAvfilterLibrary();
void UnloadPostprocLibrary();
