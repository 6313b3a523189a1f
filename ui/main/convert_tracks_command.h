#pragma once
// The convert command of the main window ("Convert all tracks", and "Convert checked tracks", which
// does the same): stops the preview, stores the current preset's container, video and audio
// records on every track of the list and runs the encoding dialog for them. Main thread.

#include "app/i_zo_query_interface.h"
#include "engine/preset_settings.h"
#include "playlist/playlist.h"

#include <functional>
#include <string>
#include <vector>

class ConvertTracksCommand {
public:
    enum class Result {
        Started,        // the records are stored and the encoding dialog ran
        EmptyList,      // nothing to convert: no dialog, no change
        RecordsFailed,  // a record could not be written: no dialog, no change
    };

    // Runs the modal encoding dialog for the tracks with these ids.
    using RunEncodingFunction = std::function<void(const std::vector<PlaylistItemId>& ids)>;
    // Shows a line in the main window's status text.
    using StatusFunction = std::function<void(const std::wstring& text)>;

    ConvertTracksCommand(IZoQueryInterface* registry, RunEncodingFunction runEncoding,
                         StatusFunction showStatus);

    Result Run();

    // The preset as the encoder takes it: bit rates (video mode 0, audio modes 0 and 3) from kbps
    // into bit/s, other modes untouched; values beyond the 32-bit range are held at its top.
    static PresetSettings WithBitRatesInBits(PresetSettings preset);

    // The status text of a convert command over an empty list: its string id and English text.
    static constexpr unsigned kEmptyListTextId = 403;
    static const wchar_t kEmptyListStatus[];

private:
    IZoQueryInterface* registry_;
    RunEncodingFunction runEncoding_;
    StatusFunction showStatus_;
};
