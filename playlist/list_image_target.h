#pragma once

#include "platform/win_types.h"

// What the list markers need of a report list control whose rows carry playlist item ids as their
// item data. Main thread only.
class ListImageTarget {
public:
    // Sets the small image of the row holding itemId; -1 removes it. A missing row is left alone.
    virtual void SetItemImage(unsigned long itemId, int image) = 0;
    // Removes the image of every row that has one.
    virtual void ClearAllImages() = 0;
    virtual void StartTimer(UINT_PTR timerId, UINT periodMs) = 0;
    virtual void StopTimer(UINT_PTR timerId) = 0;
    virtual ~ListImageTarget() = default;
};
