#pragma once
// Resizing the main window's client area from any thread.

// Makes the main window's client area width x height, its position and
// frame kept. The window belongs to the main thread, so the change is
// posted as a render task; the task then runs the resize handling, which
// recomputes the window, cell and GUI sizes. A later request replaces one
// still waiting. Nothing happens without a main window.
void ResizeClientArea(int width, int height);
