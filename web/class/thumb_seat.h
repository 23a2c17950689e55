// A seat of the teacher page's thumbnails (web/class/thumbs.cpp), as the teacher's tools see it:
// the program its run has brought to where the seat's script ends.
#pragma once

namespace gaikaku {

class Program;
struct Seat;

// The program of the seat's run; nullptr before the seat was first drawn or after a run failed.
const Program* SeatProgram(const Seat& seat);

}  // namespace gaikaku
