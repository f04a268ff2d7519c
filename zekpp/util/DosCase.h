#pragma once
// Letter case in the DOS code page that definition files are written in: the
// Nordic letters have codes of their own there (ä 132, Ä 142 and so on).

namespace zekpp {

// a-z to A-Z and the DOS letters 129 154, 132 142, 134 143, 145 146, 148 153,
// 155 157 to their capitals; every other byte (EOF included) comes back unchanged.
int ToUpperDos(int c);

// The reverse of ToUpperDos.
int ToLowerDos(int c);

} // namespace zekpp
