#pragma once
// A file-size limit (ulimit -f) kills a process with SIGXFSZ at the write that passes it, in the
// middle of a conversion or a save. Ignored, the write fails with EFBIG instead, and the program
// handles it as it handles a full disk: the track fails, its temporary output goes, the list is
// kept.

// Sets SIGXFSZ to be ignored for the rest of the run. Call once at start, before any thread.
void IgnoreFileSizeSignal();
