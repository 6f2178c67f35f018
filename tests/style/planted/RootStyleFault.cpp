// Written in the program's JUCE layout, outside the program: the tree's
// style puts no space before an argument list nor after `!`.
bool isReady (const int* state)
{
    return ! isDone (state);
}
