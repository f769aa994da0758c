#pragma once

#include <algorithm>
#include <array>

// Where the band scope's labels go so that none is drawn over another. Fixed storage: nothing is
// allocated per frame.
namespace labels {

// A rectangle in pixels, right and bottom exclusive.
struct Box
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool meets(const Box& o, int gap) const
    {
        return left < o.right + gap && o.left < right + gap && top < o.bottom && o.top < bottom;
    }
};

// The band names of a row: a name is drawn only where it keeps a gap to every name drawn before it;
// at the whole range the narrow bands' names would run together.
class Row
{
public:
    static constexpr int Capacity = 64;
    static constexpr int Gap = 4;

    void clear() { m_count = 0; }
    // True (and the box noted) when a name covering 'box' fits.
    bool take(const Box& box)
    {
        if (std::any_of(m_spans.begin(), m_spans.begin() + m_count, [&](const Box& s) { return s.meets(box, Gap); }))
            return false;
        if (m_count < Capacity)
            m_spans[static_cast<std::size_t>(m_count++)] = box;
        return true;
    }

private:
    std::array<Box, Capacity> m_spans{};
    int m_count = 0;
};

// The receivers' read-outs of one frame: each receiver's read-outs (its channels' texts and
// S-meters, as they stand right of their frequency lines) are moved together to the first place
// that meets no read-out placed before, among those that stay inside the widget: as they are or
// mirrored to the left of their lines, on the first row or a lower one that is still above
// 'bottom'; else on the first row, moved right past what is in the way; else as many rows down as
// it takes.
class Readouts
{
public:
    static constexpr int Capacity = 16;
    static constexpr int Gap = 4;

    struct Place
    {
        bool left = false;
        int shift = 0; // pixels further right
        int rows = 0;
    };

    void clear() { m_count = 0; }
    // Whether a box meets a read-out placed so far.
    bool meets(const Box& box) const
    {
        return std::any_of(m_taken.begin(), m_taken.begin() + m_count, [&](const Box& t) { return t.meets(box, Gap); });
    }

    // 'boxes' and 'lines' (each box's line column) for 'count' read-outs of one receiver, 'pitch' a
    // row's height, 'width' the widget's; the boxes are noted where the place puts them.
    Place place(const Box* boxes, const int* lines, int count, int pitch, int width, int bottom)
    {
        // Inside the widget, and, mirrored, still clear of each other.
        const auto inside = [&](const Place& p) {
            for (int i = 0; i < count; ++i) {
                const Box b = moved(boxes[i], lines[i], p, pitch);
                if (b.left < 0 || b.right > width)
                    return false;
                for (int j = 0; j < i; ++j)
                    if (p.left && b.meets(moved(boxes[j], lines[j], p, pitch), Gap) && !boxes[i].meets(boxes[j], Gap))
                        return false;
            }
            return true;
        };
        const auto above = [&](const Place& p) {
            for (int i = 0; i < count; ++i)
                if (moved(boxes[i], lines[i], p, pitch).bottom > bottom)
                    return false;
            return true;
        };
        for (int rows = 0; rows < Capacity; ++rows) {
            const Place right{false, 0, rows};
            if (rows > 0 && !above(right))
                break;
            for (const Place& p : {right, Place{true, 0, rows}})
                if ((p.rows == 0 || above(p)) && (!p.left || inside(p)) && free(boxes, lines, count, p, pitch))
                    return note(boxes, lines, count, p, pitch);
        }
        Place pushed;
        for (int tries = 0; tries < Capacity && !free(boxes, lines, count, pushed, pitch); ++tries)
            pushed.shift += overlapToClear(boxes, lines, count, pushed, pitch);
        if (inside(pushed) && free(boxes, lines, count, pushed, pitch))
            return note(boxes, lines, count, pushed, pitch);
        Place down;
        while (down.rows < Capacity && !free(boxes, lines, count, down, pitch))
            ++down.rows;
        return note(boxes, lines, count, down, pitch);
    }

    // A box as a place puts it (mirrored about its line when on the left).
    static Box moved(const Box& b, int line, const Place& p, int pitch)
    {
        const int down = p.rows * pitch;
        if (p.left)
            return {2 * line - b.right, b.top + down, 2 * line - b.left, b.bottom + down};
        return {b.left + p.shift, b.top + down, b.right + p.shift, b.bottom + down};
    }

private:
    bool free(const Box* boxes, const int* lines, int count, const Place& p, int pitch) const
    {
        for (int i = 0; i < count; ++i) {
            const Box b = moved(boxes[i], lines[i], p, pitch);
            for (int j = 0; j < m_count; ++j)
                if (b.meets(m_taken[static_cast<std::size_t>(j)], Gap))
                    return false;
        }
        return true;
    }
    // How much further right the read-outs must go to clear the first box they meet.
    int overlapToClear(const Box* boxes, const int* lines, int count, const Place& p, int pitch) const
    {
        for (int i = 0; i < count; ++i) {
            const Box b = moved(boxes[i], lines[i], p, pitch);
            for (int j = 0; j < m_count; ++j) {
                const Box& t = m_taken[static_cast<std::size_t>(j)];
                if (b.meets(t, Gap))
                    return t.right + Gap - b.left;
            }
        }
        return 0;
    }
    Place note(const Box* boxes, const int* lines, int count, const Place& p, int pitch)
    {
        for (int i = 0; i < count && m_count < Capacity; ++i)
            m_taken[static_cast<std::size_t>(m_count++)] = moved(boxes[i], lines[i], p, pitch);
        return p;
    }

    std::array<Box, Capacity> m_taken{};
    int m_count = 0;
};

} // namespace labels
