#pragma once
// The write test an output folder passes before it is accepted: an empty file
// is created in the folder and deleted again.
#include <QString>

namespace kelbrin {

// The next number of the program's write-test counter: 1 for the first test,
// counting up for the rest of the run (a 16-bit count that starts again at 1
// after 32767).
int nextWriteTestNumber();

// True when the file "testsnosh" + testNumber + ".txt" could be created in
// `folder` and deleted again. A file of that name that is already there is
// never touched: the test moves on to the next free number. A file that was
// created but could not be deleted stays behind, and the answer is false.
bool canWriteToFolder(const QString& folder, int testNumber);

// The same with the next number of the counter.
bool canWriteToFolder(const QString& folder);

} // namespace kelbrin
