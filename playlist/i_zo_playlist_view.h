#pragma once

#include "app/component_accessor.h"
#include "platform/win_types.h"

#include <boost/signals2.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct PlaylistItem;

// Shows the active playlist in a report list-view control that its owner creates and attaches.
// Main thread only.
class IZoPlaylistView {
public:
    // The source of a custom column of the plain view, implemented by the view's owner.
    class ColumnInfoCallback {
    public:
        virtual void GetTitle(std::wstring& title) = 0;
        // A list-view column format (LVCFMT_LEFT, LVCFMT_RIGHT, ...).
        virtual int GetFormat() = 0;
        virtual void GetText(std::wstring& text, const std::shared_ptr<PlaylistItem>& item) = 0;
        virtual ~ColumnInfoCallback() = default;
    };

    struct ColumnInfo {
        int width = -1;  // -1 leaves the width alone
        bool isMeta = true;
        int metaType = 0;
        std::shared_ptr<ColumnInfoCallback> callback;
    };

    enum OptionMask : std::uint32_t {
        OptionGroupPattern = 1,
        OptionPatternColumn = 2,
        OptionGroupColumns = 4,
        OptionPatternColumnIndex = 8,
    };

    struct ViewOptions {
        std::uint32_t mask = 0;
        std::wstring groupPattern;
        std::wstring patternColumn;
        std::vector<int> groupColumns{8, 1009};
        int patternColumnIndex = 1;
    };

    // The view's message handler: the owner passes it the WM_NOTIFY messages its control sends to
    // the parent, with the alternate map id 9. Answers whether the message was handled.
    using MessageHandler = std::function<BOOL(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam, LRESULT& result, DWORD mapId)>;
    using ChangeSignal = boost::signals2::signal<void()>;

    virtual void SetOptions(const ViewOptions& options) = 0;
    // Fills the members whose mask bits the caller set.
    virtual void GetOptions(ViewOptions& options) = 0;
    virtual void SetColumns(const std::vector<ColumnInfo>& columns) = 0;
    virtual void GetColumns(std::vector<ColumnInfo>& columns) = 0;
    virtual void SetGroupView(bool group) = 0;
    virtual bool IsGroupView() = 0;
    // An empty handler when the view cannot attach.
    virtual MessageHandler Attach(HWND listView) = 0;
    virtual void Detach() = 0;
    // 0 when no row has the focus.
    virtual unsigned long GetFocusedItemId() = 0;
    virtual boost::signals2::connection ConnectFocusChanged(
        const ChangeSignal::slot_type& slot, boost::signals2::connect_position position) = 0;
    // The ids of the selected rows of the active playlist, in row order; the list is replaced.
    virtual void GetSelectedItemIds(std::vector<unsigned long>& ids) = 0;
    virtual int GetSelectedCount() = 0;
    virtual boost::signals2::connection ConnectSelectionChanged(
        const ChangeSignal::slot_type& slot, boost::signals2::connect_position position) = 0;
    virtual ~IZoPlaylistView() = default;
};

// Not final: test doubles derive from it and answer only what they need.
class ZoPlaylistViewEmpty : public IZoPlaylistView {
public:
    void SetOptions(const ViewOptions&) override {}
    void GetOptions(ViewOptions&) override {}
    void SetColumns(const std::vector<ColumnInfo>&) override {}
    void GetColumns(std::vector<ColumnInfo>& columns) override { columns.clear(); }
    void SetGroupView(bool) override {}
    bool IsGroupView() override { return false; }
    MessageHandler Attach(HWND) override { return {}; }
    void Detach() override {}
    unsigned long GetFocusedItemId() override { return 0; }
    boost::signals2::connection ConnectFocusChanged(const ChangeSignal::slot_type&,
                                                    boost::signals2::connect_position) override {
        return {};
    }
    void GetSelectedItemIds(std::vector<unsigned long>& ids) override { ids.clear(); }
    int GetSelectedCount() override { return 0; }
    boost::signals2::connection ConnectSelectionChanged(
        const ChangeSignal::slot_type&, boost::signals2::connect_position) override {
        return {};
    }
};

template <>
struct ComponentTraits<IZoPlaylistView> {
    static constexpr const char* kName = "ZoPlaylistView";
    using Empty = ZoPlaylistViewEmpty;
};
