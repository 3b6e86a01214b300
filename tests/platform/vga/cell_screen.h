/*
 * Replays the bytes a presenter sent and keeps the resulting grid of characters and colours, so
 * tests can ask what stands in a cell instead of matching escape sequences. Feeding splits the
 * bytes into sequences and characters; control sequences update a cursor and current colours, and
 * each printable character is stored with those colours at the cursor. Cursor, colours and cells
 * carry over from one feed to the next, but a sequence cut in two between feeds is not joined up
 * again.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vga_test {

// What a terminal's cells show after the given bytes: cursor addressing, SGR colours, the
// clear, and UTF-8 characters; picture and other string sequences (DCS, APC, OSC), other
// escapes and control characters are skipped.
class CellScreen {
  public:
    struct Cell {
        std::string Text = " ";  // one UTF-8 character
        int Foreground = 39;     // the SGR parameter last given for each; 1000 + N for the
        int Background = 49;     // colour N of 256, kDirect + 0xRRGGBB for a direct colour
    };
    // Sits above the other two ranges, so the three kinds cannot collide: SGR parameters stay
    // below 108, palette colours run from 1000 to 1255, and direct colours start at 16777216.
    static constexpr int kDirect = 1 << 24;

    CellScreen(int columns, int rows)
        : columns_(columns), rows_(rows), cells_(static_cast<size_t>(columns) * rows) {}

    void Feed(std::string_view bytes) {
        for (size_t i = 0; i < bytes.size();) {
            if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
                size_t end = i + 2;
                // Parameters run up to the first byte from 0x40 to 0x7E, which names the command.
                // If the input ends before one comes, the command is passed as 0, which matches no
                // branch in Csi.
                while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E))
                    ++end;
                Csi(bytes.substr(i + 2, end - i - 2), end < bytes.size() ? bytes[end] : 0);
                i = end + 1;
            } else if (bytes[i] == '\x1b' && i + 1 < bytes.size() &&
                       (bytes[i + 1] == 'P' || bytes[i + 1] == '_' || bytes[i + 1] == ']')) {
                // Picture data must be skipped whole, or its printable bytes would land in cells
                // as text. Without a terminator the rest of the input is dropped.
                const size_t end = bytes.find("\x1b\\", i + 2);
                i = end == std::string_view::npos ? bytes.size() : end + 2;
            } else if (bytes[i] == '\x1b' && i + 1 < bytes.size()) {
                // Others: a character set chosen (ESC ( 0), a keypad mode, and the like.
                i += bytes[i + 1] == '(' || bytes[i + 1] == ')' ? 3 : 2;
            } else if (static_cast<unsigned char>(bytes[i]) < 0x20) {
                i += 1;  // controls move nothing here
            } else {
                // The lead byte gives the character's length: 0xC3 starts two bytes (Ü), 0xE2
                // three (╔). The whole character then fills one cell.
                size_t length = 1;
                const auto lead = static_cast<unsigned char>(bytes[i]);
                if (lead >= 0xF0)
                    length = 4;
                else if (lead >= 0xE0)
                    length = 3;
                else if (lead >= 0xC0)
                    length = 2;
                Put(std::string(bytes.substr(i, length)));
                i += length;
            }
        }
    }

    // Does no range check; row and column must lie on the screen.
    const Cell& At(int row, int column) const {
        return cells_[static_cast<size_t>(row) * columns_ + column];
    }
    // count cells of a row from column, their characters joined.
    std::string Text(int row, int column, int count) const {
        // Stops at the right edge, so the result can hold fewer than count characters.
        std::string text;
        for (int x = column; x < column + count && x < columns_; ++x)
            text += At(row, x).Text;
        return text;
    }
    std::string Row(int row) const { return Text(row, 0, columns_); }
    int Writes() const { return writes_; }

  private:
    // Splits the parameters at semicolons, with an empty one counting as 0: "5;10" gives 5 and 10,
    // and no parameters at all give a single 0. That is why values[0] can be read without a check,
    // and why a bare "m" resets the colours.
    void Csi(std::string_view params, char final) {
        std::vector<int> values;
        int value = 0;
        bool any = false;
        for (char c : params) {
            if (c == ';') {
                values.push_back(any ? value : 0);
                value = 0;
                any = false;
            } else if (c >= '0' && c <= '9') {
                value = value * 10 + (c - '0');
                any = true;
            }
        }
        values.push_back(any ? value : 0);
        if (final == 'H') {
            // Terminal positions count from 1 and cells from 0: "5;10H" goes to row 4, column 9. A
            // missing or zero value means the first row or column.
            row_ = values.size() > 0 && values[0] > 0 ? values[0] - 1 : 0;
            column_ = values.size() > 1 && values[1] > 0 ? values[1] - 1 : 0;
        } else if (final == 'J' && values[0] == 2) {
            // Erased cells take the current colours, not the defaults; the cursor stays where it
            // is.
            for (Cell& cell : cells_)
                cell = Cell{" ", foreground_, background_};
        } else if (final == 'm') {
            for (size_t i = 0; i < values.size(); ++i) {
                const int v = values[i];
                if ((v == 38 || v == 48) && i + 2 < values.size() && values[i + 1] == 5) {
                    (v == 38 ? foreground_ : background_) = 1000 + values[i + 2];
                    // Steps over the arguments so they are not read as colours themselves: in
                    // 38;5;34 the 34 is a palette number, not the blue foreground.
                    i += 2;
                } else if ((v == 38 || v == 48) && i + 4 < values.size() && values[i + 1] == 2) {
                    (v == 38 ? foreground_ : background_) =
                        kDirect + (values[i + 2] << 16) + (values[i + 3] << 8) + values[i + 4];
                    i += 4;
                } else if (v == 0)
                    foreground_ = 39, background_ = 49;
                else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97))
                    foreground_ = v;
                else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107))
                    background_ = v;
            }
        }
    }
    // The cursor moves on even when the character falls outside the grid, and it does not wrap:
    // text too long for its row is lost rather than appearing on the next one.
    void Put(std::string text) {
        if (row_ >= 0 && row_ < rows_ && column_ >= 0 && column_ < columns_) {
            cells_[static_cast<size_t>(row_) * columns_ + column_] =
                Cell{std::move(text), foreground_, background_};
            ++writes_;
        }
        ++column_;
    }

    int columns_, rows_;
    std::vector<Cell> cells_;
    int row_ = 0, column_ = 0;
    int foreground_ = 39, background_ = 49;
    // Counts characters stored in cells, including repeated writes to the same cell; clearing the
    // screen adds nothing.
    int writes_ = 0;
};

}  // namespace vga_test
