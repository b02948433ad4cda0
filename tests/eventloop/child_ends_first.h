#pragma once
// A test seam in the process start: while a ChildEndsFirst object lives, the parent's side of every
// fork() waits until the child has ended (leaving it unreaped), so that a short command's end is
// found inside the toolkit's start call, as happens now and then when the parent loses its
// processor right after the fork.

class ChildEndsFirst {
public:
    ChildEndsFirst();
    ~ChildEndsFirst();
    ChildEndsFirst(const ChildEndsFirst&) = delete;
    ChildEndsFirst& operator=(const ChildEndsFirst&) = delete;
};
