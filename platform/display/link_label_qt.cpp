/*
 * Draws the style's focus frame around the text of one link in a label. SetFocusedLink stores the
 * link's index and asks for a repaint; paintEvent lets QLabel draw the text, then frames the boxes
 * from FocusedLinkBoxes. Those come from a second text document, built anew for each focused paint
 * with the label's settings. A label setting that moves the text must be repeated there, or the
 * frames will miss it.
 */
#include "platform/display/link_label_qt.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

void LinkLabel::SetFocusedLink(int index) {
    if (index == focused_) return;
    focused_ = index;
    update();
}

std::vector<QRect> LinkLabel::FocusedLinkBoxes() const {
    // Laid out as the label lays out its text: its font, options and width, no margin around the
    // document, centred vertically in the contents (the label has no frame, margin or indent).
    QTextDocument document;
    document.setDefaultFont(font());
    QTextOption option = document.defaultTextOption();
    option.setAlignment(alignment());
    option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    document.setDefaultTextOption(option);
    document.setDocumentMargin(0);
    document.setHtml(text());
    const QRect area = contentsRect();
    document.setTextWidth(area.width());
    const qreal height = document.documentLayout()->documentSize().height();
    // With 100 pixels of height and a document of 40 the text starts 30 down; a taller document
    // starts at the top.
    const QPointF origin(area.left(), area.top() + std::max((area.height() - height) / 2, 0.0));

    // Link 2 matches the anchor with href "2". An index without an anchor gives no boxes and so no
    // frame.
    const QString href = QString::number(focused_);
    std::vector<QRect> boxes;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const QPointF at = origin + layout->position();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isAnchor() || fragment.charFormat().anchorHref() != href)
                continue;
            // Fragment positions count from the document's start, line positions from the block's.
            const int start = fragment.position() - block.position();
            const int end = start + fragment.length();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                // A link over characters 10 to 30, with a line break at 20, gives 10 to 20 and 20
                // to 30.
                const int from = std::max(start, line.textStart());
                const int to = std::min(end, line.textStart() + line.textLength());
                if (from >= to) continue;
                const qreal left = line.cursorToX(from);
                const qreal right = line.cursorToX(to);
                // In right-to-left text the end lies left of the start, hence min and abs.
                boxes.push_back(QRectF(at.x() + std::min(left, right), at.y() + line.y(),
                                       std::abs(right - left), line.height())
                                    .toAlignedRect());
            }
        }
    }
    return boxes;
}

void LinkLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.backgroundColor = palette().color(backgroundRole());
    for (const QRect& box : FocusedLinkBoxes()) {
        frame.rect = box;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
    }
}
