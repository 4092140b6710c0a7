#pragma once

class QMouseEvent;
class QWidget;

// Call from a borderless window's mouse-press handler: a left press on the window's own body
// (children take their own clicks) moves the window with the mouse until the button is released.
// The window system's move is used where it exists; elsewhere the window follows the mouse delta.
void DragWindowByBody(QWidget& window, const QMouseEvent& press);
