// A shared library that is no Qt plug-in.
extern "C" int corePlainLibraryAnswer()
{
    return 42;
}
