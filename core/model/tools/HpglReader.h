#pragma once
// HPGL plotter files (.plt): the pen's drawn runs as straight outlines in millimetres.
#include <filesystem>

#include "core/model/tools/DrawingContents.h"

namespace ux {

// 40 plotter units to the millimetre.
inline constexpr double kHpglMillimetresPerUnit = 0.025;

// Reads the pen commands PA, PR, PD, PU and IN, in either case; every other command is passed
// over. Commands end at ";", at the next command's letters or at the end of the file, so files
// written one command a line and files of ";"-separated records read alike, and a line break inside
// a list of coordinates separates two numbers. Every coordinate pair of a command is used; PA and
// IN switch to absolute coordinates, PR to coordinates relative to the pen's last position, for
// PA, PR, PU and PD alike.
// Each run the pen draws becomes one outline when it holds at least two different points: a pen
// lowered and lifted again at one place draws nothing.
// Fails when the file cannot be read, holds control characters outside labels and comments (not
// a text file), or gives a pen command coordinates that are not numbers or that do not pair up.
DrawingRead ReadPltFile(const std::filesystem::path& file);

}  // namespace ux
