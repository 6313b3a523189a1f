/*
 * Keeps the combo boxes of a settings panel and a private preset copy in step, in both directions.
 * Attaching a window copies the current preset, and Reload fills the codec lists first and then
 * the property combos of each enabled side. A user's change arrives as WM_COMMAND and is mapped to
 * one action; apart from the refill on lost focus, these lead to ApplyControls, which reads the
 * combos back into the copy and passes it on as the current preset. The codec combos own heap
 * strings through their item data, so they must be emptied with ClearCodecCombo, not with a bare
 * CB_RESETCONTENT.
 */
#include "ui/encoding/encoding_props_logic.h"

#include "app/component_accessor.h"
#include "app/i_zo_multi_language.h"
#include "app/text_convert.h"
#include "engine/i_zo_rs_presets.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_dialog.h"
#include "platform/display/win_window_display.h"
#include "platform/win_user.h"
#include "platform/win_window.h"
#include "ui/encoding/combo_values.h"
#include "ui/encoding/property_display_text.h"
#include "ui/encoding/video_size_text.h"

#include <cwctype>
#include <vector>

namespace {

// The combo type sits in the two lowest style bits as a number, not as separate flags: CBS_SIMPLE
// is 1, CBS_DROPDOWN 2 and CBS_DROPDOWNLIST 3. Compare the masked value as a whole, since testing
// for single bits would confuse 3 with 1 or 2.
constexpr DWORD kComboTypeMask = 0x3;

// The buffer holds 511 characters and the terminator, so longer text is cut. An empty text and a
// failed call both give length 0 and so an empty string.
std::wstring WindowText(HWND window) {
    std::vector<wchar_t> buffer(512, L'\0');
    int length = GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
    return std::wstring(buffer.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
}

bool SameNoCase(const std::wstring& a, const wchar_t* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    // Both strings must end together, so "codecs" does not match "codec": the loop stops at 5
    // while a has 6 characters. b must not be null.
    return i == a.size() && !b[i];
}

// The pointer still belongs to the combo item. It is valid until ClearCodecCombo runs, so callers
// copy the name and do not keep the pointer. An index out of range gives nullptr.
const std::wstring* CodecNameAt(HWND combo, int index) {
    LRESULT data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    if (data == CB_ERR) return nullptr;
    return reinterpret_cast<const std::wstring*>(data);
}

// Selects the codec item whose name equals the name exactly; no selection when none does.
void SelectComboByName(HWND combo, const std::wstring& name) {
    auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    // The search runs from the end, so of two equal names the later item wins.
    for (int i = count - 1; i >= 0; --i) {
        const std::wstring* item = CodecNameAt(combo, i);
        if (item && *item == name) {
            // CB_SETCURSEL raises no CBN_SELCHANGE, so selecting here does not start the codec
            // change path, which would reset the properties to defaults.
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// Gives -1 when nothing is selected. Use it for combos whose item data is a number; the codec
// combos hold pointers there, which the cast to int would cut short on 64-bit builds.
int SelectedData(HWND combo) {
    auto selected = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    if (selected < 0) return -1;
    return static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
}

// Both ends of a range are included, and ids without a control are skipped, so a range may span
// gaps in the dialog's numbering.
void EnableControls(HWND panel, std::initializer_list<std::pair<int, int>> ranges, bool enable) {
    for (auto [first, last] : ranges)
        for (int id = first; id <= last; ++id)
            if (HWND control = GetDlgItem(panel, id)) EnableWindow(control, enable ? TRUE : FALSE);
}

// Both zero stands for the combo's "Auto" entry (data 0); any other pair is shown as typed text.
void ShowPairText(HWND combo, int first, int second, const wchar_t* separator) {
    // For example 1920, 1080 and "x" give "1920x1080", and 16, 9 and ":" give "16:9". One zero
    // alone does not count as Auto: 0 and 720 are shown as "0x720".
    if (first == 0 && second == 0) ComboValues::SelectByData(combo, 0);
    else
        SetWindowTextW(combo,
                       (std::to_wstring(first) + separator + std::to_wstring(second)).c_str());
}

void ShowPair(HWND panel, int label, int combo, bool show) {
    for (int id : {label, combo})
        if (HWND control = GetDlgItem(panel, id)) ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}

// A combo whose type differs from the map's wish is made again in its place with the other type.
HWND ComboOfType(HWND panel, int id, DWORD type) {
    HWND combo = GetDlgItem(panel, id);
    if (!combo) return nullptr;
    // The type of a combo is fixed when it is created, which is why a change needs a new window. A
    // combo of the right type is returned untouched.
    auto style = static_cast<DWORD>(GetWindowLongPtrW(combo, GWL_STYLE));
    if ((style & kComboTypeMask) == type) return combo;
    auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(combo, GWL_EXSTYLE));
    RECT r{};
    GetWindowRect(combo, &r);
    // GetWindowRect reports screen coordinates, while a child window is placed in its parent's
    // client coordinates, so both corners are mapped before the old window goes.
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(nullptr, panel, corners, 2);
    DestroyWindow(combo);
    // The new window keeps the old control id, passed in the menu parameter as for any child
    // window, so GetDlgItem and the WM_COMMAND handling go on finding it. Its handle is new and
    // its list is empty: callers must use the returned handle and fill the items afterwards.
    combo = CreateWindowExW(
        exStyle, WC_COMBOBOX, L"", (style & ~kComboTypeMask) | type, corners[0].x, corners[0].y,
        corners[1].x - corners[0].x, corners[1].y - corners[0].y, panel,
        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
    if (!combo) return nullptr;
    // A newly created control starts with the system font, so it is given the panel's own.
    SendMessageW(combo, WM_SETFONT, static_cast<WPARAM>(SendMessageW(panel, WM_GETFONT, 0, 0)),
                 FALSE);
    return combo;
}

}  // namespace

void ClearCodecCombo(HWND combo) {
    if (!combo) return;
    auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    // The names are freed before the reset because CB_RESETCONTENT drops the item data without
    // freeing what it points to. Setting each item to 0 keeps a freed pointer from being found
    // again, and deleting a null one does nothing.
    for (int i = 0; i < count; ++i) {
        delete CodecNameAt(combo, i);
        SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), 0);
    }
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
}

EncodingPropsLogic::EncodingPropsLogic(IZoQueryInterface* registry) : registry_(registry) {
    // The callback holds a plain this pointer. The scoped connection is a member, so it is cut
    // when this object is destroyed. Signals that come before a window is attached are ignored in
    // OnCurrentPresetChanged.
    presetChanged_ = Presets()->ConnectCurrentPresetChanged([this] { OnCurrentPresetChanged(); });
}

EncodingPropsLogic::~EncodingPropsLogic() {
    // A panel still showing this logic would keep the codec names otherwise.
    if (m_window) {
        ClearCodecCombo(GetDlgItem(m_window, kVideoCodec));
        ClearCodecCombo(GetDlgItem(m_window, kAudioCodec));
    }
}

std::shared_ptr<IZoRsPresets> EncodingPropsLogic::Presets() const {
    return ComponentAccessor<IZoRsPresets>(registry_, kGlobalUseKey).Get();
}

// Attaching takes a new copy of the current preset, so nothing is carried over from an earlier
// panel. Detaching drops the copy, which also switches off message handling and reloads, since
// both test working_. The codec names are then freed through the previous handle, because m_window
// is already null.
bool EncodingPropsLogic::OnWindowChanged(HWND previous) {
    if (m_window) {
        working_ = std::make_unique<PresetSettings>(Presets()->GetCurrentPreset(nullptr));
        Reload();
        return true;
    }
    working_.reset();
    videoEnabled_ = audioEnabled_ = false;
    if (previous) {
        ClearCodecCombo(GetDlgItem(previous, kVideoCodec));
        ClearCodecCombo(GetDlgItem(previous, kAudioCodec));
    }
    return true;
}

void EncodingPropsLogic::OnCurrentPresetChanged() {
    if (!working_ || !m_window) return;
    PresetSettings current = Presets()->GetCurrentPreset(nullptr);
    // The panel's own writes come back equal and change nothing.
    if (current == *working_) return;
    *working_ = current;
    Reload();
}

// Works in two steps: the notification code and control id choose one action, then the action
// runs. Without a working copy nothing is handled, so notifications cannot reach the code that
// reads the preset while detached.
BOOL EncodingPropsLogic::ProcessWindowMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                              LRESULT& lResult, DWORD dwMsgMapID) {
    if (dwMsgMapID != 0 || uMsg != WM_COMMAND || !working_) return FALSE;
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    HWND combo = reinterpret_cast<HWND>(lParam);
    enum Action { None, Apply, Post, FillVideo, VideoCodec, AudioCodec, VideoMode, AudioMode };
    Action action = None;
    switch (code) {
    case CBN_SELCHANGE:
        switch (id) {
        case kVideoCodec: action = VideoCodec; break;
        case kAudioCodec: action = AudioCodec; break;
        case kVideoMode: action = VideoMode; break;
        case kAudioMode: action = AudioMode; break;
        // These combos are read only after the selection has settled. During CBN_SELCHANGE the
        // edit field still shows the old text, so applying at once could store the previous size.
        // The posted message comes back through the CBN_EDITCHANGE case below.
        case kVideoSize:
        case kZoom:
        case kAspectRatio:
        case kVideoBitRate:
        case kSampleRate:
        case kAudioBitRate: action = Post; break;
        case kVideoQuality:
        case kChannels:
        case kAudioQuality:
        case kCompression: action = Apply; break;
        default: break;
        }
        break;
    // Reached both by typing, once for each change of the text, and by the message PostEditChange
    // posts after a selection.
    case CBN_EDITCHANGE:
        switch (id) {
        case kVideoSize:
        case kZoom:
        case kAspectRatio:
        case kVideoBitRate:
        case kSampleRate:
        case kAudioBitRate: action = Apply; break;
        default: break;
        }
        break;
    case CBN_KILLFOCUS:
        // Refilling from the working copy replaces the typed text with the pair as it is stored,
        // in the form ShowPairText gives it. This waits for the focus to leave, since a rewrite at
        // each keystroke would disturb the typing.
        if (id == kVideoSize || id == kAspectRatio) action = FillVideo;
        break;
    default: break;
    }
    switch (action) {
    // FALSE leaves the message unhandled, so notifications not listed above remain open to other
    // handling.
    case None: return FALSE;
    case Apply: ApplyControls(); break;
    case Post: PostEditChange(id, combo); break;
    case FillVideo: FillVideoControls(/*reset=*/false); break;
    case VideoCodec: OnCodecSelected(true); break;
    case AudioCodec: OnCodecSelected(false); break;
    case VideoMode: OnModeSelected(true); break;
    case AudioMode: OnModeSelected(false); break;
    }
    lResult = 0;
    return TRUE;
}

void EncodingPropsLogic::PostEditChange(int id, HWND combo) {
    // PostMessageW queues the message instead of calling the handler, so the combo finishes its
    // own update first. SendMessageW would read the old text again.
    PostMessageW(m_window, WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE),
                 reinterpret_cast<LPARAM>(combo));
}

// Shows the working copy without changing its settings: both fills run with reset off. The codec
// combos are emptied first, since FillCodecCombo only appends and the old names would otherwise
// stay in the list.
void EncodingPropsLogic::Reload() {
    HWND panel = m_window;
    if (!panel || !working_) return;
    HWND videoCodec = GetDlgItem(panel, kVideoCodec);
    HWND audioCodec = GetDlgItem(panel, kAudioCodec);
    ClearCodecCombo(videoCodec);
    ClearCodecCombo(audioCodec);

    auto presets = Presets();
    std::string codec;
    // An empty default codec means that the output has no stream of that kind. That side is then
    // disabled and not filled, and ApplyControls leaves its settings alone.
    presets->GetDefaultCodec(*working_, true, codec);
    videoEnabled_ = !codec.empty();
    presets->GetDefaultCodec(*working_, false, codec);
    audioEnabled_ = !codec.empty();
    EnableControls(panel, {{2301, 2307}, {2309, 2316}}, videoEnabled_);
    EnableControls(panel, {{2351, 2355}, {2357, 2364}, {2366, 2367}}, audioEnabled_);

    if (videoEnabled_) {
        FillCodecCombo(videoCodec, true);
        SelectComboByName(videoCodec, Utf8ToWide(working_->video.codec_name));
        FillVideoControls(/*reset=*/false);
    }
    if (audioEnabled_) {
        FillCodecCombo(audioCodec, false);
        SelectComboByName(audioCodec, Utf8ToWide(working_->audio.codec_name));
        FillAudioControls(/*reset=*/false);
    }
}

// Expects an emptied combo. The items come from the codec list found for the working copy, while
// the text shown is looked up in the property map by codec name; without an entry or a display
// text the raw name is shown.
void EncodingPropsLogic::FillCodecCombo(HWND combo, bool video) {
    if (!combo) return;
    auto presets = Presets();
    const XmlNode* list = presets->FindCodecListNode(*working_, video);
    const XmlNode* root = presets->GetPropertyMap();
    if (!list) return;
    const std::wstring catalogue = video ? L"codecs\\video\\codec?name="
                                         : L"codecs\\audio\\codec?name=";
    for (const XmlNode& child : list->Children()) {
        std::wstring name;
        if (!SameNoCase(child.Name(), L"codec") || !child.GetAttribute(L"name", name)) continue;
        std::wstring display;
        const XmlNode* entry = root ? root->FindPath(catalogue + name) : nullptr;
        if (!entry || !entry->GetAttribute(L"display", display)) display = name;
        auto index = SendMessageW(combo, CB_ADDSTRING, 0,
                                  reinterpret_cast<LPARAM>(display.c_str()));
        if (index < 0) continue;
        // The index returned by CB_ADDSTRING is used, not a running count, because a sorted combo
        // may insert the item elsewhere. The item owns the new string from here until
        // ClearCodecCombo frees it.
        SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(new std::wstring(name)));
    }
}

// Rebuilds one combo from the property map: it empties the list, makes sure of the right combo
// type, adds the usable values and, if asked, selects the default. A property without a node
// leaves the combo empty, because the clearing comes first.
void EncodingPropsLogic::FillPropertyCombo(int id, const wchar_t* property, bool video,
                                           bool selectDefault) {
    HWND panel = m_window;
    if (HWND combo = GetDlgItem(panel, id)) SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    auto presets = Presets();
    const XmlNode* node = presets->FindPropertyParamsNode(*working_, property, video);
    if (!node) return;
    bool readOnly = false;
    node->GetBoolAttribute(L"readonly", readOnly);
    // A read-only property gets a pure list, any other one also accepts typed text. The handle is
    // taken again here because the window may have been replaced.
    HWND combo = ComboOfType(panel, id, readOnly ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
    if (!combo) return;
    const auto language = ComponentAccessor<IZoMultiLanguage>(registry_).Get();
    for (const XmlNode& param : node->Children()) {
        if (!SameNoCase(param.Name(), L"param")) continue;
        std::wstring display;
        std::wstring valueText;
        if (!param.GetAttribute(L"display", display) || !param.GetAttribute(L"value", valueText))
            continue;
        int value = 0;
        try {
            std::size_t used = 0;
            long long parsed = std::stoll(valueText, &used, 10);
            // The whole text must be a number that fits an int: "44100" is taken, "10x" is skipped
            // because only 2 of 3 characters were used, and an empty text makes stoll throw and is
            // skipped below.
            if (used != valueText.size() || parsed < INT32_MIN || parsed > INT32_MAX) continue;
            value = static_cast<int>(parsed);
        } catch (const std::exception&) {
            continue;
        }
        display = property_display_text::Translate(*language, display);
        auto index = SendMessageW(combo, CB_ADDSTRING, 0,
                                  reinterpret_cast<LPARAM>(display.c_str()));
        if (index >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), value);
    }
    if (selectDefault) {
        int value = 0;
        if (presets->GetPropertyDefault(*working_, property, video, value))
            ComboValues::SelectByData(combo, static_cast<unsigned int>(value));
    }
    // Sizes and ratios are typed as pairs; every other typed value is a number.
    if (!readOnly && id != kVideoSize && id != kAspectRatio)
        SendMessageW(combo, CB_SETDIGITSONLY, TRUE, 0);
}

// With reset, the combos take the property defaults and the caller must run ApplyControls to store
// them. Without it, they show the values of the working copy.
void EncodingPropsLogic::FillVideoControls(bool reset) {
    HWND panel = m_window;
    if (!panel || !working_) return;
    FfStreamVideo& v = working_->video;
    FillPropertyCombo(kVideoSize, L"video_size", true, reset);
    FillPropertyCombo(kZoom, L"zoom", true, reset);
    FillPropertyCombo(kAspectRatio, L"aspect_ratio", true, reset);
    FillPropertyCombo(kVideoMode, L"mode", true, reset);
    // The value combo of a mode not in use gets its default even without reset. The copy has a
    // single mode_value, which belongs to the current mode, so the other combo needs a usable
    // value ready for a mode change.
    FillPropertyCombo(kVideoBitRate, L"bitrate", true, reset || v.mode != RateModeConstantBitRate);
    FillPropertyCombo(kVideoQuality, L"quality", true, reset || v.mode != RateModeQuality);
    if (reset) {
        // No combo here shows the pixel format, so ApplyControls could not pick it up and the
        // default is stored directly. It becomes -1 when there is no default.
        int pixelFormat = -1;
        if (!Presets()->GetPropertyDefault(*working_, L"pix_fmt", true, pixelFormat))
            pixelFormat = -1;
        v.pix_fmt = pixelFormat;
    } else {
        if (HWND size = GetDlgItem(panel, kVideoSize)) ShowPairText(size, v.width, v.height, L"x");
        if (HWND zoom = GetDlgItem(panel, kZoom))
            ComboValues::SelectByData(zoom, static_cast<unsigned int>(v.zoom));
        if (HWND aspect = GetDlgItem(panel, kAspectRatio))
            ShowPairText(aspect, v.aspect_ratio_num, v.aspect_ratio_den, L":");
        if (HWND mode = GetDlgItem(panel, kVideoMode))
            ComboValues::SelectByData(mode, static_cast<unsigned int>(v.mode));
        const int valueCombo = v.mode == RateModeConstantBitRate ? kVideoBitRate
                               : v.mode == RateModeQuality       ? kVideoQuality
                                                                 : 0;
        if (HWND combo = valueCombo ? GetDlgItem(panel, valueCombo) : nullptr)
            ComboValues::SelectByData(combo, static_cast<unsigned int>(v.mode_value));
    }
    ShowModeControls(true);
}

// Works like FillVideoControls, but with three value combos: bit rate, quality and compression
// level share a.mode_value. Constant and average bit rate both use the bit rate combo.
void EncodingPropsLogic::FillAudioControls(bool reset) {
    HWND panel = m_window;
    if (!panel || !working_) return;
    FfStreamAudio& a = working_->audio;
    const bool byBitRate = a.mode == RateModeConstantBitRate || a.mode == RateModeAverageBitRate;
    FillPropertyCombo(kSampleRate, L"sample_rate", false, reset);
    FillPropertyCombo(kChannels, L"channels", false, reset);
    FillPropertyCombo(kAudioMode, L"mode", false, reset);
    FillPropertyCombo(kAudioBitRate, L"bitrate", false, reset || !byBitRate);
    FillPropertyCombo(kAudioQuality, L"quality", false, reset || a.mode != RateModeQuality);
    FillPropertyCombo(kCompression, L"compression", false,
                      reset || a.mode != RateModeCompressionLevel);
    if (reset) {
        int sampleFormat = -1;
        if (!Presets()->GetPropertyDefault(*working_, L"sample_fmt", false, sampleFormat))
            sampleFormat = -1;
        a.sample_fmt = sampleFormat;
    } else {
        for (auto [id, value] : {std::pair{kSampleRate, a.sample_rate},
                                 {kChannels, a.channels},
                                 {kAudioMode, static_cast<int>(a.mode)}})
            if (HWND combo = GetDlgItem(panel, id))
                ComboValues::SelectByData(combo, static_cast<unsigned int>(value));
        const int valueCombo = a.mode == RateModeQuality            ? kAudioQuality
                               : a.mode == RateModeCompressionLevel ? kCompression
                               : byBitRate                          ? kAudioBitRate
                                                                    : 0;
        if (HWND combo = valueCombo ? GetDlgItem(panel, valueCombo) : nullptr)
            ComboValues::SelectByData(combo, static_cast<unsigned int>(a.mode_value));
    }
    ShowModeControls(false);
}

// Goes by the mode selected in the combo, not by the working copy, so it must run after the mode
// combo is filled and selected.
void EncodingPropsLogic::ShowModeControls(bool video) {
    HWND panel = m_window;
    if (!panel) return;
    const int mode = SelectedData(GetDlgItem(panel, video ? kVideoMode : kAudioMode));
    const bool byBitRate = mode == RateModeConstantBitRate || mode == RateModeAverageBitRate;
    if (video) {
        ShowPair(panel, kVideoBitRateLabel, kVideoBitRate, byBitRate);
        ShowPair(panel, kVideoQualityLabel, kVideoQuality, mode == RateModeQuality);
    } else {
        ShowPair(panel, kAudioBitRateLabel, kAudioBitRate, byBitRate);
        ShowPair(panel, kAudioQualityLabel, kAudioQuality, mode == RateModeQuality);
        ShowPair(panel, kCompressionLabel, kCompression, mode == RateModeCompressionLevel);
    }
}

bool EncodingPropsLogic::ReadValue(int id, int& field) {
    HWND combo = GetDlgItem(m_window, id);
    return combo && ComboValues::ReadValue(combo, field);
}

// Reads every combo of the enabled sides, not just the changed one, so the combos must be
// completely filled before it runs.
void EncodingPropsLogic::ApplyControls() {
    HWND panel = m_window;
    if (!panel || !working_) return;
    if (videoEnabled_) {
        FfStreamVideo& v = working_->video;
        if (HWND size = GetDlgItem(panel, kVideoSize))
            ParseVideoSizeText(WindowText(size), v.width, v.height);
        ReadValue(kZoom, v.zoom);
        if (HWND aspect = GetDlgItem(panel, kAspectRatio))
            ParseVideoSizeText(WindowText(aspect), v.aspect_ratio_num, v.aspect_ratio_den);
        int mode = v.mode;
        if (ReadValue(kVideoMode, mode)) v.mode = static_cast<RateMode>(mode);
        // The mode is stored first, so the value comes from the combo of the new mode. After a
        // change from quality to constant bit rate, mode_value takes the bit rate combo's number
        // and not the old quality.
        ReadValue(v.mode == RateModeQuality ? kVideoQuality : kVideoBitRate, v.mode_value);
    }
    if (audioEnabled_) {
        FfStreamAudio& a = working_->audio;
        ReadValue(kSampleRate, a.sample_rate);
        ReadValue(kChannels, a.channels);
        int mode = a.mode;
        if (ReadValue(kAudioMode, mode)) a.mode = static_cast<RateMode>(mode);
        switch (a.mode) {
        case RateModeQuality: ReadValue(kAudioQuality, a.mode_value); break;
        case RateModeCompressionLevel: ReadValue(kCompression, a.mode_value); break;
        case RateModeConstantBitRate:
        case RateModeAverageBitRate: ReadValue(kAudioBitRate, a.mode_value); break;
        default: break;
        }
    }
    Presets()->SetCurrentPreset(*working_);
}

void EncodingPropsLogic::OnCodecSelected(bool video) {
    HWND combo = GetDlgItem(m_window, video ? kVideoCodec : kAudioCodec);
    auto selected = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    const std::wstring* name = selected >= 0 ? CodecNameAt(combo, selected) : nullptr;
    // The name must be stored before the refill, because the property lookups are given the
    // working copy.
    if (name) (video ? working_->video.codec_name : working_->audio.codec_name) = WideToUtf8(*name);
    // Every property of the side takes the new codec's defaults.
    if (video) FillVideoControls(/*reset=*/true);
    else FillAudioControls(/*reset=*/true);
    ApplyControls();
}

void EncodingPropsLogic::OnModeSelected(bool video) {
    // Applying stores the new mode together with the value already waiting in that mode's combo.
    // Only then are the matching label and combo shown.
    ApplyControls();
    ShowModeControls(video);
}
