#pragma once

#include "platform/win_types.h"

// The 16-pixel images of a track list mark, from its bitmap resource (the language's resources
// first, then the program's own), shown as the control's small images while the object lives.
// No images when neither has the bitmap or it has 4 bits a pixel or fewer. Main thread only.
class MarkerImages {
public:
    MarkerImages(HWND listView, int bitmapId);
    // Takes the images back from the control when it still shows them, and destroys them unless the
    // control is gone and destroyed them with itself.
    ~MarkerImages();
    MarkerImages(const MarkerImages&) = delete;
    MarkerImages& operator=(const MarkerImages&) = delete;

    HIMAGELIST Get() const { return images_; }

private:
    HWND list_;
    HIMAGELIST images_ = nullptr;
    bool controlDestroysThem_ = false;
};
