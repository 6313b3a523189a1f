#include "program/registration/component_registration.h"

#include <memory>

#include "app/component_accessor.h"
#include "app/i_zo_our_products.h"
#include "app/i_zo_thread_process.h"
#include "app/null_components.h"
#include "app/path_utils.h"
#include "app/zo_base_program_stuff.h"
#include "app/zo_check_for_update.h"
#include "app/zo_crash_report.h"
#include "app/zo_event_proxy.h"
#include "app/zo_multi_language.h"
#include "app/zo_multi_monitor.h"
#include "app/zo_obj_delay_create.h"
#include "app/zo_program_info.h"
#include "app/zo_program_settings.h"
#include "app_ui/zo_our_products.h"
#include "app_ui/zo_ui_mgr.h"
#include "app_ui/zo_ui_update.h"
#include "app_ui/zo_win7_specific.h"
#include "engine/ff_library_loader.h"
#include "engine/ff_log_route.h"
#include "engine/zo_rs_presets.h"
#include "platform/graph_runtime/filter_library_registration.h"
#include "platform/known_folders.h"
#include "platform/win_process.h"
#include "player/zo_playback.h"
#include "player/zo_playback_navigate.h"
#include "player/zo_playback_volume.h"
#include "playlist/encoding_destination.h"
#include "playlist/encoding_out_files.h"
#include "playlist/video_encoding_mgr.h"
#include "playlist/zo_playlist_item_meta.h"
#include "playlist/zo_playlist_mgr.h"
#include "ui/command_line_request.h"
#include "ui/command_line_start.h"
#include "ui/player/zo_player_frame.h"
#include "ui/program_window.h"
#include "ui/track_list/zo_playlist_fill.h"
#include "ui/track_list/zo_playlist_view.h"
#include "ui/track_preset_menu.h"

// The one list of the program's components. Names are the interface names without the leading "I";
// dependencies only refuse cycles and order the release at shut-down.
void RegisterComponents(HINSTANCE instance) {
    IZoQueryInterface* registry = GetProgramMgr();
    if (!registry) return;

    registry->RegisterInstance("ZoProgramInfo", GetStaticProgramInfo(instance), "");
    registry->RegisterFactory("ZoActiveEffectsQueue",
                              ZoObjDelayCreate<IZoActiveEffectsQueue, ZoActiveEffectsQueueEmpty>(),
                              "");
    registry->RegisterFactoryList("ZoBaseProgramStuff",
                                  ZoObjDelayCreate<IZoBaseProgramStuff, ZoBaseProgramStuff>(),
                                  {"ZoProgramInfo", "ZoEventProxy"});
    registry->RegisterFactoryList("ZoCheckForUpdate",
                                  ZoObjDelayCreate<IZoCheckForUpdate, ZoCheckForUpdate>(),
                                  {"ZoProgramInfo", "ZoProgramSettings", "ZoOurProducts"});
    // The automatic check is on until the user turns it off.
    registry->GetInitParam("ZoCheckForUpdate")->SetInt("EnabledByDefault", 1);
    registry->RegisterFactory("ZoEffectsMgr", ZoObjDelayCreate<IZoEffectsMgr, ZoEffectsMgrEmpty>(),
                              "");
    registry->RegisterFactoryList("ZoEncodingOutFiles",
                                  ZoObjDelayCreate<IZoEncodingOutFiles, EncodingOutFiles>(),
                                  {"ZoMultiLanguage", "ZoProgramSettings", "ZoPlaylistItemMeta"});
    // Made at once, on this (the user-interface) thread, which its hidden window belongs to.
    registry->RegisterFactory("ZoEventProxy", ZoObjDelayCreate<IZoEventProxy, ZoEventProxy>(), "");
    registry->AutoCreate("ZoEventProxy", {});
    registry->RegisterFactory("ZoHotkeys", ZoObjDelayCreate<IZoHotkeys, ZoHotkeysEmpty>(), "");
    registry->RegisterFactoryList("ZoMultiLanguage",
                                  ZoObjDelayCreate<IZoMultiLanguage, ZoMultiLanguage>(),
                                  {"ZoProgramSettings", "ZoProgramInfo"});
    const CommandLineRequest commandLine = ParseCommandLine(CommandLineToArgs(GetCommandLineW()));
    // English only when asked on the command line; a language change applies at once.
    if (commandLine.noLangs) registry->GetInitParam("ZoMultiLanguage")->SetInt("nodlls", 1);
    registry->GetInitParam("ZoMultiLanguage")->SetInt("onfly", 1);
    registry->RegisterFactory("ZoMultiMonitor", ZoObjDelayCreate<IZoMultiMonitor, ZoMultiMonitor>(),
                              "");
    registry->RegisterFactoryList(
        "ZoOurProducts", ZoObjDelayCreate<IZoOurProducts, ZoOurProducts>(), {"ZoProgramInfo"});
    // The products catalogue is made now, at its place in the sequence, and asked for the companion
    // player's program: the crash reporter beside it, when installed, handles the crashes from now
    // on.
    std::wstring companionPlayer;
    const bool playerInstalled =
        ComponentAccessor<IZoOurProducts>(registry).Get()->GetProductExePath("TSP",
                                                                             companionPlayer);
    if (playerInstalled) {
        registry->RegisterFactory("ZoCrashReport",
                                  ZoObjDelayCreate<IZoCrashReport, ZoCrashReport>(), "");
        auto reporter = registry->GetInitParam("ZoCrashReport");
        reporter->SetString("RunProgram", MakeAbsolutePath(L"crash_report.exe", companionPlayer));
        reporter->SetString("RunArgs", L"--pk RS --df ");
        registry->AutoCreate("ZoCrashReport", {});
    }
    registry->RegisterFactoryList("ZoPlayback", ZoObjDelayCreate<IZoPlayback, ZoPlayback>(),
                                  {"ZoBaseProgramStuff", "ZoPlaylistMgr"});
    registry->RegisterFactory("ZoPlaybackNavigate",
                              ZoObjDelayCreate<IZoPlaybackNavigate, ZoPlaybackNavigate>(),
                              "ZoProgramSettings");
    registry->RegisterFactory("ZoPlaybackVolume",
                              ZoObjDelayCreate<IZoPlaybackVolume, ZoPlaybackVolume>(),
                              "ZoProgramSettings");
    registry->RegisterFactoryList(
        "ZoPlayerFrame", ZoObjDelayCreate<IZoPlayerFrame, ZoPlayerFrame>(),
        {"ZoBaseProgramStuff", "ZoMultiMonitor", "ZoProgramSettings", "ZoUiMgr"});
    registry->RegisterFactoryList(
        "ZoPlaylistFill", ZoObjDelayCreate<IZoPlaylistFill, ZoPlaylistFill>(),
        {"ZoBaseProgramStuff", "ZoMultiLanguage", "ZoOurProducts", "ZoPlayback", "ZoPlayerFrame",
         "ZoPlaylistMgr", "ZoProgramSettings", "ZoProgramWindow", "ZoProviderManager", "ZoUiMgr"});
    registry->RegisterFactoryList("ZoPlaylistItemMeta",
                                  ZoObjDelayCreate<IZoPlaylistItemMeta, ZoPlaylistItemMeta>(),
                                  {"ZoMultiLanguage"});
    registry->RegisterFactoryList("ZoPlaylistMgr",
                                  ZoObjDelayCreate<IZoPlaylistMgr, ZoPlaylistMgr>(),
                                  {"ZoPlaybackNavigate", "ZoProgramSettings"});
    registry->RegisterFactoryList("ZoPlaylistView",
                                  ZoObjDelayCreate<IZoPlaylistView, ZoPlaylistView>(),
                                  {"ZoPlayback", "ZoPlaylistFill", "ZoPlaylistItemMeta",
                                   "ZoPlaylistMgr", "ZoProgramSettings"});
    registry->RegisterFactoryList("ZoProgramSettings",
                                  ZoObjDelayCreate<IZoProgramSettings, ZoProgramSettings>(),
                                  {"ZoProgramInfo", "ZoMultiMonitor"});
    registry->RegisterFactoryList(
        "ZoProgramWindow", ZoObjDelayCreate<IZoProgramWindow, ProgramWindow>(),
        {"ZoBaseProgramStuff", "ZoProgramSettings", "ZoPlayback", "ZoPlayerFrame"});
    registry->RegisterFactory("ZoProviderManager",
                              ZoObjDelayCreate<IZoProviderManager, ZoProviderManagerEmpty>(), "");
    registry->RegisterFactoryList("ZoThreadProcess",
                                  ZoObjDelayCreate<IZoThreadProcess, ZoThreadProcess>(),
                                  {"ZoBaseProgramStuff"});
    registry->RegisterFactoryList(
        "ZoUiMgr", ZoObjDelayCreate<IZoUiMgr, ZoUiMgr>(),
        {"ZoBaseProgramStuff", "ZoProgramSettings", "ZoMultiLanguage", "ZoProgramInfo"});
    registry->RegisterFactoryList("ZoUiUpdate", ZoObjDelayCreate<IZoUiUpdate, ZoUiUpdate>(), {});
    registry->RegisterFactoryList("ZoWin7Specific",
                                  ZoObjDelayCreate<IZoWin7Specific, ZoWin7Specific>(),
                                  {"ZoProgramInfo", "ZoProgramSettings"});
    // The preset menu is a pop-up menu of the window layer, which the engine does not link.
    registry->RegisterFactoryList(
        "ZoRsPresets",
        [](IZoQueryInterface* r) {
            std::shared_ptr<IZoRsPresets> presets = std::make_shared<ZoRsPresets>(r,
                                                                                  TrackPresetMenu);
            return std::static_pointer_cast<void>(presets);
        },
        {"ZoProgramInfo", "ZoProgramSettings", "ZoUiMgr"});
    registry->RegisterFactory("ZoVideoEffectsQueue",
                              ZoObjDelayCreate<IZoVideoEffectsQueue, ZoVideoEffectsQueueEmpty>(),
                              "");
    registry->RegisterFactoryList("ZoEncodingMgr",
                                  ZoObjDelayCreate<IZoEncodingMgr, VideoEncodingMgr>(),
                                  {"ZoEncodingDestination", "ZoEncodingOutFiles", "ZoEventProxy",
                                   "ZoMultiLanguage", "ZoUiMgr", "ZoRsPresets"});
    registry->RegisterFactoryList("ZoEncodingDestination",
                                  ZoObjDelayCreate<IZoEncodingDestination, EncodingDestination>(),
                                  {"ZoProgramSettings"});

    // Files on the command line keep the stored list and preset out of this run. Decided here, once
    // both are registered and before anything can ask for them, so it holds whichever component
    // is asked for first.
    PrepareCommandLineStart(registry, commandLine);

    // The settings store is created here at the latest: the default output folder is the user's
    // Videos folder.
    registry->GetInitParam("ZoEncodingDestination")
        ->SetString("DefaultFolder",
                    ComponentAccessor<IZoProgramSettings>(registry).Get()->GetKnownFolderPath(
                        CSIDL_MYVIDEO, &FOLDERID_Videos));

    // Last: the FFmpeg libraries, from the "ffmpeg" folder beside the companion player when it is
    // installed, and through the system's library search when that folder does not give them all
    // or the player is not installed (a relative folder would hang on the current folder). A
    // failure leaves them unbound and the program goes on; probes and conversions then fail on
    // their own. The catalogue's answer from above serves: nothing since has changed it.
    const std::wstring ffmpegFolder = playerInstalled
                                          ? MakeAbsolutePath(L"ffmpeg/", companionPlayer)
                                          : L"";
    LoadFfmpegLibraries(ffmpegFolder, kAvformatLibraryName, kAvcodecLibraryName, kAvutilLibraryName,
                        kSwresampleLibraryName, kSwscaleLibraryName, kAvfilterLibraryName,
                        kPostprocLibraryName);
    // The preview's splitter and decoders: the libraries in lav/ beside the program serve the
    // graphs wherever the companion player's own are not used.
    // What they report reaches the program's log, whichever FFmpeg they link.
    SetFilterLibraryLogRoute(FfmpegFilterLogRoute());
    RegisterFilterLibraries(GetPathDirectory(GetModuleFilePath()));
}
