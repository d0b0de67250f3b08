#pragma once
// The writer's rectangle passes, for terminals with rectangle editing (FamilyRules::rectangles):
// blocks of blanks in one look as fills, and columns that repeat another as copies.
#include <array>
#include <vector>

#include "terminal/painter.h"

namespace nodeapp::writer {

using Looks = std::array<Look, kScreenCells>;

// Each block of two rows or more of changed blanks in one look, as windows open, goes as one
// fill where that is shorter than erasing it row by row. The filled cells count as drawn.
void fill_rectangles(const Looks& wants, int shown_rows, TerminalView& view, Painter& painter);

// A column of changes that another column of the frame repeats over the same rows (the two sides
// of a window's frame) is to be copied from it once the rest is drawn, rather than drawn a cell
// at a time. The copied cells count as drawn from here on.
std::vector<ColumnCopy> plan_column_copies(const Looks& wants, int shown_rows, TerminalView& view,
                                           const FamilyRules& rules);

}  // namespace nodeapp::writer
