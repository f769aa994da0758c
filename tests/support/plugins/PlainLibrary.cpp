// A shared library with no plug-in in it: a loader must skip it.
extern "C" int vtrPlainLibraryAnswer()
{
    return 42;
}
