#pragma once

class QOpenGLContext;
class QWindow;

// Copies parts of a window's back buffer to the screen (GLX_MESA_copy_sub_buffer), where that
// pays: a renderer without hardware acceleration on GLX, which draws every pixel on the processor.
// The back buffer then keeps what was drawn into it from frame to frame, since it is never
// swapped. Elsewhere (EGL, a GPU, no such extension) it is not valid and frames are swapped whole.
class PartialPresenter
{
public:
    PartialPresenter() = default;
    // For 'context', current on 'window'.
    PartialPresenter(QOpenGLContext* context, QWindow* window);

    bool isValid() const { return m_copy != nullptr; }
    // Copies the rectangle of GL's window coordinates (x, y from the lower left, in pixels).
    void present(int x, int y, int width, int height) const;

private:
    void (*m_copy)() = nullptr; // glXCopySubBufferMESA
    void* m_display = nullptr;
    unsigned long m_drawable = 0;
};
