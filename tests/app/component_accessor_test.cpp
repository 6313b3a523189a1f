/*
 * Checks what callers get from the component registry, both when a component is registered and
 * when it is not. ComponentAccessor looks up the name given by ComponentTraits: a registered
 * factory makes the object on first use and later calls share it, while a missing one yields the
 * Empty type, so callers need no null check. The later tests pin down the answers of those Empty
 * types.
 */
#include "app/component_accessor.h"
#include "app/i_zo_program_info.h"
#include "app/null_components.h"
#include "app/zo_obj_delay_create.h"
#include "app/zo_program_mgr.h"

#include <gtest/gtest.h>

namespace {

class IZoCounter {
public:
    virtual int Next() = 0;
    virtual ~IZoCounter() = default;
};
// Answers 0 where a fresh ZoCounter answers 1, so one call to Next tells which of the two was
// handed out.
class ZoCounterEmpty final : public IZoCounter {
public:
    int Next() override { return 0; }
};
class ZoCounter final : public IZoCounter {
public:
    explicit ZoCounter(IZoQueryInterface* registry) : registry_(registry) {}
    int Next() override { return ++n_; }
    IZoQueryInterface* registry_;
    int n_ = 0;
};

}  // namespace

// The name has to match the one passed to RegisterFactory, or Get falls back to Empty.
template <>
struct ComponentTraits<IZoCounter> {
    static constexpr const char* kName = "ZoCounter";
    using Empty = ZoCounterEmpty;
};

TEST(ComponentAccessor, MissingComponentGivesADistinctNullObjectEachTime) {
    ZoProgramMgr mgr;
    ComponentAccessor<IZoCounter> accessor(&mgr);
    auto a = accessor.Get();
    auto b = accessor.Get();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Next(), 0);
    // GetRaw reports a missing component as null instead of making a null object.
    EXPECT_EQ(accessor.GetRaw(), nullptr);
    EXPECT_EQ(ComponentAccessor<IZoCounter>(nullptr).Get()->Next(), 0);
}

TEST(ComponentAccessor, LazyComponentIsCreatedOnceWithTheRegistry) {
    ZoProgramMgr mgr;
    mgr.RegisterFactory("ZoCounter", ZoObjDelayCreate<IZoCounter, ZoCounter>(), "");
    auto first = ComponentAccessor<IZoCounter>(&mgr, "ZoPlaylistMgr").Get();
    EXPECT_EQ(first->Next(), 1);
    auto second = ComponentAccessor<IZoCounter>(&mgr).Get();
    EXPECT_EQ(first, second);
    // The count goes on from 1 to 2 because both accessors reach the same object.
    EXPECT_EQ(second->Next(), 2);
    EXPECT_EQ(static_cast<ZoCounter*>(second.get())->registry_, &mgr);
    EXPECT_EQ(ComponentAccessor<IZoCounter>(&mgr).GetRaw(), second.get());
}

TEST(ComponentAccessor, NullObjectHandedOutEarlierStaysNull) {
    ZoProgramMgr mgr;
    auto early = ComponentAccessor<IZoCounter>(&mgr).Get();
    mgr.RegisterFactory("ZoCounter", ZoObjDelayCreate<IZoCounter, ZoCounter>(), "");
    // Registering later does not replace an object already handed out; a caller has to call Get
    // again to reach the real one.
    EXPECT_EQ(early->Next(), 0);
    EXPECT_EQ(ComponentAccessor<IZoCounter>(&mgr).Get()->Next(), 1);
}

TEST(NullObjects, AnswerNeutrallyWithTheirListedExceptions) {
    ZoProgramInfoEmpty info;
    EXPECT_STREQ(info.GetVersionText(), L"0.0.0");
    EXPECT_STREQ(info.GetProductName(), L"");
    bool flag = true;
    EXPECT_EQ(info.CompareVersionText(L"1.0.3", &flag), 0);
    EXPECT_TRUE(flag);  // out-arguments are left as the caller set them

    ZoProviderManagerEmpty providers;
    // Filled beforehand to show that, unlike the flag above, a list argument is emptied.
    std::vector<std::wstring> tracks{L"left over"};
    providers.OpenTracks(tracks, L"/x", 0);
    EXPECT_TRUE(tracks.empty());
    EXPECT_EQ(providers.QueryNumber6(0, 0, 0), 2);
    EXPECT_EQ(ZoVideoEffectsQueueEmpty().QueryNumber9(0, 0), 1);
    auto shared = std::make_shared<int>(4);
    EXPECT_EQ(ZoActiveEffectsQueueEmpty().PassThrough0(0, shared), shared);
    EXPECT_EQ(ZoEffectsMgrEmpty().QueryText10(0), "");
}

#include "app/i_zo_playback_volume.h"
#include "app/i_zo_player_frame.h"
#include "app/i_zo_program_window.h"

TEST(NullObjects, PreviewAndWindowBehaviourAnswerNeutrally) {
    ZoProgramMgr mgr;
    auto volume = ComponentAccessor<IZoPlaybackVolume>(&mgr).Get();
    EXPECT_EQ(volume->GetVolume(), 100);
    EXPECT_FALSE(volume->GetMute());
    EXPECT_FALSE(volume->ConnectVolumeChanged([](int) {}, boost::signals2::at_back).connected());

    auto frame = ComponentAccessor<IZoPlayerFrame>(&mgr).Get();
    EXPECT_EQ(frame->GetWindow(), nullptr);
    EXPECT_EQ(frame->GetMode(), 0);
    EXPECT_EQ(frame->GetVideoSize().cx, 0);

    auto window = ComponentAccessor<IZoProgramWindow>(&mgr).Get();
    // Starts at 0 so that 75 must come from the call, which writes it although it returns false.
    // Resetting it lets the second getter prove the same.
    int level = 0;
    EXPECT_FALSE(window->GetTransparency(level));
    EXPECT_EQ(level, 75);
    level = 0;
    EXPECT_FALSE(window->GetDefaultTransparency(level));
    EXPECT_EQ(level, 75);
}

#include "playlist/i_zo_playlist_view.h"

TEST(NullObjects, PlaylistViewAnswersNothing) {
    ZoProgramMgr mgr;
    auto view = ComponentAccessor<IZoPlaylistView>(&mgr).Get();
    std::vector<unsigned long> ids{1, 2};
    view->GetSelectedItemIds(ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(view->GetSelectedCount(), 0);
    EXPECT_EQ(view->GetFocusedItemId(), 0u);
    EXPECT_FALSE(view->Attach(nullptr));
    // Three default columns go in, so an empty result shows that the call cleared them.
    std::vector<IZoPlaylistView::ColumnInfo> columns(3);
    view->GetColumns(columns);
    EXPECT_TRUE(columns.empty());
}
