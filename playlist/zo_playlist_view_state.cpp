#include "playlist/zo_playlist_view_state.h"

#include "app/component_accessor.h"
#include "app/i_zo_program_settings.h"
#include "platform/whole_file.h"
#include "playlist/i_zo_playlist_mgr.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/array.hpp>
#include <boost/serialization/array.hpp>
#include <boost/serialization/boost_array.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/vector.hpp>

#include <algorithm>
#include <exception>
#include <sstream>

namespace {

constexpr char kUseKey[] = "ZoPlaylistView";
constexpr char kManagerName[] = "ZoPlaylistMgr";
constexpr wchar_t kFileName[] = L"playlists_state.bin";
// Far beyond any real file; bounds what a damaged file can make the reader allocate.
constexpr std::uint64_t kFileLimit = 16u << 20;
constexpr std::uint64_t kMaxRowsPerState = kFileLimit / sizeof(std::int32_t);

// The archive's opening: an 8-byte length, then the signature text. The library sizes its read of
// the signature by that length alone, so a foreign file is turned away before it gets there.
bool HasArchiveSignature(const std::string& bytes) {
    static const std::string kSignature = "serialization::archive";
    std::string expected(8, '\0');
    expected[0] = static_cast<char>(kSignature.size());
    expected += kSignature;
    return bytes.compare(0, expected.size(), expected) == 0;
}

}  // namespace

namespace boost::serialization {

template <class Archive>
void save(Archive& archive, const ZoPlaylistViewState::State& state, const unsigned int) {
    archive << state.selectedRows;
    archive << state.focusedRow;
}

// The row list in the layout the library gives a vector of int, with its count checked before
// anything is allocated for it.
template <class Archive>
void load(Archive& archive, ZoPlaylistViewState::State& state, const unsigned int) {
    collection_size_type count;
    archive >> count;
    if (static_cast<std::uint64_t>(count) > kMaxRowsPerState)
        throw archive::archive_exception(archive::archive_exception::array_size_too_short);
    state.selectedRows.resize(count);
    unsigned int itemVersion = 0;
    library_version_type library = archive.get_library_version();
    if (library == library_version_type(4) || library == library_version_type(5))
        archive >> itemVersion;
    if (count != 0)
        archive >> make_array<std::int32_t, collection_size_type>(state.selectedRows.data(), count);
    archive >> state.focusedRow;
}

}  // namespace boost::serialization

BOOST_SERIALIZATION_SPLIT_FREE(ZoPlaylistViewState::State)

namespace {

using ScrollArray = boost::array<int, ZoPlaylistViewState::kSlotCount>;
using StateArray = boost::array<ZoPlaylistViewState::State, ZoPlaylistViewState::kSlotCount>;

}  // namespace

ZoPlaylistViewState::ZoPlaylistViewState(IZoQueryInterface* registry) : registry_(registry) {
    // A removal before the first access reads the file first, so that the file's old state of the
    // removed playlist cannot come back later for a new playlist that gets the same id.
    removedConnection_ = ComponentAccessor<IZoPlaylistMgr>(registry_, kUseKey)
                             .Get()
                             ->ConnectPlaylistRemoved(
                                 [this](PlaylistId id) {
                                     if (id < 1 || id > static_cast<PlaylistId>(kSlotCount)) return;
                                     EnsureLoaded();
                                     ResetSlot(static_cast<int>(id) - 1);
                                 },
                                 boost::signals2::at_back);
}

ZoPlaylistViewState::~ZoPlaylistViewState() {
    removedConnection_.disconnect();
    Save();
}

int ZoPlaylistViewState::ActiveSlot() {
    EnsureLoaded();
    PlaylistId id =
        ComponentAccessor<IZoPlaylistMgr>(registry_, kUseKey).Get()->GetActivePlaylistId();
    if (id < 1 || id > static_cast<PlaylistId>(kSlotCount)) {
        scratchState_ = State{};
        scratchScroll_ = 0;
        return -1;
    }
    return static_cast<int>(id) - 1;
}

std::vector<std::int32_t>& ZoPlaylistViewState::GetSelectedRows() {
    int slot = ActiveSlot();
    return slot < 0 ? scratchState_.selectedRows : states_[slot].selectedRows;
}

std::int32_t& ZoPlaylistViewState::GetFocusedRow() {
    int slot = ActiveSlot();
    return slot < 0 ? scratchState_.focusedRow : states_[slot].focusedRow;
}

std::int32_t& ZoPlaylistViewState::GetScrollPosition() {
    int slot = ActiveSlot();
    return slot < 0 ? scratchScroll_ : scrollPositions_[slot];
}

unsigned long ZoPlaylistViewState::GetFocusedItemId() {
    std::int32_t row = GetFocusedRow();
    if (row == -1) return 0;
    PlaylistItemId id = 0;
    if (!ComponentAccessor<IZoPlaylistMgr>(registry_, kUseKey).Get()->GetItemAt(row, &id)) return 0;
    return id;
}

std::wstring ZoPlaylistViewState::FilePath() {
    std::wstring folder = ComponentAccessor<IZoProgramSettings>(registry_, kUseKey)
                              .Get()
                              ->GetLocalAppDataFolder(L"", true);
    // Without a data folder the name alone would land in whatever the working folder is.
    if (folder.empty()) return {};
    return folder + kFileName;
}

void ZoPlaylistViewState::EnsureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    if (StoreState()) Load();
}

bool ZoPlaylistViewState::StoreState() {
    return !registry_ || registry_->GetInitParam(kManagerName)->GetInt("StoreState", 1) != 0;
}

void ZoPlaylistViewState::Load() {
    std::wstring path = FilePath();
    if (!path.empty()) RemoveStaleTempFiles(path);
    std::string bytes;
    if (path.empty() || !ReadWholeFile(bytes, path, kFileLimit) || !HasArchiveSignature(bytes))
        return;
    try {
        std::istringstream stream(bytes, std::ios::binary);
        boost::archive::binary_iarchive archive(stream);
        ScrollArray scrolls;
        StateArray states;
        archive >> scrolls;
        archive >> states;
        std::copy(scrolls.begin(), scrolls.end(), scrollPositions_.begin());
        std::move(states.begin(), states.end(), states_.begin());
    } catch (const std::exception&) {
        // A damaged or foreign file restores nothing rather than a part.
        Reset();
    }
}

void ZoPlaylistViewState::Save() {
    // A run that never asked for the state leaves the file as it was.
    if (!loaded_ || !StoreState()) return;
    try {
        std::wstring path = FilePath();
        if (path.empty()) return;
        ScrollArray scrolls;
        StateArray states;
        std::copy(scrollPositions_.begin(), scrollPositions_.end(), scrolls.begin());
        std::copy(states_.begin(), states_.end(), states.begin());
        std::ostringstream stream(std::ios::binary);
        {
            boost::archive::binary_oarchive archive(stream);
            archive << scrolls;
            archive << states;
        }
        // Written whole beside the target and renamed over it: never a partial file.
        WriteWholeFile(stream.str(), path);
    } catch (const std::exception&) {
        // Saving runs at shut-down; a failure keeps the previous file and is not reported.
    }
}

void ZoPlaylistViewState::Reset() {
    for (int slot = 0; slot < kSlotCount; ++slot) ResetSlot(slot);
}

void ZoPlaylistViewState::ResetSlot(int slot) {
    states_[slot] = State{};
    scrollPositions_[slot] = 0;
}
