#pragma once
// Internal to the Qt backend: the label of a link control. While it has the keyboard focus it
// frames its focused link's text with the style's focus frame, as the platform's link control
// does; the style shows it once the keyboard moved the focus (Tab in a dialog). The links are
// "<a href="index">" anchors numbered from 0. UI thread only.

#include <QLabel>

#include <vector>

class LinkLabel final : public QLabel {
public:
    explicit LinkLabel(QWidget* parent) : QLabel(parent) {}

    void SetFocusedLink(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The boxes of the focused link's text in the label, one for each line it spans.
    std::vector<QRect> FocusedLinkBoxes() const;

    int focused_ = 0;
};
