#pragma once
// Mouse and key input delivered the way the desktop delivers it: through Qt's window-system entry,
// to the window under the point or the window's focus widget, passing every event filter on the
// way. Synchronous: Qt has handled the event when the call returns. UI thread; link Qt6::Test.

#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace test {

// A left click at the widget's centre (or at `at`, in the widget's coordinates).
inline void Click(QWidget* widget, QPoint at = QPoint()) {
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier,
                      at.isNull() ? widget->rect().center() : at);
}

inline void DoubleClick(QWidget* widget, QPoint at) {
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// A right click at `at`, in the widget's coordinates (the desktop asks for a context menu).
inline void RightClick(QWidget* widget, QPoint at) {
    QTest::mouseClick(widget, Qt::RightButton, Qt::NoModifier, at);
}

// A key pressed and released in the widget's window, reaching its focus widget.
inline void PressKey(QWidget* widget, Qt::Key key,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(widget->window()->windowHandle(), key, modifiers);
}

// Plain ASCII text, key by key.
inline void TypeText(QWidget* widget, const char* text) {
    for (; *text; ++text) QTest::keyClick(widget->window()->windowHandle(), *text);
}

}  // namespace test
