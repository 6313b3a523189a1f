#include "app/zo_check_for_update.h"

#include "app/component_accessor.h"
#include "app/i_zo_multi_language.h"
#include "app/i_zo_our_products.h"
#include "app/i_zo_program_info.h"
#include "app/i_zo_program_settings.h"
#include "app/language_text.h"
#include "app/path_utils.h"
#include "app/start_program.h"
#include "platform/program_log.h"
#include "platform/win_process.h"

#include <cstdint>
#include <ctime>
#include <vector>

namespace {

constexpr wchar_t kAutoCheck[] = L"CheckForUpdate\\AutoCheck";
constexpr wchar_t kLastCheck[] = L"CheckForUpdate\\LastCheck";
constexpr std::int64_t kMinimumIntervalSeconds = 3600;
constexpr wchar_t kUpdater[] = L"update_manager.exe";
constexpr UINT kCannotStartUpdaterText = 11711;

std::vector<BYTE> TimeBytes(std::int64_t seconds) {
    std::vector<BYTE> bytes(8);
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<BYTE>(static_cast<std::uint64_t>(seconds) >> (8 * i));
    return bytes;
}

std::int64_t BytesTime(const std::vector<BYTE>& bytes) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
    return static_cast<std::int64_t>(value);
}

}  // namespace

struct ZoCheckForUpdate::Impl {
    IZoQueryInterface* registry;

    template <class Interface>
    std::shared_ptr<Interface> Get() const {
        return ComponentAccessor<Interface>(registry, "ZoCheckForUpdate").Get();
    }

    // True when the automatic start may go ahead; then the current time is stored first.
    bool TakeAutomaticTurn() const {
        auto settings = Get<IZoProgramSettings>();
        const std::int64_t now = std::time(nullptr);
        const std::vector<BYTE> stored = settings->ReadBinary(kLastCheck, {});
        // A stored time in the future also waits; a damaged value counts as no earlier check.
        if (stored.size() == 8 && now - BytesTime(stored) < kMinimumIntervalSeconds) return false;
        settings->WriteBinary(kLastCheck, TimeBytes(now));
        return true;
    }

    void Launch(bool silent) const {
        if (silent && !TakeAutomaticTurn()) return;
        // Whatever the catalogue leaves in the path (nothing, the player's folder alone or its
        // program) gives the folder the updater is looked for in.
        std::wstring player;
        Get<IZoOurProducts>()->GetProductExePath("TSP", player);
        const std::wstring folder = GetPathDirectory(player);
        std::wstring arguments = L"--product=" +
                                 std::wstring(Get<IZoProgramInfo>()->GetProgramKey());
        if (silent) arguments += L" --silent";
        // Without a folder (no player) the updater is looked for on the search path. Linux
        // desktops have no foreground lock: the silent argument alone keeps the updater back.
        const std::wstring updater = folder.empty() ? SearchProgramPath(kUpdater)
                                                    : folder + kUpdater;
        if (!updater.empty() && StartProgram(updater, arguments, folder)) return;
        // The automatic check stays quiet; the user's command says in the log why nothing came.
        if (!silent)
            WriteProgramLog(FormatText(*Get<IZoMultiLanguage>(), kCannotStartUpdaterText,
                                       L"Cannot check for updates: the updater %s is not "
                                       L"installed or could not be started",
                                       updater.empty() ? kUpdater : updater));
    }
};

ZoCheckForUpdate::ZoCheckForUpdate(IZoQueryInterface* registry)
    : impl_(std::make_unique<Impl>(Impl{registry})) {}

ZoCheckForUpdate::~ZoCheckForUpdate() = default;

void ZoCheckForUpdate::CheckNow() { impl_->Launch(/*silent=*/false); }

bool ZoCheckForUpdate::CheckAtStartup(HWND) {
    if (!GetAutoCheck()) return false;
    impl_->Launch(/*silent=*/true);
    return true;
}

void ZoCheckForUpdate::SetAutoCheck(bool enabled) {
    impl_->Get<IZoProgramSettings>()->WriteInt(kAutoCheck, enabled ? 1 : 0);
}

bool ZoCheckForUpdate::GetAutoCheck() {
    const int byDefault =
        impl_->registry
            ? impl_->registry->GetInitParam("ZoCheckForUpdate")->GetInt("EnabledByDefault", 0)
            : 0;
    return impl_->Get<IZoProgramSettings>()->ReadInt(kAutoCheck, byDefault) != 0;
}
