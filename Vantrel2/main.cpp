/*
 * Hands the command line and a dialog prompt service to runVantrel2 and returns its result as the
 * exit code.
 */
#include "AppMain.h"
#include "PromptService.h"

int main(int argc, char* argv[])
{
    vtr::DialogPromptService dialogs;
    return runVantrel2(argc, argv, dialogs);
}
