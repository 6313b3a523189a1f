#include "ui/encoding/encoding_props_logic.h"

#include "app/i_zo_program_settings.h"
#include "app/i_zo_ui_mgr.h"
#include "app/text_convert.h"
#include "app/zo_obj_delay_create.h"
#include "app/zo_program_info.h"
#include "app/zo_program_mgr.h"
#include "app/zo_program_settings.h"
#include "engine/zo_rs_presets.h"
#include "platform/current_app_module.h"
#include "platform/display/qt_view.h"
#include "platform/display/win_ctrl.h"
#include "platform/display/win_dialog.h"
#include "platform/display/win_window_display.h"
#include "platform/registry.h"
#include "platform/resource_module.h"
#include "platform/win_window.h"
#include "resources/program_resources.h"
#include "tests/engine/ff_test_libraries.h"
#include "tests/support/real_input.h"
#include "ui/dialog_factories.h"
#include "ui/main/c_properties_area.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using L = EncodingPropsLogic;

// The settings panel in its scroll area over the real preset component and the built-in map,
// with the program's own dialogs (the skin supplies none).
class EncodingPropsTest : public ::testing::Test {
protected:
    EncodingPropsTest() {
        // Pixel and sample formats are named in the map and looked up in the libraries.
        bound_ = test::BindSystemFfmpeg();
        UseMemoryRegistry();
        SetProgramResources(GetProgramResourceTable());
        SetAppModule(&module_);
        registry_.RegisterInstance("ZoProgramInfo", GetStaticProgramInfo(nullptr), "");
        registry_.RegisterFactoryList("ZoProgramSettings",
                                      ZoObjDelayCreate<IZoProgramSettings, ZoProgramSettings>(),
                                      {"ZoProgramInfo"});
        registry_.RegisterFactoryList("ZoRsPresets", ZoObjDelayCreate<IZoRsPresets, ZoRsPresets>(),
                                      {"ZoProgramSettings"});
        registry_.GetInitParam("ZoRsPresets")->SetInt("KeepCurrentPreset", 0);
        registry_.RegisterInstance("ZoUiMgr", AsRegistered<IZoUiMgr>(skin_), "");
        presets_ = ComponentAccessor<IZoRsPresets>(&registry_).Get();
        owner_ = CreateWindowExW(0, WC_STATIC, L"", WS_POPUP, 0, 0, 400, 600, nullptr, nullptr,
                                 nullptr, nullptr);
    }
    ~EncodingPropsTest() override {
        area_.reset();
        DestroyWindow(owner_);
        Pump();
        presets_.reset();
        SetAppModule(nullptr);
        UseMemoryRegistry();
    }

    // Makes the named catalogue preset current, then shows the panel.
    HWND Open(const char* presetName) {
        if (!bound_) ADD_FAILURE() << "the FFmpeg libraries are not bound";
        MakeCurrent(presetName);
        area_ = std::make_unique<CPropertiesArea>(&registry_, dialogs_);
        area_->Create(owner_, {0, 0, 300, 500});
        panel_ = area_->GetClient();
        return panel_;
    }

    void MakeCurrent(const char* presetName) {
        PresetSettings preset;
        for (int i = 0; presets_->GetPreset(i, preset); ++i)
            if (preset.name == presetName) {
                presets_->SetCurrentPreset(preset);
                return;
            }
        ADD_FAILURE() << "no preset " << presetName;
    }

    static void Pump() {
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }

    HWND Combo(int id) { return GetDlgItem(panel_, id); }

    void Notify(int id, WORD code) {
        SendMessageW(panel_, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(Combo(id)));
        Pump();
    }

    // As the user picks the item showing that text.
    void Pick(int id, const std::wstring& text) {
        const std::vector<std::wstring> items = Items(id);
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == text) {
                SendMessageW(Combo(id), CB_SETCURSEL, i, 0);
                Notify(id, CBN_SELCHANGE);
                return;
            }
        ADD_FAILURE() << "no item " << WideToUtf8(text) << " in " << id;
    }

    // As the user types the text into an editable combo.
    void Type(int id, const std::wstring& text) {
        SetWindowTextW(Combo(id), text.c_str());
        Notify(id, CBN_EDITCHANGE);
    }

    std::vector<std::wstring> Items(int id) {
        std::vector<std::wstring> items;
        HWND combo = Combo(id);
        auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t text[128] = {};
            SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(text));
            items.emplace_back(text);
        }
        return items;
    }

    std::wstring Text(int id) {
        wchar_t text[128] = {};
        GetWindowTextW(Combo(id), text, 128);
        return text;
    }

    std::wstring Selected(int id) {
        auto index = SendMessageW(Combo(id), CB_GETCURSEL, 0, 0);
        if (index < 0) return L"(none)";
        return Items(id)[static_cast<std::size_t>(index)];
    }

    bool Editable(int id) {
        return (GetWindowLongPtrW(Combo(id), GWL_STYLE) & 0x3) == CBS_DROPDOWN;
    }
    bool Shown(int id) { return (GetWindowLongPtrW(Combo(id), GWL_STYLE) & WS_VISIBLE) != 0; }

    PresetSettings Current(bool* modified = nullptr) {
        return presets_->GetCurrentPreset(modified);
    }

    int MapValue(const wchar_t* property, const wchar_t* text) {
        int value = -1;
        EXPECT_TRUE(presets_->ParsePropertyValue(property, text, value)) << WideToUtf8(text);
        return value;
    }

    bool bound_ = false;
    CAppModule module_;
    std::shared_ptr<IZoUiMgr> skin_ =
        std::make_shared<ZoUiMgrEmpty>();  // the registry does not own it
    ZoProgramMgr registry_;
    DialogFactories dialogs_;
    std::shared_ptr<IZoRsPresets> presets_;
    HWND owner_ = nullptr;
    std::unique_ptr<CPropertiesArea> area_;
    HWND panel_ = nullptr;
};

TEST_F(EncodingPropsTest, CodecListsFollowTheContainerAndAnOutsideChangeReloads) {
    ASSERT_TRUE(Open("MP4"));
    EXPECT_EQ(SendMessageW(panel_, WM_APP_GET_DIALOG_ID, 0, 0), 215);
    EXPECT_EQ(GetParent(panel_), area_->GetWindow());
    EXPECT_EQ(Items(L::kVideoCodec),
              (std::vector<std::wstring>{L"H.264 / MPEG-4 AVC / MPEG-4 part 10", L"H.265 / HEVC"}));
    EXPECT_EQ(Selected(L::kVideoCodec), L"H.264 / MPEG-4 AVC / MPEG-4 part 10");
    EXPECT_EQ(Items(L::kAudioCodec), (std::vector<std::wstring>{L"AAC", L"Android VisualOn AAC",
                                                                L"ac3", L"ac3 (fixed point)"}));
    EXPECT_EQ(Selected(L::kAudioCodec), L"AAC");
    EXPECT_TRUE(area_->Logic().VideoEnabled());

    // The preset menu chooses an audio-only preset: the panel follows, its video side is switched
    // off.
    MakeCurrent("WMA");
    EXPECT_FALSE(area_->Logic().VideoEnabled());
    EXPECT_FALSE(IsWindowEnabled(Combo(L::kVideoCodec)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel_, L::kVideoCaption)));
    EXPECT_EQ(Items(L::kVideoCodec), std::vector<std::wstring>{});
    EXPECT_EQ(Items(L::kAudioCodec),
              (std::vector<std::wstring>{L"Windows Media Audio 1", L"Windows Media Audio 2"}));
    EXPECT_EQ(Selected(L::kAudioCodec), L"Windows Media Audio 2");

    MakeCurrent("MKV");
    EXPECT_TRUE(IsWindowEnabled(Combo(L::kVideoCodec)));
    EXPECT_EQ(Items(L::kVideoCodec).size(), 8u);
    EXPECT_EQ(Selected(L::kVideoCodec), L"H.264 / MPEG-4 AVC / MPEG-4 part 10");
    bool modified = true;
    Current(&modified);
    EXPECT_FALSE(modified);
}

TEST_F(EncodingPropsTest, ValueListsAndDefaultsFollowTheCodec) {
    ASSERT_TRUE(Open("MKV"));
    // H.264 in quality mode: its own quality list, the mode list read-only.
    EXPECT_EQ(Items(L::kVideoMode), (std::vector<std::wstring>{L"Bitrate", L"Quality"}));
    EXPECT_FALSE(Editable(L::kVideoMode));
    EXPECT_EQ(Items(L::kVideoQuality).front(), L"51 (smallest)");
    EXPECT_EQ(Selected(L::kVideoQuality), L"20");
    EXPECT_TRUE(Shown(L::kVideoQuality));
    EXPECT_FALSE(Shown(L::kVideoBitRate));
    EXPECT_EQ(Selected(L::kVideoSize), L"Auto");
    EXPECT_TRUE(Editable(L::kVideoSize));
    // Typed sizes are pairs; a typed bit rate takes digits only.
    EXPECT_FALSE(SendMessageW(Combo(L::kVideoSize), CB_SETDIGITSONLY, FALSE, 0));
    EXPECT_TRUE(SendMessageW(Combo(L::kVideoBitRate), CB_SETDIGITSONLY, TRUE, 0));

    // Motion JPEG: the general lists and its own pixel format.
    Pick(L::kVideoCodec, L"Motion JPEG");
    PresetSettings preset = Current();
    EXPECT_EQ(preset.video.codec_name, "mjpeg");
    EXPECT_EQ(preset.video.pix_fmt, MapValue(L"pix_fmt", L"yuvj420p"));
    EXPECT_EQ(preset.video.mode, RateModeQuality);
    EXPECT_EQ(preset.video.mode_value, 3);
    EXPECT_EQ(Items(L::kVideoQuality).front(), L"31 (lowest)");
    Pick(L::kVideoCodec, L"VP8");
    EXPECT_EQ(Current().video.pix_fmt, MapValue(L"pix_fmt", L"yuv420p"));

    // Audio: a codec by compression level shows only the compression row, one by average bit rate
    // the bit-rate row.
    Pick(L::kAudioCodec, L"Free Lossless Audio Codec");
    preset = Current();
    EXPECT_EQ(preset.audio.codec_name, "flac");
    EXPECT_EQ(preset.audio.mode, RateModeCompressionLevel);
    EXPECT_TRUE(Shown(L::kCompression));
    EXPECT_FALSE(Shown(L::kAudioBitRate));
    EXPECT_FALSE(Shown(L::kAudioQuality));
    Pick(L::kAudioCodec, L"Opus");
    EXPECT_EQ(Current().audio.mode, RateModeAverageBitRate);
    EXPECT_TRUE(Shown(L::kAudioBitRate));
    EXPECT_FALSE(Shown(L::kCompression));

    // ac3 allows only its listed bit rates (a drop-down list); aac lets a rate be typed again.
    Pick(L::kAudioCodec, L"ac3");
    EXPECT_FALSE(Editable(L::kAudioBitRate));
    EXPECT_EQ(Selected(L::kAudioBitRate), L"192");
    EXPECT_EQ(Current().audio.sample_fmt, MapValue(L"sample_fmt", L"fltp"));
    Pick(L::kAudioCodec, L"AAC");
    EXPECT_TRUE(Editable(L::kAudioBitRate));
    EXPECT_EQ(GetDlgItem(panel_, L::kAudioBitRate), Combo(L::kAudioBitRate));
    Pick(L::kAudioMode, L"Constant bitrate");
    Type(L::kAudioBitRate, L"150");
    preset = Current();
    EXPECT_EQ(preset.audio.mode, RateModeConstantBitRate);
    EXPECT_EQ(preset.audio.mode_value, 150);
}

TEST_F(EncodingPropsTest, EditingTheVideoBitRateMakesTheCurrentPresetModified) {
    ASSERT_TRUE(Open("MP4"));
    bool modified = true;
    Current(&modified);
    EXPECT_FALSE(modified);

    Pick(L::kVideoMode, L"Bitrate");
    EXPECT_TRUE(Shown(L::kVideoBitRate));
    EXPECT_FALSE(Shown(L::kVideoQuality));
    PresetSettings preset = Current(&modified);
    EXPECT_TRUE(modified);
    EXPECT_EQ(preset.video.mode, RateModeConstantBitRate);
    EXPECT_EQ(preset.video.mode_value, 1200);  // the map's default bit rate

    // A listed rate arrives through the posted edit change; a typed one at once. The panel's own
    // change does not reload it: the typed text stays as typed.
    Pick(L::kVideoBitRate, L"2500");
    EXPECT_EQ(Current().video.mode_value, 2500);
    Type(L::kVideoBitRate, L"03000");
    EXPECT_EQ(Current(&modified).video.mode_value, 3000);
    EXPECT_TRUE(modified);
    EXPECT_EQ(Text(L::kVideoBitRate), L"03000");
    // Text that is no number leaves the rate alone.
    Type(L::kVideoBitRate, L"fast");
    EXPECT_EQ(Current().video.mode_value, 3000);

    // Choosing the catalogue preset again reloads the panel with it.
    MakeCurrent("MP4");
    EXPECT_EQ(Selected(L::kVideoMode), L"Quality");
    EXPECT_TRUE(Shown(L::kVideoQuality));
}

TEST_F(EncodingPropsTest, TheSizeFieldStoresOnlyCompleteSizes) {
    ASSERT_TRUE(Open("MP4"));
    struct Step {
        const wchar_t* typed;
        int width;
        int height;
    };
    // Typed key by key: a text is stored only when it is a whole "W x H".
    const Step steps[] = {
        {L"1", 0, 0},
        {L"19", 0, 0},
        {L"192", 0, 0},
        {L"1920", 0, 0},
        {L"1920x", 0, 0},
        {L"1920x1", 1920, 1},
        {L"1920x1080", 1920, 1080},
        {L"7205576", 1920, 1080},
        {L"720 x 576", 720, 576},
        {L"720:576", 720, 576},
        {L"640x4", 640, 4},
        {L"640x480", 640, 480},
        {L"0x480", 640, 480},
        {L"100000x480", 640, 480},
        {L"auto", 640, 480},
        {L"Auto", 0, 0},
    };
    for (const Step& s : steps) {
        Type(L::kVideoSize, s.typed);
        const PresetSettings preset = Current();
        EXPECT_EQ(preset.video.width, s.width) << WideToUtf8(s.typed);
        EXPECT_EQ(preset.video.height, s.height) << WideToUtf8(s.typed);
    }

    // The same reading holds for the aspect ratio.
    Type(L::kAspectRatio, L"169");
    EXPECT_EQ(Current().video.aspect_ratio_num, 0);
    Type(L::kAspectRatio, L"16:9");
    EXPECT_EQ(Current().video.aspect_ratio_num, 16);
    EXPECT_EQ(Current().video.aspect_ratio_den, 9);

    // Leaving the field shows the stored size in its own form, and an unusable text goes.
    Type(L::kVideoSize, L"720 x 576");
    Type(L::kVideoSize, L"720 x");
    SetFocus(Combo(L::kVideoSize));
    SetFocus(Combo(L::kZoom));
    Pump();
    EXPECT_EQ(Text(L::kVideoSize), L"720x576");
    EXPECT_EQ(Text(L::kAspectRatio), L"16:9");
    // A listed size arrives through the posted edit change.
    Pick(L::kVideoSize, L"1280x720");
    EXPECT_EQ(Current().video.width, 1280);
    EXPECT_EQ(Current().video.height, 720);
}

TEST_F(EncodingPropsTest, DetachFreesTheCodecNamesAndIgnoresLaterChanges) {
    ASSERT_TRUE(Open("MKV"));
    ASSERT_GT(SendMessageW(Combo(L::kAudioCodec), CB_GETCOUNT, 0, 0), 0);
    // What the binding does when the panel goes: the combos still exist and are emptied.
    EncodingPropsLogic& logic = area_->Logic();
    logic.m_window = nullptr;
    logic.OnWindowChanged(panel_);
    EXPECT_EQ(SendMessageW(Combo(L::kVideoCodec), CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(Combo(L::kAudioCodec), CB_GETCOUNT, 0, 0), 0);
    EXPECT_FALSE(logic.VideoEnabled());
    // Detached, a preset change touches nothing.
    MakeCurrent("MP4");
    EXPECT_EQ(SendMessageW(Combo(L::kVideoCodec), CB_GETCOUNT, 0, 0), 0);
    logic.m_window = panel_;
    logic.OnWindowChanged(nullptr);
    EXPECT_EQ(Selected(L::kVideoCodec), L"H.264 / MPEG-4 AVC / MPEG-4 part 10");

    // Destroying the whole area detaches through the dialog; leak checking sees the rest.
    DestroyWindow(area_->GetWindow());
    EXPECT_EQ(logic.m_window, nullptr);
    EXPECT_EQ(area_->GetWindow(), nullptr);
}

TEST_F(EncodingPropsTest, TheAreaStretchesThePanelAndScrollsWhenSmaller) {
    ASSERT_TRUE(Open("MP4"));
    // In a small area the panel keeps the size it was made with.
    SetWindowPos(area_->GetWindow(), nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
    RECT made{};
    GetWindowRect(panel_, &made);
    const int w = made.right - made.left;
    const int h = made.bottom - made.top;
    // Larger than the panel: stretched to fill it, the combos widen with it.
    RECT combo{};
    GetWindowRect(Combo(L::kVideoCodec), &combo);
    const int comboWidth = combo.right - combo.left;
    SetWindowPos(area_->GetWindow(), nullptr, 0, 0, w + 100, h + 50, SWP_NOMOVE | SWP_NOZORDER);
    RECT client{};
    GetClientRect(area_->GetWindow(), &client);
    RECT now{};
    GetWindowRect(panel_, &now);
    EXPECT_EQ(now.right - now.left, client.right);
    EXPECT_EQ(now.bottom - now.top, client.bottom);
    GetWindowRect(Combo(L::kVideoCodec), &combo);
    EXPECT_EQ(combo.right - combo.left, comboWidth + (client.right - w));

    // Smaller: the panel keeps its size and the wheel scrolls it, within its range.
    SetWindowPos(area_->GetWindow(), nullptr, 0, 0, w, h / 2, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(area_->GetWindow(), &client);
    SendMessageW(area_->GetWindow(), WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
    EXPECT_EQ(area_->GetScrollOffset().y, 40);
    for (int i = 0; i < 50; ++i) SendMessageW(panel_, WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
    EXPECT_EQ(area_->GetScrollOffset().y, h - client.bottom);
    SendMessageW(area_->GetWindow(), WM_MOUSEWHEEL, MAKEWPARAM(0, 50 * 120), 0);
    EXPECT_EQ(area_->GetScrollOffset().y, 0);
}

// The area's own scroll bars: they show while the panel is larger than the area, take their room
// from the area's client, and a click on them scrolls; a touchpad's fine wheel steps add up.
TEST_F(EncodingPropsTest, TheAreasScrollBarsAndFineWheelStepsScrollIt) {
    ASSERT_TRUE(Open("MP4"));
    ShowWindow(owner_, SW_SHOW);
    SetWindowPos(area_->GetWindow(), nullptr, 0, 0, 50, 50,
                 SWP_NOMOVE | SWP_NOZORDER);  // the panel as made
    RECT made{};
    GetWindowRect(panel_, &made);
    const int w = made.right - made.left, h = made.bottom - made.top;
    QWidget* area = qtview::WidgetOf(area_->GetWindow());
    ASSERT_TRUE(area);
    const auto bar = [&](Qt::Orientation orientation) -> QScrollBar* {
        for (auto* b : area->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
            if (b->orientation() == orientation) return b;
        return nullptr;
    };

    SetWindowPos(area_->GetWindow(), nullptr, 0, 0, w + 20, h + 20, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(bar(Qt::Vertical)->isHidden());  // all in view: no bars
    EXPECT_TRUE(bar(Qt::Horizontal)->isHidden());

    SetWindowPos(area_->GetWindow(), nullptr, 0, 0, w - 40, h / 2, SWP_NOMOVE | SWP_NOZORDER);
    QScrollBar* vertical = bar(Qt::Vertical);
    QScrollBar* horizontal = bar(Qt::Horizontal);
    ASSERT_TRUE(vertical && horizontal);
    EXPECT_FALSE(vertical->isHidden());
    EXPECT_FALSE(horizontal->isHidden());
    RECT client{};
    GetClientRect(area_->GetWindow(), &client);
    EXPECT_EQ(client.right, area->width() - vertical->width());
    EXPECT_EQ(client.bottom, area->height() - horizontal->height());
    EXPECT_EQ(vertical->maximum(), h - client.bottom);

    // A click below the thumb pages down by the visible height.
    test::Click(vertical,
                QPoint(vertical->width() / 2, vertical->height() - vertical->width() - 4));
    EXPECT_EQ(area_->GetScrollOffset().y, std::min<LONG>(client.bottom, h - client.bottom));
    EXPECT_EQ(vertical->value(), area_->GetScrollOffset().y);
    RECT panel{};
    GetWindowRect(panel_, &panel);
    RECT areaRect{};
    GetWindowRect(area_->GetWindow(), &areaRect);
    EXPECT_EQ(panel.top, areaRect.top - area_->GetScrollOffset().y);

    // Fine wheel steps through Qt, as a touchpad gives them: four of 30 make one notch.
    test::Click(vertical, QPoint(vertical->width() / 2, vertical->width() + 4));  // back up a page
    const LONG before = area_->GetScrollOffset().y;
    QWidget* target = qtview::WidgetOf(panel_);
    for (int i = 0; i < 4; ++i) {
        const QPointF at(10, 10);
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -30), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        Pump();
    }
    EXPECT_EQ(area_->GetScrollOffset().y, before + 40);
}

}  // namespace
