#pragma once

#include "playlist/list_image_target.h"

// The row images and timers of a report list-view control whose rows hold item ids as item data.
// Main thread only.
class ListViewImageTarget final : public ListImageTarget {
public:
    explicit ListViewImageTarget(HWND listView) : list_(listView) {}

    void SetItemImage(unsigned long itemId, int image) override;
    void ClearAllImages() override;
    void StartTimer(UINT_PTR timerId, UINT periodMs) override;
    void StopTimer(UINT_PTR timerId) override;

private:
    HWND list_;
};
