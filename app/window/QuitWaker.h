#pragma once

// Keeps the message loop awake from the quit on, so that it sees the quit.
// The framework's outermost loop looks for its quit flag only after a pass
// that dispatched something, and a pass that ran a modal loop inside one of
// its callbacks (the analysis window, after a drop) can report that it
// dispatched nothing: the modal loop's passes refill the list of ready
// callbacks the outer pass walks. When the quit message was dispatched in
// such a pass, the loop goes back to sleep in poll, and after a quit the
// framework posts no more messages, so only the next X event would wake it.
// Once awoken, a descriptor of its own stays readable: every later pass
// dispatches its callback, and the loop returns to its quit flag at once.
class QuitWaker final
{
public:
    QuitWaker();
    ~QuitWaker();

    // Makes the descriptor readable for good. Message thread only.
    void wakeForGood();

private:
    int fd = -1;

    QuitWaker (const QuitWaker&) = delete;
    QuitWaker& operator= (const QuitWaker&) = delete;
};
