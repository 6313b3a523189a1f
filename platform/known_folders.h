#pragma once
// The user's special folders, after the XDG base-directory rules: roaming application data is
// $XDG_CONFIG_HOME (~/.config), local application data $XDG_DATA_HOME (~/.local/share), common
// application data /var/lib when writable (else the local folder) and Videos the XDG videos folder
// (~/Videos), Music the XDG music folder (~/Music). Paths carry no trailing slash. Safe from any
// thread.

#include "platform/win_hresult.h"
#include "platform/win_structs.h"
#include "platform/win_types.h"

#include <string>

constexpr int CSIDL_MYMUSIC = 0x000D;
constexpr int CSIDL_MYVIDEO = 0x000E;
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_FLAG_CREATE = 0x8000;

constexpr DWORD KF_FLAG_INIT = 0x00000800;
constexpr DWORD KF_FLAG_CREATE = 0x00008000;

inline constexpr KNOWNFOLDERID FOLDERID_RoamingAppData = {
    0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};
inline constexpr KNOWNFOLDERID FOLDERID_LocalAppData = {
    0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};
inline constexpr KNOWNFOLDERID FOLDERID_ProgramData = {
    0x62AB5D82, 0xFDC1, 0x4DC3, {0xA9, 0xDD, 0x07, 0x0D, 0x1D, 0x49, 0x5D, 0x97}};
inline constexpr KNOWNFOLDERID FOLDERID_Music = {
    0x4BD8D571, 0x6D19, 0x48D3, {0xBE, 0x97, 0x42, 0x22, 0x20, 0x08, 0x0E, 0x43}};
inline constexpr KNOWNFOLDERID FOLDERID_Videos = {
    0x18989B1D, 0x99B5, 0x455B, {0x84, 0x1C, 0xAB, 0x7C, 0x74, 0xE4, 0xDD, 0xFC}};

// csidl may carry CSIDL_FLAG_CREATE to make a missing folder. E_FAIL, with path left alone, for
// an unknown folder number or a folder that cannot be found or made.
HRESULT SHGetFolderPathW(HWND owner, int csidl, HANDLE token, DWORD flags, std::wstring& path);
// KF_FLAG_CREATE makes a missing folder. E_INVALIDARG for an unknown id, E_FAIL as above.
HRESULT SHGetKnownFolderPath(const KNOWNFOLDERID& id, DWORD flags, HANDLE token,
                             std::wstring& path);

// The folder for temporary files, ending with "/": $TMPDIR when it is an absolute path, else /tmp.
// Answers its length without the NUL; when the buffer (of bufferLength characters) is too small,
// the length it needs with the NUL, and nothing is written.
DWORD GetTempPathW(DWORD bufferLength, wchar_t* buffer);
