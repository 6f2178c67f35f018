// Written in the tree's style inside a folder of the program, whose
// .clang-format (here a link to app/'s) asks for JUCE's layout.
bool isReady(const int* state)
{
    return !isDone(state);
}
