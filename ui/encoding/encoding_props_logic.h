#pragma once
// The encoding settings panel's behaviour (dialog 215): it shows the video and audio settings of
// the current preset in combo boxes filled from the property map, writes every change the user
// makes into a working copy of the preset and hands that back as the current preset at once, and
// reloads itself when the current preset is changed from elsewhere. Main thread.

#include "app_ui/zo_base_logic.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>

class IZoQueryInterface;
class IZoRsPresets;
struct PresetSettings;

class EncodingPropsLogic final : public ZoBaseLogic {
public:
    // Control ids of dialog 215.
    static constexpr int kVideoCaption = 2301;
    static constexpr int kVideoCodec = 2303;
    static constexpr int kVideoSize = 2305;
    static constexpr int kAspectRatio = 2307;
    static constexpr int kVideoMode = 2310;
    static constexpr int kVideoQualityLabel = 2311;
    static constexpr int kVideoQuality = 2312;
    static constexpr int kVideoBitRateLabel = 2313;
    static constexpr int kVideoBitRate = 2314;
    static constexpr int kZoom = 2316;
    static constexpr int kAudioCaption = 2351;
    static constexpr int kAudioCodec = 2353;
    static constexpr int kSampleRate = 2355;
    static constexpr int kChannels = 2358;
    static constexpr int kAudioMode = 2360;
    static constexpr int kAudioQualityLabel = 2361;
    static constexpr int kAudioQuality = 2362;
    static constexpr int kAudioBitRateLabel = 2363;
    static constexpr int kAudioBitRate = 2364;
    static constexpr int kCompressionLabel = 2366;
    static constexpr int kCompression = 2367;

    explicit EncodingPropsLogic(IZoQueryInterface* registry);
    ~EncodingPropsLogic() override;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID) override;
    bool OnWindowChanged(HWND previous) override;

    // Whether the working copy's output has that kind of stream (false while detached).
    bool VideoEnabled() const { return videoEnabled_; }
    bool AudioEnabled() const { return audioEnabled_; }

private:
    void OnCurrentPresetChanged();
    void Reload();
    void FillCodecCombo(HWND combo, bool video);
    void FillPropertyCombo(int id, const wchar_t* property, bool video, bool selectDefault);
    void FillVideoControls(bool reset);
    void FillAudioControls(bool reset);
    void ShowModeControls(bool video);
    void ApplyControls();
    void OnCodecSelected(bool video);
    void OnModeSelected(bool video);
    // The combo's edit-change handling runs once its text shows the chosen item.
    void PostEditChange(int id, HWND combo);
    bool ReadValue(int id, int& field);
    std::shared_ptr<IZoRsPresets> Presets() const;

    IZoQueryInterface* registry_;
    boost::signals2::scoped_connection presetChanged_;
    std::unique_ptr<PresetSettings> working_;
    bool videoEnabled_ = false;
    bool audioEnabled_ = false;
};

// Empties a codec combo, freeing the codec names its items hold.
void ClearCodecCombo(HWND combo);
